/*
 * Publishes small campaigns into a static site inside a temporary folder and checks the result on
 * disk. The fixture writes the sources alpha and beta; a test then changes the sources or the
 * site, calls publishSite and compares the catalogue, the packages and the report's counts. Many
 * tests publish twice, because much of the contract concerns the second run: unchanged files stay
 * untouched, stale ones go, and files from elsewhere are kept. Refused publications must leave
 * everything as it was.
 */
#include "authoring/site_publisher.h"

#include <gtest/gtest.h>

#include <ctime>
#include <span>

#include "authoring/dev_campaign_server.h"
#include "services/package_installer.h"
#include "services/sha256.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

namespace fs = std::filesystem;
using test::filesBelow;
using test::readFile;
using test::writeFile;
using test::writeSmallCampaign;

// Throws when the key is missing or isn't a string, so a malformed catalogue entry fails the test
// instead of comparing as empty text.
std::string text(const json::object& entry, std::string_view key) {
  return std::string(entry.at(key).as_string());
}

// readFile returns a string while decodePackage takes bytes; this bridges the two.
std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Two campaigns in a folder of campaigns, a documents folder for the checker,
// and the site they are published into.
class SitePublisherTest : public ::testing::Test {
 protected:
  // Runs before every test, including the refusal cases, so sources/alpha and sources/beta are
  // there unless a test removes them. The site folder isn't created here; the first publication
  // has to do that.
  void SetUp() override {
    environment.documentsDir = dir / "documents";
    environment.log = std::make_shared<NullDebugLog>();
    writeSmallCampaign(sources() / "alpha", "alpha", "20260906.0800");
    writeSmallCampaign(sources() / "beta", "beta", "1");
  }

  fs::path sources() const { return dir / "sources"; }
  fs::path site() const { return dir / "site"; }

  // Passes no callback for warnings; the test that needs them calls publishSite itself.
  PublishReport publish(const std::vector<fs::path>& from) {
    return publishSite(environment, from, site());
  }

  // Reads the file anew on each call, so a catalogue fetched before republishing keeps its old
  // values.
  json::array catalog() const { return json::parse(readFile(site() / "api/campaigns")).as_array(); }

  // Every file of the site with its bytes.
  std::map<std::string, std::string> siteContents() const {
    // Keyed by path relative to the site, so two sites in different folders can be compared
    // directly. Names ending in a slash are folders and have no bytes to read.
    std::map<std::string, std::string> contents;
    for (const auto& name : filesBelow(site())) {
      if (!name.ends_with('/')) contents[name] = readFile(site() / name);
    }
    return contents;
  }

  test::TempDir dir;
  Environment environment;
};

TEST_F(SitePublisherTest, CatalogNamesEveryFileWithTheDigestOfItsPackage) {
  const PublishReport report = publish({sources()});
  ASSERT_EQ(report.campaigns.size(), 2u);

  const json::array entries = catalog();
  ASSERT_EQ(entries.size(), 2u);
  const json::object& alpha = entries[0].as_object();
  EXPECT_EQ(text(alpha, "id"), "alpha");
  EXPECT_EQ(text(alpha, "slug"), "alpha");
  EXPECT_EQ(text(alpha, "title"), "Campaign alpha");
  EXPECT_EQ(text(alpha, "author"), "A. Writer");
  EXPECT_EQ(text(alpha, "version"), "20260906.0800");
  EXPECT_EQ(text(entries[1].as_object(), "id"), "beta");

  for (const auto& value : entries) {
    const json::object& entry = value.as_object();
    const std::string url(entry.at("download_url").as_string());
    // Has to hold before the first character is cut off below; the test stops here otherwise.
    ASSERT_TRUE(url.starts_with("/campaigns/")) << url;
    // The leading slash must go: appending an absolute path with fs::path's operator/ drops the
    // left side, and the file would be looked up outside the site.
    const std::string package = readFile(site() / url.substr(1));
    EXPECT_EQ(text(entry, "sha256"), sha256Hex(package));
    // The catalogue holds the size as display text, so it is compared with the formatted value and
    // not with a number.
    EXPECT_EQ(text(entry, "size"), formatPackageSize(package.size()));
    // The package installs: campaign.json at its root.
    const auto packaged = decodePackage(std::span<const std::uint8_t>(bytesOf(package)));
    EXPECT_TRUE(std::any_of(packaged.begin(), packaged.end(),
                            [](const PackageEntry& e) { return e.name == "campaign.json"; }));
    const std::string cover(entry.at("cover_url").as_string());
    // The slug is the name of the source folder, which leads back to the cover the published one
    // was copied from.
    EXPECT_EQ(readFile(site() / cover.substr(1)),
              readFile(sources() / text(entry, "slug") / "cover.jpg"));
  }
}

