/*
 * Runs the catalogue, download and install code against a real HTTP server on the loopback
 * address, and checks the requests sent, the lines logged and the files left on disk. A test sets
 * replies by path; the server's handler looks them up, records each request and answers 304 when a
 * validator comes back unchanged. Test and handler run on different threads and share these
 * records under one mutex. Installation writes below a temporary documents folder that provider()
 * creates only when it is called, so a missing folder shows that an install stopped early. The
 * tests at the end check address building without a server.
 */
#include "services/campaign_network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "services/campaign_storage_service.h"
#include "services/download_progress.h"
#include "services/package_installer.h"
#include "services/sha256.h"
#include "support/network_support.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

namespace fs = std::filesystem;
using test::filesBelow;
using test::makeZip;

// HTTP bodies are held in a std::string here, so the bytes of the archive are passed on as text,
// zero bytes included.
std::string zipText(const test::ZipEntries& entries) {
  return test::asText(makeZip(entries));
}

// A campaign server on the loopback address whose replies each test sets, and
// a documents folder whose campaigns folder the installation writes into.
class CampaignNetworkTest : public ::testing::Test {
 protected:
  // Each test gets a new fixture object, so the replies, the recorded requests and the log start
  // out empty.
  void SetUp() override {
    environment.documentsDir = documents.path();
    environment.log = log;
    // The outer parentheses belong to the raw string; the pattern itself is /(.*), which takes
    // every GET path. It is registered before the server starts, so no request can arrive without
    // a handler.
    loopback.server().Get(
        R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
          // The lock is held for the whole handler, because the reference to the reply taken below
          // must stay valid while the test thread may be replacing entries through reply().
          std::lock_guard lock(mutex);
          requested.push_back(request.path);
          requestHeaders.push_back(request.headers);
          const auto found = replies.find(request.path);
          // A path no test has set answers 404; the tests of missing packages and unknown slugs
          // rely on it.
          if (found == replies.end()) {
            response.status = 404;
            return;
          }
          const Reply& reply = found->second;
          // The headers are set before the check for 304, so a "not modified" answer carries the
          // validators too.
          for (const auto& [name, value] : reply.headers) {
            response.set_header(name, value);
          }
          // A validator the request sends back unchanged: not modified.
          const auto matches = [&](const char* ours, const char* theirs) {
            // The count comes first so that find() is not dereferenced for a header this reply
            // lacks. It also means that a reply without validators is sent in full, whatever the
            // client asks.
            return reply.headers.count(ours) != 0 &&
                   request.get_header_value(theirs) == reply.headers.find(ours)->second;
          };
          // Only a reply set to 200 can turn into a 304. One set to 500 stays a failure even when
          // the client's validator matches, which the test of failures depends on.
          if (reply.status == 200 &&
              (matches("ETag", "If-None-Match") || matches("Last-Modified", "If-Modified-Since"))) {
            response.status = 304;
            return;
          }
          response.status = reply.status;
          response.set_content(reply.body, "application/octet-stream");
        });
    loopback.start();
    // The loopback server takes the production place, which is the one used by default, and the
    // development address has an unused port. A request sent to the wrong one of the two therefore
    // fails.
    config =
        ApiConfig(loopback.url(), "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()));
  }

  // Setting a path again replaces its earlier reply. Without headers the reply has no validators,
  // so it is never answered with a 304.
  void reply(const std::string& path, int status, std::string body, httplib::Headers headers = {}) {
    std::lock_guard lock(mutex);
    replies[path] = {status, std::move(body), std::move(headers)};
  }

