/*
 * Pins down how rows of a campaign catalog, held as JSON objects, become display texts, lookup
 * keys, install requests and a list of campaigns to re-install. Installed manifests are first
 * reduced to a map from normalized id to version, and rows are then looked up in that map. Two
 * different version rules apply: a row counts as current when the installed version is not earlier
 * in text order, while automatic syncing reacts to any difference. autoSyncDivergentCampaigns
 * joins these steps and hands each divergent campaign to a callback that does the installing.
 */
#include <gtest/gtest.h>

#include "services/campaign_catalog.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

using test::parseObject;

// Builds a manifest with only the fields these tests vary; the rest keep the defaults of
// CampaignManifest.
CampaignManifest installed(std::string id, std::string version, bool bundled = false) {
  CampaignManifest manifest;
  manifest.id = std::move(id);
  manifest.version = std::move(version);
  manifest.isBundled = bundled;
  return manifest;
}

TEST(CatalogTest, RowTextsFallBackToTheirDefaults) {
  const auto bare = parseObject(R"({"id":"x"})");
  EXPECT_EQ(catalogTitle(bare), "Untitled Campaign");
  // The separator is written even when no size is known, so the byline ends in a bullet and a
  // blank.
  EXPECT_EQ(catalogByline(bare), "By Unknown \u2022 ");
  EXPECT_EQ(catalogDescription(bare), "");

  // Both size keys are present with different values, which shows that "size" wins over
  // "file_size".
  const auto full = parseObject(
      R"({"title":"The Sunken Vault","author":"Odile","size":"2.1 MB","file_size":9,"description":"Low tide."})");
  EXPECT_EQ(catalogTitle(full), "The Sunken Vault");
  EXPECT_EQ(catalogByline(full), "By Odile \u2022 2.1 MB");
  EXPECT_EQ(catalogDescription(full), "Low tide.");
  // Numbers are turned into text rather than rejected, and "file_size" is used once "size" is
  // missing.
  EXPECT_EQ(catalogByline(parseObject(R"({"author":7,"file_size":1024})")), "By 7 \u2022 1024");
}

TEST(CatalogTest, RowKeyIsTheIdInLowerCaseWithoutBlanks) {
  EXPECT_EQ(catalogRowKey(parseObject(R"({"id":"  Sunken_Vault "})")), "sunken_vault");
  EXPECT_EQ(catalogRowKey(parseObject(R"({"id":12})")), "12");
  // The slug never stands in for the id here, so a row without an id gets an empty key.
  EXPECT_EQ(catalogRowKey(parseObject(R"({"slug":"only_slug"})")), "");
}

// " Sunken_Vault" and "sunken_vault " share the key "sunken_vault", so three manifests give two
// entries and the later "2" overwrites "1". Bundled campaigns are counted like the others.
TEST(CatalogTest, InstalledVersionsLetTheLaterCampaignWin) {
  const auto versions = installedVersions({installed(" Sunken_Vault", "1"), installed("other", "5"),
                                           installed("sunken_vault ", "2", true)});
  EXPECT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions.at("sunken_vault"), "2");
}

struct CurrentCase {
  // The catalog row as JSON text; it doubles as the printed name of the case.
  const char* entry;
  bool expected;
};

void PrintTo(const CurrentCase& c, std::ostream* out) {
  *out << c.entry;
}

class InstalledAndCurrentTest : public ::testing::TestWithParam<CurrentCase> {};

TEST_P(InstalledAndCurrentTest, ComparesVersionsByTextOrder) {
  // The two installed versions lie on either side of the default used for a row without a version:
  // the first is not earlier than that default, the second is.
  const InstalledVersions versions{{"sunken_vault", "20260905.1200"}, {"old", "20250101.0000"}};
  EXPECT_EQ(isInstalledAndCurrent(parseObject(GetParam().entry), versions), GetParam().expected)
      << GetParam().entry;
}

