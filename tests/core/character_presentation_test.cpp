/*
 * These tests build characters, campaigns and game states in memory and check the display values
 * derived from them: chapter labels, roster order, picture references, sheet vitals, inventory
 * rows and campaign cards. Inputs are JSON literals parsed into Protagonist and CampaignManifest
 * objects, and the picture paths compared are plain text, so no file has to exist. Many tests are
 * tables of cases whose failure message prints the input. The rules build on each other: a
 * campaign's folder, a character's progress record and the documents folder together decide which
 * picture or number is shown.
 */
#include "state/character_presentation.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tavrune {
namespace {

using test::parseObject;

// Goes through the real JSON reader, so a member left out of a literal gets the reader's default.
// Cases such as {} depend on that.
Protagonist characterFrom(std::string_view json) {
  return Protagonist::fromJson(parseObject(json));
}

// The folder and the bundled flag are not part of the manifest JSON, so each test passes them in.
// The path decides how relative pictures resolve later.
CampaignManifest campaignFrom(std::string_view json, std::string path, bool bundled) {
  return CampaignManifest::fromJson(parseObject(json), std::move(path), bundled);
}

// Each chapter's id differs from its path, so a test can tell which of the two a lookup matched.
// The starting wealth of 25 is the number that the sheet test for a character without progress
// expects back.
const char* const kTwoChapters =
    R"j({"id": "vault", "title": "The Vault", "currency_symbol": "g", "starting_wealth": 25,
        "chapters": [{"id": "one", "path": "chapter_01"}, {"id": "two", "path": "chapter_02"},
                     {"id": "three", "path": "chapter_03"}]})j";

// Leading zeros are dropped, and only the first run of digits counts: "ch10_part3" gives 10, not
// 103 or 3. The long row of nines does not fit a 64-bit integer, so the label has to be built from
// the digits as text. A name without digits is upper-cased with its underscores turned into
// spaces, and an empty name counts as chapter 1.
TEST(ChapterLabelTest, FirstRunOfDigitsOrTheWords) {
  struct Case {
    const char* chapter;
    const char* label;
  };
  const Case cases[] = {
      {"chapter_02", "CHAPTER 2"},
      {"", "CHAPTER 1"},
      {"prologue", "PROLOGUE"},
      {"the_end", "THE END"},
      {"ch10_part3", "CHAPTER 10"},
      {"chapter_007", "CHAPTER 7"},
      {"part_99999999999999999999999", "CHAPTER 99999999999999999999999"},
  };
  for (const auto& c : cases) EXPECT_EQ(chapterLabel(c.chapter), c.label) << c.chapter;
}

TEST(TargetChapterTest, MatchesPathOrIdElseFirstChapter) {
  const auto campaign = campaignFrom(kTwoChapters, "assets/campaigns/vault", true);
  EXPECT_EQ(resolveTargetChapter(campaign, "chapter_02")->id, "two");
  EXPECT_EQ(resolveTargetChapter(campaign, "three")->path, "chapter_03");
  // "chapter_09" matches no path and no id, so the first chapter answers, just as it does for an
  // empty reference.
  EXPECT_EQ(resolveTargetChapter(campaign, "chapter_09")->id, "one");
  EXPECT_EQ(resolveTargetChapter(campaign, "")->id, "one");
  // With no chapters there is no first one to fall back to, and the result is empty. Callers have
  // to test it before using it, as the dereferences above do not.
  EXPECT_FALSE(resolveTargetChapter(campaignFrom(R"({"id": "x"})", "p", true), "chapter_01"));
}

