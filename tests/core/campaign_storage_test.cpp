/*
 * Checks how CampaignStorageService lists and deletes campaigns for an environment made of an
 * asset bundle, a documents folder and a log. A test prepares the disk through a StorageFixture,
 * runs the service on fixture.environment and then compares the returned manifests, the folders
 * left behind and the log lines. Downloaded campaigns are expected ahead of shipped ones, and one
 * unreadable campaign costs a log line, not the listing. The disk and the environment must be set
 * up before the listing call, because the result reflects what is found at that moment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "services/campaign_storage_service.h"
#include "state/campaign_library.h"
#include "support/storage_fixture.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

using test::StorageFixture;
using test::writeFile;

// Keeps the order and the raw spelling of the ids, so comparing with a literal vector checks
// sequence, letter case and blanks as well as membership.
std::vector<std::string> idsOf(const std::vector<CampaignManifest>& campaigns) {
  std::vector<std::string> ids;
  for (const auto& campaign : campaigns) ids.push_back(campaign.id);
  return ids;
}

// The message a reader gives for a document, as it appears in a log line.
std::string readerError(std::string_view text) {
  try {
    // Parsing and reading share one try block, so broken JSON, a document that is not an object
    // and a field of the wrong type all come back through the same catch.
    CampaignManifest::fromJson(parseJsonObject(text), "", false);
  } catch (const std::exception& failure) {
    return failure.what();
  }
  // Reached only when nothing was thrown. ADD_FAILURE records the failure and carries on, which a
  // function returning a value needs: the fatal macros work only in void functions.
  ADD_FAILURE() << "the document was expected to be rejected: " << text;
  return {};
}

TEST(CampaignStorageTest, ShippedCampaignsFollowRegistryOrderWhenNothingIsDownloaded) {
  StorageFixture fixture;
  const auto campaigns = CampaignStorageService(fixture.environment).loadAllInstalledCampaigns();
  // ASSERT stops the test here on a mismatch, since the lines below index both entries. The id
  // keeps its capitals while the folder in the path is lower case.
  ASSERT_EQ(idsOf(campaigns), (std::vector<std::string>{"ember_road", "Glass_Harbor"}));
  EXPECT_EQ(campaigns[0].path, "assets/campaigns/ember_road");
  EXPECT_EQ(campaigns[1].path, "assets/campaigns/glass_harbor");
  EXPECT_TRUE(campaigns[0].isBundled && campaigns[1].isBundled);
  // The campaigns folder has to exist after a listing even though no campaign was written into it.
  EXPECT_TRUE(std::filesystem::is_directory(fixture.campaignsDir()));
  EXPECT_TRUE(fixture.logLines().empty());
}

// A shipped campaign's chapters are looked for where the bundle keeps them:
// the badge and the cover built from the last installed chapter are the same
// whether the program starts in the bundle's own folder (as from the project
// folder), in a folder that holds a stale copy of the asset keys' paths, or in
// an empty one.
TEST(CampaignStorageTest, ShippedChaptersAreFoundInTheBundleFromAnyWorkingFolder) {
  StorageFixture fixture;
  // The manifest and chapter files are rewritten below, so the test works on a copy of the bundle.
  const auto bundle = fixture.useBundleCopy();
  const auto campaign = bundle / "assets/campaigns/ember_road";
  writeFile(campaign / "campaign.json", R"({"id": "ember_road", "cover_asset": "",
      "chapters": [{"id": "c1", "path": "chapter_01"}, {"id": "c2", "path": "chapter_02"},
                   {"id": "c3", "path": "chapter_03"}]})");
  writeFile(campaign / "chapter_02/story.json", "{}");
  writeFile(campaign / "chapter_03/story.json", "{}");
  test::TempDir stale;
  // The stale tree holds chapter_01 only. A lookup relative to the working folder would find at
  // most that chapter there, and would miss the chapter_03 cover.
  writeFile(stale / "assets/campaigns/ember_road/chapter_01/story.json", "{}");
  test::TempDir empty;

  for (const auto& folder : {bundle, stale.path(), empty.path()}) {
    SCOPED_TRACE(folder.string());
    // The guard lives for one pass of the loop, so the listing and also the badge and cover checks
    // run inside the chosen folder, in case those look at the disk themselves.
    const test::ScopedWorkingFolder workingFolder(folder);
    const auto campaigns = CampaignStorageService(fixture.environment).loadAllInstalledCampaigns();
    ASSERT_FALSE(campaigns.empty());
    const CampaignManifest& shipped = campaigns.front();
    ASSERT_EQ(shipped.id, "ember_road");
    EXPECT_EQ(chapterBadgeText(shipped), "3 of 3 Chapters");
    // The cover stays an asset key relative to the bundle root and does not turn into an absolute
    // path.
    EXPECT_EQ(shipped.resolvedCoverPath(), "assets/campaigns/ember_road/chapter_03/cover.jpg");
  }
}

TEST(CampaignStorageTest, WithoutDocumentsFolderOnlyShippedCampaignsAreListedSilently) {
  StorageFixture fixture;
  fixture.environment.documentsDir.clear();
  EXPECT_EQ(idsOf(CampaignStorageService(fixture.environment).loadAllInstalledCampaigns()),
            (std::vector<std::string>{"ember_road", "Glass_Harbor"}));

  // A documents "folder" that is a file: the campaigns folder cannot be made.
  StorageFixture blocked;
  writeFile(blocked.documents(), "not a folder");
  EXPECT_EQ(idsOf(CampaignStorageService(blocked.environment).loadAllInstalledCampaigns()),
            (std::vector<std::string>{"ember_road", "Glass_Harbor"}));
  // Each fixture has its own log, so both are checked: an unusable documents folder is not
  // reported as an error.
  EXPECT_TRUE(fixture.logLines().empty());
  EXPECT_TRUE(blocked.logLines().empty());
}

TEST(CampaignStorageTest, DownloadedCampaignsComeFirstAndReplaceShippedOnesByKey) {
  StorageFixture fixture;
  // Keys are compared trimmed and in lower case: "  glass_HARBOR \t" and the shipped
  // "Glass_Harbor" both become "glass_harbor", so the download replaces the shipped one.
  const auto harbor = fixture.writeDownloadedCampaign(
      "harbor_v2", R"({"id": "  glass_HARBOR \t", "title": "New"})");
  fixture.writeDownloadedCampaign("side", R"({"id": "side_story"})");
  // Campaigns of one kind are never merged among themselves.
  fixture.writeDownloadedCampaign("side_copy", R"({"id": "side_story"})");

  const auto campaigns = CampaignStorageService(fixture.environment).loadAllInstalledCampaigns();
  // Three downloads plus two shipped campaigns, less the replaced Glass_Harbor, makes four.
  ASSERT_EQ(campaigns.size(), 4u);
  // Downloaded campaigns stand in folder-listing order, which is not sorted.
  std::multiset<std::string> downloaded;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(campaigns[i].isBundled);
    downloaded.insert(campaigns[i].id);
  }
  // The multiset ignores order but still counts side_story twice. The id comes back with its
  // blanks and capitals, so normalizing applies to the comparison only and not to the manifest.
  EXPECT_EQ(downloaded,
            (std::multiset<std::string>{"  glass_HARBOR \t", "side_story", "side_story"}));
  EXPECT_EQ(campaigns[3].id, "ember_road");
  EXPECT_TRUE(campaigns[3].isBundled);

  // The position among the downloads is not fixed, so the replacement is found by its title.
  const auto found = std::find_if(campaigns.begin(), campaigns.end(),
                                  [](const auto& c) { return c.title == "New"; });
  ASSERT_NE(found, campaigns.end());
  EXPECT_EQ(found->path, test::pathText(harbor));
  EXPECT_TRUE(fixture.logLines().empty());
}

TEST(CampaignStorageTest, BrokenManifestsAreLoggedAndSkippedWhileOthersList) {
  StorageFixture fixture;
  fixture.writeDownloadedCampaign("good", R"({"id": "good"})");
  // The object is cut off after the comma, so this one already fails in the JSON parser, while the
  // next document parses and fails on the type of its title.
  const std::string badJson = "{\"id\": \"bad\",";
  const std::string wrongType = R"({"id": "typed", "title": 5})";
  const std::string notObject = "[1, 2]";
  const auto badJsonFolder = fixture.writeDownloadedCampaign("bad_json", badJson);
  const auto wrongTypeFolder = fixture.writeDownloadedCampaign("wrong_type", wrongType);
  const auto notObjectFolder = fixture.writeDownloadedCampaign("not_object", notObject);
  // Neither a folder without a manifest nor a plain file is a campaign; neither is logged.
  std::filesystem::create_directories(fixture.campaignsDir() / "empty_folder");
  writeFile(fixture.campaignsDir() / "stray.json", R"({"id": "stray"})");

  const auto campaigns = CampaignStorageService(fixture.environment).loadAllInstalledCampaigns();
  // Exact order can be compared here because only one downloaded campaign survives.
  EXPECT_EQ(idsOf(campaigns), (std::vector<std::string>{"good", "ember_road", "Glass_Harbor"}));

  // The expected reasons come from readerError, so the test fixes the prefix, the folder and the
  // separator but follows the reader's own wording.
  const std::string prefix = "[CampaignStorage] Failed loading user campaign from ";
  const std::multiset<std::string> expected{
      prefix + test::pathText(badJsonFolder) + ": " + readerError(badJson),
      prefix + test::pathText(wrongTypeFolder) + ": " + readerError(wrongType),
      prefix + test::pathText(notObjectFolder) + ": " + readerError(notObject),
  };
  const auto lines = fixture.logLines();
  // Failures are logged in folder-listing order, hence the multiset. Equality also proves that
  // empty_folder and stray.json added no line.
  EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()), expected);
}

struct RegistryCase {
  // Also becomes the suffix of the generated test name, so it must be unique and made of letters,
  // digits or underscores.
  const char* label;
  const char* registry;  // nullptr: no registry file
  const char* error;     // the error part of the log line
};

// GoogleTest finds this overload through the argument's namespace and prints the label in place of
// the raw bytes of the struct.
void PrintTo(const RegistryCase& c, std::ostream* out) { *out << c.label; }

class BrokenRegistryTest : public testing::TestWithParam<RegistryCase> {};

TEST_P(BrokenRegistryTest, ListsOnlyDownloadedCampaignsAndLogsOnce) {
  const RegistryCase& param = GetParam();
  StorageFixture fixture;
  const auto root = fixture.useBundleCopy();
  // The registry is removed first in every case, so a null registry leaves the bundle without one
  // and the others write a fresh file.
  std::filesystem::remove(root / "assets/registry.json");
  if (param.registry) writeFile(root / "assets/registry.json", param.registry);
  fixture.writeDownloadedCampaign("own", R"({"id": "own"})");

  const auto campaigns = CampaignStorageService(fixture.environment).loadAllInstalledCampaigns();
  EXPECT_EQ(idsOf(campaigns), std::vector<std::string>{"own"});
  std::string error = param.error;
  // A case without a fixed message takes the parser's own. Such a case must supply registry text,
  // because a null pointer cannot be turned into the text to parse; the Missing case has its own
  // message and skips this.
  if (error.empty()) {
    try {
      parseJsonObject(param.registry);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
  }
  EXPECT_EQ(
      fixture.logLines(),
      std::vector<std::string>{"[CampaignStorage] Failed loading assets/registry.json: " + error});
}

INSTANTIATE_TEST_SUITE_P(
    Registries, BrokenRegistryTest,
    testing::Values(RegistryCase{"Missing", nullptr, "asset not found: assets/registry.json"},
                    RegistryCase{"NotJson", "{\"installed_campaign_paths\": [", ""},
                    RegistryCase{"NotAnObject", "[\"assets/campaigns/ember_road\"]", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CampaignStorageTest, BrokenShippedCampaignIsLoggedAndSkipped) {
  StorageFixture fixture;
  const auto root = fixture.useBundleCopy();
  // The missing campaign stands first, so finding ember_road proves that the loop goes on after a
  // failure. Glass_Harbor is absent because this registry does not name it.
  writeFile(
      root / "assets/registry.json",
      R"({"installed_campaign_paths": ["assets/campaigns/gone", "assets/campaigns/ember_road"]})");
  const auto campaigns = CampaignStorageService(fixture.environment).loadAllInstalledCampaigns();
  EXPECT_EQ(idsOf(campaigns), std::vector<std::string>{"ember_road"});
  EXPECT_EQ(fixture.logLines(),
            std::vector<std::string>{"[CampaignStorage] Failed parsing bundled campaign at "
                                     "assets/campaigns/gone: asset not found: "
                                     "assets/campaigns/gone/campaign.json"});
}

TEST(CampaignStorageTest, DeletesDownloadedCampaignsButNeverShippedOnes) {
  StorageFixture fixture;
  const CampaignStorageService service(fixture.environment);
  const auto folder = fixture.writeDownloadedCampaign("side", R"({"id": " Side_Story "})");
  writeFile(folder / "chapter_01/story.json", "{}");

  auto campaigns = service.loadAllInstalledCampaigns();
  ASSERT_EQ(campaigns.size(), 3u);
  // Copies are kept because the same manifest is deleted twice, the second time after its folder
  // is gone.
  const CampaignManifest downloaded = campaigns[0];
  const CampaignManifest shipped = campaigns[1];

  EXPECT_FALSE(service.deleteCampaign(shipped));
  EXPECT_TRUE(std::filesystem::exists(
      fixture.environment.assets->filePath("assets/campaigns/ember_road/campaign.json")));
  EXPECT_TRUE(service.deleteCampaign(downloaded));
  EXPECT_FALSE(std::filesystem::exists(folder));
  // A folder already gone counts as success.
  EXPECT_TRUE(service.deleteCampaign(downloaded));

  // Success is logged for both deletions of the side campaign. The log shows the id trimmed but
  // with its capitals: " Side_Story " becomes "Side_Story".
  EXPECT_EQ(fixture.logLines(),
            (std::vector<std::string>{
                "[CampaignStorage] Cannot delete bundled campaign: ember_road",
                "[CampaignStorage] Successfully uninstalled campaign: Side_Story",
                "[CampaignStorage] Successfully uninstalled campaign: Side_Story",
            }));
  EXPECT_EQ(idsOf(service.loadAllInstalledCampaigns()),
            (std::vector<std::string>{"ember_road", "Glass_Harbor"}));
}

TEST(CampaignStorageTest, DeleteRefusesFoldersOutsideTheCampaignsFolder) {
  StorageFixture fixture;
  const CampaignStorageService service(fixture.environment);
  writeFile(fixture.temp / "precious/keep.txt", "keep");
  fixture.writeDownloadedCampaign("side", R"({"id": "side"})");

  // The paths are a folder elsewhere, the campaigns folder itself, a climb out of it and no path
  // at all. The third begins with the text of the campaigns folder, so a plain prefix comparison
  // would accept it; the ".." parts have to be resolved first.
  for (const std::string& path :
       {test::pathText(fixture.temp / "precious"), test::pathText(fixture.campaignsDir()),
        test::pathText(fixture.campaignsDir() / "side/../../../precious"), std::string()}) {
    SCOPED_TRACE(path);
    // Cleared on each pass so that the count of one below belongs to this path alone.
    fixture.log->clear();
    CampaignManifest manifest;
    manifest.id = "side";
    manifest.path = path;
    EXPECT_FALSE(service.deleteCampaign(manifest));
    ASSERT_EQ(fixture.logLines().size(), 1u);
    EXPECT_TRUE(
        fixture.logLines()[0].starts_with("[CampaignStorage] Failed to uninstall campaign side: "));
  }
  // Checked after all four attempts, so a deletion by any of them would show here or in the
  // campaign's manifest below.
  EXPECT_EQ(test::readFile(fixture.temp / "precious/keep.txt"), "keep");
  EXPECT_TRUE(std::filesystem::exists(fixture.campaignsDir() / "side/campaign.json"));
}

}  // namespace
}  // namespace tavrune