// Versions are compared character by character. A row with "3" counts as newer than the installed
// "20260905.1200" because '3' sorts after '2', although the number is smaller. An id that is not
// installed is never current, whatever its version.
INSTANTIATE_TEST_SUITE_P(
    Rows, InstalledAndCurrentTest,
    ::testing::Values(
        CurrentCase{R"({"id":"sunken_vault","version":"20260905.1200"})", true},
        CurrentCase{R"({"id":"sunken_vault","version":"20260906.0800"})", false},
        CurrentCase{R"({"id":"sunken_vault","version":"20260101.0000"})", true},
        CurrentCase{R"({"id":" SUNKEN_VAULT ","version":"20260905.1200"})", true},
        CurrentCase{R"({"id":"sunken_vault"})", true},  // missing version: the default
        CurrentCase{R"({"id":"old"})", false},          // the default is later than 2025
        CurrentCase{R"({"id":"sunken_vault","version":"3"})", false},  // text order, not numbers
        CurrentCase{R"({"id":"unknown","version":"1"})", false},
        CurrentCase{R"({"slug":"sunken_vault"})", false}));  // rows go by "id" only

TEST(CatalogTest, InstallGoesToTheIdFolderThenTheSlug) {
  auto request = installRequestFor(parseObject(
      R"({"id":" Sunken_Vault ","slug":"vault","download_url":"/files/v.zip","sha256":"ab12"})"));
  // The folder name is trimmed but keeps its capitals, unlike the lower-case row key.
  EXPECT_EQ(request.folderName, "Sunken_Vault");
  EXPECT_EQ(request.downloadUrl, "/files/v.zip");
  EXPECT_EQ(request.slug, "vault");
  EXPECT_EQ(request.sha256, "ab12");

  request = installRequestFor(parseObject(R"({"slug":" vault "})"));
  EXPECT_EQ(request.folderName, "vault");
  // A missing address becomes empty text, whereas a missing slug or digest stays an optional
  // without a value, as the next request shows.
  EXPECT_EQ(request.downloadUrl, "");

  request = installRequestFor(parseObject(R"({})"));
  // With neither id nor slug the request is still built, with an empty folder name, so a caller
  // has to handle that case.
  EXPECT_EQ(request.folderName, "");
  EXPECT_FALSE(request.slug);
  EXPECT_FALSE(request.sha256);

  // The request is strict about types. An id of 5 throws here, although catalogRowKey turns the
  // number 12 into "12".
  EXPECT_THROW(installRequestFor(parseObject(R"({"id":5})")), JsonTypeError);
  EXPECT_THROW(installRequestFor(parseObject(R"({"id":"a","download_url":[]})")), JsonTypeError);
  EXPECT_THROW(installRequestFor(parseObject(R"({"id":"a","sha256":7})")), JsonTypeError);
}

struct SyncCase {
  const char* name;
  const char* entry;
  std::optional<std::string> folder;  // no value: not re-installed
  // The defaults let a case leave out what it does not test; the comparison then demands that the
  // result carries no value either.
  std::optional<std::string> downloadUrl = std::nullopt;
  std::optional<std::string> sha256 = std::nullopt;
};

void PrintTo(const SyncCase& c, std::ostream* out) {
  *out << c.name;
}

class DivergentCampaignTest : public ::testing::TestWithParam<SyncCase> {};

TEST_P(DivergentCampaignTest, ReinstallsOnAnyDifferenceOfVersion) {
  const InstalledVersions versions{{"sunken_vault", "20260905.1200"}, {"by_slug", "1"}};
  const auto divergent = divergentCampaigns({parseObject(GetParam().entry)}, versions);
  // An expected folder without a value means the row must not be listed. The early return also
  // keeps the lines below from reading an empty optional.
  if (!GetParam().folder) {
    EXPECT_TRUE(divergent.empty()) << GetParam().name;
    return;
  }
  ASSERT_EQ(divergent.size(), 1u) << GetParam().name;
  EXPECT_EQ(divergent[0].folderName, *GetParam().folder) << GetParam().name;
  EXPECT_EQ(divergent[0].downloadUrl, GetParam().downloadUrl) << GetParam().name;
  EXPECT_EQ(divergent[0].sha256, GetParam().sha256) << GetParam().name;
}