// The progress record is looked up by the campaign's own id, and its current_chapter then resolves
// like any chapter reference: "chapter_02" under "vault" gives the chapter with id "two". A record
// under "other" has no effect, so that character starts at "one".
TEST(TargetChapterTest, SelectionStartsInTheRecordedChapter) {
  const auto campaign = campaignFrom(kTwoChapters, "assets/campaigns/vault", true);
  struct Case {
    const char* character;
    const char* chapterId;
  };
  const Case cases[] = {
      {R"({"campaign_progress": {"vault": {"current_chapter": "chapter_02"}}})", "two"},
      {R"({})", "one"},
      {R"({"campaign_progress": {"other": {"current_chapter": "chapter_02"}}})", "one"},
      {R"({"campaign_progress": {"vault": {"current_chapter": ""}}})", "one"},
      // A finished run is not skipped: the start decides to play it afresh.
      {R"({"campaign_progress": {"vault": {"current_chapter": "chapter_03", "is_completed": true}}})",
       "three"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selectionChapter(campaign, characterFrom(c.character))->id, c.chapterId)
        << c.character;
  }
  EXPECT_FALSE(selectionChapter(campaignFrom(R"({"id": "vault"})", "p", true), Protagonist{}));
}

// Reduces a roster to its names in order, so one comparison checks membership, duplicates and
// position together.
std::vector<std::string> names(const std::vector<Protagonist>& roster) {
  std::vector<std::string> out;
  for (const auto& p : roster) out.push_back(p.name);
  return out;
}

// The hero is compared by key, not by spelling. "  ser ALDRIC " trims and lower-cases to "ser
// aldric", which a saved character already has, so the hero is left out and the saved entry keeps
// its own place and spelling. "Tamsin" has no saved match and goes in front.
TEST(RosterTest, HeroFirstUnlessASavedCharacterHasItsKey) {
  const std::vector<Protagonist> saved = {characterFrom(R"({"name": "Mira"})"),
                                          characterFrom(R"({"name": "Ser Aldric"})")};
  EXPECT_EQ(names(rosterFor(saved, characterFrom(R"({"name": "Tamsin"})"))),
            (std::vector<std::string>{"Tamsin", "Mira", "Ser Aldric"}));
  EXPECT_EQ(names(rosterFor(saved, characterFrom(R"({"name": "  ser ALDRIC "})"))),
            (std::vector<std::string>{"Mira", "Ser Aldric"}));
  EXPECT_EQ(names(rosterFor(saved, std::nullopt)),
            (std::vector<std::string>{"Mira", "Ser Aldric"}));
  EXPECT_EQ(names(rosterFor({}, characterFrom(R"({"name": "Tamsin"})"))),
            (std::vector<std::string>{"Tamsin"}));
}

// The line shows raw scores, not modifiers, with two spaces on each side of the bullet. A single
// space would fail the comparison.
TEST(RosterTest, StatsLineSpacing) {
  const auto hero = characterFrom(
      R"({"base_armor_class": 13, "attributes": {"strength": 15, "dexterity": 8, "intelligence": 11}})");
  EXPECT_EQ(rosterStatsLine(hero), "AC 13  \u2022  STR 15  \u2022  DEX 8  \u2022  INT 11");
}

// The background is the cover in a chapter folder of one campaign. Campaign and chapter both come
// from the record with the latest last_played; the roster's campaign only steps in when there is
// no usable record. In the second case the February record of "dl" beats the January one of "x",
// although "x" is listed first and is also the roster's campaign.
TEST(RosterTest, CardBackgroundFollowsTheLastPlayedCampaign) {
  const std::filesystem::path documents = "/home/u/Documents";
  const auto shipped = campaignFrom(R"({"id": "x"})", "assets/campaigns/x", true);
  const auto downloaded =
      campaignFrom(R"({"id": "dl"})", "/home/u/Documents/Tavrune/campaigns/dl", false);
  const std::vector<CampaignManifest> installed = {shipped, downloaded};
  struct Case {
    const char* character;
    // May be null, which means that the roster has no campaign selected. If the character's record
    // does not lead to an installed campaign either, the background is an empty string.
    const CampaignManifest* rosterCampaign;
    const char* background;
  };
  // An empty current_chapter counts as chapter_01, so the first case still gets a cover. When a
  // record's campaign is gone but a roster campaign is given, the recorded chapter is kept and
  // looked for in that campaign's folder: chapter_02 under "x".
  const Case cases[] = {
      {R"({"campaign_progress": {"x": {"current_chapter": ""}}})", nullptr,
       "assets/campaigns/x/chapter_01/cover.jpg"},
      {R"({"campaign_progress": {
           "x": {"current_chapter": "chapter_04", "last_played": "2025-01-01T10:00:00.000"},
           "dl": {"current_chapter": "chapter_02", "last_played": "2025-02-01T10:00:00.000"}}})",
       &shipped, "/home/u/Documents/Tavrune/campaigns/dl/chapter_02/cover.jpg"},
      // Equal times: the first record wins.
      {R"({"campaign_progress": {
           "x": {"current_chapter": "chapter_04", "last_played": "2025"},
           "dl": {"current_chapter": "chapter_02", "last_played": "2025"}}})",
       nullptr, "assets/campaigns/x/chapter_04/cover.jpg"},
      {R"({})", &downloaded, "/home/u/Documents/Tavrune/campaigns/dl/chapter_01/cover.jpg"},
      // A campaign that is no longer installed: the roster's campaign stands in.
      {R"({"campaign_progress": {"gone": {"current_chapter": "chapter_02"}}})", &shipped,
       "assets/campaigns/x/chapter_02/cover.jpg"},
      {R"({"campaign_progress": {"gone": {"current_chapter": "chapter_02"}}})", nullptr, ""},
      {R"({})", nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        rosterCardBackground(characterFrom(c.character), c.rosterCampaign, installed, documents),
        c.background)
        << c.character;
  }
}

