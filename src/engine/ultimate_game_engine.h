#pragma once

// Plays one story document for one player state: where the story stands,
// what the current node shows, and what a choice does.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "models/character.h"
#include "models/ordered_map.h"
#include "models/random_source.h"
#include "models/roll_outcome.h"
#include "models/story.h"

namespace tavrune {

// Raised when the engine stands on a node that the story does not have.
class StoryStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised when a choice cannot be carried out (a roll choice without a dice check).
class ChoiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UltimateGameEngine {
 public:
  using RollCallback = std::function<void(const RollOutcome&)>;

  // Starts at the story's starting node, which is the only visited node.
  // Dice draw from random; without one the engine seeds its own generator.
  // Throws std::invalid_argument without a player state or a story.
  UltimateGameEngine(std::shared_ptr<PlayerState> playerState,
                     std::shared_ptr<const StoryCampaign> campaign,
                     std::shared_ptr<RandomSource> random);

  const std::shared_ptr<PlayerState>& playerState() const { return playerState_; }
  const std::shared_ptr<const StoryCampaign>& campaign() const { return campaign_; }
  const std::string& currentNodeId() const { return currentNodeId_; }
  const OrderedSet& visitedNodes() const { return visitedNodes_; }
  // Used when saved progress is resumed.
  void setCurrentNodeId(std::string id) { currentNodeId_ = std::move(id); }
  void setVisitedNodes(OrderedSet visited) { visitedNodes_ = std::move(visited); }
  // Decides the result of the next dice check instead of the die (none lets
  // the die decide again). The die then shows 20 for a success and 1 for a
  // failure, and the result stands even where no face would give it. Used by
  // the author's preview to try both branches of a check.
  void forceNextCheck(std::optional<bool> success) { forcedCheck_ = success; }
  const std::optional<bool>& forcedCheck() const { return forcedCheck_; }

  // The node under currentNodeId; throws StoryStateError
  // "StoryNode {id} not found inside story campaign." when there is none.
  const StoryNode& getCurrentNode() const;

  // Evaluates one condition expression against flags and item ids.
  static bool evaluateCondition(std::string_view condition, const OrderedMap<bool>& flags,
                                const std::vector<std::string_view>& itemIds);
  bool isChoiceAvailable(const Choice& choice) const;
  std::vector<Choice> getAvailableChoices() const;
  std::string getResolvedDescription() const;

  // Carries out a choice and returns the new current node id. A roll choice
  // reports its outcome to onRoll. Throws ChoiceError for a roll choice
  // without roll details (after the choice's own actions).
  std::string executeChoice(const Choice& choice, const RollCallback& onRoll = {});
  // Applies one action to the player state; unknown types and actions
  // without their required key change nothing.
  void processAction(const GameAction& action);
  // The value of a dice formula or a plain number (see engine/dice.h).
  std::int64_t parseFormula(std::string_view text);
  // The text that the amount of a DEAL_DAMAGE or HEAL action is rolled from:
  // its formula when set and not empty, else a text value holding a "d";
  // none when the amount is a plain number.
  static std::optional<std::string_view> damageFormula(const GameAction& action);

 private:
  // The amount of DEAL_DAMAGE and HEAL: the formula, else the value as a
  // number, a dice formula or integer text, else 0.
  std::int64_t damageAmount(const GameAction& action);

  std::shared_ptr<PlayerState> playerState_;
  std::shared_ptr<const StoryCampaign> campaign_;
  std::shared_ptr<RandomSource> random_;
  std::string currentNodeId_;
  OrderedSet visitedNodes_;
  std::optional<bool> forcedCheck_;
};

}  // namespace tavrune