  // Returns a copy made under the lock, so a test can compare it while the server thread is free
  // to add more.
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex);
    return requested;
  }

  // The conditional headers of the last request, "If-None-Match=..;If-Modified-Since=..".
  std::string lastConditions() {
    std::lock_guard lock(mutex);
    // An empty result means that the last request carried no conditions; this text keeps the case
    // of no request at all apart from it.
    if (requestHeaders.empty()) return "no request";
    std::string conditions;
    for (const char* name : {"If-None-Match", "If-Modified-Since"}) {
      const auto found = requestHeaders.back().find(name);
      if (found != requestHeaders.back().end())
        conditions += std::string(name) + "=" + found->second + ";";
    }
    return conditions;
  }

  // The kept catalogues in the documents folder.
  std::vector<std::string> keptFiles() const { return filesBelow(documents / "Tavrune/cache"); }

  fs::path campaignsDir() const { return documents / "Tavrune/campaigns"; }

  campaign_server::CampaignsDirProvider provider() {
    return [this]() -> std::optional<fs::path> {
      // The folder is created here, on the call, and not in SetUp. Tests that expect no "Tavrune"
      // folder thereby also show that the install failed before it asked for its target.
      fs::create_directories(campaignsDir());
      return campaignsDir();
    };
  }

  test::TempDir documents;
  // The same object is handed to the environment, so the lines written by the code under test can
  // be read here.
  std::shared_ptr<MemoryDebugLog> log = std::make_shared<MemoryDebugLog>();
  Environment environment;
  test::LoopbackServer loopback;
  ApiConfig config{"", ""};
  struct Reply {
    int status = 200;
    std::string body;
    httplib::Headers headers;
  };
  std::mutex mutex;
  std::map<std::string, Reply> replies;
  std::vector<std::string> requested;
  // Grows in step with requested: the entry at an index belongs to the path at the same index.
  std::vector<httplib::Headers> requestHeaders;
};

TEST_F(CampaignNetworkTest, CatalogArrayGivesItsObjects) {
  // The number 7 is dropped because it is not an object. The second entry stays although it has no
  // id, so callers cannot count on that key.
  reply("/api/campaigns", 200,
        R"([{"id":"sunken_vault","version":"20260906.0900"},{"slug":"b"},7])");
  const auto catalog = campaign_server::fetchRemoteCatalog(environment, config);
  ASSERT_EQ(catalog.size(), 2u);
  EXPECT_EQ(catalog[0].at("id").as_string(), "sunken_vault");
  EXPECT_EQ(catalog[1].at("slug").as_string(), "b");
  EXPECT_TRUE(log->lines().empty());
}

TEST_F(CampaignNetworkTest, CatalogUsesTheSelectedServer) {
  // Here the loopback server is the development one and production leads nowhere, so an entry can
  // only arrive if the switch is respected.
  config =
      ApiConfig("http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()), loopback.url());
  config.setUseProduction(false);
  reply("/api/campaigns", 200, R"([{"id":"dev"}])");
  EXPECT_EQ(campaign_server::fetchRemoteCatalog(environment, config).size(), 1u);
}

TEST_F(CampaignNetworkTest, RepliesThatAreNotAnArrayGiveAnEmptyCatalogSilently) {
  // Two replies are valid JSON of the wrong shape and two have a status other than 200. The 404
  // body is not JSON and still logs nothing, while such a body with status 200 does log in the
  // next test.
  for (const auto& [status, body] :
       std::vector<std::pair<int, std::string>>{{200, R"({"campaigns":[{"id":"a"}]})"},
                                                {200, "\"text\""},
                                                {500, R"([{"id":"a"}])"},
                                                {404, "not json at all"}}) {
    reply("/api/campaigns", status, body);
    EXPECT_TRUE(campaign_server::fetchRemoteCatalog(environment, config).empty()) << body;
  }
  EXPECT_TRUE(log->lines().empty());
}

TEST_F(CampaignNetworkTest, CatalogThatIsNotJsonIsLogged) {
  reply("/api/campaigns", 200, "<html>maintenance</html>");
  EXPECT_TRUE(campaign_server::fetchRemoteCatalog(environment, config).empty());
  const auto lines = log->lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("Failed to fetch remote catalog from " + loopback.url() + ": "))
      << lines[0];
}

TEST_F(CampaignNetworkTest, SilentServerGivesAnEmptyCatalogAfterTheTimeLimit) {
  test::SilentListener silent;
  const ApiConfig silentConfig(silent.url(), silent.url());
  // The short limit of 300 ms is passed in so that the test does not have to wait for the default
  // one.
  EXPECT_TRUE(
      campaign_server::fetchRemoteCatalog(environment, silentConfig, std::chrono::milliseconds(300))
          .empty());
  const auto lines = log->lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("Failed to fetch remote catalog from " + silent.url() + ": "))
      << lines[0];
}

