// One durable turn through the game controller (the engine's move, the
// publication of the new state and the save into the character file and the
// last-session file), measured against the floor it cannot beat: durable
// atomic writes of files of the same sizes in the same folders.
//
// Run on a real disk: the temporary folder (TMPDIR) must not be a RAM disk,
// or the flushes cost nothing and only the computing is measured.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "models/json_helpers.h"
#include "services/atomic_file.h"
#include "services/name_keys.h"
#include "state/game_controller.h"

namespace tavrune {
namespace {

constexpr std::size_t kRingNodes = 40;
constexpr std::size_t kFlags = 10;
constexpr const char* kHeroName = "Bench Hero";

std::string words(std::size_t length) {
  static constexpr std::string_view kText =
      "The lantern gutters as the passage bends toward the old cistern, where water "
      "drips from roots that have split the vaulted ceiling and the air smells of iron. ";
  std::string out;
  while (out.size() < length) out += kText;
  out.resize(length);
  return out;
}

// A ring of rooms: each node's "onward" choice leads to the next node and sets
// one of a few flags, so the saved record keeps a steady size however long
// the benchmark runs. Two more choices per node are there to be evaluated.
std::string ringStory() {
  json::object nodes;
  for (std::size_t index = 0; index < kRingNodes; ++index) {
    const std::string id = "room_" + std::to_string(index);
    json::array choices;
    choices.push_back(json::object{
        {"id", "onward"},
        {"text", "Go on"},
        {"target_node", "room_" + std::to_string((index + 1) % kRingNodes)},
        {"actions", json::array{json::object{{"type", "SET_FLAG"},
                                             {"key", "seen_" + std::to_string(index % kFlags)},
                                             {"value", index % 3 != 0}}}}});
    choices.push_back(json::object{{"id", "listen"},
                                   {"text", "Listen"},
                                   {"target_node", id},
                                   {"conditions", json::array{"flags.seen_1"}}});
    choices.push_back(json::object{{"id", "search"},
                                   {"text", "Search"},
                                   {"target_node", id},
                                   {"conditions", json::array{"inventory.items.includes('item_3')"}}});
    nodes[id] = json::object{
        {"id", id},
        {"assets", json::object{{"location", "Room " + std::to_string(index / 4)},
                                {"illustration", "scene_" + std::to_string(index) + ".jpg"}}},
        {"description_segments",
         json::array{json::object{{"text", words(200)}},
                     json::object{{"text", words(100)}, {"condition", "flags.seen_2"}}}},
        {"choices", std::move(choices)}};
  }
  return json::serialize(json::object{{"starting_node", "room_0"}, {"nodes", std::move(nodes)}});
}

json::object itemJson(std::size_t index, const std::string& asset) {
  return {{"id", "item_" + std::to_string(index)},
          {"name", "Item " + std::to_string(index)},
          {"qty", 1},
          {"category", "Gear"},
          {"weight", 1.5},
          {"value", 7},
          {"description", words(60)},
          {"asset", asset}};
}

// A documents folder with one downloaded campaign whose starting inventory
// holds `items` catalogue items with pictures, and a hero who also has
// progress in `campaigns` - 1 other campaigns (each with as many items). The
// controller has started the campaign, so the item pictures lie in the
// character's folder already, as they do after the first turn of a game.
class TurnFixture {
 public:
  TurnFixture(std::size_t items, std::size_t campaigns) {
    std::random_device device;
    root_ = std::filesystem::temp_directory_path() /
            ("tavrune-turn-bench-" + std::to_string(device()) + std::to_string(device()));
    const auto documents = root_ / "Documents";
    const auto campaign = documents / "Tavrune" / "campaigns" / "bench";
    std::filesystem::create_directories(campaign / "chapter_01");
    std::filesystem::create_directories(campaign / "img");
    std::filesystem::create_directories(root_ / "bundle");

    json::object catalogue;
    json::array inventory;
    for (std::size_t index = 0; index < items; ++index) {
      const std::string picture = "img/item_" + std::to_string(index) + ".png";
      writeFileAtomically(campaign / picture, std::string(2048, 'p'));
      catalogue["item_" + std::to_string(index)] = itemJson(index, picture);
      inventory.push_back(json::object{{"id", "item_" + std::to_string(index)}, {"qty", 1}});
    }
    writeFileAtomically(
        campaign / "campaign.json",
        json::serialize(json::object{
            {"id", "bench"},
            {"title", "Bench"},
            {"starting_wealth", 25},
            {"starting_inventory", std::move(inventory)},
            {"items", std::move(catalogue)},
            {"chapters", json::array{json::object{{"id", "one"}, {"path", "chapter_01"}}}}}));
    writeFileAtomically(campaign / "chapter_01" / "story.json", ringStory());

    // Progress in the other campaigns, already in the character file.
    json::object progress;
    for (std::size_t other = 1; other < campaigns; ++other) {
      json::array carried;
      json::object flags;
      json::array visited;
      for (std::size_t index = 0; index < items; ++index) {
        carried.push_back(itemJson(index, (documents / "Tavrune/characters/bench_hero/items" /
                                           ("item_" + std::to_string(index) + ".jpg"))
                                              .string()));
      }
      for (std::size_t flag = 0; flag < 20; ++flag) flags["flag_" + std::to_string(flag)] = true;
      for (std::size_t node = 0; node < 40; ++node) visited.push_back(json::value(words(12)));
      progress["campaign_" + std::to_string(other)] = json::object{
          {"current_chapter", "chapter_02"}, {"current_node_id", "node_7"},
          {"visited_node_ids", std::move(visited)}, {"wealth", 120},
          {"current_hp", 9}, {"moves", 77}, {"score", 1000},
          {"inventory", std::move(carried)}, {"flags", std::move(flags)},
          {"last_location_name", "Room 7"}, {"last_scene_asset", "scene_7.jpg"},
          {"last_played", "2026-01-02T03:04:05.678"}};
    }
    const json::object hero{{"name", kHeroName},
                            {"health", json::object{{"current", 20}, {"max", 20}}},
                            {"campaign_progress", std::move(progress)}};
    std::filesystem::create_directories(documents / "Tavrune" / "characters");
    writeFileAtomically(characterFile(documents), json::serialize(hero));

    Environment environment;
    environment.documentsDir = documents;
    environment.assets = std::make_shared<AssetBundle>(root_ / "bundle");
    environment.random = std::make_shared<SeededRandomSource>(20240611);
    controller_ = std::make_unique<GameController>(environment);
    const auto manifest = CampaignManifest::fromJson(
        parseJsonObject(readWholeFile(campaign / "campaign.json")), campaign.string(), false);
    controller_->startCampaignWithCharacter(manifest, manifest.chapters.front(),
                                            Protagonist::fromJson(hero));
    if (!controller_->state().isInGame || controller_->lastError()) {
      throw std::runtime_error("the benchmark campaign did not start: " +
                               controller_->lastError().value_or("?"));
    }
    for (int warm = 0; warm < 3; ++warm) turn();
    characterBytes_ = std::filesystem::file_size(characterFile(documents));
    sessionBytes_ = std::filesystem::file_size(documents / "last_session.json");
    documents_ = documents;
  }
  TurnFixture(const TurnFixture&) = delete;
  TurnFixture& operator=(const TurnFixture&) = delete;
  ~TurnFixture() {
    controller_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // One press of the "onward" button.
  void turn() {
    for (const auto& choice : *controller_->state().availableChoices) {
      if (choice.id == "onward") {
        controller_->makeChoice(choice);
        if (controller_->lastError()) throw std::runtime_error(*controller_->lastError());
        return;
      }
    }
    throw std::runtime_error("no way onward");
  }

  // Two durable atomic writes of the sizes a turn writes, beside the files
  // the turn writes.
  void pairOfWrites() {
    writeFileAtomically(documents_ / "Tavrune" / "characters" / "pair_character.json",
                        std::string(characterBytes_, 'c'));
    writeFileAtomically(documents_ / "pair_session.json", std::string(sessionBytes_, 's'));
  }

  std::size_t characterBytes() const { return characterBytes_; }

 private:
  static std::filesystem::path characterFile(const std::filesystem::path& documents) {
    return documents / "Tavrune" / "characters" / (fileStem(kHeroName) + ".json");
  }

  std::filesystem::path root_;
  std::filesystem::path documents_;
  std::unique_ptr<GameController> controller_;
  std::size_t characterBytes_ = 0;
  std::size_t sessionBytes_ = 0;
};

std::size_t argument(const benchmark::State& state, int index) {
  return static_cast<std::size_t>(state.range(index));
}

void BM_DurableTurn(benchmark::State& state) {
  TurnFixture fixture(argument(state, 0), argument(state, 1));
  for (auto _ : state) fixture.turn();
  state.counters["character_bytes"] = static_cast<double>(fixture.characterBytes());
}

void BM_PairOfDurableWrites(benchmark::State& state) {
  TurnFixture fixture(argument(state, 0), argument(state, 1));
  for (auto _ : state) fixture.pairOfWrites();
  state.counters["character_bytes"] = static_cast<double>(fixture.characterBytes());
}

// Turns and pairs of writes taken in turn, so that both meet the same disk:
// "ratio" is the time of a turn over the time of a pair (target: 0.8 or less).
void BM_TurnAgainstPairOfWrites(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  TurnFixture fixture(argument(state, 0), argument(state, 1));
  Clock::duration turns{};
  Clock::duration pairs{};
  for (auto _ : state) {
    const auto start = Clock::now();
    fixture.turn();
    const auto middle = Clock::now();
    fixture.pairOfWrites();
    turns += middle - start;
    pairs += Clock::now() - middle;
  }
  const auto micros = [&](Clock::duration total) {
    return std::chrono::duration<double, std::micro>(total).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["turn_us"] = micros(turns);
  state.counters["pair_us"] = micros(pairs);
  state.counters["ratio"] = micros(turns) / micros(pairs);
  state.counters["character_bytes"] = static_cast<double>(fixture.characterBytes());
}

// {items carried, campaigns in progress}: a hero early in one campaign, and a
// seasoned one with ten campaigns in progress and thirty items.
#define TURN_SHAPES Args({3, 1})->Args({30, 10})->Unit(benchmark::kMicrosecond)

BENCHMARK(BM_DurableTurn)->TURN_SHAPES;
BENCHMARK(BM_PairOfDurableWrites)->TURN_SHAPES;
BENCHMARK(BM_TurnAgainstPairOfWrites)->TURN_SHAPES;

}  // namespace
}  // namespace tavrune

BENCHMARK_MAIN();
