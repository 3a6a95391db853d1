#include "models/game_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrune {
namespace {

struct ResolveCase {
  const char* name;
  const char* campaignPath;  // nullptr: no active campaign
  const char* chapterPath;   // nullptr: no active chapter
  std::optional<std::string> reference;
  const char* expected;
};

GameState stateFor(const ResolveCase& c) {
  GameState state;
  if (c.campaignPath != nullptr) {
    CampaignManifest campaign;
    campaign.path = c.campaignPath;
    campaign.coverAsset = "/cover.jpg";
    state = state.copyWith({.activeCampaign = std::make_shared<const CampaignManifest>(campaign)});
  }
  if (c.chapterPath != nullptr) {
    ChapterManifest chapter;
    chapter.path = c.chapterPath;
    state = state.copyWith({.activeChapter = std::make_shared<const ChapterManifest>(chapter)});
  }
  return state;
}

TEST(GameStateTest, ResolveAssetPlacesEachKindOfReference) {
  constexpr const char* kVault = "/data/camps/vault/";
  const ResolveCase cases[] = {
      // No picture: the campaign cover, its leading "/" dropped; nothing without a campaign.
      {"NoReference", kVault, "chapter_01", std::nullopt, "/data/camps/vault/cover.jpg"},
      {"EmptyReference", "assets/campaigns/x", nullptr, "", "assets/campaigns/x/cover.jpg"},
      {"NoReferenceNoCampaign", nullptr, nullptr, std::nullopt, ""},
      // Scenes belong to the chapter folder, written relative to the campaign or the chapter.
      {"Scene", kVault, "chapter_01", "hall.png", "/data/camps/vault/chapter_01/hall.png"},
      {"SceneWithChapterPrefix", kVault, "chapter_01", "chapter_01/hall.png",
       "/data/camps/vault/chapter_01/hall.png"},
      {"ChapterPathWithSlashes", kVault, "/chapter_01/", "chapter_01/hall.png",
       "/data/camps/vault/chapter_01/hall.png"},
      {"OtherChapterPrefixKept", kVault, "chapter_01", "chapter_02/hall.png",
       "/data/camps/vault/chapter_01/chapter_02/hall.png"},
      // Item, default and character pictures belong to the campaign folder.
      {"Item", kVault, "chapter_01", "item_key.png", "/data/camps/vault/item_key.png"},
      {"ItemWithChapterPrefix", kVault, "chapter_01", "chapter_01/item_key.png",
       "/data/camps/vault/item_key.png"},
      {"Default", kVault, "chapter_01", "default_scene.jpg", "/data/camps/vault/default_scene.jpg"},
      {"Character", kVault, "chapter_01", "character.jpg", "/data/camps/vault/character.jpg"},
      {"PrefixTestsAreCaseSensitive", kVault, "chapter_01", "Item_key.png",
       "/data/camps/vault/chapter_01/Item_key.png"},
      // No chapter: the campaign folder; no campaign: the bundle's fallback folder.
      {"NoChapter", kVault, nullptr, "hall.png", "/data/camps/vault/hall.png"},
      {"NoCampaign", nullptr, nullptr, "hall.png", "assets/campaigns/sunken_vault/hall.png"},
      // References that already say where they are stay as they are.
      {"LeadingSlash", kVault, "chapter_01", "/hall.png", "/hall.png"},
      {"Https", kVault, "chapter_01", "https://cdn.test/a.png", "https://cdn.test/a.png"},
      {"Http", nullptr, nullptr, "http://cdn.test/a.png", "http://cdn.test/a.png"},
      {"Asset", kVault, "chapter_01", "assets/pics/a.png", "assets/pics/a.png"},
      {"CharactersFolder", kVault, "chapter_01", "characters/ann/items/key.jpg",
       "characters/ann/items/key.jpg"},
      {"Drive", kVault, "chapter_01", "C:/pics/a.png", "C:/pics/a.png"},
      {"DriveBackslash", kVault, "chapter_01", "D:\\pics\\a.png", "D:\\pics\\a.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stateFor(c).resolveAsset(c.reference), c.expected);
  }
}

}  // namespace
}  // namespace tavrune