// The store asks for the catalogue each time it opens: a server that names
// its catalogue's version (ETag) answers an unchanged one with 304, and the
// kept copy stands in for it.
TEST_F(CampaignNetworkTest, CatalogRefreshIsConditionalAndA304AnswersFromTheKeptCopy) {
  const auto fetch = [&] { return campaign_server::fetchRemoteCatalog(environment, config); };
  reply("/api/campaigns", 200, R"([{"id":"a"}])", {{"ETag", R"("v1")"}});
  ASSERT_EQ(fetch().size(), 1u);
  EXPECT_EQ(lastConditions(), "");
  EXPECT_EQ(keptFiles().size(), 1u);

  // The server answers this request with a 304 and no body, so the entry checked below can only
  // come from the kept copy.
  const auto refreshed = fetch();
  EXPECT_EQ(lastConditions(), R"(If-None-Match="v1";)");
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(refreshed[0].at("id").as_string(), "a");

  // A new catalogue replaces the kept one.
  reply("/api/campaigns", 200, R"([{"id":"a"},{"id":"b"}])", {{"ETag", R"("v2")"}});
  // The request still names v1, the version kept so far. The server now has v2, so it sends the
  // whole catalogue, and only the next fetch names v2 and gets a 304.
  EXPECT_EQ(fetch().size(), 2u);
  EXPECT_EQ(lastConditions(), R"(If-None-Match="v1";)");
  EXPECT_EQ(fetch().size(), 2u);
  EXPECT_EQ(lastConditions(), R"(If-None-Match="v2";)");
  EXPECT_TRUE(log->lines().empty());
}

TEST_F(CampaignNetworkTest, ValidatorsTheServerSendsAreTheOnesSentBack) {
  const std::string date = "Tue, 15 Dec 2026 10:00:00 GMT";
  struct Case {
    httplib::Headers headers;
    std::string conditions;  // of the second request
  };
  // The cases are a date alone, a weak ETag together with a date, and no validator. Both
  // validators go back when both were given, and the ETag returns unchanged with its W/ prefix and
  // quotes.
  for (const auto& [headers, conditions] :
       std::vector<Case>{{{{"Last-Modified", date}}, "If-Modified-Since=" + date + ";"},
                         {{{"ETag", R"(W/"x")"}, {"Last-Modified", date}},
                          R"(If-None-Match=W/"x";If-Modified-Since=)" + date + ";"},
                         {{}, ""}}) {
    // Without this, the copy kept by the previous case would put its validators on this case's
    // first request.
    fs::remove_all(documents / "Tavrune/cache");
    reply("/api/campaigns", 200, R"([{"id":"a"}])", headers);
    EXPECT_EQ(campaign_server::fetchRemoteCatalog(environment, config).size(), 1u);
    // The second fetch is the one whose conditions are checked. With a validator it is answered by
    // a 304, so its single entry comes from disk.
    EXPECT_EQ(campaign_server::fetchRemoteCatalog(environment, config).size(), 1u);
    EXPECT_EQ(lastConditions(), conditions);
    // Without a validator nothing is kept: such a server cannot answer 304.
    EXPECT_EQ(keptFiles().size(), headers.empty() ? 0u : 1u) << conditions;
  }
}

// Only the server's 304 lets the kept copy be used: a failure still gives an
// empty catalogue, and a server that stops sending validators is no longer
// asked conditionally.
TEST_F(CampaignNetworkTest, KeptCatalogNeverStandsInForAFailure) {
  reply("/api/campaigns", 200, R"([{"id":"a"}])", {{"ETag", R"("v1")"}});
  ASSERT_EQ(campaign_server::fetchRemoteCatalog(environment, config).size(), 1u);

  // The kept copy with v1 is on disk and the reply even names the same ETag, so only the status
  // tells the client not to use it.
  reply("/api/campaigns", 500, R"([{"id":"a"}])", {{"ETag", R"("v1")"}});
  EXPECT_TRUE(campaign_server::fetchRemoteCatalog(environment, config).empty());

  reply("/api/campaigns", 200, R"([{"id":"a"},{"id":"b"}])");
  EXPECT_EQ(campaign_server::fetchRemoteCatalog(environment, config).size(), 2u);
  // The full reply came without a validator, so the old copy is removed. If it stayed, v1 would go
  // on being sent for a catalogue that has been replaced.
  EXPECT_TRUE(keptFiles().empty());
  EXPECT_EQ(campaign_server::fetchRemoteCatalog(environment, config).size(), 2u);
  EXPECT_EQ(lastConditions(), "");

  reply("/api/campaigns", 200, R"([{"id":"a"}])", {{"ETag", R"("v1")"}});
  ASSERT_EQ(campaign_server::fetchRemoteCatalog(environment, config).size(), 1u);
  // A copy is kept again just before the server stops, so there is something that could be used by
  // mistake. One log line is expected in all: a lost connection is logged, the earlier 500 was
  // not.
  loopback.stop();
  EXPECT_TRUE(campaign_server::fetchRemoteCatalog(environment, config).empty());
  const auto lines = log->lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("Failed to fetch remote catalog from " + loopback.url() + ": "))
      << lines[0];
}

