// The author tools: check of a synthetic campaign of 10,000 nodes (reading
// the folder included), and walk of the shipped campaign through the game
// controller, counted in turns per second.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "authoring/campaign_check.h"
#include "authoring/campaign_source.h"
#include "authoring/campaign_walk.h"
#include "story_generator.h"

namespace tavrune {
namespace {

Environment benchEnvironment() {
  Environment environment;
  environment.assets = std::make_shared<AssetBundle>(TAVRUNE_SOURCE_DIR);
  environment.log = std::make_shared<NullDebugLog>();
  environment.random = std::make_shared<SeededRandomSource>(1);
  return environment;
}

// A campaign folder holding one chapter: the generated story of nodeCount nodes.
class SyntheticCampaign {
 public:
  explicit SyntheticCampaign(std::size_t nodeCount) {
    folder_ = std::filesystem::temp_directory_path() /
              ("tavrune-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_ / "chapter_01");
    std::ofstream(folder_ / "campaign.json")
        << R"({"id": "synthetic", "title": "Synthetic", "cover_asset": "",)"
        << R"( "chapters": [{"id": "chapter_01", "path": "chapter_01"}]})";
    std::ofstream(folder_ / "chapter_01/story.json")
        << bench::generateStory({.nodeCount = nodeCount});
  }
  ~SyntheticCampaign() { std::filesystem::remove_all(folder_); }
  SyntheticCampaign(const SyntheticCampaign&) = delete;
  SyntheticCampaign& operator=(const SyntheticCampaign&) = delete;
  std::string path() const { return folder_.string(); }

 private:
  std::filesystem::path folder_;
};

void BM_CheckSyntheticCampaign(benchmark::State& state) {
  const SyntheticCampaign campaign(static_cast<std::size_t>(state.range(0)));
  const Environment environment = benchEnvironment();
  std::size_t findings = 0;
  for (auto _ : state) {
    const CampaignManifest manifest = loadAuthoringCampaign(environment, campaign.path());
    const CheckReport report = checkCampaign(environment, manifest, Protagonist());
    findings = report.errors.size() + report.warnings.size() + report.checks.size();
    benchmark::DoNotOptimize(findings);
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_CheckSyntheticCampaign)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Whole games of the shipped campaign through the controller, saves going to
// the walker's own non-durable temporary folder. turns_per_second is counted
// over the wall-clock time of each walk (game starts included).
void BM_WalkShippedCampaign(benchmark::State& state) {
  const Environment environment = benchEnvironment();
  const CampaignManifest campaign = loadAuthoringCampaign(
      environment, std::string(TAVRUNE_SOURCE_DIR) + "/assets/campaigns/sunken_vault");
  const Protagonist hero = authoringHero(environment, campaign, std::nullopt);
  std::uint64_t seed = 1;
  double turns = 0;
  double seconds = 0;
  for (auto _ : state) {
    const WalkReport report =
        walkCampaign(environment, campaign, hero,
                     {.runs = static_cast<std::uint64_t>(state.range(0)), .seed = seed++});
    turns += static_cast<double>(report.turns);
    seconds += report.seconds;
  }
  state.counters["turns"] = benchmark::Counter(turns, benchmark::Counter::kIsRate);
  state.counters["turns_per_second_wall"] = seconds > 0 ? turns / seconds : 0;
}
BENCHMARK(BM_WalkShippedCampaign)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrune

BENCHMARK_MAIN();