// A reference that is empty, a web address, an "assets/" path or an absolute path passes through
// unchanged, even with a campaign given. A "characters/" path goes under the documents folder.
// Other relative paths need a campaign folder and give an empty string without one.
TEST(PictureReferenceTest, RelativeReferencesNeverUseTheWorkingFolder) {
  const std::filesystem::path documents = "/home/u/Documents";
  // The folder ends in a slash here and has none in the shipped campaign below. Both must join to
  // a path with exactly one slash before "img".
  const auto downloaded = campaignFrom(R"({"id": "dl"})", "/data/campaigns/dl/", false);
  const auto shipped = campaignFrom(R"({"id": "x"})", "assets/campaigns/x", true);
  struct Case {
    const char* reference;
    const CampaignManifest* campaign;
    const char* resolved;
  };
  // The drive-letter path has to be recognised as absolute on every system, not just on Windows,
  // because the expected result is the same wherever the test runs.
  const Case cases[] = {
      {"", &downloaded, ""},
      {"https://cdn.example/a.jpg", &downloaded, "https://cdn.example/a.jpg"},
      {"assets/campaigns/x/a.jpg", &downloaded, "assets/campaigns/x/a.jpg"},
      {"/abs/a.jpg", &downloaded, "/abs/a.jpg"},
      {"C:\\pics\\a.jpg", &downloaded, "C:\\pics\\a.jpg"},
      {"characters/mira/items/key.jpg", nullptr,
       "/home/u/Documents/Tavrune/characters/mira/items/key.jpg"},
      {"img/key.jpg", &downloaded, "/data/campaigns/dl/img/key.jpg"},
      {"img/key.jpg", &shipped, "assets/campaigns/x/img/key.jpg"},
      {"img/key.jpg", nullptr, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolvePictureReference(c.reference, c.campaign, documents), c.resolved)
        << c.reference;
  // An empty documents folder must give no picture. Joining to it would leave "characters/a.jpg",
  // which the system would look for in the working folder.
  EXPECT_EQ(resolvePictureReference("characters/a.jpg", nullptr, {}), "");
}

// The given character is a stored copy, while the one in the game state may have newer values.
// When their names match apart from case, the played one is returned: "MIRA" with 4 hit points
// replaces "Mira" with 9.
TEST(ShownCharacterTest, PlayedCharacterWinsWhenNamesMatchIgnoringCase) {
  GameState idle;
  EXPECT_FALSE(shownCharacter(std::nullopt, idle));
  const auto given = characterFrom(R"({"name": "Mira", "health": {"current": 9, "max": 10}})");
  EXPECT_EQ(shownCharacter(given, idle)->health.current, 9);

  GameState playing;
  playing.playerState = std::make_shared<PlayerState>();
  playing.playerState->protagonist =
      characterFrom(R"({"name": "MIRA", "health": {"current": 4, "max": 10}})");
  EXPECT_EQ(shownCharacter(given, playing)->name, "MIRA");
  // With no character given, the one being played is shown; with neither, as in the first check,
  // the result is empty.
  EXPECT_EQ(shownCharacter(std::nullopt, playing)->health.current, 4);
  EXPECT_EQ(shownCharacter(characterFrom(R"({"name": "Tamsin"})"), playing)->name, "Tamsin");
}

// The sources are tried in this order: live game, record of the sheet's campaign, record played
// last, then no progress. The third argument is the game's campaign and the fourth the sheet's
// campaign. Each source carries different numbers, so a value taken from the wrong one shows up.
TEST(SheetVitalsTest, FourSourcesInOrder) {
  const auto campaign = campaignFrom(kTwoChapters, "assets/campaigns/vault", true);
  const auto other = campaignFrom(R"({"id": "other", "starting_wealth": 7})", "p", true);
  // "other" was played later than "vault". If the latest record won over the sheet's campaign, the
  // first check would see wealth 11 and two items instead of 30 and one.
  const auto traveller = characterFrom(R"j({"name": "Mira", "health": {"current": 6, "max": 12},
      "campaign_progress": {
        "vault": {"current_hp": 0, "wealth": 30, "inventory": [{"id": "rope"}],
                  "last_played": "2025-01-01T00:00:00.000"},
        "other": {"current_hp": 5, "wealth": 11, "inventory": [{"id": "a"}, {"id": "b"}],
                  "last_played": "2025-06-01T00:00:00.000"}}})j");
  GameState idle;

  // The sheet's campaign has a record; its hit points below 1 fall back to the stored ones.
  auto vitals = sheetVitals(traveller, idle, &campaign, &campaign);
  EXPECT_EQ(vitals.source, VitalsSource::SheetCampaign);
  EXPECT_EQ(vitals.currentHp, 6);
  EXPECT_EQ(vitals.wealth, 30);
  EXPECT_EQ(vitals.inventory.size(), 1u);

  // Without a sheet campaign, the record played last.
  vitals = sheetVitals(traveller, idle, nullptr, nullptr);
  EXPECT_EQ(vitals.source, VitalsSource::LatestPlay);
  EXPECT_EQ(vitals.currentHp, 5);
  EXPECT_EQ(vitals.wealth, 11);
  EXPECT_EQ(vitals.inventory.size(), 2u);

  // Never played: stored hit points and the given campaign's starting wealth, not the game's.
  const auto fresh = characterFrom(R"({"name": "Tamsin", "health": {"current": 8, "max": 8}})");
  // The two campaigns start with different wealth, 7 and 25, so the expected 25 proves that the
  // fourth argument is used. With that argument null the wealth is 0, although the third could
  // supply 7.
  vitals = sheetVitals(fresh, idle, &other, &campaign);
  EXPECT_EQ(vitals.source, VitalsSource::NoProgress);
  EXPECT_EQ(vitals.currentHp, 8);
  EXPECT_EQ(vitals.wealth, 25);
  EXPECT_TRUE(vitals.inventory.empty());
  EXPECT_EQ(sheetVitals(fresh, idle, &other, nullptr).wealth, 0);

  // Live values need the exact name.
  GameState playing;
  playing.playerState = std::make_shared<PlayerState>();
  playing.playerState->protagonist = traveller;
  // The live numbers (2 hit points, 99 wealth, three items) match neither record, so none of them
  // can have come from stored progress.
  playing.playerState->protagonist.health.current = 2;
  playing.playerState->wealth = 99;
  playing.playerState->inventory = {InventoryItem{.id = "x"}, InventoryItem{.id = "y"},
                                    InventoryItem{.id = "z"}};
  vitals = sheetVitals(traveller, playing, &campaign, &campaign);
  EXPECT_EQ(vitals.source, VitalsSource::Live);
  EXPECT_EQ(vitals.currentHp, 2);
  EXPECT_EQ(vitals.wealth, 99);
  EXPECT_EQ(vitals.inventory.size(), 3u);
  // A change of case alone is enough to leave the live source here, whereas shownCharacter treats
  // the two names as the same. The sheet then falls to its campaign's record.
  playing.playerState->protagonist.name = "MIRA";
  EXPECT_EQ(sheetVitals(traveller, playing, &campaign, &campaign).source,
            VitalsSource::SheetCampaign);
}