TEST_F(CampaignNetworkTest, SpoiledKeptCatalogCostsOneFullDownload) {
  reply("/api/campaigns", 200, R"([{"id":"a"}])", {{"ETag", R"("v1")"}});
  campaign_server::fetchRemoteCatalog(environment, config);
  ASSERT_EQ(keptFiles().size(), 1u);
  // The name of the kept file is taken from the listing, so the test does not depend on how it is
  // formed.
  const fs::path kept = documents / "Tavrune/cache" / keptFiles()[0];

  // Not a whole kept catalogue (here cut short): ignored with a log line,
  // asked in full, replaced.
  const std::string whole = test::readFile(kept);
  test::writeFile(kept, whole.substr(0, whole.size() - 3));
  EXPECT_EQ(campaign_server::fetchRemoteCatalog(environment, config).size(), 1u);
  EXPECT_EQ(lastConditions(), "");
  ASSERT_EQ(log->lines().size(), 1u);
  EXPECT_TRUE(log->lines()[0].starts_with("[CampaignStorageService] Ignoring the kept catalogue "))
      << log->lines()[0];

  // A kept body that is not JSON behind a valid validator: the 304 gives an
  // empty catalogue once, and the copy is dropped.
  const std::string text = test::readFile(kept);
  // A kept file is one line of JSON header, a line break, and then the body. The length in the
  // header is set to 6, the size of "<html>", so the file passes as whole and its validator is
  // sent. The bad body shows only after the 304, when it is parsed.
  json::object header = test::parseObject(text.substr(0, text.find('\n')));
  header["body_bytes"] = 6;
  test::writeFile(kept, json::serialize(header) + "\n<html>");
  EXPECT_TRUE(campaign_server::fetchRemoteCatalog(environment, config).empty());
  EXPECT_TRUE(keptFiles().empty());
  // With the copy gone the request is unconditional again, so the full catalogue arrives one fetch
  // later.
  EXPECT_EQ(campaign_server::fetchRemoteCatalog(environment, config).size(), 1u);
  EXPECT_EQ(lastConditions(), "");

  // A kept copy that cannot be written costs a log line, not the catalogue.
  fs::remove_all(documents / "Tavrune/cache");
  // A file where the cache folder belongs keeps the folder from being created. The real folder is
  // removed first to make room for it.
  test::writeFile(documents / "Tavrune/cache", "a file in the way");
  // Earlier steps of this test have logged lines, and the count below is about this step alone.
  log->clear();
  EXPECT_EQ(campaign_server::fetchRemoteCatalog(environment, config).size(), 1u);
  ASSERT_EQ(log->lines().size(), 1u);
  EXPECT_TRUE(log->lines()[0].starts_with("[CampaignStorageService] Could not keep the catalogue"))
      << log->lines()[0];
}

