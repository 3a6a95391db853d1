// The sample campaigns published with tavrune-cli publish and served by a
// real static web server (nginx), the way a publisher puts them online: the
// terminal player lists, installs and syncs from it, refreshes the catalogue
// with 304 replies, and refuses a package that differs from its catalogue entry.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "models/json_helpers.h"
#include "services/http_client.h"
#include "support/nginx_server.h"
#include "support/process.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

namespace fs = std::filesystem;

class PublishedSiteTest : public ::testing::Test {
 protected:
  fs::path site() const { return work / "site"; }
  static fs::path content() { return fs::path(TAVRUNE_SOURCE_DIR) / "content"; }

  test::ProcessResult cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--bundle", bundle.path().string(), "--documents",
                                         documents.path().string()});
    return test::runProcess(TAVRUNE_CLI, arguments);
  }

  void publish(const fs::path& folder) {
    const auto published = cli({"publish", folder.string(), "-o", site().string()});
    ASSERT_EQ(published.exitCode, 0) << published.out << published.err;
  }

  void serve() { nginx = std::make_unique<test::NginxServer>(site(), work / "nginx"); }

  // The catalogue rows as catalog prints them, by id.
  std::map<std::string, json::object> catalogRows() {
    const auto listed = cli({"catalog", "--server", nginx->url()});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    std::map<std::string, json::object> rows;
    const json::value parsed = json::parse(listed.out);
    for (const auto& row : parsed.as_array()) {
      rows[std::string(row.as_object().at("id").as_string())] = row.as_object();
    }
    return rows;
  }

  // The last request nginx logged for a path.
  test::NginxServer::Request lastRequest(std::string_view uri, std::size_t atLeast) {
    const auto requests = nginx->requests(atLeast);
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
      if (it->uri == uri) return *it;
    }
    ADD_FAILURE() << "nginx logged no request for " << uri;
    return {};
  }

  // Every file below an installed campaign with its bytes.
  std::map<std::string, std::string> installed(const std::string& folder) const {
    std::map<std::string, std::string> files;
    const fs::path root = documents / "Tavrune/campaigns" / folder;
    for (const auto& name : test::filesBelow(root)) {
      if (!name.ends_with('/')) files[name] = test::readFile(root / name);
    }
    return files;
  }

  test::TempDir work;
  test::TempDir documents;
  test::TempDir bundle;  // an empty bundle: only downloaded campaigns are installed
  std::unique_ptr<test::NginxServer> nginx;
};

TEST_F(PublishedSiteTest, StaticSiteServesTheStoreAndRefreshesWithNotModified) {
  publish(content() / "server");
  serve();

  // The content types a publisher sets: JSON for the catalogue, ZIP for packages.
  HttpClient client;
  const auto catalogue = client.get(nginx->url("/api/campaigns"));
  ASSERT_EQ(catalogue.status, 200);
  EXPECT_EQ(catalogue.header("content-type"), "application/json");
  EXPECT_TRUE(catalogue.header("etag").has_value());

  auto rows = catalogRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows["lamplighters_wager"]["installed"], false);
  EXPECT_EQ(lastRequest("/api/campaigns", 2).status, 200);
  const auto package =
      client.get(nginx->url(std::string(rows["lamplighters_wager"]["download_url"].as_string())));
  EXPECT_EQ(package.status, 200);
  EXPECT_EQ(package.header("content-type"), "application/zip");

  // The store opens again: the catalogue is unchanged, nginx answers 304, and
  // the rows are the same.
  EXPECT_EQ(catalogRows(), rows);
  const auto refresh = lastRequest("/api/campaigns", 4);
  EXPECT_EQ(refresh.status, 304);

  for (const char* id : {"lamplighters_wager", "fogbound_ferry"}) {
    const auto install = cli({"install", id, "--server", nginx->url()});
    ASSERT_EQ(install.exitCode, 0) << install.err;
  }
  rows = catalogRows();
  EXPECT_EQ(rows["lamplighters_wager"]["current"], true);
  EXPECT_EQ(rows["fogbound_ferry"]["current"], true);
  const auto played =
      cli({"play", "--campaign", "fogbound_ferry", "--character", "Wren Ashby", "--json"});
  EXPECT_EQ(played.exitCode, 0) << played.err;

  // A later version published over the site: sync installs it.
  publish(content() / "server-v2");
  const auto synced = cli({"sync", "--server", nginx->url()});
  ASSERT_EQ(synced.exitCode, 0) << synced.err;
  EXPECT_EQ(synced.out, "{\"reinstalled\":[\"lamplighters_wager\"]}\n");
  EXPECT_NE(test::readFile(documents / "Tavrune/campaigns/lamplighters_wager/campaign.json")
                .find("20261201.0900"),
            std::string::npos);
  rows = catalogRows();
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows["lamplighters_wager"]["current"], true);
  // The changed catalogue came whole, then the unchanged one as 304 again.
  const auto requests = nginx->requests();
  std::vector<int> catalogueStatuses;
  for (const auto& request : requests) {
    if (request.uri == "/api/campaigns") catalogueStatuses.push_back(request.status);
  }
  ASSERT_GE(catalogueStatuses.size(), 2u);
  EXPECT_EQ(catalogueStatuses[catalogueStatuses.size() - 2], 200);  // sync, after the publish
  EXPECT_EQ(catalogueStatuses.back(), 304);
}

TEST_F(PublishedSiteTest, TamperedPackageIsRefusedAndTheInstalledCampaignStays) {
  publish(content() / "server");
  serve();
  const auto install = cli({"install", "lamplighters_wager", "--server", nginx->url()});
  ASSERT_EQ(install.exitCode, 0) << install.err;
  const auto before = installed("lamplighters_wager");
  ASSERT_FALSE(before.empty());

  // The later version, with one byte of its package changed on the server.
  publish(content() / "server-v2");
  const auto entry = catalogRows()["lamplighters_wager"];
  const fs::path package = site() / std::string(entry.at("download_url").as_string()).substr(1);
  {
    std::fstream file(package, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(static_cast<std::streamoff>(fs::file_size(package) / 2));
    const char byte = static_cast<char>(file.get());
    file.seekp(static_cast<std::streamoff>(fs::file_size(package) / 2));
    file.put(static_cast<char>(byte ^ 0x01));
  }

  const auto synced = cli({"sync", "--server", nginx->url()});
  EXPECT_EQ(synced.exitCode, 2);
  EXPECT_EQ(synced.out, "{\"reinstalled\":[]}\n");
  EXPECT_NE(synced.err.find("The package does not match its catalogue entry"), std::string::npos)
      << synced.err;
  EXPECT_EQ(installed("lamplighters_wager"), before);

  const auto again = cli({"install", "lamplighters_wager", "--server", nginx->url()});
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_TRUE(again.err.starts_with("Error: The package does not match its catalogue entry"))
      << again.err;
  EXPECT_EQ(installed("lamplighters_wager"), before);
}

}  // namespace
}  // namespace tavrune
