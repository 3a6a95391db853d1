// Loading and playing synthetic stories of 1,000, 10,000 and 100,000 nodes:
// the bare JSON parse, the whole load, the questions asked after every turn,
// choice execution and a whole turn.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/dice.h"
#include "engine/ultimate_game_engine.h"
#include "models/story.h"
#include "story_generator.h"

namespace tavrune {
namespace {

constexpr std::size_t kStorySizes[] = {1'000, 10'000, 100'000};

// The text and the loaded story of each size.
struct Fixture {
  std::string text;
  std::shared_ptr<const StoryCampaign> story;
};

std::map<std::size_t, Fixture>& fixtures() {
  static std::map<std::size_t, Fixture> all;
  return all;
}

// Generates and loads every story before anything is measured, so that a
// benchmark finds the same memory layout whichever benchmarks ran before it.
void prepareFixtures() {
  for (std::size_t nodeCount : kStorySizes) {
    Fixture fixture;
    fixture.text = bench::generateStory({.nodeCount = nodeCount});
    const json::value document = json::parse(fixture.text);
    fixture.story =
        std::make_shared<const StoryCampaign>(StoryCampaign::fromJson(document.as_object()));
    fixtures().emplace(nodeCount, std::move(fixture));
  }
}

const std::string& storyText(std::size_t nodeCount) {
  return fixtures().at(nodeCount).text;
}
std::shared_ptr<const StoryCampaign> story(std::size_t nodeCount) {
  return fixtures().at(nodeCount).story;
}

// An engine over the story with a fresh player and a fixed seed.
UltimateGameEngine engineFor(std::size_t nodeCount) {
  return UltimateGameEngine(std::make_shared<PlayerState>(), story(nodeCount),
                            std::make_shared<SeededRandomSource>(20240611));
}

void setBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ParseJson(benchmark::State& state) {
  const std::string& text = storyText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    json::value document = json::parse(text);
    benchmark::DoNotOptimize(document);
  }
  setBytes(state, text.size());
}

void BM_LoadStory(benchmark::State& state) {
  const std::string& text = storyText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    StoryCampaign campaign = StoryCampaign::fromText(text);
    benchmark::DoNotOptimize(campaign);
  }
  setBytes(state, text.size());
}

// The reading of the records alone, from an already parsed document.
void BM_StoryFromJson(benchmark::State& state) {
  const std::string& text = storyText(static_cast<std::size_t>(state.range(0)));
  const json::value document = json::parse(text);
  for (auto _ : state) {
    StoryCampaign campaign = StoryCampaign::fromJson(document.as_object());
    benchmark::DoNotOptimize(campaign);
  }
  setBytes(state, text.size());
}

// Node ids spread over the whole story, visited in turn.
std::vector<std::string> sampleNodes(std::size_t nodeCount) {
  std::vector<std::string> ids;
  for (std::size_t index = 0; index < 4096; ++index) {
    ids.push_back("node_" + std::to_string((index * 7919) % nodeCount));
  }
  return ids;
}

// Grows the player's flags and inventory as a played chapter would.
void play(UltimateGameEngine& engine, int turns) {
  for (int turn = 0; turn < turns; ++turn) {
    const std::vector<Choice> available = engine.getAvailableChoices();
    engine.executeChoice(available[static_cast<std::size_t>(turn) % available.size()]);
  }
}

void BM_NodeQuestions(benchmark::State& state) {
  const auto nodeCount = static_cast<std::size_t>(state.range(0));
  UltimateGameEngine engine = engineFor(nodeCount);
  play(engine, 200);
  const std::vector<std::string> ids = sampleNodes(nodeCount);
  std::size_t next = 0;
  for (auto _ : state) {
    engine.setCurrentNodeId(ids[next++ % ids.size()]);
    std::vector<Choice> available = engine.getAvailableChoices();
    std::string description = engine.getResolvedDescription();
    benchmark::DoNotOptimize(available);
    benchmark::DoNotOptimize(description);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ExecuteChoice(benchmark::State& state) {
  UltimateGameEngine engine = engineFor(static_cast<std::size_t>(state.range(0)));
  std::size_t turn = 0;
  for (auto _ : state) {
    const std::vector<Choice>& choices = engine.getCurrentNode().choices;
    benchmark::DoNotOptimize(engine.executeChoice(choices[turn++ % choices.size()]));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["visited"] = static_cast<double>(engine.visitedNodes().size());
}

// What one press of a choice button asks of the engine: the move, then the
// new node's description and available choices. The walk mostly reaches nodes
// it has not read before ("visited" counts them), as a player does, so on the
// largest story a turn waits on memory more than it computes.
void BM_WholeTurn(benchmark::State& state) {
  UltimateGameEngine engine = engineFor(static_cast<std::size_t>(state.range(0)));
  std::vector<Choice> available = engine.getAvailableChoices();
  std::size_t turn = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    engine.executeChoice(available[turn++ % available.size()]);
    std::string description = engine.getResolvedDescription();
    available = engine.getAvailableChoices();
    bytes += description.size();
    benchmark::DoNotOptimize(description);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["visited"] = static_cast<double>(engine.visitedNodes().size());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_ParseFormula(benchmark::State& state, const char* formula) {
  SeededRandomSource random(20240611);
  for (auto _ : state) benchmark::DoNotOptimize(parseFormula(formula, random));
}

#define STORY_SIZES Arg(1'000)->Arg(10'000)->Arg(100'000)

BENCHMARK(BM_ParseJson)->STORY_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStory)->STORY_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoryFromJson)->STORY_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeQuestions)->STORY_SIZES->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ExecuteChoice)->STORY_SIZES->Unit(benchmark::kNanosecond);
BENCHMARK(BM_WholeTurn)->STORY_SIZES->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_ParseFormula, small, "2d6+1");
BENCHMARK_CAPTURE(BM_ParseFormula, most_dice, "1000d4294967296+7")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrune

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tavrune::prepareFixtures();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
