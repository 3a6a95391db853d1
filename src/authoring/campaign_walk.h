#pragma once

// The walker: plays many games of a campaign through the real game controller,
// choosing at random among the available choices, and reports which nodes and
// choices were reached, where the hero died or games got stuck, and how long
// they ran. The games take the chapters in turn, each from a fresh start of
// its chapter (the first game the first chapter, the second the second, and
// so on), and go on through chapter advances. A game ends at a death, at an
// ending (no choice left once the campaign is completed), on a node with no
// available choice, at a failed turn or at the turn limit.
//
// It plays on a temporary documents folder of its own, removed afterwards,
// and never touches the user's files. Its saves are written whole but not
// flushed to disk (Environment::durableWrites is off), since nothing there
// needs to survive a crash.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "models/campaign.h"
#include "models/character.h"
#include "models/json_helpers.h"
#include "services/environment.h"

namespace tavrune {

// How dice checks fall: at random, or every twenty-sided die shows 20 (each
// check that can succeed does) or 1 (each check that can fail does). Other
// dice, such as damage formulas, always roll at random.
enum class WalkDice { Random, Succeed, Fail };

struct WalkOptions {
  std::uint64_t runs = 100;
  std::uint64_t seed = 0;  // the same seed plays the same games
  WalkDice dice = WalkDice::Random;
  std::uint64_t maxTurns = 1000;  // a game that runs longer is cut off
};

// A campaign that cannot be played at all (its first chapter does not start).
class WalkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WalkChapterCoverage {
  std::string chapter;  // the chapter's path
  std::string title;
  std::uint64_t nodesTotal = 0;
  std::uint64_t choicesTotal = 0;
  std::vector<std::string> unvisitedNodes;  // in document order
  std::vector<std::string> untakenChoices;  // "node/choice", in document order

  std::uint64_t nodesVisited() const { return nodesTotal - unvisitedNodes.size(); }
  std::uint64_t choicesTaken() const { return choicesTotal - untakenChoices.size(); }
};

// Where games ended in one way, and how often.
struct WalkPlace {
  std::string chapter;
  std::string node;
  std::string choice;  // for a failed turn: the choice that failed
  std::string error;   // for a failed turn: why
  std::uint64_t count = 0;
};

struct WalkReport {
  std::uint64_t runs = 0;
  std::uint64_t seed = 0;
  WalkDice dice = WalkDice::Random;
  std::uint64_t turns = 0;
  double seconds = 0;
  std::uint64_t completions = 0;
  std::uint64_t cutOff = 0;             // games stopped at the turn limit
  std::vector<WalkPlace> deaths;        // where the hero died, most frequent first
  std::vector<WalkPlace> stuck;         // games on a node without an available choice
  std::vector<WalkPlace> failedTurns;   // turns the controller could not make
  std::uint64_t longestGame = 0;        // turns
  double medianGame = 0;                // turns
  std::vector<WalkChapterCoverage> chapters;

  std::uint64_t deathCount() const;
  std::uint64_t stuckCount() const;
  double turnsPerSecond() const { return seconds > 0 ? static_cast<double>(turns) / seconds : 0; }
  // Every node of every chapter reached, no game stuck and no turn failed.
  bool isClean() const;
  json::object toJson() const;
};

std::string_view walkDiceName(WalkDice dice);
// "random", "succeed" or "fail"; none for any other text.
std::optional<WalkDice> walkDiceFromName(std::string_view name);

// Plays options.runs games of the campaign with hero, game i from a fresh
// start of chapter i modulo the number of chapters. environment gives the asset bundle; its documents
// folder is never used. Throws WalkError when the first chapter cannot be
// started, and std::filesystem::filesystem_error when no temporary folder can
// be made.
WalkReport walkCampaign(const Environment& environment, const CampaignManifest& campaign,
                        const Protagonist& hero, const WalkOptions& options);

}  // namespace tavrune
