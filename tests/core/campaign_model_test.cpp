/*
 * Checks how campaign manifests are read from JSON, written back, and matched with the files of a
 * campaign folder. Most tests go through the helper manifest, which parses a literal and hands it
 * to CampaignManifest::fromJson with a folder path; the tests that touch the disk pass the root of
 * a temporary folder instead. The rest cover the registry of installed paths, byte order marks
 * before a document, and the normal form of campaign keys.
 */
#include <gtest/gtest.h>

#include "models/campaign.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

using test::parseObject;

// The folder path comes from the caller and not from the JSON text, so a test that needs files on
// disk must pass its own root.
CampaignManifest manifest(std::string_view text, std::string path = "/c") {
  return CampaignManifest::fromJson(parseObject(text), std::move(path), false);
}

TEST(ManifestReaderTest, OnlyAnIdTakesEveryDefault) {
  const auto m = manifest(R"({"id": "solo"})");
  EXPECT_EQ(m.id, "solo");
  EXPECT_EQ(m.title, "Untitled");
  EXPECT_EQ(m.author, "Anonymous");
  EXPECT_EQ(m.description, "");
  EXPECT_EQ(m.version, "20260905.1200");
  EXPECT_EQ(m.coverAsset, "cover.jpg");
  EXPECT_EQ(m.currencySymbol, "\U0001FA99");
  EXPECT_EQ(m.startingWealth, 0);
  EXPECT_FALSE(m.overview.has_value());
  EXPECT_FALSE(m.defaultCharacter.has_value());
  EXPECT_TRUE(m.chapters.empty());
  EXPECT_TRUE(m.items.empty());
  EXPECT_EQ(m.path, "/c");
}

TEST(ManifestReaderTest, WealthDescriptionAndInventoryFallbacks) {
  // The key starting_wealth wins over wealth, and a null there counts as absent: 50 and 7 give 7,
  // 50 and null give 50.
  EXPECT_EQ(manifest(R"({"wealth": 50})").startingWealth, 50);
  EXPECT_EQ(manifest(R"({"wealth": 50, "starting_wealth": 7})").startingWealth, 7);
  EXPECT_EQ(manifest(R"({"wealth": 50, "starting_wealth": null})").startingWealth, 50);
  const auto overviewOnly = manifest(R"({"overview": "Deep"})");
  EXPECT_EQ(overviewOnly.description, "Deep");
  EXPECT_EQ(overviewOnly.overview, "Deep");
  // An entry that is not an object becomes one with its text as id and a qty of 1, so the number 9
  // turns into "9". Objects keep their own fields, even unknown ones such as x.
  const auto inventory =
      manifest(R"({"starting_inventory": ["torch", {"id": "rope", "qty": 3, "x": 1}, 9]})");
  ASSERT_EQ(inventory.startingInventory.size(), 3u);
  EXPECT_EQ(json::serialize(inventory.startingInventory[0]), R"({"id":"torch","qty":1})");
  EXPECT_EQ(json::serialize(inventory.startingInventory[1]), R"({"id":"rope","qty":3,"x":1})");
  EXPECT_EQ(json::serialize(inventory.startingInventory[2]), R"({"id":"9","qty":1})");
}

TEST(ManifestReaderTest, ItemCatalogueSkipsNonObjects) {
  // A single item that is not an object is dropped, and the others stay. The value 9.7 is cut to
  // the whole number 9, while weight keeps its fraction as a double.
  const auto m = manifest(
      R"({"items": {"lamp": {"name": "Lamp"}, "junk": "x", "gem": {"value": 9.7, "weight": 2}}})");
  ASSERT_EQ(m.items.size(), 2u);
  const CampaignItem& lamp = *m.items.find("lamp");
  EXPECT_EQ(lamp, (CampaignItem{"Lamp", "quest", 1.0, 0, "", ""}));
  EXPECT_EQ(m.items.find("gem")->value, 9);
  EXPECT_DOUBLE_EQ(m.items.find("gem")->weight, 2.0);
  // Weight is a double and is therefore serialized as 1E0, while the integer value is written as a
  // plain 0.
  EXPECT_EQ(
      json::serialize(lamp.toJson()),
      R"({"name":"Lamp","category":"quest","weight":1E0,"value":0,"description":"","asset":""})");
}

