/*
 * These tests run the character storage service against temporary folders and a small test bundle,
 * and check both what it returns and which files it leaves behind. A fixture supplies the
 * environment and collects log lines, so a test can also tell whether a failure was silent or
 * logged. Names become file stems, item folders and roster keys, and those keys decide which file
 * a save replaces and which roster entries merge. Tests that change the environment do so before
 * they build the service they check. Copies and rewrites are detected by giving a file an old
 * modification time and looking at it again later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "services/atomic_file.h"
#include "services/campaign_storage_service.h"
#include "services/character_storage_service.h"
#include "services/name_keys.h"
#include "support/storage_fixture.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

using test::dataDir;
using test::readFile;
using test::StorageFixture;
using test::writeFile;

// The default portrait is a relative reference, which a save does not treat as a file. Tests that
// are not about portraits therefore leave no picture behind.
Protagonist character(std::string name, std::string portrait = "character.jpg") {
  Protagonist hero;
  hero.name = std::move(name);
  hero.portraitAsset = std::move(portrait);
  return hero;
}

// Keeps the order of the list, because several tests check the order of the roster as well as its
// members.
std::vector<std::string> namesOf(const std::vector<Protagonist>& characters) {
  std::vector<std::string> names;
  for (const auto& c : characters) names.push_back(c.name);
  return names;
}

// The pointer leads into the given vector, so it is valid only while that vector lives and is not
// changed. It is null when no name matches exactly, case and spaces included.
const Protagonist* findNamed(const std::vector<Protagonist>& characters, std::string_view name) {
  auto found = std::find_if(characters.begin(), characters.end(),
                            [&](const Protagonist& c) { return c.name == name; });
  return found == characters.end() ? nullptr : &*found;
}

// Gives a file a modification time long past; a file that keeps it was not
// written again (an atomic write makes a new file).
std::filesystem::file_time_type longAgo() {
  // Whole seconds, which every file system keeps exactly.
  static const std::filesystem::file_time_type when = std::chrono::floor<std::chrono::seconds>(
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365));
  // The value is static and computed once. Marking a file and checking it later must compare the
  // same instant, and a fresh now() in each call would differ.
  return when;
}
void markUntouched(const std::filesystem::path& file) {
  std::filesystem::last_write_time(file, longAgo());
}
// Only means something after markUntouched on the same file. A file that was replaced in between
// has a recent time and gives false.
bool isUntouched(const std::filesystem::path& file) {
  return std::filesystem::last_write_time(file) == longAgo();
}

// Reads the expected bytes straight from the test data, without going through the service whose
// copy is being checked.
std::string bundleFile(std::string_view key) {
  return readFile(dataDir() / "bundle" / key);
}

// Loads the campaigns on each call and returns a copy, so a test may change its manifest freely.
// For an unknown id it records a failure but does not stop the test, which goes on with an empty
// manifest.
CampaignManifest shippedCampaign(const StorageFixture& fixture, std::string_view id) {
  for (auto& campaign : CampaignStorageService(fixture.environment).loadAllInstalledCampaigns()) {
    if (campaign.id == id) return campaign;
  }
  ADD_FAILURE() << "no campaign " << id;
  return {};
}

// --- Name keys

struct NameKeyCase {
  const char* name;
  // A std::string, while the other fields are literals, because one expected stem is computed at
  // run time by fileNameForSystem.
  std::string fileStem;
  const char* itemSlug;
  const char* rosterKey;
};

// The three keys keep different amounts of the name. The file stem lower-cases it and replaces
// spaces and separators, but keeps hyphens, apostrophes and accented letters. The item slug turns
// everything outside a-z and 0-9 into an underscore, so "Kay-Lee O'Brien" becomes kay_lee_o_brien.
// The roster key only lower-cases and trims, which is why "  Wren \t" gives "wren" there while its
// stem keeps a mark for each space.
TEST(NameKeysTest, DerivesFileStemItemSlugAndRosterKey) {
  const NameKeyCase cases[] = {
      {"Ser Aldric", "ser_aldric", "ser_aldric", "ser aldric"},
      {"Kay-Lee O'Brien", "kay-lee_o'brien", "kay_lee_o_brien", "kay-lee o'brien"},
      // A tab stays where the system allows it in a file name (not on Windows).
      {"  Wren \t", platform::fileNameForSystem("__wren_\t"), "__wren__", "wren"},
      // Separators never survive into a file name.
      {"../Evil\\Name", ".._evil_name", "___evil_name", "../evil\\name"},
      // One replacement per character, not per byte of its UTF-8 form.
      {"J\xC3\xA9r\xC3\xB4me 2", "j\xC3\xA9r\xC3\xB4me_2", "j_r_me_2", "j\xC3\xA9r\xC3\xB4me 2"},
      // Lower case is Unicode lower case, the same in every locale.
      {"ÉMILE Stone", "émile_stone", "_mile_stone", "émile stone"},
      {"ÅSA ÖBERG", "åsa_öberg", "_sa__berg", "åsa öberg"},
      {"ИВАН", "иван", "____", "иван"},
      {"Istanbul", "istanbul", "istanbul", "istanbul"},  // no dotless i
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileStem(c.name), c.fileStem);
    EXPECT_EQ(itemSlug(c.name), c.itemSlug);
    EXPECT_EQ(rosterKey(c.name), c.rosterKey);
  }
}

// --- Saving characters

TEST(CharacterStorageTest, SavingCopiesAPortraitFileOnceAndWritesCompactJson) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  writeFile(fixture.temp / "pictures/aldric.png", "portrait bytes");

  const Protagonist saved = service.saveCharacter(
      character("Ser Aldric", test::pathText(fixture.temp / "pictures/aldric.png")));
  // The copy is named after the character and ends in .jpg although the source is a .png. The
  // bytes are copied as they are, with no conversion.
  const auto target = fixture.charactersDir() / "ser_aldric.jpg";
  EXPECT_EQ(saved.portraitAsset, test::pathText(target));
  EXPECT_EQ(readFile(target), "portrait bytes");
  // The file must match the returned character, not the argument: the portrait path is replaced by
  // the copy's path before the JSON is written.
  EXPECT_EQ(readFile(fixture.charactersDir() / "ser_aldric.json"), json::serialize(saved.toJson()));

  // The saved portrait already is the target: nothing is copied again.
  markUntouched(target);
  EXPECT_EQ(service.saveCharacter(saved), saved);
  EXPECT_TRUE(isUntouched(target));
}

// The same five references are saved twice. At first none of them leads to a portrait, and each
// comes back unchanged. Once ser_aldric.jpg is in the folder, each is replaced by that path.
TEST(CharacterStorageTest, PortraitReferencesThatAreNoFilesStayUnlessAPortraitIsSaved) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  // A relative path names no file, not even one under the working folder.
  writeFile(fixture.temp / "pictures/aldric.png", "portrait bytes");
  // With this working folder, "pictures/aldric.png" would open a real file. The test can therefore
  // tell a reference that was refused from one that merely was not found.
  const test::ScopedWorkingFolder workingFolder(fixture.temp.path());
  const std::string references[] = {"assets/characters/ser_aldric.jpg",
                                    "https://pictures.invalid/aldric.jpg", "",
                                    test::pathText(fixture.temp / "missing.jpg"),
                                    "pictures/aldric.png"};
  for (const auto& reference : references) {
    SCOPED_TRACE(reference);
    EXPECT_EQ(service.saveCharacter(character("Ser Aldric", reference)).portraitAsset, reference);
  }
  EXPECT_FALSE(std::filesystem::exists(fixture.charactersDir() / "ser_aldric.jpg"));

  // Once the characters folder holds the name's portrait, it is used.
  writeFile(fixture.charactersDir() / "ser_aldric.jpg", "saved portrait");
  for (const auto& reference : references) {
    SCOPED_TRACE(reference);
    // The lower-case name has the same file stem as "Ser Aldric", so it finds the same portrait.
    EXPECT_EQ(service.saveCharacter(character("ser aldric", reference)).portraitAsset,
              test::pathText(fixture.charactersDir() / "ser_aldric.jpg"));
  }
  EXPECT_EQ(readFile(fixture.charactersDir() / "ser_aldric.jpg"), "saved portrait");
}

// A save reports failure only by handing back its argument. Each block makes a different step
// fail: no documents folder is known, the characters folder cannot be created, and the JSON file
// cannot be replaced.
TEST(CharacterStorageTest, SaveThatCannotWriteReturnsTheArgumentUnchanged) {
  {
    StorageFixture fixture;
    fixture.environment.documentsDir.clear();
    const Protagonist hero = character("Ser Aldric", "assets/characters/ser_aldric.jpg");
    EXPECT_EQ(CharacterStorageService(fixture.environment).saveCharacter(hero), hero);
  }
  {
    // The documents folder is a file: no characters folder can be made.
    StorageFixture fixture;
    writeFile(fixture.documents(), "not a folder");
    const Protagonist hero = character("Ser Aldric");
    EXPECT_EQ(CharacterStorageService(fixture.environment).saveCharacter(hero), hero);
  }
  {
    // The character file cannot be replaced (a folder stands in its place).
    StorageFixture fixture;
    std::filesystem::create_directories(fixture.charactersDir() / "ser_aldric.json");
    // With this portrait in place, a successful save would return a changed portrait path. Getting
    // the original reference back shows that the change is dropped when the write fails.
    writeFile(fixture.charactersDir() / "ser_aldric.jpg", "saved portrait");
    const Protagonist hero = character("Ser Aldric", "assets/characters/ser_aldric.jpg");
    EXPECT_EQ(CharacterStorageService(fixture.environment).saveCharacter(hero), hero);
    EXPECT_TRUE(fixture.logLines().empty());
  }
}

// Only the separators are replaced, so "../../Escaped" becomes the single file name
// ".._.._escaped.json" inside the folder. The name stored in the JSON keeps its original spelling,
// as the reload shows.
TEST(CharacterStorageTest, NamesCannotPlaceFilesOutsideTheCharactersFolder) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  service.saveCharacter(character("../../Escaped"));
  EXPECT_TRUE(std::filesystem::exists(fixture.charactersDir() / ".._.._escaped.json"));
  EXPECT_FALSE(std::filesystem::exists(fixture.documents() / "escaped.json"));
  EXPECT_EQ(namesOf(service.loadSavedUserCharacters()), std::vector<std::string>{"../../Escaped"});
}

TEST(CharacterStorageTest, ProgressUpdateKeepsThePlaceOfAnExistingCampaign) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  Protagonist hero = character("Ser Aldric");
  CampaignProgressRecord first;
  first.currentNodeId = "gate";
  CampaignProgressRecord second;
  second.currentNodeId = "pier";
  // The progress map keeps insertion order, and the two keys differ in case, so a reordering or a
  // changed key would show in the list compared below.
  hero.campaignProgress.insertOrAssign("ember_road", first);
  hero.campaignProgress.insertOrAssign("Glass_Harbor", second);

  CampaignProgressRecord moved;
  moved.currentNodeId = "yard";
  moved.moves = 4;
  service.updateCharacterCampaignProgress("ember_road", moved, hero);
  // Each update saves a copy of the character it is given, with one entry set, and leaves the
  // argument alone. This second call therefore writes over the first one's result, and
  // "ember_road" is back at "gate". To build up changes, a caller has to pass on a character that
  // already contains them.
  service.updateCharacterCampaignProgress("new_one", first, hero);

  const auto saved = service.loadSavedUserCharacters();
  ASSERT_EQ(saved.size(), 1u);
  // The second update started from the argument again: only its own entry is added.
  std::vector<std::string> keys;
  for (const auto& [key, record] : saved[0].campaignProgress) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"ember_road", "Glass_Harbor", "new_one"}));
  EXPECT_EQ(saved[0].campaignProgress.find("ember_road")->currentNodeId, "gate");

  service.updateCharacterCampaignProgress("ember_road", moved, hero);
  const auto updated = service.loadSavedUserCharacters();
  ASSERT_EQ(updated.size(), 1u);
  // Assigning to an existing key replaces its record without moving it to the end.
  EXPECT_EQ(updated[0].campaignProgress.front().first, "ember_road");
  EXPECT_EQ(*updated[0].campaignProgress.find("ember_road"), moved);
}

// --- Reading characters

TEST(CharacterStorageTest, SavedCharactersReadBothFormsAndSkipUnreadableFiles) {
  StorageFixture fixture;
  const auto folder = fixture.charactersDir();
  writeFile(folder / "bare.json", R"({"name": "Bare", "level": 3})");
  writeFile(folder / "wrapped.json", R"({"protagonist": {"name": "Wrapped", "level": 4}})");
  writeFile(folder / "null_member.json", R"({"protagonist": null, "name": "Null Member"})");
  writeFile(folder / "not_json.json", "{\"name\": ");
  writeFile(folder / "real_level.json", R"({"name": "Real", "level": 2.0})");
  writeFile(folder / "wrong_member.json", R"({"protagonist": "Someone"})");
  writeFile(folder / "notes.txt", R"({"name": "Notes"})");
  // A folder whose name ends in .json must not be opened as a character, and the item folder below
  // must not be searched for one.
  std::filesystem::create_directories(folder / "folder.json");
  writeFile(folder / "bare/items/key.jpg", "item picture");

  auto characters = CharacterStorageService(fixture.environment).loadSavedUserCharacters();
  // Directory listings come in no fixed order, so the list is sorted before it is compared and
  // indexed. After sorting, "Bare" is at 0 and "Wrapped" at 2.
  std::sort(characters.begin(), characters.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  EXPECT_EQ(namesOf(characters), (std::vector<std::string>{"Bare", "Null Member", "Wrapped"}));
  EXPECT_EQ(characters[0].level, 3);
  EXPECT_EQ(characters[2].level, 4);
  EXPECT_TRUE(fixture.logLines().empty());
}

TEST(CharacterStorageTest, SavedCharactersFindTheirPortraitsInTheCharactersFolder) {
  StorageFixture fixture;
  const auto folder = fixture.charactersDir();
  // The JSON file's own name plays no part: the portrait is looked up by the stem of the
  // character's name, ser_aldric.jpg, and wins over the stored reference.
  writeFile(folder / "a.json", R"({"name": "Ser Aldric", "portrait_asset": "elsewhere.png"})");
  writeFile(folder / "ser_aldric.jpg", "own portrait");
  writeFile(folder / "b.json", R"({"name": "Mira", "portrait_asset": "mira_face.png"})");
  writeFile(folder / "mira_face.png", "relative portrait");
  writeFile(folder / "c.json", R"({"name": "Odo", "portrait_asset": "assets/characters/x.jpg"})");
  writeFile(folder / "d.json", R"({"name": "Pell", "portrait_asset": "missing.png"})");
  writeFile(folder / "e.json", R"({"name": "Quin", "portrait_asset": ""})");

  const auto characters = CharacterStorageService(fixture.environment).loadSavedUserCharacters();
  ASSERT_EQ(characters.size(), 5u);
  // The other cases in turn: a relative reference that exists in the characters folder becomes a
  // full path, while an asset reference, a missing file and an empty reference come back as
  // stored.
  const std::pair<const char*, std::string> expected[] = {
      {"Ser Aldric", test::pathText(folder / "ser_aldric.jpg")},
      {"Mira", test::pathText(folder) + "/mira_face.png"},
      {"Odo", "assets/characters/x.jpg"},
      {"Pell", "missing.png"},
      {"Quin", ""},
  };
  for (const auto& [name, portrait] : expected) {
    SCOPED_TRACE(name);
    const Protagonist* found = findNamed(characters, name);
    // Stops before the pointer is used if the character was not loaded.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->portraitAsset, portrait);
  }
}

TEST(CharacterStorageTest, StockCharactersComeFromTheBundleWithBundlePortraits) {
  StorageFixture fixture;
  const auto characters = CharacterStorageService(fixture.environment).loadBundledStockCharacters();
  ASSERT_EQ(namesOf(characters), (std::vector<std::string>{"Ser Aldric", "Wren Hollow"}));
  EXPECT_EQ(characters[0].portraitAsset, "assets/characters/ser_aldric.jpg");
  EXPECT_EQ(characters[0].level, 2);
  EXPECT_EQ(characters[1].portraitAsset, "assets/characters/character.jpg");
  EXPECT_TRUE(fixture.logLines().empty());

  // Points the bundle at a folder that does not exist. The stock list is then empty, and no
  // exception reaches the caller.
  fixture.environment.assets = std::make_shared<AssetBundle>(fixture.temp / "no_bundle");
  EXPECT_TRUE(CharacterStorageService(fixture.environment).loadBundledStockCharacters().empty());
}

TEST(CharacterStorageTest, ShippedDefaultHeroesReadBothFormsAndResolvePortraits) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);

  const auto ember = service.loadCampaignDefaultCharacter(shippedCampaign(fixture, "ember_road"));
  ASSERT_TRUE(ember);
  // The trailing space stays in the name. It is trimmed only in the roster key, which is how this
  // hero later merges with the stock "Ser Aldric".
  EXPECT_EQ(ember->name, "SER ALDRIC ");
  // An empty portrait is the campaign's own character.jpg.
  EXPECT_EQ(ember->portraitAsset, "assets/campaigns/ember_road/character.jpg");

  const auto captain =
      service.loadCampaignDefaultCharacter(shippedCampaign(fixture, "Glass_Harbor"));
  ASSERT_TRUE(captain);
  EXPECT_EQ(captain->name, "Captain Ysolde");
  EXPECT_EQ(captain->portraitAsset, "https://pictures.invalid/ysolde.jpg");
  EXPECT_TRUE(fixture.logLines().empty());

  CampaignManifest missing = shippedCampaign(fixture, "ember_road");
  // Only this copy of the manifest is changed. For a shipped campaign, a missing hero file gives
  // no character and one log line naming the asset, unlike the silent result for a downloaded
  // campaign in the next test.
  missing.defaultCharacter = "nobody.json";
  EXPECT_FALSE(service.loadCampaignDefaultCharacter(missing));
  EXPECT_EQ(fixture.logLines(),
            std::vector<std::string>{"[CharacterStorage] Error loading default hero for "
                                     "ember_road: asset not found: "
                                     "assets/campaigns/ember_road/nobody.json"});
}

// For a downloaded campaign the named hero file is tried first and character.json second. The same
// campaign object is used throughout while files are added and default_character is changed, so
// each step shows which of the two was read.
TEST(CharacterStorageTest, DownloadedDefaultHeroFallsBackToCharacterJson) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  const auto folder = fixture.writeDownloadedCampaign(
      "c1", R"({"id": "c1", "default_character": "heroes/missing.json"})");
  writeFile(fixture.campaignsDir() / "outside.json", R"({"name": "Outsider"})");
  CampaignManifest campaign =
      CampaignStorageService(fixture.environment).loadAllInstalledCampaigns()[0];
  // The index above relies on the downloaded campaign coming first in the list, before the shipped
  // ones. This check stops the test if it does not.
  ASSERT_EQ(campaign.id, "c1");

  // Neither the named file nor character.json: no hero, and nothing logged.
  EXPECT_FALSE(service.loadCampaignDefaultCharacter(campaign));
  EXPECT_TRUE(fixture.logLines().empty());

  writeFile(folder / "character.json",
            R"({"protagonist": {"name": "Local Hero", "portrait_asset": "faces/local.png"}})");
  auto hero = service.loadCampaignDefaultCharacter(campaign);
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->name, "Local Hero");
  EXPECT_EQ(hero->portraitAsset, test::pathText(folder) + "/faces/local.png");

  // A hero file named outside the campaign folder is never read.
  campaign.defaultCharacter = "../outside.json";
  hero = service.loadCampaignDefaultCharacter(campaign);
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->name, "Local Hero");

  writeFile(folder / "heroes/missing.json", R"({"name": "Named Hero", "portrait_asset": ""})");
  campaign.defaultCharacter = "heroes/missing.json";
  hero = service.loadCampaignDefaultCharacter(campaign);
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->name, "Named Hero");
  // An empty portrait becomes character.jpg in the campaign folder, although no such file was
  // written here. The path is formed without checking that the picture exists.
  EXPECT_EQ(hero->portraitAsset, test::pathText(folder) + "/character.jpg");

  // A hero file that exists but cannot be read does not fall back to character.json, although that
  // file is still there and readable. The result is empty and the reason is logged, so the
  // fallback covers only files that are missing or outside the folder.
  writeFile(folder / "heroes/missing.json", R"({"name": "Named Hero", "level": "high"})");
  EXPECT_FALSE(service.loadCampaignDefaultCharacter(campaign));
  ASSERT_EQ(fixture.logLines().size(), 1u);
  EXPECT_TRUE(
      fixture.logLines()[0].starts_with("[CharacterStorage] Error loading default hero for c1: "));
  EXPECT_TRUE(fixture.logLines()[0].find("level") != std::string::npos);
}

// Sources are merged in the order stock, campaign heroes, saved characters, and entries with the
// same roster key become one. The first source fixes the position and the last one supplies the
// content, the spelling of the name included. So "  ser aldric" stands first with the class of the
// saved file, in the place of the stock knight.
TEST(CharacterStorageTest, RosterMergeKeepsFirstPlaceAndLastSourceContent) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  // Stock: Ser Aldric, Wren Hollow. Shipped heroes: "SER ALDRIC " (ember_road),
  // Captain Ysolde (Glass_Harbor). A downloaded hero and two saved characters.
  const auto folder = fixture.writeDownloadedCampaign("c1", R"({"id": "c1"})");
  writeFile(folder / "character.json", R"({"name": " wren hollow", "class": "Downloaded"})");
  writeFile(fixture.charactersDir() / "ser_aldric.json",
            R"({"name": "  ser aldric", "class": "Saved Knight"})");
  writeFile(fixture.charactersDir() / "zed.json", R"({"name": "Zed"})");

  const auto roster = service.loadAllCharacters();
  EXPECT_EQ(namesOf(roster),
            (std::vector<std::string>{"  ser aldric", " wren hollow", "Captain Ysolde", "Zed"}));
  ASSERT_EQ(roster.size(), 4u);
  EXPECT_EQ(roster[0].characterClass, "Saved Knight");
  EXPECT_EQ(roster[1].characterClass, "Downloaded");
  EXPECT_TRUE(fixture.logLines().empty());

  // Without saved characters, the shipped hero holds the stock character's place.
  std::filesystem::remove(fixture.charactersDir() / "ser_aldric.json");
  const auto heroes = service.loadAllCharacters();
  ASSERT_FALSE(heroes.empty());
  // This class comes from the ember_road hero, the next source after the stock list once the saved
  // file is gone.
  EXPECT_EQ(heroes[0].characterClass, "Ember Knight");
}

TEST(CharacterStorageTest, DocumentsWithAByteOrderMarkAreRead) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  // The three bytes of the UTF-8 byte order mark, which are not part of the JSON grammar and have
  // to be stripped before parsing.
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  // The manifest carries the mark too. If it were not read, the campaign would be missing from the
  // list and its hero would not appear in the roster.
  const auto folder = fixture.writeDownloadedCampaign(
      "marked", std::string(kMark) + R"({"id": "marked", "chapters": [{"id": "a"}]})");
  writeFile(folder / "character.json", std::string(kMark) + R"({"name": "Marked Hero"})");
  writeFile(fixture.charactersDir() / "saved.json", std::string(kMark) + R"({"name": "Saved"})");
  const auto roster = service.loadAllCharacters();
  std::vector<std::string> names;
  for (const auto& c : roster) names.push_back(c.name);
  EXPECT_NE(std::find(names.begin(), names.end(), "Marked Hero"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Saved"), names.end());
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(fixture.logLines().empty()) << fixture.logLines().front();
}

// Both spellings lower-case to the stem "émile_stone", so the second save replaces the first file.
// The name that was saved last is the one that is read back.
TEST(CharacterStorageTest, NamesDifferingInAccentedCaseShareOneFileAndOneRosterEntry) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  service.saveCharacter(character("ÉMILE Stone"));
  service.saveCharacter(character("émile stone"));
  EXPECT_EQ(test::filesBelow(fixture.charactersDir()), (std::vector<std::string>{"émile_stone.json"}));
  const auto roster = service.loadSavedUserCharacters();
  ASSERT_EQ(roster.size(), 1u);
  EXPECT_EQ(roster[0].name, "émile stone");
  std::size_t emiles = 0;
  // Adds 1 for each entry whose key matches, which would count a second entry whatever its
  // spelling.
  for (const auto& c : service.loadAllCharacters()) emiles += rosterKey(c.name) == "émile stone";
  EXPECT_EQ(emiles, 1u);
}

TEST(CharacterStorageTest, ACharacterSavedUnderItsOldStemMovesOnItsNextSave) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  // Earlier versions lower-cased only A-Z: "ÉMILE Stone" was saved as Émile_stone.
  const auto folder = fixture.charactersDir();
  // Converts the UTF-8 name to a path explicitly, since a plain narrow string is not read as UTF-8
  // on every system.
  const auto at = [&folder](std::string_view name) { return folder / platform::pathFromUtf8(name); };
  writeFile(at("Émile_stone.json"),
            R"({"name": "ÉMILE Stone", "class": "Old", "portrait_asset": "Émile_stone.jpg"})");
  writeFile(at("Émile_stone.jpg"), "portrait bytes");
  writeFile(at("zed.json"), R"({"name": "Zed"})");  // an ASCII name keeps its file
  // Where the file system ignores case (Windows), both stems name one file,
  // which keeps the name it was created with.
  const bool ignoresCase = std::filesystem::exists(at("émile_stone.json"));
  const std::string kept = ignoresCase ? "Émile_stone" : "émile_stone";

  auto roster = service.loadSavedUserCharacters();
  ASSERT_EQ(roster.size(), 2u);
  // The files are listed in no fixed order, so the character is picked by not being Zed.
  const Protagonist old = roster[0].name == "Zed" ? roster[1] : roster[0];
  EXPECT_EQ(old.characterClass, "Old");
  // The new stem is tried before the old one. Where case is ignored, the new spelling already
  // finds the file, so the path carries the lower-case name.
  EXPECT_EQ(old.portraitAsset,
            test::pathText(at(ignoresCase ? "émile_stone.jpg" : "Émile_stone.jpg")));

  const Protagonist saved = service.saveCharacter(old);
  EXPECT_EQ(saved.portraitAsset, test::pathText(at("émile_stone.jpg")));
  // Nothing remains under the old stem where case matters: both the JSON file and the portrait
  // have moved. "zed.json" leads the list because the letter z is a smaller byte than the first
  // byte of an accented E.
  EXPECT_EQ(test::filesBelow(folder),
            (std::vector<std::string>{"zed.json", kept + ".jpg", kept + ".json"}));
  EXPECT_EQ(readFile(at("émile_stone.jpg")), "portrait bytes");
  roster = service.loadSavedUserCharacters();
  ASSERT_EQ(roster.size(), 2u);
  for (const auto& c : roster) {
    if (c.name != "Zed") {
      EXPECT_EQ(c.characterClass, "Old");
    }
  }
}

// --- Item pictures

TEST(CharacterStorageTest, ItemGapsAreFilledFromTheCatalogue) {
  StorageFixture fixture;
  fixture.environment.documentsDir.clear();  // no copies: only the details matter here
  const CharacterStorageService service(fixture.environment);
  const CampaignManifest ember = shippedCampaign(fixture, "ember_road");
  const Protagonist hero = character("Ser Aldric");

  InventoryItem gaps;
  gaps.id = "brass_key";
  gaps.name = "Brass Key";
  gaps.qty = 2;
  // Weight and value of 0 count as gaps, like an empty category or description, and are filled
  // with 0.5 and 12. The quantity is not taken from the catalogue.
  gaps.weight = 0;
  gaps.value = 0;
  InventoryItem filled = service.decoupleItemAsset(ember, gaps, hero);
  EXPECT_EQ(filled.category, "Tool");
  EXPECT_EQ(filled.weight, 0.5);
  EXPECT_EQ(filled.value, 12);
  EXPECT_EQ(filled.qty, 2);
  EXPECT_EQ(filled.description, "A key still warm from the kiln.");
  // The picture is the catalogue's path joined to the campaign folder. With no documents folder
  // there is nowhere to copy it, so the source reference remains.
  EXPECT_EQ(filled.asset, "assets/campaigns/ember_road/img/brass_key.jpg");

  InventoryItem own = gaps;
  own.category = "Gear";
  own.weight = 3.5;
  own.value = 1;
  own.description = "Mine.";
  own.asset = "https://pictures.invalid/key.jpg";
  filled = service.decoupleItemAsset(ember, own, hero);
  // Every field is already set, so nothing may be overwritten, even though the catalogue knows
  // this id.
  EXPECT_EQ(filled, own);

  InventoryItem unknown;
  unknown.id = "pebble";
  unknown.name = "Pebble";
  // Negative numbers are gaps as well. The catalogue has no "pebble", so the weight becomes 1.0
  // and the value 0 instead of staying at -1 and -5.
  unknown.weight = -1;
  unknown.value = -5;
  filled = service.decoupleItemAsset(ember, unknown, hero);
  EXPECT_EQ(filled.category, "quest");
  EXPECT_EQ(filled.weight, 1.0);
  EXPECT_EQ(filled.value, 0);
  EXPECT_EQ(filled.asset, "");
}

TEST(CharacterStorageTest, ItemPicturesAreCopiedIntoTheCharactersItemFolder) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  const Protagonist hero = character("Kay-Lee O'Brien");
  // Item folders use the item slug, not the file stem that names the character's JSON file, hence
  // underscores for the hyphen and the apostrophe.
  const auto items = fixture.charactersDir() / "kay_lee_o_brien" / "items";

  // An item that the given campaign lacks is found in another installed one,
  // whose folder then resolves the picture (from the asset bundle).
  InventoryItem key;
  key.id = "brass_key";
  const InventoryItem copied =
      service.decoupleItemAsset(shippedCampaign(fixture, "Glass_Harbor"), key, hero);
  EXPECT_EQ(copied.asset, test::pathText(items / "brass_key.jpg"));
  EXPECT_EQ(copied.category, "Tool");
  EXPECT_EQ(readFile(items / "brass_key.jpg"),
            bundleFile("assets/campaigns/ember_road/img/brass_key.jpg"));

  // A picture already in place is not copied again.
  markUntouched(items / "brass_key.jpg");
  // This time the item is found in the given campaign itself. The target depends only on the
  // character and the item id, so it is the same file as before.
  EXPECT_EQ(service.decoupleItemAsset(shippedCampaign(fixture, "ember_road"), key, hero).asset,
            test::pathText(items / "brass_key.jpg"));
  EXPECT_TRUE(isUntouched(items / "brass_key.jpg"));

  // A downloaded campaign's relative picture is copied from its folder.
  const auto folder = fixture.writeDownloadedCampaign("c1", R"({"id": "c1"})");
  writeFile(folder / "img/key.png", "downloaded picture");
  CampaignManifest downloaded;
  downloaded.id = "c1";
  downloaded.path = test::pathText(folder) + "/";
  InventoryItem local;
  // Separators in the id become underscores, so the picture stays in the item folder. Spaces are
  // kept, unlike in a slug, and the copy ends in .jpg although the source is a .png.
  local.id = "../../old key";
  local.asset = "img/key.png";
  const InventoryItem localCopy = service.decoupleItemAsset(downloaded, local, hero);
  EXPECT_EQ(localCopy.asset, test::pathText(items / ".._.._old key.jpg"));
  EXPECT_EQ(readFile(items / ".._.._old key.jpg"), "downloaded picture");
  EXPECT_TRUE(fixture.logLines().empty());
}

// Three sources that give no bytes to copy: a web address, a catalogue picture that the bundle
// lacks, and an absolute path to no file. Each item keeps its source reference, and no file is
// left in the item folder.
TEST(CharacterStorageTest, ItemPicturesThatCannotBeCopiedKeepTheirSource) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  const Protagonist hero = character("Ser Aldric");
  const CampaignManifest ember = shippedCampaign(fixture, "ember_road");
  const auto items = fixture.charactersDir() / "ser_aldric" / "items";

  InventoryItem remote;
  remote.id = "far_key";
  remote.asset = "https://pictures.invalid/far_key.jpg";
  EXPECT_EQ(service.decoupleItemAsset(ember, remote, hero).asset, remote.asset);

  // In the catalogue, but its picture is missing from the bundle.
  InventoryItem lost;
  lost.id = "lost_map";
  EXPECT_EQ(service.decoupleItemAsset(ember, lost, hero).asset,
            "assets/campaigns/ember_road/img/lost_map.jpg");

  InventoryItem gone;
  gone.id = "gone";
  gone.asset = test::pathText(fixture.temp / "nowhere.png");
  EXPECT_EQ(service.decoupleItemAsset(ember, gone, hero).asset, gone.asset);

  EXPECT_FALSE(std::filesystem::exists(items / "far_key.jpg"));
  EXPECT_FALSE(std::filesystem::exists(items / "lost_map.jpg"));
  EXPECT_FALSE(std::filesystem::exists(items / "gone.jpg"));
}

// A missing picture is tolerated, but an item folder that cannot be created is not: the file
// system's exception leaves decoupleItemAsset. Callers have to catch it, whereas saveCharacter
// returns its argument when its folder cannot be made.
TEST(CharacterStorageTest, ItemFolderFailureIsPassedToTheCaller) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  writeFile(fixture.charactersDir() / "ser_aldric", "a file where the item folder belongs");
  InventoryItem shard;
  shard.id = "ember_shard";
  EXPECT_THROW(service.decoupleItemAsset(shippedCampaign(fixture, "ember_road"), shard,
                                         character("Ser Aldric")),
               std::filesystem::filesystem_error);
}

// --- Last session

TEST(CharacterStorageTest, LastSessionRoundTripsAsCompactJson) {
  StorageFixture fixture;
  std::filesystem::create_directories(fixture.documents());
  const CharacterStorageService service(fixture.environment);
  EXPECT_FALSE(service.getLastSession());

  // An empty campaign id is a valid session. It is written as an empty string and read back as a
  // session, not as a missing one.
  service.saveLastSession("Ser Aldric", "");
  EXPECT_EQ(readFile(fixture.documents() / "last_session.json"),
            R"({"last_character":"Ser Aldric","last_campaign_id":""})");
  EXPECT_EQ(service.getLastSession(), (LastSession{"Ser Aldric", ""}));

  // The quotation marks have to be escaped on writing and restored on reading, or the name would
  // end the JSON string early.
  service.saveLastSession("Wren \"Hollow\"", "Glass_Harbor");
  EXPECT_EQ(service.getLastSession(), (LastSession{"Wren \"Hollow\"", "Glass_Harbor"}));
}

TEST(CharacterStorageTest, LastSessionIsRewrittenOnlyWhenItChangesOrIsMissing) {
  StorageFixture fixture;
  std::filesystem::create_directories(fixture.documents());
  const CharacterStorageService service(fixture.environment);
  const auto file = fixture.documents() / "last_session.json";
  service.saveLastSession("Ann", "crypt");
  markUntouched(file);
  service.saveLastSession("Ann", "crypt");
  EXPECT_TRUE(isUntouched(file));  // the same bytes: not written again

  service.saveLastSession("Ann", "vault");
  // Contents that differ lead to a new file, which no longer has the old modification time.
  EXPECT_FALSE(isUntouched(file));
  EXPECT_EQ(service.getLastSession(), (LastSession{"Ann", "vault"}));

  // A file changed or removed behind the program's back is written again.
  writeFile(file, R"({"last_character":"Ann","last_campaign_id":"VAULT"})");
  // "VAULT" and "vault" have the same length, so neither the file's size nor a remembered last
  // value would reveal the change. The decision has to rest on what the file contains now.
  service.saveLastSession("Ann", "vault");
  EXPECT_EQ(service.getLastSession(), (LastSession{"Ann", "vault"}));
  std::filesystem::remove(file);
  service.saveLastSession("Ann", "vault");
  EXPECT_EQ(service.getLastSession(), (LastSession{"Ann", "vault"}));
}

// Both members must be present and be strings. A number, a null, a missing member, an array in
// place of the object and cut-off JSON all count as no session, and none of them is logged.
TEST(CharacterStorageTest, MalformedLastSessionGivesNone) {
  StorageFixture fixture;
  const CharacterStorageService service(fixture.environment);
  for (const char* text : {
           R"({"last_character": "Ser Aldric", "last_campaign_id": 7})",
           R"({"last_character": "Ser Aldric"})",
           R"({"last_character": null, "last_campaign_id": "ember_road"})",
           R"(["Ser Aldric", "ember_road"])",
           "{\"last_character\": ",
       }) {
    SCOPED_TRACE(text);
    writeFile(fixture.documents() / "last_session.json", text);
    EXPECT_FALSE(service.getLastSession());
  }
  EXPECT_TRUE(fixture.logLines().empty());
}

TEST(CharacterStorageTest, LastSessionNeedsADocumentsFolder) {
  StorageFixture fixture;
  fixture.environment.documentsDir.clear();
  const CharacterStorageService service(fixture.environment);
  service.saveLastSession("Ser Aldric", "ember_road");
  EXPECT_FALSE(service.getLastSession());
  // With an empty documents folder, joining the file name would give a relative path. This makes
  // sure that the save did not create the file in the working folder.
  EXPECT_FALSE(std::filesystem::exists("last_session.json"));
}

}  // namespace
}  // namespace tavrune
