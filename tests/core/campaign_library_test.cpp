/*
 * Checks what a library card shows and does for a campaign: its badge text, the chapter it starts
 * from, and whether it resumes a game or opens the roster. The fixture builds one manifest over a
 * temporary folder in which only chapters 2 and 4 have a story.json, so the expected answers
 * depend on the disk as well as on the manifest. Characters made by heroSavedIn carry a saved
 * chapter into the resume tests, and the last test adds a GameState to decide between resuming and
 * the roster.
 */
#include "state/campaign_library.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tavrune {
namespace {

namespace fs = std::filesystem;

TEST(CampaignLibraryTest, ChapterBadgeCountsInstalledChapters) {
  struct Case {
    std::size_t installed, total;
    const char* text;
  };
  // The "of" form belongs to a partly installed campaign, and its noun follows the total: 1 of 2
  // still says "Chapters". Nothing installed out of nothing reads "0 Chapter", in the singular.
  for (const auto& [installed, total, text] : std::vector<Case>{{1, 1, "1 Chapter"},
                                                                {0, 0, "0 Chapter"},
                                                                {2, 5, "2 of 5 Chapters"},
                                                                {1, 2, "1 of 2 Chapters"}}) {
    EXPECT_EQ(chapterBadgeText(installed, total), text);
  }
}

// A downloaded campaign of five chapters, two of them with their story on disk.
class CampaignLibraryFolderTest : public ::testing::Test {
 protected:
  CampaignLibraryFolderTest() {
    manifest.id = "vault";
    manifest.path = folder.path().string();
    for (int n = 1; n <= 5; ++n) {
      // Id and path differ ("c3" against "chapter_03"), so a test can tell which of them a saved
      // name matched. The fixed "0" gives two digits only while n stays below 10.
      manifest.chapters.push_back({.id = "c" + std::to_string(n),
                                   .number = n,
                                   .title = "Chapter " + std::to_string(n),
                                   .path = "chapter_0" + std::to_string(n)});
    }
    test::writeFile(folder / "chapter_02/story.json", "{}");
    test::writeFile(folder / "chapter_04/story.json", "{}");
  }

  Protagonist heroSavedIn(std::string chapter) const {
    Protagonist hero;
    hero.name = "Ann";
    CampaignProgressRecord record;
    record.currentChapter = std::move(chapter);
    // The key must equal the fixture manifest's id, or the saved chapter would not belong to this
    // campaign.
    hero.campaignProgress.insertOrAssign("vault", record);
    return hero;
  }

  test::TempDir folder;
  CampaignManifest manifest;
};

TEST_F(CampaignLibraryFolderTest, BadgeAndFirstChapterFollowTheFilesOnDisk) {
  EXPECT_EQ(chapterBadgeText(manifest), "2 of 5 Chapters");
  EXPECT_EQ(cardFirstChapter(manifest).id, "c2");

  // A shipped campaign's path is an asset key: its chapters are looked for in
  // its bundle folder, and only the first counts when that is not known.
  CampaignManifest shipped = manifest;
  shipped.path = "assets/campaigns/vault";
  shipped.isBundled = true;
  EXPECT_EQ(chapterBadgeText(shipped), "1 of 5 Chapters");
  shipped.bundleFolder = folder.path();
  EXPECT_EQ(chapterBadgeText(shipped), "2 of 5 Chapters");
  EXPECT_EQ(cardFirstChapter(shipped).id, "c2");

  // With no chapters to choose from, cardFirstChapter still returns a complete chapter, so its
  // result can be used without a check for emptiness.
  CampaignManifest bare;
  EXPECT_EQ(chapterBadgeText(bare), "0 Chapter");
  EXPECT_EQ(
      cardFirstChapter(bare),
      (ChapterManifest{.id = "ch_01", .number = 1, .title = "Introduction", .path = "chapter_01"}));
}

TEST_F(CampaignLibraryFolderTest, ResumesInTheSavedChapterByPathOrId) {
  struct Case {
    const char* saved;
    const char* chapter;
  };
  // "chapter_05" matches a path and "c3" an id. A name that matches neither falls back to the
  // first chapter with a story on disk, c2, not to c1.
  for (const auto& [saved, chapter] : std::vector<Case>{{"chapter_05", "c5"},
                                                        {"c3", "c3"},  // not installed, still named
                                                        {"nowhere", "c2"},
                                                        {"", "c2"}}) {
    EXPECT_EQ(libraryResumeChapter(manifest, heroSavedIn(saved)).id, chapter) << saved;
  }
  Protagonist stranger;
  EXPECT_EQ(libraryResumeChapter(manifest, stranger).id, "c2");
}

TEST_F(CampaignLibraryFolderTest, CardResumesOnlyTheCampaignLastPlayedWithACharacter) {
  using Kind = LibraryCardAction::Kind;
  const Protagonist ann = heroSavedIn("chapter_04");
  // Ann is saved in chapter 4 and the player in chapter 5, so the chapter in the result shows
  // whose progress was used.
  Protagonist player = heroSavedIn("chapter_05");
  player.name = "Player";

  GameState fresh;  // right after start-up: nothing played
  EXPECT_EQ(libraryCardAction(manifest, fresh, ann).kind, Kind::OpenRoster);

  GameState afterGame;
  afterGame.activeCampaign = std::make_shared<const CampaignManifest>(manifest);
  afterGame.playerState = std::make_shared<PlayerState>();
  afterGame.playerState->protagonist = player;

  const auto resumed = libraryCardAction(manifest, afterGame, ann);
  EXPECT_EQ(resumed.kind, Kind::Resume);
  EXPECT_EQ(resumed.character->name, "Ann");
  EXPECT_EQ(resumed.chapter.id, "c4");

  // No shown character: the player's own resumes, in the player's chapter.
  const auto byPlayer = libraryCardAction(manifest, afterGame, std::nullopt);
  EXPECT_EQ(byPlayer.kind, Kind::Resume);
  EXPECT_EQ(byPlayer.chapter.id, "c5");

  // Another campaign (ids compare exactly) opens the roster with the shown character only.
  CampaignManifest other = manifest;
  other.id = "Vault";
  const auto roster = libraryCardAction(other, afterGame, std::nullopt);
  EXPECT_EQ(roster.kind, Kind::OpenRoster);
  // The player's character steps in only when resuming; the roster is opened without one.
  EXPECT_FALSE(roster.character);
  EXPECT_EQ(libraryCardAction(other, afterGame, ann).character->name, "Ann");

  // Last played, but no character at all.
  GameState noPlayer;
  noPlayer.activeCampaign = afterGame.activeCampaign;
  EXPECT_EQ(libraryCardAction(manifest, noPlayer, std::nullopt).kind, Kind::OpenRoster);
}

}  // namespace
}  // namespace tavrune