// A package is checked against its catalogue entry's digest before anything
// is unpacked; what was installed stays as it was when they differ.
TEST_F(CampaignNetworkTest, PackageMustMatchTheDigestOfItsCatalogEntry) {
  const std::string package =
      zipText({{"campaign.json", R"({"id":"sunken_vault","version":"2"})"}});
  const std::string digest = sha256Hex(package);
  reply("/files/x.zip", 200, package);
  // An older version with one chapter is already in place, so a wrong digest has something to
  // damage. The list of files is taken afterwards and compared after each attempt.
  test::writeFile(campaignsDir() / "sunken_vault/campaign.json",
                  R"({"id":"sunken_vault","version":"1"})");
  test::writeFile(campaignsDir() / "sunken_vault/chapter_01/story.json", "{}");
  const auto installed = filesBelow(campaignsDir());

  // A digest that is given but malformed counts as a mismatch; it does not turn the check off.
  // Only calls that leave the argument out install without one, as the other tests do.
  for (const std::string& wrong :
       {sha256Hex(std::string_view("other bytes")), std::string("not a digest"), std::string()}) {
    try {
      campaign_server::downloadAndInstallCampaign(config, provider(), "sunken_vault",
                                                  "/files/x.zip", {}, wrong);
      // FAIL() returns from the whole test, so the remaining digests are not tried once one of
      // them has installed.
      FAIL() << "installed against the digest " << wrong;
    } catch (const CampaignInstallError& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with(campaign_server::kPackageMismatchMessage))
          << error.what();
    }
    EXPECT_EQ(filesBelow(campaignsDir()), installed);
    EXPECT_EQ(test::readFile(campaignsDir() / "sunken_vault/campaign.json"),
              R"({"id":"sunken_vault","version":"1"})");
  }
  EXPECT_FALSE(campaign_server::reinstallCampaign(environment, config, provider(), "sunken_vault",
                                                  std::string("/files/x.zip"), {},
                                                  std::string(64, '0')));
  // A single line shows that the direct calls above threw without logging; reinstallCampaign is
  // the one that catches the error, logs it and returns false.
  ASSERT_EQ(log->lines().size(), 1u);
  EXPECT_NE(log->lines()[0].find(campaign_server::kPackageMismatchMessage), std::string::npos);

  // Upper case digits name the same digest.
  std::string upper = digest;
  // std::toupper needs a value that fits an unsigned char, and a plain char may be negative; hence
  // the cast in and back.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& right : {digest, upper}) {
    campaign_server::downloadAndInstallCampaign(config, provider(), "sunken_vault", "/files/x.zip",
                                                {}, right);
    EXPECT_EQ(test::readFile(campaignsDir() / "sunken_vault/campaign.json"),
              R"({"id":"sunken_vault","version":"2"})");
  }
}

TEST_F(CampaignNetworkTest, InstallsFromRelativeAndAbsoluteAddresses) {
  // A name that ends in a slash is a folder entry and has no content of its own.
  const std::string package = zipText({{"campaign.json", R"({"id":"sunken_vault"})"},
                                       {"chapter_01/", ""},
                                       {"chapter_01/story.json", "{}"}});
  reply("/files/x.zip", 200, package);
  // The absolute address is fetched unchanged: the configured servers are elsewhere.
  const ApiConfig elsewhere("http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()),
                            "http://127.0.0.1:1");
  struct Case {
    const ApiConfig* config;
    std::string url;
    std::string folder;
  };
  // Each case installs into its own folder, so one install cannot hide the failure of another. The
  // second address lacks its leading slash, and the same path must still reach the server.
  for (const auto& [useConfig, url, folder] :
       std::vector<Case>{{&config, "/files/x.zip", "relative"},
                         {&config, "files/x.zip", "no_slash"},
                         {&elsewhere, loopback.url("/files/x.zip"), "absolute"}}) {
    campaign_server::downloadAndInstallCampaign(*useConfig, provider(), folder, url);
    EXPECT_EQ(test::readFile(campaignsDir() / folder / "campaign.json"), R"({"id":"sunken_vault"})")
        << url;
    EXPECT_EQ(test::readFile(campaignsDir() / folder / "chapter_01/story.json"), "{}") << url;
  }
  EXPECT_EQ(requests(), (std::vector<std::string>(3, "/files/x.zip")));
}

TEST_F(CampaignNetworkTest, StatusOtherThan200FailsAndWritesNothing) {
  try {
    campaign_server::downloadAndInstallCampaign(config, provider(), "sunken_vault",
                                                "/files/none.zip");
    FAIL() << "a 404 installed";
  } catch (const CampaignInstallError& error) {
    EXPECT_EQ(std::string(error.what()), "Failed to download campaign package from " +
                                             loopback.url("/files/none.zip") + " (Status 404)");
  }
  // The provider would have created this folder, so its absence shows that the status was checked
  // before the target was asked for.
  EXPECT_FALSE(fs::exists(documents / "Tavrune"));
}

TEST_F(CampaignNetworkTest, BodyThatIsNotAZipFailsAndWritesNothing) {
  reply("/files/x.zip", 200, "<html>not a zip</html>");
  // The download itself succeeds here; the package is refused when it is read, again before the
  // provider runs.
  EXPECT_THROW(campaign_server::downloadAndInstallCampaign(config, provider(), "x", "/files/x.zip"),
               PackageError);
  EXPECT_FALSE(fs::exists(documents / "Tavrune"));
}