TEST_F(SitePublisherTest, SameFoldersGiveTheSameBytesAndRepublishingRewritesNothing) {
  publish({sources()});
  const auto first = siteContents();
  const auto catalogTime = fs::last_write_time(site() / "api/campaigns");

  // Another site from the same folders, given one by one, in another time zone.
  const fs::path other = dir / "other";
  {
    // ZIP entries usually carry a local time without a zone, so a packager that used the machine's
    // zone would produce other bytes here. tzset makes the C library read the changed TZ.
    test::ScopedEnvironment zone;
    zone.set("TZ", "America/New_York");
    tzset();
    // The trailing slash on "beta/" is deliberate: filename() of such a path is empty, yet the
    // campaign must still be published under the name beta.
    publishSite(environment, {sources() / "alpha", sources() / "beta/"}, other);
  }
  // TZ is restored when the block ends, but the C library keeps the zone it last read, so later
  // tests would run in New York time without this call.
  tzset();
  std::map<std::string, std::string> second;
  for (const auto& name : filesBelow(other)) {
    if (!name.ends_with('/')) second[name] = readFile(other / name);
  }
  EXPECT_EQ(first, second);

  // The counts show that nothing was reported as written or removed; the comparisons after them
  // show that this is also true on disk.
  const PublishReport again = publish({sources()});
  EXPECT_EQ(again.filesWritten, 0u);
  EXPECT_EQ(again.filesRemoved, 0u);
  EXPECT_EQ(siteContents(), first);
  // Unchanged files keep their time, so the web server's validators hold.
  EXPECT_EQ(fs::last_write_time(site() / "api/campaigns"), catalogTime);
}

TEST_F(SitePublisherTest, RepublishingRemovesOnlyTheStaleFilesItWrote) {
  publish({sources()});
  const json::array before = catalog();
  // Neither file comes from the publisher. The second sits in a campaign folder that is about to
  // go stale, so removing that folder as a whole would lose it.
  writeFile(site() / "robots.txt", "User-agent: *\n");
  writeFile(site() / "campaigns/beta/notes.txt", "kept by the publisher");

  // alpha changes, beta goes.
  writeSmallCampaign(sources() / "alpha", "alpha", "20260907.0800", "The door is shut now.");
  fs::remove_all(sources() / "beta");
  const PublishReport report = publish({sources()});
  EXPECT_EQ(report.filesWritten, 2u);  // alpha's package and the catalogue; its cover is the same
  EXPECT_EQ(report.filesRemoved, 3u);  // alpha's old package, beta's package and cover

  const json::array after = catalog();
  ASSERT_EQ(after.size(), 1u);
  const json::object& alpha = after[0].as_object();
  // The package's address changes along with its content, while the unchanged cover keeps its
  // address.
  EXPECT_NE(text(alpha, "download_url"), text(before[0].as_object(), "download_url"));
  EXPECT_EQ(text(alpha, "cover_url"), text(before[0].as_object(), "cover_url"));
  const std::string package(alpha.at("download_url").as_string());
  const std::string cover(alpha.at("cover_url").as_string());
  // campaigns/beta/ stays only because notes.txt is still inside it.
  std::vector<std::string> expected = {
      ".tavrune-site.json",       "api/",          "api/campaigns",   "campaigns/",
      "campaigns/alpha/",         cover.substr(1), package.substr(1), "campaigns/beta/",
      "campaigns/beta/notes.txt", "robots.txt"};
  // The package and cover paths are known only at run time, so their place in the sorted listing
  // can't be written down in advance.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesBelow(site()), expected);
}