// The ratio is current divided by max, held between 0 and 1: -4 of 10 gives 0.0 and 15 of 10 gives
// 1.0. A maximum of 0 counts as full health, which avoids a division by zero. A ratio of 0.2 is
// low and exactly 0.3 is not.
TEST(SheetVitalsTest, HealthRatioAndColourThreshold) {
  struct Case {
    std::int64_t current;
    std::int64_t max;
    double ratio;
    bool low;
  };
  const Case cases[] = {
      {2, 10, 0.2, true}, {3, 10, 0.3, false}, {10, 10, 1.0, false},
      {5, 0, 1.0, false}, {-4, 10, 0.0, true}, {15, 10, 1.0, false},
  };
  for (const auto& c : cases) {
    Protagonist hero;
    hero.health = Health{c.current, c.max};
    // An idle game, no campaigns and no progress leave the stored health as the only source, so
    // the values under test reach the ratio unchanged.
    const auto vitals = sheetVitals(hero, GameState{}, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(vitals.healthRatio, c.ratio) << c.current << "/" << c.max;
    EXPECT_EQ(vitals.lowHealth(), c.low) << c.current << "/" << c.max;
  }
}

// The modifier is (score - 10) / 2 rounded down. For a score of 1 that is -4.5 and so -5, where
// plain C++ integer division would give -4. Zero is written with a plus sign.
TEST(SheetTextTest, ModifiersAndSkillBonuses) {
  Attributes attributes;
  const std::pair<std::int64_t, const char*> modifiers[] = {
      {8, "-1"}, {10, "+0"}, {15, "+2"}, {1, "-5"}, {11, "+0"}};
  for (const auto& [score, text] : modifiers) {
    attributes.strength = score;
    EXPECT_EQ(modifierText(attributes.getModifier("str")), text) << score;
  }
  // A skill bonus below zero is shown as "+0", unlike an ability modifier, which keeps its minus
  // sign.
  EXPECT_EQ(skillBonusText(-1), "+0");
  EXPECT_EQ(skillBonusText(0), "+0");
  EXPECT_EQ(skillBonusText(4), "+4");
}

TEST(InventoryRowTest, NamesWeightsBadgesAndDescriptions) {
  const auto campaign = campaignFrom(
      R"j({"id": "vault", "items": {
            "rope": {"name": "Rope", "weight": 2.5, "description": "Hemp."},
            "Lantern": {"weight": 0, "description": "By name."}}})j",
      "assets/campaigns/vault", true);
  const auto row = [&](InventoryItem item, const CampaignManifest* c = nullptr) {
    return inventoryRow(item, c, "Mira", "/docs");
  };

  // Without a name, the id is split at the underscore and capitalised. A weight of 0 counts as not
  // set, and with no catalogue to ask it becomes 1.0. A quantity left at its default gets no
  // badge.
  auto r = row({.id = "old_key", .name = "", .weight = 0});
  EXPECT_EQ(r.name, "Old Key");
  EXPECT_EQ(r.weightText, "1.0 lbs");
  EXPECT_EQ(r.qtyText, "");

  // The item's own weight of 0 lets the catalogue's 2.5 through. The next row has a weight and a
  // description of its own, and these win over the same catalogue entry.
  r = row({.id = "rope", .name = "Rope", .weight = 0, .qty = 3}, &campaign);
  EXPECT_EQ(r.weightText, "2.5 lbs");
  EXPECT_EQ(r.description, "Hemp.");
  EXPECT_EQ(r.qtyText, "x3");

  r = row({.id = "rope", .name = "Rope", .weight = 4, .description = "Own."}, &campaign);
  EXPECT_EQ(r.weightText, "4.0 lbs");
  EXPECT_EQ(r.description, "Own.");

  // Found in the catalogue by name; its weight of 0 hides the weight.
  r = row({.id = "lamp_7", .name = "Lantern", .weight = 0}, &campaign);
  EXPECT_EQ(r.description, "By name.");
  // A 0 in the catalogue is a real answer, so the text stays empty. It does not fall through to
  // the 1.0 used for an item that no catalogue knows.
  EXPECT_EQ(r.weightText, "");
}