// The lookup key takes the id before the slug, but the folder takes the slug before the id, the
// reverse of installRequestFor: "newer" is found as sunken_vault and goes to "vault". Older
// versions count as different too, while a missing or null version does not. A field of the wrong
// type drops the row without an exception.
INSTANTIATE_TEST_SUITE_P(
    Entries, DivergentCampaignTest,
    ::testing::Values(
        SyncCase{"newer", R"({"id":"sunken_vault","slug":"vault","version":"20260906.0800"})",
                 "vault"},
        SyncCase{"older", R"({"id":"sunken_vault","version":"20200101.0000"})", "sunken_vault"},
        SyncCase{"same", R"({"id":"sunken_vault","version":"20260905.1200"})", std::nullopt},
        SyncCase{"no version", R"({"id":"sunken_vault"})", std::nullopt},
        SyncCase{"null version", R"({"id":"sunken_vault","version":null})", std::nullopt},
        SyncCase{"numeric version", R"({"id":"by_slug","version":2})", "by_slug"},
        SyncCase{"not installed", R"({"id":"other","version":"2"})", std::nullopt},
        SyncCase{"key from slug", R"({"slug":" By_Slug ","version":"2"})", "By_Slug"},
        SyncCase{"id before slug for the key", R"({"id":"other","slug":"by_slug","version":"2"})",
                 std::nullopt},
        SyncCase{
            "address passed on",
            R"({"id":"sunken_vault","version":"x","download_url":"https://cdn.example.test/v.zip"})",
            "sunken_vault", "https://cdn.example.test/v.zip"},
        SyncCase{"id of wrong type", R"({"id":1,"slug":"by_slug","version":"2"})", std::nullopt},
        SyncCase{"address of wrong type", R"({"id":"sunken_vault","version":"x","download_url":1})",
                 std::nullopt},
        SyncCase{"digest passed on", R"({"id":"sunken_vault","version":"x","sha256":"ab12"})",
                 "sunken_vault", std::nullopt, "ab12"},
        SyncCase{"digest of wrong type", R"({"id":"sunken_vault","version":"x","sha256":{}})",
                 std::nullopt}),
    [](const ::testing::TestParamInfo<SyncCase>& info) {
      std::string name;
      for (char c : std::string(info.param.name)) {
        // Test names may not contain blanks, so "no version" becomes "noversion"; case names must
        // stay distinct after this. The cast is needed because isalnum is undefined for negative
        // char values.
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

TEST(CatalogTest, AutoSyncReinstallsOneAfterAnotherAndReportsSuccess) {
  // Row c matches its installed version and must not reach the callback. Row b is installed as "B"
  // and is found through the lower-case key.
  const std::vector<json::object> catalog = {
      parseObject(R"({"id":"a","version":"2"})"),
      parseObject(R"({"id":"b","slug":"b_folder","version":"2","download_url":"/b.zip"})"),
      parseObject(R"({"id":"c","version":"1"})"),
      parseObject(R"({"id":"shipped","version":"9"})"),
  };
  const std::vector<CampaignManifest> installedCampaigns = {
      installed("a", "1"), installed("B", "1"), installed("c", "1"),
      installed("shipped", "1", true)};

  std::vector<std::pair<std::string, std::optional<std::string>>> calls;
  const bool any = autoSyncDivergentCampaigns(
      catalog, installedCampaigns, [&](const DivergentCampaign& campaign) {
        calls.emplace_back(campaign.folderName, campaign.downloadUrl);
        // Only the last call succeeds, so a true result shows both that earlier failures do not
        // end the run and that one success is enough.
        return campaign.folderName == "shipped";
      });
  EXPECT_TRUE(any);
  // The calls keep catalog order. The shipped campaign is included, so being bundled does not
  // exempt it from syncing.
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::optional<std::string>>>{
                       {"a", std::nullopt}, {"b_folder", "/b.zip"}, {"shipped", std::nullopt}}));

  EXPECT_FALSE(autoSyncDivergentCampaigns(catalog, installedCampaigns,
                                          [](const DivergentCampaign&) { return false; }));
}

}  // namespace
}  // namespace tavrune