TEST_F(SitePublisherTest, CheckErrorsStopThePublishAndNameTheCampaign) {
  publish({sources()});
  const auto published = siteContents();

  // The only choice leads to "nowhere", which isn't among the nodes. That is an error, so it stops
  // the whole publication, alpha and gamma included.
  writeFile(sources() / "beta/chapter_01/story.json",
            R"({"starting_node":"start","nodes":{"start":{"id":"start","text":"x",
                "choices":[{"id":"go","text":"Go","target_node":"nowhere"}]}}})");
  // gamma is sound but sets a flag that nothing tests: a warning only.
  writeSmallCampaign(sources() / "gamma", "gamma", "1");
  std::string story = readFile(sources() / "gamma/chapter_01/story.json");
  const std::string action = R"({"type":"SET_FLAG","key":"completed","value":true})";
  // Puts a second action right after the first. If the small campaign's text ever changes and the
  // action isn't found, replace throws std::out_of_range and the test fails visibly.
  story.replace(story.find(action), action.size(),
                action + R"(,{"type":"SET_FLAG","key":"noticed","value":true})");
  writeFile(sources() / "gamma/chapter_01/story.json", story);
  std::vector<std::string> warnings;
  try {
    publishSite(environment, {sources()}, site(),
                [&](std::string_view line) { warnings.emplace_back(line); });
    FAIL() << "published a campaign with errors";
  } catch (const PublishError& error) {
    EXPECT_EQ(error.kind(), PublishError::Kind::Campaigns);
    const std::string message = error.what();
    EXPECT_NE(message.find("beta: error: chapter_01/story.json: node \"start\", choice \"go\": "
                           "[missing-node]"),
              std::string::npos)
        << message;
    // Only the campaign at fault may be named; the sound ones would mislead whoever reads the
    // message.
    EXPECT_EQ(message.find("alpha"), std::string::npos) << message;
    EXPECT_EQ(message.find("gamma"), std::string::npos) << message;
  }
  // Warnings go to the callback and errors into the exception, so gamma's warning arrives although
  // the publication fails.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings.front().starts_with("gamma: warning: ")) << warnings.front();
  EXPECT_NE(warnings.front().find("[flag-never-tested]"), std::string::npos) << warnings.front();
  EXPECT_EQ(siteContents(), published);
}