TEST_F(CampaignNetworkTest, UnsafePackagesAreRefusedWhole) {
  // The names are a step upwards, an absolute path, a step upwards with a backslash, and a drive
  // letter. The bad entry comes last, after two good ones, so unpacking entry by entry would leave
  // files behind and fail the checks below.
  for (const char* name : {"../evil.txt", "/abs", "..\\evil", "C:/x"}) {
    reply("/files/bad.zip", 200,
          zipText({{"campaign.json", "{}"}, {"notes.txt", "fine"}, {name, "gotcha"}}));
    EXPECT_THROW(
        campaign_server::downloadAndInstallCampaign(config, provider(), "bad", "/files/bad.zip"),
        PackageError)
        << name;
  }
  EXPECT_FALSE(fs::exists(documents / "Tavrune"));
  EXPECT_EQ(filesBelow(documents.path()), std::vector<std::string>{});
}

TEST_F(CampaignNetworkTest, UnsafeFolderNamesAreRefusedBeforeDownloading) {
  reply("/files/x.zip", 200, zipText({{"campaign.json", "{}"}}));
  for (const char* folder : {"", ".", "..", "../outside", "a/b", "a\\b", "C:"}) {
    EXPECT_THROW(
        campaign_server::downloadAndInstallCampaign(config, provider(), folder, "/files/x.zip"),
        PackageError)
        << folder;
  }
  // The package is on offer, so an empty list of requests shows that the folder name is checked
  // before the network is used.
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(filesBelow(documents.path()), std::vector<std::string>{});
}

TEST_F(CampaignNetworkTest, MissingCampaignsFolderFailsWithTheStorageMessage) {
  reply("/files/x.zip", 200, zipText({{"campaign.json", "{}"}}));
  try {
    campaign_server::downloadAndInstallCampaign(
        config, [] { return std::optional<fs::path>(); }, "x", "/files/x.zip");
    // The package is valid and can be downloaded, which leaves the missing folder as the only
    // cause of the failure.
    FAIL() << "installed without a campaigns folder";
  } catch (const CampaignInstallError& error) {
    EXPECT_EQ(std::string(error.what()), "Local document storage unavailable on this platform.");
  }
}

TEST_F(CampaignNetworkTest, InstallingOverAnOlderVersionKeepsFilesThePackageLacks) {
  fs::create_directories(campaignsDir() / "sunken_vault");
  test::writeFile(campaignsDir() / "sunken_vault/campaign.json", R"({"version":"1"})");
  test::writeFile(campaignsDir() / "sunken_vault/old_chapter/story.json", "old");
  reply("/files/x.zip", 200,
        zipText({{"campaign.json", R"({"version":"2"})"}, {"new_chapter/story.json", "new"}}));

  // The package is laid over the folder and does not replace it: campaign.json is overwritten,
  // new_chapter is added and old_chapter stays.
  campaign_server::downloadAndInstallCampaign(config, provider(), "sunken_vault", "/files/x.zip");

  EXPECT_EQ(test::readFile(campaignsDir() / "sunken_vault/campaign.json"), R"({"version":"2"})");
  EXPECT_EQ(test::readFile(campaignsDir() / "sunken_vault/old_chapter/story.json"), "old");
  EXPECT_EQ(test::readFile(campaignsDir() / "sunken_vault/new_chapter/story.json"), "new");
}

// A server that sends the package in pieces without announcing its length:
// the progress has no total until the whole package has arrived, and the
// report made then is the last moment to cancel, with nothing yet written.
TEST_F(CampaignNetworkTest, PackageWithoutALengthGetsItsTotalAtTheEnd) {
  // The random-like bytes keep the archive above 64 KiB. At 8192 bytes a piece that makes more
  // than eight pieces, where compressible data could shrink into one and leave no report before
  // the last.
  const std::string package = zipText(
      {{"campaign.json", R"({"id":"x"})"}, {"big.bin", test::incompressibleBytes(64 * 1024)}});
  test::LoopbackServer chunked;
  // The handler reads the package through a reference. The package is declared before the server
  // and is therefore destroyed after it.
  chunked.server().Get("/x.zip", [&package](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "application/zip", [&package](std::size_t offset, httplib::DataSink& sink) {
          if (offset >= package.size()) {
            sink.done();
            return true;
          }
          // The last piece is shorter than 8192 bytes; without the minimum the write would run
          // past the end of the package.
          return sink.write(package.data() + offset,
                            std::min<std::size_t>(8192, package.size() - offset));
        });
  });
  chunked.start();

  std::vector<DownloadProgress> reports;
  campaign_server::downloadAndInstallCampaign(
      config, provider(), "x", chunked.url("/x.zip"),
      [&](std::uint64_t received, std::optional<std::uint64_t> total) {
        reports.push_back({received, total});
        return true;
      });
  ASSERT_GE(reports.size(), 2u);
  // The last report is left out, as it is the one that has a total. Adding 1 to i avoids
  // subtracting from an unsigned size.
  for (std::size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_EQ(reports[i].total, std::nullopt);
  EXPECT_EQ(reports.back(), (DownloadProgress{package.size(), package.size()}));
  EXPECT_EQ(test::readFile(campaignsDir() / "x/big.bin").size(), 64u * 1024);

  EXPECT_THROW(campaign_server::downloadAndInstallCampaign(
                   config, provider(), "y", chunked.url("/x.zip"),
                   [](std::uint64_t, std::optional<std::uint64_t> total) { return !total; }),
               InstallCancelled);
  EXPECT_FALSE(fs::exists(campaignsDir() / "y"));
}