TEST(InventoryRowTest, PictureReferenceRule) {
  const std::filesystem::path documents = "/home/u/Documents";
  // The leading slash in "/img/key.png" does not make a catalogue picture absolute: it still
  // resolves inside the campaign folder, to /data/campaigns/dl/img/key.png.
  const auto downloaded = campaignFrom(
      R"j({"id": "dl", "items": {"key": {"asset": "/img/key.png"},
                                 "orb": {"asset": "https://cdn.example/orb.png"},
                                 "gem": {"asset": "assets/common/gem.jpg"}}})j",
      "/data/campaigns/dl/", false);
  struct Case {
    const char* id;
    const char* asset;
    const CampaignManifest* campaign;
    const char* picture;
  };
  // An item's own asset wins only when it says where it lies: absolute, "assets/" or
  // "characters/". A bare "key.png" gives way to the catalogue's picture. The item folder is used
  // when both are absent, with a .jpg name made from the id, in which "a/b" becomes "a_b" so that
  // it stays one file name.
  const Case cases[] = {
      {"key", "/home/u/Documents/Tavrune/characters/mira/items/key.jpg", &downloaded,
       "/home/u/Documents/Tavrune/characters/mira/items/key.jpg"},
      {"key", "assets/x.jpg", &downloaded, "assets/x.jpg"},
      {"key", "D:/pics/key.jpg", &downloaded, "D:/pics/key.jpg"},
      {"key", "characters/mira/items/key.jpg", nullptr,
       "/home/u/Documents/Tavrune/characters/mira/items/key.jpg"},
      // A bare name: the catalogue's picture inside the campaign folder.
      {"key", "key.png", &downloaded, "/data/campaigns/dl/img/key.png"},
      {"key", "", &downloaded, "/data/campaigns/dl/img/key.png"},
      {"orb", "", &downloaded, "https://cdn.example/orb.png"},
      {"gem", "", &downloaded, "assets/common/gem.jpg"},
      // No catalogue picture: the copy in the character's item folder.
      {"torch", "", &downloaded, "/home/u/Documents/Tavrune/characters/mira/items/torch.jpg"},
      {"torch", "", nullptr, "/home/u/Documents/Tavrune/characters/mira/items/torch.jpg"},
      {"a/b", "", nullptr, "/home/u/Documents/Tavrune/characters/mira/items/a_b.jpg"},
      // A bare name without catalogue picture lies in the campaign folder, or nowhere.
      {"torch", "torch.png", &downloaded, "/data/campaigns/dl/torch.png"},
      {"torch", "torch.png", nullptr, ""},
  };
  for (const auto& c : cases) {
    // No catalogue entry is called "N", so a match can only come through the id.
    const InventoryItem item{.id = c.id, .name = "N", .asset = c.asset};
    EXPECT_EQ(inventoryRow(item, c.campaign, "Mira", documents).picture, c.picture)
        << c.id << " " << c.asset;
  }
}

