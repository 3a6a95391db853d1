// The store's catalogue refresh against a published site of 1,000 campaigns
// served by nginx on the loopback address: the first fetch (no kept copy)
// against a refresh that the server answers with 304 from the kept copy, both
// end to end (fetchRemoteCatalog: request, parsing, keeping), also over a
// link capped at 10 Mbit/s, and as the bare HTTP exchange; bytes are what
// nginx logged as sent per request. And the time to publish 100 campaigns
// (check, pack, write) into a new site.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "authoring/site_publisher.h"
#include "models/json_helpers.h"
#include "services/atomic_file.h"
#include "services/campaign_network.h"
#include "services/http_client.h"
#include "support/nginx_server.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

namespace fs = std::filesystem;

// Campaign folders with store texts of a usual length.
void writeCampaigns(const fs::path& folder, int count) {
  for (int index = 0; index < count; ++index) {
    const std::string id = "campaign_" + std::to_string(10000 + index);
    const fs::path campaign = folder / id;
    test::writeSmallCampaign(campaign, id, "20260905.1200",
                             "Night falls on the harbour of " + id + ". A door stands open.");
    json::object manifest = parseJsonObject(readWholeFile(campaign / "campaign.json"));
    manifest["title"] = "The Lanterns of " + id;
    manifest["description"] =
        "A short tale of fog, bells and a wager on the last lamp of the street, in five scenes "
        "with two endings and a dice check at the bridge. Number " +
        std::to_string(index) + ".";
    test::writeFile(campaign / "campaign.json", json::serialize(manifest));
  }
}

Environment quietEnvironment(const fs::path& documents) {
  Environment environment;
  environment.documentsDir = documents;
  environment.log = std::make_shared<NullDebugLog>();
  return environment;
}

// A link of 10 Mbit/s, for the figures of a refresh over a real network.
constexpr std::uint64_t kLinkBytesPerSecond = 1'250'000;

// One published site of 1,000 campaigns, made once, and two nginx serving
// it: at loopback speed, and capped at kLinkBytesPerSecond.
struct ServedSite {
  test::TempDir dir;
  std::unique_ptr<test::NginxServer> nginx;
  std::unique_ptr<test::NginxServer> slowNginx;
  std::uint64_t catalogBytes = 0;

  ServedSite() {
    writeCampaigns(dir / "sources", 1000);
    const PublishReport report =
        publishSite(quietEnvironment(dir / "publisher"), {dir / "sources"}, dir / "site");
    catalogBytes = report.catalogBytes;
    nginx = std::make_unique<test::NginxServer>(dir / "site", dir / "nginx");
    slowNginx =
        std::make_unique<test::NginxServer>(dir / "site", dir / "slow-nginx", kLinkBytesPerSecond);
  }
};

ServedSite& servedSite() {
  static ServedSite site;
  return site;
}

// The bytes nginx sent per request for the requests logged since `from`.
void reportBytes(benchmark::State& state, const test::NginxServer& nginx, std::size_t from,
                 int expectedStatus) {
  const auto requests = nginx.requests(from + static_cast<std::size_t>(state.iterations()));
  std::uint64_t bytes = 0;
  std::size_t count = 0;
  for (std::size_t index = from; index < requests.size(); ++index) {
    if (requests[index].uri != "/api/campaigns") continue;
    if (requests[index].status != expectedStatus) {
      state.SkipWithError("nginx answered with an unexpected status");
      return;
    }
    bytes += requests[index].bytesSent;
    ++count;
  }
  if (count > 0) state.counters["bytes_per_request"] = static_cast<double>(bytes) / count;
}

// fetchRemoteCatalog end to end; with refresh, a kept copy answers the 304.
// With link, over the 10 Mbit/s server.
void BM_CatalogFetch(benchmark::State& state) {
  ServedSite& site = servedSite();
  const bool refresh = state.range(0) == 1;
  const test::NginxServer& nginx = state.range(1) == 1 ? *site.slowNginx : *site.nginx;
  test::TempDir documents;
  const Environment environment = quietEnvironment(documents.path());
  const ApiConfig config(nginx.url(), nginx.url());
  const fs::path kept = documents / "Tavrune/cache";
  if (refresh) campaign_server::fetchRemoteCatalog(environment, config);
  const std::size_t from = nginx.requests().size();
  for (auto _ : state) {
    if (!refresh) {
      state.PauseTiming();
      fs::remove_all(kept);
      state.ResumeTiming();
    }
    const auto catalog = campaign_server::fetchRemoteCatalog(environment, config);
    if (catalog.size() != 1000) {
      state.SkipWithError("the catalogue did not arrive whole");
      break;
    }
    benchmark::DoNotOptimize(catalog.data());
  }
  reportBytes(state, nginx, from, refresh ? 304 : 200);
  state.counters["catalogue_bytes"] = static_cast<double>(site.catalogBytes);
}
BENCHMARK(BM_CatalogFetch)
    ->ArgNames({"refresh", "link"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogFetch)
    ->ArgNames({"refresh", "link"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The HTTP exchange alone: a plain GET against one with the catalogue's ETag.
void BM_CatalogExchange(benchmark::State& state) {
  ServedSite& site = servedSite();
  const bool conditional = state.range(0) == 1;
  const HttpClient client;
  HttpRequestOptions options;
  if (conditional) {
    const auto etag = client.get(site.nginx->url("/api/campaigns")).header("etag");
    options.headers = {{"If-None-Match", etag.value_or("")}};
  }
  const std::size_t from = site.nginx->requests().size();
  for (auto _ : state) {
    const HttpResponse response = client.get(site.nginx->url("/api/campaigns"), options);
    if (response.status != (conditional ? 304 : 200)) {
      state.SkipWithError("nginx answered with an unexpected status");
      break;
    }
    benchmark::DoNotOptimize(response.body.data());
  }
  reportBytes(state, *site.nginx, from, conditional ? 304 : 200);
}
BENCHMARK(BM_CatalogExchange)
    ->ArgName("conditional")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Publishing 100 campaigns into a new site: every campaign checked, packed
// and written (flushed to disk), then the catalogue.
void BM_Publish(benchmark::State& state) {
  test::TempDir dir;
  const int count = static_cast<int>(state.range(0));
  writeCampaigns(dir / "sources", count);
  const Environment environment = quietEnvironment(dir / "publisher");
  int round = 0;
  for (auto _ : state) {
    const fs::path site = dir / ("site-" + std::to_string(round++));
    const PublishReport report = publishSite(environment, {dir / "sources"}, site);
    benchmark::DoNotOptimize(report.catalogBytes);
    state.PauseTiming();
    fs::remove_all(site);
    state.ResumeTiming();
  }
  state.counters["campaigns"] = count;
}
BENCHMARK(BM_Publish)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavrune

BENCHMARK_MAIN();
