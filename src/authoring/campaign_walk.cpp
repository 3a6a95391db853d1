#include "authoring/campaign_walk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "models/story.h"
#include "services/chapter_story.h"
#include "state/game_controller.h"

namespace tavrune {

namespace {

// The walker's documents folder: a new folder in memory (/dev/shm) where the
// system has one, else under the system's temporary folder; removed with
// everything in it when the walk ends. Memory matters: a file system such as
// ext4 writes a file out when a rename replaces it, which would cost each
// turn's save about a millisecond.
class TemporaryDocuments {
 public:
  TemporaryDocuments() {
    std::random_device device;
    std::vector<std::filesystem::path> bases;
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) bases.emplace_back("/dev/shm");
    bases.push_back(std::filesystem::temp_directory_path());
    for (const auto& base : bases) {
      for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "tavrune-walk-%08x", static_cast<unsigned>(device()));
        const auto candidate = base / name;
        if (std::filesystem::create_directory(candidate, error)) {
          path_ = candidate;
          return;
        }
        if (error) break;  // this base cannot be written: try the next
      }
    }
    throw std::filesystem::filesystem_error("cannot make a temporary folder", bases.back(),
                                            std::make_error_code(std::errc::file_exists));
  }
  TemporaryDocuments(const TemporaryDocuments&) = delete;
  TemporaryDocuments& operator=(const TemporaryDocuments&) = delete;
  ~TemporaryDocuments() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Dice for the walk: the twenty-sided die of a check as asked, every other
// draw uniform from a generator seeded with the walk's seed.
class WalkDiceSource final : public RandomSource {
 public:
  WalkDiceSource(WalkDice dice, std::uint64_t seed) : dice_(dice), generator_(seed) {}
  std::uint64_t between(std::uint64_t low, std::uint64_t high) override {
    if (low == 1 && high == 20 && dice_ != WalkDice::Random) {
      return dice_ == WalkDice::Succeed ? 20 : 1;
    }
    return std::uniform_int_distribution<std::uint64_t>(low, high)(generator_);
  }

 private:
  WalkDice dice_;
  std::mt19937_64 generator_;
};

// Counts of game ends per place, kept in the order first seen.
class PlaceCounter {
 public:
  void add(const std::string& chapter, const std::string& node, const std::string& choice = {},
           const std::string& error = {}) {
    const std::string key = chapter + '\x1f' + node + '\x1f' + choice + '\x1f' + error;
    const auto [found, inserted] = index_.emplace(key, places_.size());
    if (inserted) places_.push_back({chapter, node, choice, error, 0});
    ++places_[found->second].count;
  }
  // Most frequent first; ties in the order first seen.
  std::vector<WalkPlace> sorted() const {
    std::vector<WalkPlace> out = places_;
    std::stable_sort(out.begin(), out.end(),
                     [](const WalkPlace& a, const WalkPlace& b) { return a.count > b.count; });
    return out;
  }

 private:
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<WalkPlace> places_;
};

// What the walk saw of one chapter.
struct ChapterSeen {
  std::shared_ptr<const StoryCampaign> story;
  std::unordered_set<std::string> nodes;
  std::unordered_set<std::string> choices;  // node + '\x1f' + choice id
};