TEST(ManifestReaderTest, WrongTypesRejectTheManifest) {
  // A key of the wrong type is an error, not a reason to use the default. The rules differ by
  // place: a fractional starting_wealth throws although a fractional item value is cut, and a
  // non-object in chapters throws although one in items is skipped.
  const char* rejected[] = {
      R"({"starting_wealth": 10.5})",
      R"({"wealth": "10"})",
      R"({"title": 3})",
      R"({"items": []})",
      R"({"items": {"a": {"name": 1}}})",
      R"({"starting_inventory": {}})",
      R"({"chapters": {}})",
      R"({"chapters": [{}, "two"]})",
      R"({"chapters": [{"version": 2}]})",
      R"({"chapters": [{"number": "3"}]})",
      R"({"chapters": [{"id": 4}]})",
  };
  for (const char* text : rejected) EXPECT_THROW(manifest(text), JsonTypeError) << text;
}

TEST(ChapterManifestTest, FallbackIdsTitlesAndPaths) {
  struct Case {
    const char* json;
    ChapterManifest expected;
  };
  // A missing path takes the id, or the number when the id is empty: id "" with number 4 keeps the
  // empty id but gets "chapter_04". Numbers are cut to whole ones (2.9 gives 2) and padded to two
  // digits, so 123 stays as it is.
  const Case cases[] = {
      {R"({"number": 3})", {"chapter_03", 3, "Chapter 3", "chapter_03"}},
      {R"({"id": "prologue"})", {"prologue", 1, "Chapter 1", "prologue"}},
      {R"({})", {"chapter_01", 1, "Chapter 1", "chapter_01"}},
      {R"({"number": 2.9})", {"chapter_02", 2, "Chapter 2", "chapter_02"}},
      {R"({"number": 123})", {"chapter_123", 123, "Chapter 123", "chapter_123"}},
      {R"({"id": "", "number": 4})", {"", 4, "Chapter 4", "chapter_04"}},
      {R"({"id": "a", "title": "T", "path": "p", "version": "x"})", {"a", 1, "T", "p"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChapterManifest::fromJson(parseObject(c.json)), c.expected) << c.json;
  EXPECT_EQ(json::serialize(cases[0].expected.toJson()),
            R"({"id":"chapter_03","number":3,"title":"Chapter 3","path":"chapter_03"})");
}

TEST(ManifestWriterTest, WritesDocumentedKeysInOrder) {
  // Writing is not the reverse of reading: version and starting_wealth are given here but do not
  // appear in the output, and description is filled from overview.
  const auto m = manifest(
      R"({"id": "v", "title": "Vault", "overview": "O", "version": "2", "starting_wealth": 3,
                              "chapters": [{"id": "c1"}]})",
      "assets/campaigns/v");
  EXPECT_EQ(json::serialize(m.toJson()),
            R"({"id":"v","title":"Vault","author":"Anonymous","description":"O","overview":"O",)"
            R"("cover_asset":"cover.jpg","default_character":null,"path":"assets/campaigns/v",)"
            R"("chapters":[{"id":"c1","number":1,"title":"Chapter 1","path":"c1"}]})");
}