TEST_F(CampaignNetworkTest, ReinstallUsesTheDefaultAddressOfTheSlug) {
  reply("/api/campaigns/sunken_vault/chapters/1/download", 200,
        zipText({{"campaign.json", R"({"id":"sunken_vault"})"}}));
  // With no address given, the one built from the slug is used, and this is the only path with a
  // reply so far.
  EXPECT_TRUE(campaign_server::reinstallCampaign(environment, config, provider(), "sunken_vault",
                                                 std::nullopt));
  EXPECT_TRUE(fs::exists(campaignsDir() / "sunken_vault/campaign.json"));
  EXPECT_TRUE(log->lines().empty());

  reply("/files/given.zip", 200, zipText({{"campaign.json", R"({"id":"other"})"}}));
  // No reply is set for the default address of "other", so success means that the given address
  // was used.
  EXPECT_TRUE(campaign_server::reinstallCampaign(environment, config, provider(), "other",
                                                 std::string("/files/given.zip")));
  EXPECT_EQ(test::readFile(campaignsDir() / "other/campaign.json"), R"({"id":"other"})");
}

TEST_F(CampaignNetworkTest, ReinstallOfAnUnknownSlugLogsAndReturnsFalse) {
  // The error does not reach the caller here: it becomes the return value false and one log line,
  // which names the slug and repeats the message of the failed download.
  EXPECT_FALSE(campaign_server::reinstallCampaign(environment, config, provider(), "sunken_vault",
                                                  std::nullopt));
  EXPECT_EQ(requests(),
            std::vector<std::string>{"/api/campaigns/sunken_vault/chapters/1/download"});
  EXPECT_EQ(log->lines(),
            std::vector<std::string>{
                "[CampaignStorageService] Failed to reinstall campaign sunken_vault: Failed to "
                "download campaign package from " +
                loopback.url("/api/campaigns/sunken_vault/chapters/1/download") + " (Status 404)"});
  EXPECT_FALSE(fs::exists(campaignsDir() / "sunken_vault"));
}

TEST_F(CampaignNetworkTest, StorageServiceInstallsWhereItListsCampaigns) {
  // The asset folder is left empty, so every campaign listed below comes from the documents
  // folder.
  test::TempDir bundle;
  environment.assets = std::make_shared<AssetBundle>(bundle.path());
  const CampaignStorageService storage(environment);
  reply("/api/campaigns", 200, R"([{"id":"sunken_vault","version":"2"}])");
  reply("/files/vault.zip", 200,
        zipText({{"campaign.json", R"({"id":"sunken_vault","version":"2"})"}}));
  // Files inside one extra top folder install, but the campaign is not listed.
  reply("/files/wrapped.zip", 200,
        zipText({{"wrapped/campaign.json", R"({"id":"wrapped","version":"1"})"}}));

  EXPECT_EQ(storage.fetchRemoteCatalog(config).size(), 1u);
  storage.downloadAndInstallCampaign(config, "sunken_vault", "/files/vault.zip");
  storage.downloadAndInstallCampaign(config, "wrapped", "/files/wrapped.zip");
  // The extra top folder is kept as it is. The campaign.json therefore lies one level too deep,
  // and the listing below finds only sunken_vault.
  EXPECT_TRUE(fs::exists(campaignsDir() / "wrapped/wrapped/campaign.json"));

  const auto listed = storage.loadAllInstalledCampaigns();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, "sunken_vault");
  EXPECT_EQ(listed[0].version, "2");
  EXPECT_FALSE(listed[0].isBundled);

  log->clear();
  EXPECT_FALSE(storage.reinstallCampaign(config, "missing", std::nullopt));
  EXPECT_EQ(log->lines().size(), 1u);
}

