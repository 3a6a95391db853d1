/*
 * Runs a campaign server on the loopback address and drives it with the client code that lists,
 * downloads and installs campaigns, then checks the package builder and the size text without a
 * server. For each test the fixture writes a fresh campaign tree and holds a server that is built
 * but not started. A test that needs HTTP calls start with port 0 and then builds its addresses
 * from baseUrl, which has to be read after the start. Log lines reach the test through a vector
 * that the server's callback fills under a mutex.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "services/campaign_network.h"
#include "authoring/dev_campaign_server.h"
#include "services/download_progress.h"
#include "services/http_client.h"
#include "authoring/package_builder.h"
#include "services/package_installer.h"
#include "support/network_support.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

namespace fs = std::filesystem;

// Paths come back relative and sorted because directory iteration has no fixed order; two trees
// can then be compared with ==. Folders are left out, so an empty one does not show up.
std::vector<std::string> filesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // This check follows symbolic links, so a link to a file would be listed like a file.
    if (entry.is_regular_file())
      files.push_back(entry.path().lexically_relative(folder).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A folder of campaigns: "alpha" with a version, a cover and a chapter,
// "beta" without a version or cover, a folder without a manifest, a stray
// file, and a secret beside the root that must never be served.
class DevServerTest : public ::testing::Test {
 protected:
  // The server member is built before this runs, so it gets the path of a campaigns folder that is
  // filled only here.
  void SetUp() override {
    test::writeFile(dir / "secret.txt", "top secret");
    test::writeFile(root() / "alpha/campaign.json",
                    R"({"id":"alpha","title":"Alpha","author":"A. Writer","description":"First.",
                        "version":"20260906.0800","cover_asset":"cover.jpg"})");
    // The length is given because the bytes are data, not text: 4 escaped bytes plus the 5 of "
    // jpeg" make 9. The space also ends the last hex escape.
    test::writeFile(root() / "alpha/cover.jpg", std::string("\xff\xd8\xff\xe0 jpeg", 9));
    test::writeFile(root() / "alpha/chapter_01/story.json", R"({"nodes":{}})");
    // From campaigns/beta the two steps up lead to the directory above the root, so this names the
    // real secret.txt.
    test::writeFile(root() / "beta/campaign.json",
                    R"({"id":"beta","cover_asset":"../../secret.txt"})");
    test::writeFile(root() / "no_manifest/readme.txt", "not a campaign");
    test::writeFile(root() / "stray.txt", "stray");
    // The link's own path lies inside beta and only its target lies outside, so a check of the
    // path text alone would accept it.
    fs::create_symlink(dir / "secret.txt", root() / "beta/linked_secret.txt");
    environment.documentsDir = dir / "documents";
    environment.log = std::make_shared<NullDebugLog>();
  }

  fs::path root() const { return dir / "campaigns"; }

  // Returns a copy made under the lock, so the caller can examine it while the server still
  // appends lines.
  std::vector<std::string> logLines() {
    std::lock_guard lock(logMutex);
    return lines;
  }

  // The order of these members matters. The server's initializer calls root(), which reads dir, so
  // dir must come first. Destruction runs in reverse, so the server goes before the mutex and the
  // vector that its callback uses.
  test::TempDir dir;
  Environment environment;
  std::mutex logMutex;
  std::vector<std::string> lines;
  DevCampaignServer server{root(), [this](std::string_view line) {
                             std::lock_guard lock(logMutex);
                             lines.emplace_back(line);
                           }};
};

TEST_F(DevServerTest, ServesTheCatalogAndInstallablePackages) {
  // Port 0 lets the system pick a free port, so parallel runs do not collide; start returns the
  // port it got.
  const int port = server.start("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  EXPECT_EQ(server.port(), port);
  EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(port));

  ApiConfig config("https://campaigns.example.test", server.baseUrl());
  config.setUseProduction(false);
  const auto catalog = campaign_server::fetchRemoteCatalog(environment, config);
  // Only alpha and beta count: the folder without a manifest and the stray file are passed over.
  ASSERT_EQ(catalog.size(), 2u);

  const auto& alpha = catalog[0];
  EXPECT_EQ(alpha.at("id").as_string(), "alpha");
  EXPECT_EQ(alpha.at("slug").as_string(), "alpha");
  EXPECT_EQ(alpha.at("title").as_string(), "Alpha");
  EXPECT_EQ(alpha.at("author").as_string(), "A. Writer");
  EXPECT_EQ(alpha.at("description").as_string(), "First.");
  EXPECT_EQ(alpha.at("version").as_string(), "20260906.0800");
  EXPECT_EQ(alpha.at("cover_url").as_string(), "/api/campaigns/alpha/cover");
  EXPECT_EQ(alpha.at("download_url").as_string(), "/api/campaigns/alpha/download");
  // Only the unit is checked, which keeps the test independent of the package's exact byte count.
  EXPECT_TRUE(alpha.at("size").as_string().ends_with(" B") ||
              alpha.at("size").as_string().ends_with(" KB"));

  const auto& beta = catalog[1];
  EXPECT_EQ(beta.at("id").as_string(), "beta");
  EXPECT_FALSE(beta.contains("version"));
  EXPECT_FALSE(beta.contains("cover_url"));  // its cover lies outside its folder

  // Creates the target folder when asked for it, so nothing has to exist before the first
  // installation.
  const auto campaigns = [&] {
    fs::create_directories(dir / "documents/Tavrune/campaigns");
    return std::optional<fs::path>(dir / "documents/Tavrune/campaigns");
  };
  campaign_server::downloadAndInstallCampaign(config, campaigns, "alpha",
                                              std::string(alpha.at("download_url").as_string()));
  const fs::path installedAlpha = dir / "documents/Tavrune/campaigns/alpha";
  EXPECT_EQ(filesBelow(installedAlpha), filesBelow(root() / "alpha"));
  EXPECT_EQ(test::readFile(installedAlpha / "cover.jpg"),
            test::readFile(root() / "alpha/cover.jpg"));

  // Re-installation's default address serves the same package.
  EXPECT_TRUE(
      campaign_server::reinstallCampaign(environment, config, campaigns, "beta", std::nullopt));
  EXPECT_EQ(filesBelow(dir / "documents/Tavrune/campaigns/beta"),
            std::vector<std::string>{"campaign.json"});  // the link is not packed

  const auto cover =
      HttpClient().get(config.resolveAssetUrl(std::string(alpha.at("cover_url").as_string())));
  EXPECT_EQ(cover.status, 200);
  EXPECT_EQ(test::asText(cover.body), test::readFile(root() / "alpha/cover.jpg"));
}

// The paths try plain and percent-encoded parent steps, a cover outside its folder, a folder
// without a manifest, a plain file, an unknown id and a link. All of them must look like a missing
// page.
TEST_F(DevServerTest, NeverServesAnythingOutsideTheCampaignFolders) {
  server.start("127.0.0.1", 0);
  HttpClient client;
  for (const char* path :
       {"/secret.txt", "/campaigns/secret.txt", "/api/campaigns/../secret.txt",
        "/api/campaigns/..%2Fsecret.txt/download", "/api/campaigns/%2e%2e/download",
        "/api/campaigns/../../secret.txt/cover", "/api/campaigns/beta/cover",
        "/api/campaigns/no_manifest/download", "/api/campaigns/stray.txt/download",
        "/api/campaigns/gamma/download", "/api/campaigns/beta/linked_secret.txt"}) {
    const auto response = client.get(server.baseUrl() + path);
    EXPECT_EQ(response.status, 404) << path;
    // The status alone is not enough: a 404 reply could still carry the file's text in its body.
    EXPECT_EQ(response.bodyText().find("top secret"), std::string::npos) << path;
  }
}

TEST_F(DevServerTest, LogsOneLinePerRequest) {
  server.start("127.0.0.1", 0);
  HttpClient client;
  client.get(server.baseUrl() + "/api/campaigns");
  client.get(server.baseUrl() + "/nowhere");
  // The server writes its line after it has sent the reply.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 5 ms and leaves as soon as both lines are there; the deadline keeps a missing line
  // from hanging the test.
  while (logLines().size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  server.stop();
  // Lines of requests on different connections may come in either order.
  auto logged = logLines();
  std::sort(logged.begin(), logged.end());
  ASSERT_EQ(logged.size(), 2u);
  // The catalog's byte count depends on its content, so only the start of this line is fixed.
  // Sorting puts it first because "/a" comes before "/n".
  EXPECT_TRUE(logged[0].starts_with("GET /api/campaigns 200 (")) << logged[0];
  EXPECT_EQ(logged[1], "GET /nowhere 404 (10 bytes)");
}

TEST_F(DevServerTest, StopsAndStartsAgain) {
  server.start("127.0.0.1", 0);
  EXPECT_TRUE(server.isRunning());
  EXPECT_THROW(server.start("127.0.0.1", 0), std::runtime_error);
  // Kept because the old address is needed after the stop, and the next start may get another
  // port.
  const std::string first = server.baseUrl();
  server.stop();
  EXPECT_FALSE(server.isRunning());
  server.wait();  // returns at once once stopped
  EXPECT_THROW(HttpClient().get(first + "/api/campaigns"), HttpError);

  server.start("127.0.0.1", 0);
  EXPECT_EQ(HttpClient().get(server.baseUrl() + "/api/campaigns").status, 200);
}

// Calls catalog() directly, so no server has to be started. Both edits must show at the next call.
TEST_F(DevServerTest, CatalogFollowsEditsOfTheFolders) {
  ASSERT_EQ(server.catalog().size(), 2u);
  const std::string before = std::string(server.catalog()[1].as_object().at("size").as_string());
  test::writeFile(root() / "beta/big.txt", std::string(5000, 'x'));
  test::writeFile(root() / "gamma/campaign.json", R"({"id":"gamma","version":"1"})");
  const auto after = server.catalog();
  ASSERT_EQ(after.size(), 3u);
  // Equal bytes may compress well, so the size is expected to differ, not to grow by 5,000.
  EXPECT_NE(after[1].as_object().at("size").as_string(), before);
  EXPECT_EQ(after[2].as_object().at("id").as_string(), "gamma");
}

TEST_F(DevServerTest, RateLimitedPackagesShowProgressAndCanBeCancelled) {
  // Bytes that do not compress keep the package above 48 KB. At 8 KB a step that takes about six
  // steps, enough to see progress in between.
  test::writeFile(root() / "alpha/big.bin", test::incompressibleBytes(48 * 1024));
  server.setPackageRate(160 * 1024);  // 8 KB every 50 ms
  server.start("127.0.0.1", 0);
  const ApiConfig config(server.baseUrl(), server.baseUrl());
  const fs::path campaigns = dir / "documents/Tavrune/campaigns";
  const campaign_server::CampaignsDirProvider folder = [&]() -> std::optional<fs::path> {
    fs::create_directories(campaigns);
    return campaigns;
  };

  std::vector<DownloadProgress> reports;
  campaign_server::downloadAndInstallCampaign(
      config, folder, "alpha", "/api/campaigns/alpha/download",
      [&](std::uint64_t received, std::optional<std::uint64_t> total) {
        // Returning true lets the download go on; the second download below returns false to
        // cancel.
        reports.push_back({received, total});
        return true;
      });
  ASSERT_FALSE(reports.empty());
  // The last report stands for the whole package, and the other reports are measured against it.
  const std::uint64_t size = reports.back().received;
  EXPECT_GT(size, 48u * 1024);
  EXPECT_EQ(reports.back().total, size);
  std::size_t between = 0;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    // A report made before the first byte may lack the total, so it is exempt from this check.
    if (reports[i].received > 0) {
      EXPECT_EQ(reports[i].total, size);
    }
    if (i > 0) {
      EXPECT_GE(reports[i].received, reports[i - 1].received);
    }
    if (reports[i].received > 0 && reports[i].received < size) ++between;
  }
  EXPECT_GE(between, 2u) << "the progress never moved between start and end";
  EXPECT_EQ(fs::file_size(campaigns / "alpha/big.bin"), 48u * 1024);

  // Cancelled as soon as the first bytes arrive: nothing is written.
  EXPECT_THROW(
      campaign_server::downloadAndInstallCampaign(
          config, folder, "cancelled", "/api/campaigns/alpha/download",
          [](std::uint64_t received, std::optional<std::uint64_t>) { return received == 0; }),
      InstallCancelled);
  // The folder takes its name from the id passed in, not from the address, which is still alpha's.
  EXPECT_FALSE(fs::exists(campaigns / "cancelled"));
}

// Entries carry no "c/" prefix, and folders get entries of their own ending in a slash, even the
// empty one. The files are written out of order, so the order must come from the builder.
TEST(PackageBuilderTest, PacksTheFolderContentsAtTheRootInPathOrder) {
  test::TempDir dir;
  test::writeFile(dir / "c/zeta.txt", "z");
  test::writeFile(dir / "c/campaign.json", "{}");
  test::writeFile(dir / "c/chapter_01/story.json", "story");
  test::writeFile(dir / "c/a-b/x.txt", "x");
  fs::create_directories(dir / "c/empty");

  const auto bytes = buildCampaignPackage(dir / "c");
  std::vector<std::string> names;
  for (const auto& entry : decodePackage(bytes)) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a-b/", "a-b/x.txt", "campaign.json", "chapter_01/",
                                             "chapter_01/story.json", "empty/", "zeta.txt"}));

  // The same contents give the same bytes, whatever the files' times.
  fs::last_write_time(dir / "c/zeta.txt",
                      fs::file_time_type::clock::now() - std::chrono::hours(30));
  // A stored modification time would change the bytes here, since the file is now dated 30 hours
  // back.
  EXPECT_EQ(buildCampaignPackage(dir / "c"), bytes);

  writeCampaignPackage(dir / "c", dir / "c.zip");
  EXPECT_EQ(test::readFile(dir / "c.zip"), test::asText(bytes));
  EXPECT_THROW(buildCampaignPackage(dir / "missing"), PackageError);
}

// Units step by 1024: 4300 / 1024 is 4.199, shown as 4.2 KB. GB is the largest unit, so 3 * 2^40
// bytes read as 3072.0 GB.
TEST(PackageSizeTest, FormatsLikeAStoreRow) {
  EXPECT_EQ(formatPackageSize(812), "812 B");
  EXPECT_EQ(formatPackageSize(4300), "4.2 KB");
  EXPECT_EQ(formatPackageSize(13 * 1024 * 1024), "13.0 MB");
  EXPECT_EQ(formatPackageSize(std::uint64_t{3} << 40), "3072.0 GB");
}

}  // namespace
}  // namespace tavrune
