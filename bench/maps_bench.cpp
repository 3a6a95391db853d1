// The location map's computations on synthetic stories of 1,000, 10,000 and
// 100,000 nodes (four nodes to a room, and 10,000 nodes each in a room of its
// own) with every node visited: building the room graph (once per story), the
// layout from a built graph (every time the map is shown again), both
// together, and the whole scene the map draws (layout, passages, counts).

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "maps/location_graph.h"
#include "maps/location_map_scene.h"
#include "models/json_helpers.h"
#include "models/story.h"
#include "story_generator.h"

namespace tavrune {
namespace {

// Node count and nodes per room of each story.
constexpr std::pair<std::size_t, std::size_t> kStoryShapes[] = {
    {1'000, 4}, {10'000, 4}, {100'000, 4}, {10'000, 1}};

struct Fixture {
  std::shared_ptr<const StoryCampaign> story;
  std::unique_ptr<LocationGraph> graph;
  OrderedSet visited;  // every node, in story order
};

std::map<std::pair<std::size_t, std::size_t>, Fixture>& fixtures() {
  static std::map<std::pair<std::size_t, std::size_t>, Fixture> all;
  return all;
}

// Loads every story before anything is measured.
void prepareFixtures() {
  for (const auto& [nodeCount, nodesPerRoom] : kStoryShapes) {
    Fixture fixture;
    const json::value document =
        json::parse(bench::generateStory({.nodeCount = nodeCount, .nodesPerRoom = nodesPerRoom}));
    fixture.story =
        std::make_shared<const StoryCampaign>(StoryCampaign::fromJson(document.as_object()));
    fixture.graph = std::make_unique<LocationGraph>(fixture.story);
    for (const auto& entry : fixture.story->nodes) fixture.visited.insert(entry.first);
    fixtures().emplace(std::pair(nodeCount, nodesPerRoom), std::move(fixture));
  }
}

const Fixture& fixture(const benchmark::State& state) {
  return fixtures().at(std::pair(static_cast<std::size_t>(state.range(0)),
                                 static_cast<std::size_t>(state.range(1))));
}

void BM_BuildLocationGraph(benchmark::State& state) {
  const Fixture& f = fixture(state);
  for (auto _ : state) benchmark::DoNotOptimize(LocationGraph(f.story));
  state.counters["rooms"] = static_cast<double>(f.graph->roomCount());
}

void BM_GraphLayout(benchmark::State& state) {
  const Fixture& f = fixture(state);
  for (auto _ : state) benchmark::DoNotOptimize(computeGraphLayout(*f.graph, f.visited));
  state.counters["rooms"] = static_cast<double>(f.graph->roomCount());
}

void BM_GraphLayoutWithNewGraph(benchmark::State& state) {
  const Fixture& f = fixture(state);
  for (auto _ : state) {
    const LocationGraph graph(f.story);
    benchmark::DoNotOptimize(computeGraphLayout(graph, f.visited));
  }
}

void BM_LocationMapScene(benchmark::State& state) {
  const Fixture& f = fixture(state);
  const std::string& current = f.story->nodes.begin()->first;
  for (auto _ : state)
    benchmark::DoNotOptimize(buildLocationMapScene(*f.graph, f.visited, current));
}

#define STORY_SIZES               \
  ArgNames({"nodes", "per_room"}) \
      ->Args({1'000, 4})          \
      ->Args({10'000, 4})         \
      ->Args({100'000, 4})        \
      ->Args({10'000, 1})         \
      ->Unit(benchmark::kMillisecond)

BENCHMARK(BM_BuildLocationGraph)->STORY_SIZES;
BENCHMARK(BM_GraphLayout)->STORY_SIZES;
BENCHMARK(BM_GraphLayoutWithNewGraph)->STORY_SIZES;
BENCHMARK(BM_LocationMapScene)->STORY_SIZES;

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