// Four records give three cards in the order of the records, because the completed one is left
// out. Gaps in a record are filled from the installed campaign with the same id, and without such
// a campaign from the id itself.
TEST(CampaignCardsTest, ProgressCardsOfUnfinishedCampaigns) {
  const std::filesystem::path documents = "/home/u/Documents";
  const std::vector<CampaignManifest> installed = {
      campaignFrom(R"({"id": "vault", "title": "The Vault", "currency_symbol": "g"})",
                   "assets/campaigns/vault", true),
      campaignFrom(R"({"id": "dl", "title": "Downloaded"})", "/c/dl", false)};
  const auto hero = characterFrom(R"j({"name": "Mira", "campaign_progress": {
      "vault": {"current_chapter": "", "moves": 12, "score": 150, "wealth": 40,
                "currency_symbol": "", "last_location_name": "Hall",
                "last_played": "2025-03-04T05:06:07.123456"},
      "done": {"is_completed": true},
      "old_mill_run": {"current_chapter": "chapter_02", "last_scene_asset": "assets/s.jpg"},
      "dl": {"current_chapter": "prologue", "last_scene_asset": "scenes/gate.jpg"}}})j");

  const auto cards = progressCards(hero, installed, documents);
  // The checks below index into the list, so a wrong count has to stop the test here.
  ASSERT_EQ(cards.size(), 3u);

  EXPECT_TRUE(cards[0].installed());
  EXPECT_EQ(cards[0].title, "The Vault");
  EXPECT_EQ(cards[0].badge, "CHAPTER 1");
  EXPECT_EQ(cards[0].lastPlayed, "2025-03-04T05:06:07.123456");
  EXPECT_EQ(cards[0].locationName, "Hall");
  // The record's symbol is an empty string, so the manifest's "g" is used.
  EXPECT_EQ(cards[0].statsLine, "Moves: 12  \u2022  Score: 150  \u2022  g 40");
  EXPECT_EQ(cards[0].picture, "assets/campaigns/vault/chapter_01/cover.jpg");
  // The badge and the cover treat the empty chapter as chapter 1, but the card keeps the recorded
  // value as it is.
  EXPECT_EQ(cards[0].currentChapter, "");

  EXPECT_FALSE(cards[1].installed());
  EXPECT_EQ(cards[1].title, "OLD MILL RUN");
  EXPECT_EQ(cards[1].badge, "UNINSTALLED");
  // The record names a scene picture, yet a card without an installed campaign shows none.
  EXPECT_EQ(cards[1].picture, "");
  EXPECT_EQ(cards[1].statsLine, "Moves: 0  \u2022  Score: 0  \u2022  \U0001FA99 0");

  EXPECT_EQ(cards[2].badge, "PROLOGUE");
  // A recorded scene wins over the chapter cover, and its relative path resolves inside the
  // campaign folder.
  EXPECT_EQ(cards[2].picture, "/c/dl/scenes/gate.jpg");

  const auto finished =
      characterFrom(R"({"campaign_progress": {"vault": {"is_completed": true}}})");
  EXPECT_TRUE(progressCards(finished, installed, documents).empty());
}