TEST(ManifestTest, InstalledChaptersLooksForStoryFiles) {
  test::TempDir dir;
  const std::string root = test::pathText(dir.path());
  const auto m = manifest(R"({"chapters": [{"id": "a"}, {"id": "b"}, {"id": "c"}]})", root);
  auto ids = [](const std::vector<ChapterManifest>& chapters) {
    std::vector<std::string> out;
    for (const auto& chapter : chapters) out.push_back(chapter.id);
    return out;
  };
  // While no chapter has a story file the first one listed is returned, so a campaign with
  // chapters never yields an empty list. Once b and c have theirs, a drops out.
  EXPECT_EQ(ids(m.installedChapters()), (std::vector<std::string>{"a"}));
  test::writeFile(dir / "b/story.json", "{}");
  test::writeFile(dir / "c/story.json", "{}");
  EXPECT_EQ(ids(m.installedChapters()), (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(manifest("{}", root).installedChapters().empty());
  // A chapter path blocked by a file drops only that chapter.
  test::writeFile(dir / "a", "a file where the chapter folder should be");
  EXPECT_EQ(ids(m.installedChapters()), (std::vector<std::string>{"b", "c"}));
  // The folder has to go first, because a file cannot be written where a directory stands.
  std::filesystem::remove_all(dir / "b");
  test::writeFile(dir / "b", "");
  EXPECT_EQ(ids(m.installedChapters()), (std::vector<std::string>{"c"}));
  // A campaign folder that is a file has no story files: the first chapter stands.
  EXPECT_EQ(ids(manifest(R"({"chapters": [{"id": "x"}, {"id": "y"}]})", (dir / "a").string())
                    .installedChapters()),
            (std::vector<std::string>{"x"}));
}

TEST(ManifestTest, ResolvedCoverPath) {
  test::TempDir dir;
  const std::string root = test::pathText(dir.path());
  test::writeFile(dir / "b/story.json", "{}");
  // A cover under "assets/" is returned unchanged, other names are joined to the campaign folder.
  // With an empty name the cover is looked for beside an installed chapter: b, as a has no story.
  // No cover file exists here, so the path is built without checking for one.
  EXPECT_EQ(manifest(R"({"cover_asset": "assets/x/c.jpg"})").resolvedCoverPath(), "assets/x/c.jpg");
  EXPECT_EQ(manifest(R"({"cover_asset": "art/c.png"})", "/docs/c1").resolvedCoverPath(),
            "/docs/c1/art/c.png");
  EXPECT_EQ(manifest(R"({"cover_asset": "", "chapters": [{"id": "a"}, {"id": "b"}]})", root)
                .resolvedCoverPath(),
            root + "/b/cover.jpg");
  EXPECT_EQ(manifest(R"({"cover_asset": ""})", "/docs/c1").resolvedCoverPath(),
            "/docs/c1/cover.jpg");
  EXPECT_EQ(manifest("{}", "/docs/c1").resolvedCoverPath(), "/docs/c1/cover.jpg");
}

TEST(RegistryTest, ReadsPathsAsText) {
  // A number in the list is turned into text and a missing key gives an empty list, but a bare
  // string in place of the array throws.
  EXPECT_EQ(CampaignRegistry::fromJson(
                parseObject(R"({"installed_campaign_paths": ["assets/campaigns/a", 3]})"))
                .installedCampaignPaths,
            (std::vector<std::string>{"assets/campaigns/a", "3"}));
  EXPECT_TRUE(CampaignRegistry::fromJson(json::object()).installedCampaignPaths.empty());
  EXPECT_THROW(CampaignRegistry::fromJson(parseObject(R"({"installed_campaign_paths": "a"})")),
               JsonTypeError);
}

TEST(ByteOrderMarkTest, DocumentsMayBeginWithOne) {
  // The bytes EF BB BF are the UTF-8 byte order mark. The last escape ends at the brace; a hex
  // digit directly after it would be read as part of the escape.
  const auto m = CampaignManifest::fromJson(
      parseJsonObject("\xEF\xBB\xBF{\"id\": \"bom\", \"chapters\": [{\"id\": \"a\"}]}"), "/c",
      false);
  EXPECT_EQ(m.id, "bom");
  EXPECT_EQ(parseJsonObject("\xEF\xBB\xBF{}"), json::object());
  // Only one mark at the very start is skipped.
  EXPECT_THROW(parseJsonObject("\xEF\xBB\xBF\xEF\xBB\xBF{}"), JsonTypeError);
  EXPECT_THROW(parseJsonObject(" \xEF\xBB\xBF{}"), JsonTypeError);
}

TEST(CampaignKeyTest, LowerCaseWithoutSurroundingBlanks) {
  EXPECT_EQ(campaignKey("  Sunken_Vault \t"), "sunken_vault");
  EXPECT_EQ(campaignKey("a b"), "a b");
  // The capital É takes two bytes in UTF-8, so lowering ASCII letters alone would leave it
  // unchanged.
  EXPECT_EQ(campaignKey(" ÉCOLE_Noire "), "école_noire");
}

}  // namespace
}  // namespace tavrune