// One way a publication can be refused. prepare is a plain function pointer, so its lambda can't
// capture anything and receives the temporary folder as an argument. message needs to be only a
// part of the error text.
struct RefusalCase {
  const char* name;
  // Prepares the folders; returns the sources to publish.
  std::vector<fs::path> (*prepare)(const fs::path& dir);
  PublishError::Kind kind;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base.
class SiteRefusalTest : public SitePublisherTest,
                        public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SiteRefusalTest, NothingIsWritten) {
  const auto from = GetParam().prepare(dir.path());
  // Taken after prepare, so the case's own files belong to the expected state. Only names are
  // compared, not contents.
  const auto before = filesBelow(dir.path());
  try {
    publish(from);
    FAIL() << "published";
  } catch (const PublishError& error) {
    EXPECT_EQ(error.kind(), GetParam().kind);
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(filesBelow(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Sites, SiteRefusalTest,
    ::testing::Values(RefusalCase{"a folder the publisher did not write",
                                  [](const fs::path& dir) {
                                    // A site folder that has files but no .tavrune-site.json isn't
                                    // recognised as an earlier publication, so it is left alone.
                                    writeFile(dir / "site/index.html", "<p>mine</p>");
                                    return std::vector<fs::path>{dir / "sources"};
                                  },
                                  PublishError::Kind::Site, "holds no earlier publication"},
                      RefusalCase{"a site that is a file",
                                  [](const fs::path& dir) {
                                    writeFile(dir / "site", "file");
                                    return std::vector<fs::path>{dir / "sources"};
                                  },
                                  PublishError::Kind::Site, "is not a folder"},
                      RefusalCase{"a source without campaigns",
                                  [](const fs::path& dir) {
                                    writeFile(dir / "empty/readme.txt", "no campaign here");
                                    return std::vector<fs::path>{dir / "empty"};
                                  },
                                  PublishError::Kind::Site, "holds no campaign folder"},
                      RefusalCase{"two campaigns with one id",
                                  [](const fs::path& dir) {
                                    // Ids are compared without surrounding spaces or letter case,
                                    // so " ALPHA " collides with alpha.
                                    writeSmallCampaign(dir / "more/Alpha", " ALPHA ", "1");
                                    return std::vector<fs::path>{dir / "sources", dir / "more"};
                                  },
                                  PublishError::Kind::Campaigns, "is also the id of alpha"},
                      RefusalCase{"two folders with one name",
                                  [](const fs::path& dir) {
                                    // Here the ids differ, "other" and "alpha", but both folders
                                    // are called alpha and would share one slug and one place
                                    // under campaigns/.
                                    writeSmallCampaign(dir / "more/alpha", "other", "1");
                                    return std::vector<fs::path>{dir / "sources", dir / "more"};
                                  },
                                  PublishError::Kind::Campaigns,
                                  "two campaign folders have this name"},
                      RefusalCase{"a site inside a campaign folder",
                                  [](const fs::path& dir) {
                                    // The temporary folder itself becomes a campaign, and the site
                                    // lies in it, so published files would end up among that
                                    // campaign's own sources.
                                    writeSmallCampaign(dir, "delta", "1");
                                    return std::vector<fs::path>{dir / "sources", dir};
                                  },
                                  PublishError::Kind::Site, "lies inside the campaign folder"},
                      RefusalCase{"an id that cannot name a folder",
                                  [](const fs::path& dir) {
                                    // The folder name gamma is fine; it is the id "../gamma" that
                                    // can't serve as a folder name when the campaign is installed.
                                    writeSmallCampaign(dir / "more/gamma", "../gamma", "1");
                                    return std::vector<fs::path>{dir / "more"};
                                  },
                                  PublishError::Kind::Campaigns,
                                  "cannot name an installed campaign's folder"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "a site that is a file"
      // becomes "asitethatisafile". Two cases must not shrink to the same name.
      std::string name;
      for (char c : std::string(info.param.name)) {
        // The cast matters because std::isalnum is undefined for negative values other than EOF,
        // and char may be signed.
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

TEST_F(SitePublisherTest, FileListNeverRemovesAnythingOutsideTheSite) {
  publish({sources()});
  writeFile(dir / "precious.txt", "keep me");
  writeFile(site() / "campaigns/old.zip", "an earlier package");
  // Replaces the list of written files with four entries of which only one may be removed:
  // "../precious.txt" and "/etc/hostname" lie outside the site, and "api/campaigns" is published
  // again. That leaves campaigns/old.zip, hence the count of 1.
  writeFile(site() / ".tavrune-site.json",
            R"({"files":["../precious.txt","/etc/hostname","campaigns/old.zip","api/campaigns"]})");
  const PublishReport report = publish({sources()});
  EXPECT_EQ(report.filesRemoved, 1u);
  EXPECT_FALSE(fs::exists(site() / "campaigns/old.zip"));
  EXPECT_EQ(readFile(dir / "precious.txt"), "keep me");

  // An unreadable list stops the publication instead of counting as empty, since the publisher
  // could no longer tell which files are its own.
  writeFile(site() / ".tavrune-site.json", "not json");
  EXPECT_THROW(publish({sources()}), PublishError);
}

}  // namespace
}  // namespace tavrune