TEST(CampaignCardsTest, CompletionCardsTitleCurrencyAndPicture) {
  const std::vector<CampaignManifest> installed = {
      campaignFrom(R"({"id": "vault", "title": "The Vault", "currency_symbol": "g"})",
                   "assets/campaigns/vault", true),
      campaignFrom(R"({"id": "dl", "title": "Downloaded", "currency_symbol": "cr"})", "/c/dl",
                   false)};
  // The three logs cover three title sources in order: the log's own title, the installed
  // campaign's title, and the id in capitals with spaces.
  const auto hero = characterFrom(R"j({"completion_logs": [
      {"campaign_id": "vault", "campaign_title": "Vault Run", "completed_at": "2025-01-01T00:00:00",
       "final_scene_asset": "assets/end.jpg", "final_location_name": "Gate", "moves": 3,
       "score": 100, "wealth": 5},
      {"campaign_id": "dl", "currency_symbol": ""},
      {"campaign_id": "lost_tower"}]})j");
  const auto cards = completionCards(hero, installed, "/docs");
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].title, "Vault Run");
  EXPECT_EQ(cards[0].picture, "assets/end.jpg");
  EXPECT_EQ(cards[0].locationName, "Gate");
  // This log has no currency_symbol member and gets the coin, although the campaign's symbol is
  // "g". The second log stores an empty string, and that one is replaced by the campaign's "cr".
  // Absent and empty are different cases.
  EXPECT_EQ(cards[0].statsLine, "Moves: 3  \u2022  Score: 100  \u2022  \U0001FA99 5");
  EXPECT_EQ(cards[1].title, "Downloaded");
  // Without a final scene the cover of chapter_01 stands in. The third log has no installed
  // campaign to take a cover from, so its picture is empty.
  EXPECT_EQ(cards[1].picture, "/c/dl/chapter_01/cover.jpg");
  EXPECT_EQ(cards[1].statsLine, "Moves: 0  \u2022  Score: 0  \u2022  cr 0");
  EXPECT_EQ(cards[2].title, "LOST TOWER");
  EXPECT_EQ(cards[2].picture, "");
}

}  // namespace
}  // namespace tavrune