TEST_F(CampaignNetworkTest, StorageServiceWithoutDocumentsFolderCannotInstall) {
  // This has to come before the service is built from the environment. The caller then gets the
  // same message as when a provider returns no folder.
  environment.documentsDir.clear();
  const CampaignStorageService storage(environment);
  reply("/files/x.zip", 200, zipText({{"campaign.json", "{}"}}));
  try {
    storage.downloadAndInstallCampaign(config, "x", "/files/x.zip");
    FAIL() << "installed without a documents folder";
  } catch (const CampaignInstallError& error) {
    EXPECT_EQ(std::string(error.what()), "Local document storage unavailable on this platform.");
  }
}

TEST(ApiConfigTest, SwitchesBetweenProductionAndDevelopment) {
  ApiConfig config("https://campaigns.example.test/", "http://localhost:8005");
  EXPECT_TRUE(config.useProduction());
  // The trailing slash is dropped, so joining a path that starts with one does not give a double
  // slash.
  EXPECT_EQ(config.baseUrl(), "https://campaigns.example.test");
  config.setUseProduction(false);
  EXPECT_EQ(config.baseUrl(), "http://localhost:8005");
  // A copy takes over the selected server as well as the addresses.
  const ApiConfig copy = config;
  EXPECT_FALSE(copy.useProduction());
}

TEST(ApiConfigTest, ResolvesRelativeAddressesAgainstTheServer) {
  ApiConfig config("https://campaigns.example.test", "http://localhost:8005");
  config.setUseProduction(false);
  EXPECT_EQ(config.resolveAssetUrl("/files/x.zip"), "http://localhost:8005/files/x.zip");
  EXPECT_EQ(config.resolveAssetUrl("files/x.zip"), "http://localhost:8005/files/x.zip");
  EXPECT_EQ(config.resolveAssetUrl(""), "http://localhost:8005/");
  EXPECT_EQ(config.resolveAssetUrl("https://cdn.example.test/x.zip"),
            "https://cdn.example.test/x.zip");
  EXPECT_EQ(config.resolveAssetUrl("http://cdn.example.test/x.zip"),
            "http://cdn.example.test/x.zip");
  EXPECT_EQ(config.resolveAssetUrl("ftp://cdn.example.test/x.zip"),
            "http://localhost:8005/ftp://cdn.example.test/x.zip");
}

TEST(ApiConfigTest, ProductionAddressComesFromTheEnvironment) {
  ::setenv(ApiConfig::kProductionServerVariable, "https://mirror.example.test/", 1);
  // The variable is read when an ApiConfig is built, so each expectation makes a new one after
  // changing it.
  EXPECT_EQ(ApiConfig().baseUrl(), "https://mirror.example.test");
  ::setenv(ApiConfig::kProductionServerVariable, "", 1);
  EXPECT_EQ(ApiConfig().baseUrl(), ApiConfig::kDefaultProductionBaseUrl);
  ::unsetenv(ApiConfig::kProductionServerVariable);
  // The variable is unset by now, so later tests in the same process see the default again. The
  // checks above are EXPECT and not ASSERT, so a failure there does not skip the unsetting.
  ApiConfig config;
  EXPECT_EQ(config.baseUrl(), ApiConfig::kDefaultProductionBaseUrl);
  config.setUseProduction(false);
  EXPECT_EQ(config.baseUrl(), "http://localhost:8005");
}

TEST(CampaignDownloadPathTest, SlugIsOneEncodedPathSegment) {
  EXPECT_EQ(campaign_server::defaultDownloadPath("sunken_vault"),
            "/api/campaigns/sunken_vault/chapters/1/download");
  // Slashes and the question mark are encoded, so a slug can neither add path segments nor start a
  // query. The dots stay, but between encoded slashes they are not a segment of their own.
  EXPECT_EQ(campaign_server::defaultDownloadPath("a b/../c?d"),
            "/api/campaigns/a%20b%2F..%2Fc%3Fd/chapters/1/download");
}

}  // namespace
}  // namespace tavrune