void removeSavedCharacters(const std::filesystem::path& documents) {
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(documents / "Tavrune" / "characters", error)) {
    if (entry.path().extension() == ".json") std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace

std::string_view walkDiceName(WalkDice dice) {
  switch (dice) {
    case WalkDice::Succeed:
      return "succeed";
    case WalkDice::Fail:
      return "fail";
    case WalkDice::Random:
      break;
  }
  return "random";
}

std::optional<WalkDice> walkDiceFromName(std::string_view name) {
  if (name == "random") return WalkDice::Random;
  if (name == "succeed") return WalkDice::Succeed;
  if (name == "fail") return WalkDice::Fail;
  return std::nullopt;
}

WalkReport walkCampaign(const Environment& environment, const CampaignManifest& campaign,
                        const Protagonist& hero, const WalkOptions& options) {
  if (campaign.chapters.empty()) throw WalkError("the campaign has no chapters");

  // Every story is read once for the totals; the controller reads its own.
  std::vector<ChapterSeen> seen(campaign.chapters.size());
  std::unordered_map<std::string, std::size_t> chapterIndex;
  for (std::size_t i = 0; i < campaign.chapters.size(); ++i) {
    chapterIndex.emplace(campaign.chapters[i].path, i);
    try {
      if (auto text = readChapterStory(environment, campaign, campaign.chapters[i])) {
        seen[i].story = std::make_shared<const StoryCampaign>(StoryCampaign::fromText(text->text));
      }
    } catch (const std::exception&) {
      // Left without totals; the controller reports the chapter when it opens it.
    }
  }

  TemporaryDocuments documents;
  Environment walking;
  walking.documentsDir = documents.path();
  walking.assets = environment.assets;
  walking.log = std::make_shared<NullDebugLog>();
  walking.clock = environment.clock;
  walking.random = std::make_shared<WalkDiceSource>(options.dice, options.seed);
  walking.durableWrites = false;

  // Choices are picked from a stream of their own, so that the dice setting
  // does not change which choices a seed picks until the dice differ.
  std::mt19937_64 picker(options.seed ^ 0x9e37'79b9'7f4a'7c15ULL);
  const Protagonist fresh = hero.copyWith({.campaignProgress = OrderedMap<CampaignProgressRecord>(),
                                           .completionLogs = std::vector<CampaignCompletionRecord>()});

  WalkReport report;
  report.runs = options.runs;
  report.seed = options.seed;
  report.dice = options.dice;
  PlaceCounter deaths;
  PlaceCounter stuck;
  PlaceCounter failed;
  std::vector<std::uint64_t> lengths;
  lengths.reserve(options.runs);

  const auto began = std::chrono::steady_clock::now();
  for (std::uint64_t run = 0; run < options.runs; ++run) {
    // Each game starts afresh: a new controller (which would carry the last
    // game's completion log over), and the saved copy of the hero, with its
    // progress, gone.
    GameController controller(walking);
    removeSavedCharacters(documents.path());
    // The games take the chapters in turn, each from its fresh start, as the
    // library starts a chapter: the later chapters get their share of games
    // even when few random games get that far.
    const ChapterManifest& first = campaign.chapters[run % campaign.chapters.size()];
    controller.startCampaignWithCharacter(campaign, first, fresh);
    const GameState* state = &controller.state();
    if (!state->isInGame || controller.lastError()) {
      throw WalkError(controller.lastError().value_or("the first chapter could not be started"));
    }

    std::uint64_t turns = 0;
    bool completed = false;
    std::size_t chapter = 0;
    const auto where = [&] {
      const auto found = state->activeChapter ? chapterIndex.find(state->activeChapter->path)
                                              : chapterIndex.end();
      chapter = found == chapterIndex.end() ? 0 : found->second;
      seen[chapter].nodes.insert(state->currentNodeId);
    };
    where();
    for (;;) {
      const std::string& chapterPath = campaign.chapters[chapter].path;
      // A death ends the game: all it offers is the chapter's restart, and
      // the fresh start of a chapter is what the next games play.
      if (state->playerState && state->playerState->protagonist.health.current <= 0) {
        deaths.add(chapterPath, state->currentNodeId);
        break;
      }
      if (state->playerState && isCampaignCompleted(state->playerState->flags)) completed = true;
      const auto& available = *state->availableChoices;
      if (available.empty()) {
        if (!completed) stuck.add(chapterPath, state->currentNodeId);
        break;
      }
      if (turns >= options.maxTurns) {
        ++report.cutOff;
        break;
      }
      const Choice choice = available[std::uniform_int_distribution<std::size_t>(
          0, available.size() - 1)(picker)];
      const std::string node = state->currentNodeId;
      seen[chapter].choices.insert(node + '\x1f' + choice.id);
      ++turns;
      std::optional<std::string> failure;
      try {
        controller.makeChoice(choice);
        failure = controller.lastError();
        // A save that could not be written does not stop the game.
        if (failure && failure->starts_with("Progress could not be saved")) failure.reset();
      } catch (const std::exception& error) {
        failure = error.what();
      }
      state = &controller.state();
      if (failure) {
        failed.add(chapterPath, node, choice.id, *failure);
        break;
      }
      where();
    }
    if (completed) ++report.completions;
    report.turns += turns;
    lengths.push_back(turns);
  }
  report.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  report.deaths = deaths.sorted();
  report.stuck = stuck.sorted();
  report.failedTurns = failed.sorted();
  if (!lengths.empty()) {
    std::sort(lengths.begin(), lengths.end());
    report.longestGame = lengths.back();
    const std::size_t middle = lengths.size() / 2;
    report.medianGame = lengths.size() % 2 == 1
                            ? static_cast<double>(lengths[middle])
                            : (static_cast<double>(lengths[middle - 1]) + lengths[middle]) / 2;
  }
  for (std::size_t i = 0; i < campaign.chapters.size(); ++i) {
    WalkChapterCoverage coverage;
    coverage.chapter = campaign.chapters[i].path;
    coverage.title = campaign.chapters[i].title;
    if (const auto& story = seen[i].story) {
      for (const auto& [id, node] : story->nodes) {
        ++coverage.nodesTotal;
        if (!seen[i].nodes.contains(id)) coverage.unvisitedNodes.push_back(id);
        for (const auto& choice : node.choices) {
          ++coverage.choicesTotal;
          if (!seen[i].choices.contains(id + '\x1f' + choice.id)) {
            coverage.untakenChoices.push_back(id + "/" + choice.id);
          }
        }
      }
    }
    report.chapters.push_back(std::move(coverage));
  }
  return report;
}

std::uint64_t WalkReport::deathCount() const {
  std::uint64_t total = 0;
  for (const auto& place : deaths) total += place.count;
  return total;
}

std::uint64_t WalkReport::stuckCount() const {
  std::uint64_t total = 0;
  for (const auto& place : stuck) total += place.count;
  return total;
}

bool WalkReport::isClean() const {
  if (!stuck.empty() || !failedTurns.empty()) return false;
  return std::all_of(chapters.begin(), chapters.end(), [](const WalkChapterCoverage& chapter) {
    return chapter.nodesTotal > 0 && chapter.unvisitedNodes.empty();
  });
}

json::object WalkReport::toJson() const {
  const auto places = [](const std::vector<WalkPlace>& list, bool withChoice) {
    json::array out;
    for (const auto& place : list) {
      json::object row{{"chapter", place.chapter}, {"node", place.node}};
      if (withChoice) {
        row["choice"] = place.choice;
        row["error"] = place.error;
      }
      row["count"] = place.count;
      out.emplace_back(std::move(row));
    }
    return out;
  };
  const auto strings = [](const std::vector<std::string>& list) {
    json::array out;
    for (const auto& text : list) out.emplace_back(text);
    return out;
  };
  json::object out;
  out["runs"] = runs;
  out["seed"] = seed;
  out["dice"] = walkDiceName(dice);
  out["turns"] = turns;
  out["seconds"] = seconds;
  out["turns_per_second"] = turnsPerSecond();
  out["completions"] = completions;
  out["deaths"] = deathCount();
  out["stuck"] = stuckCount();
  out["cut_off"] = cutOff;
  out["failed_turns"] = places(failedTurns, true);
  out["death_places"] = places(deaths, false);
  out["stuck_places"] = places(stuck, false);
  out["longest_game"] = longestGame;
  out["median_game"] = medianGame;
  json::array chapterList;
  for (const auto& chapter : chapters) {
    chapterList.push_back(json::object{{"chapter", chapter.chapter},
                                       {"title", chapter.title},
                                       {"nodes_visited", chapter.nodesVisited()},
                                       {"nodes_total", chapter.nodesTotal},
                                       {"unvisited_nodes", strings(chapter.unvisitedNodes)},
                                       {"choices_taken", chapter.choicesTaken()},
                                       {"choices_total", chapter.choicesTotal},
                                       {"untaken_choices", strings(chapter.untakenChoices)}});
  }
  out["chapters"] = std::move(chapterList);
  out["clean"] = isClean();
  return out;
}

}  // namespace tavrune
