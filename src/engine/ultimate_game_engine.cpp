/*
 * Carries a story forward over a live player state: executeChoice runs a choice's own actions,
 * then either moves straight to the target node or makes a twenty-sided check, runs the actions of
 * the branch it gives and moves to that branch's node. The player state changes in processAction,
 * and the availability and description queries read that same state, so they see a change at the
 * next call. The file-local readers turn the loosely typed JSON value of an action into a number,
 * each with its own fallback. Sums over these amounts saturate.
 */
#include "engine/ultimate_game_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/conditions.h"
#include "engine/dice.h"
#include "engine/saturating_math.h"

namespace tavrune {

namespace {

// Whether text equals the upper-case word expected when upper-cased (ASCII).
bool equalsUpperCased(std::string_view text, std::string_view expected) {
  // Only text is folded, so expected must already be in upper case: "Heal" matches "HEAL", but
  // nothing would match an expected "heal".
  if (text.size() != expected.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != expected[i]) return false;
  }
  return true;
}

// The integer part of a JSON number, saturated to the 64-bit range; none for
// any other value.
std::optional<std::int64_t> integerPart(const json::value& value) {
  // A JSON number is held as a signed integer, an unsigned integer or a real, and each kind needs
  // its own conversion.
  if (value.is_int64()) return value.get_int64();
  if (value.is_uint64()) {
    const std::uint64_t whole = value.get_uint64();
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Compared while still unsigned, because the cast would turn a larger value negative:
    // 9223372036854775808 gives 9223372036854775807.
    return whole > kMax ? std::numeric_limits<std::int64_t>::max()
                        : static_cast<std::int64_t>(whole);
  }
  if (value.is_double()) {
    // Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
    const double real = std::trunc(value.get_double());
    // Converting a real outside the 64-bit range is undefined: saturate.
    if (std::isnan(real)) return 0;
    // As a double this literal rounds up to 2^63, the first real that no longer fits, so the test
    // has to be ">=" and not ">".
    if (real >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (real <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(real);
  }
  return std::nullopt;
}

// An amount: the integer part of a number, else the text form of the value
// (null when there is none) read as integer text, else 0.
std::int64_t readAmount(const json::value& value) {
  // Dice text is not rolled here, unlike in damageAmount: wealth and energy take plain numbers
  // only.
  if (auto number = integerPart(value)) return *number;
  if (value.is_string()) return parseIntegerText(value.get_string()).value_or(0);
  return parseIntegerText(textForm(value)).value_or(0);
}

// The quantity of ADD_INVENTORY: a whole number as it is, else the text form
// of the value (none counting as "1") read as integer text, else 1.
std::int64_t readQuantity(const json::value& value) {
  // The fallback is 1 and not 0 because the value may be the item's name instead of a number:
  // "Rusty Key" still adds one item.
  if (auto whole = wholeNumber(value)) return *whole;
  if (value.is_null()) return 1;
  if (value.is_string()) return parseIntegerText(value.get_string()).value_or(1);
  return parseIntegerText(textForm(value)).value_or(1);
}

// A name worth keeping: neither empty nor integer text.
bool isProperName(std::string_view name) {
  // Keeps a quantity given as text, such as "3", from becoming the name of an item.
  return !name.empty() && !parseIntegerText(name);
}

}  // namespace

// The members are initialised in the order the class declares them, and the last two read the
// starting node through campaign_, as the parameter has been moved from by then. Declaring
// currentNodeId_ or visitedNodes_ before campaign_ would read a pointer not yet set. A null player
// state or story throws before anything is dereferenced.
UltimateGameEngine::UltimateGameEngine(std::shared_ptr<PlayerState> playerState,
                                       std::shared_ptr<const StoryCampaign> campaign,
                                       std::shared_ptr<RandomSource> random)
    : playerState_(playerState ? std::move(playerState)
                               : throw std::invalid_argument("the engine needs a player state")),
      campaign_(campaign ? std::move(campaign)
                         : throw std::invalid_argument("the engine needs a story")),
      random_(random ? std::move(random) : std::make_shared<SeededRandomSource>()),
      currentNodeId_(campaign_->startingNode),
      visitedNodes_{campaign_->startingNode} {}

const StoryNode& UltimateGameEngine::getCurrentNode() const {
  // Moves store a node id without looking it up, so an id that the story lacks shows up here, at
  // the next query, and not during the move.
  if (const StoryNode* node = campaign_->nodes.find(currentNodeId_)) return *node;
  throw StoryStateError("StoryNode " + currentNodeId_ + " not found inside story campaign.");
}

bool UltimateGameEngine::evaluateCondition(std::string_view condition,
                                           const OrderedMap<bool>& flags,
                                           const std::vector<std::string_view>& itemIds) {
  // Qualified because the member of the same name hides the namespace's functions inside the
  // class.
  return tavrune::evaluateCondition(condition, flags, std::span<const std::string_view>(itemIds));
}

bool UltimateGameEngine::isChoiceAvailable(const Choice& choice) const {
  // Evaluated against the inventory as it is now, item by item in order.
  const PlayerState& player = *playerState_;
  // Every condition has to hold, and the first false one ends the search. A choice without
  // conditions is available.
  return std::all_of(
      choice.conditions.begin(), choice.conditions.end(), [&](const std::string& condition) {
        return tavrune::evaluateCondition(condition, player.flags, std::span(player.inventory));
      });
}

// Returns copies in story order, so the result stays valid after the engine has moved to another
// node.
std::vector<Choice> UltimateGameEngine::getAvailableChoices() const {
  const StoryNode& node = getCurrentNode();
  std::vector<Choice> available;
  available.reserve(node.choices.size());
  for (const Choice& choice : node.choices) {
    if (isChoiceAvailable(choice)) available.push_back(choice);
  }
  return available;
}

std::string UltimateGameEngine::getResolvedDescription() const {
  const StoryNode& node = getCurrentNode();
  // The plain text stands in only for a node without segments. When there are segments and none of
  // their conditions holds, the description is empty.
  if (node.descriptionSegments.empty()) return node.text;
  const PlayerState& player = *playerState_;
  std::size_t capacity = 0;
  // Counts segments whose condition may fail as well, which gives an upper bound, so the appends
  // below need no reallocation.
  for (const DescriptionSegment& segment : node.descriptionSegments)
    capacity += segment.text.size();
  std::string description;
  description.reserve(capacity);
  for (const DescriptionSegment& segment : node.descriptionSegments) {
    if (tavrune::evaluateCondition(segment.condition, player.flags, std::span(player.inventory))) {
      description += segment.text;
    }
  }
  return description;
}

// The conditions of the choice are not evaluated here; a caller that wants them respected asks
// isChoiceAvailable or getAvailableChoices first.
std::string UltimateGameEngine::executeChoice(const Choice& choice, const RollCallback& onRoll) {
  // These actions apply whatever the check gives. Damage or healing dice among them are drawn
  // before the check's own die, so a different order would change the results of a seeded run.
  for (const GameAction& action : choice.actions) processAction(action);

  // Compared case-sensitively, unlike action types: "Navigate" would be treated as a dice check.
  if (choice.type == "navigate") {
    currentNodeId_ = choice.targetNode;
    if (!visitedNodes_.contains(currentNodeId_)) visitedNodes_.insert(currentNodeId_);
    return currentNodeId_;
  }

  // Every other type is a dice check.
  if (!choice.rollDetails) {
    throw ChoiceError("Choice \"" + choice.id + "\" of type \"" + choice.type +
                      "\" is a dice check without roll details.");
  }
  const RollDetails& details = *choice.rollDetails;
  const Protagonist& hero = playerState_->protagonist;

  RollOutcome outcome;
  // Taking the forced result also clears it, so it serves one check. Choices that navigate, or
  // that throw above, leave it waiting for the next check.
  const std::optional<bool> forced = std::exchange(forcedCheck_, std::nullopt);
  // A forced check draws nothing from random_, which leaves the sequence where it was for later
  // rolls. The clamp keeps the face within 1 to 20 whatever the source returns.
  outcome.naturalRoll =
      forced ? (*forced ? 20 : 1)
             : static_cast<std::int64_t>(std::clamp<std::uint64_t>(random_->between(1, 20), 1, 20));
  outcome.modifier = hero.attributes.getModifier(details.attribute);
  outcome.skillBonus = details.skill ? hero.skills.getBonus(*details.skill) : 0;
  // A roll of 12 with modifier 3 and skill bonus 2 totals 17, which succeeds against a dc of 17
  // and fails against 18.
  outcome.total =
      saturatingAdd(saturatingAdd(outcome.naturalRoll, outcome.modifier), outcome.skillBonus);
  // A tie succeeds; a natural 1 or 20 is an ordinary roll.
  outcome.success = forced ? *forced : outcome.total >= details.dc;

  for (const GameAction& action :
       outcome.success ? details.successActions : details.failureActions) {
    processAction(action);
  }
  currentNodeId_ = outcome.success ? details.successNode : details.failureNode;
  if (!visitedNodes_.contains(currentNodeId_)) visitedNodes_.insert(currentNodeId_);
  // Reported last, so a callback that looks at the engine finds the branch's actions applied and
  // the new node current. The test is needed because calling an empty std::function throws.
  if (onRoll) onRoll(outcome);
  return currentNodeId_;
}

// Compares the type with one known word after another, in any letter case. Each match returns, so
// an action has at most one effect.
void UltimateGameEngine::processAction(const GameAction& action) {
  PlayerState& player = *playerState_;
  const std::string_view type = action.type;

  if (equalsUpperCased(type, "SET_FLAG")) {
    if (!action.key) return;
    std::string_view key = *action.key;
    // Conditions write a flag as "flags.met" but look it up as "met", so both spellings of the key
    // must reach the same entry.
    if (key.starts_with("flags.")) key.remove_prefix(6);
    // A boolean as it is; otherwise the text form, lower-cased, must read
    // "true": "TRUE" sets the flag, 1, "yes" and a missing value clear it.
    bool value = false;
    if (action.value.is_bool()) {
      value = action.value.get_bool();
    } else if (action.value.is_string()) {
      value = equalsUpperCased(action.value.get_string(), "TRUE");
    }
    // An existing flag is changed in place; a std::string for the key is built only when the flag
    // is new.
    if (bool* flag = player.flags.find(key)) {
      *flag = value;
    } else {
      player.flags.insertOrAssign(std::string(key), value);
    }
    return;
  }

  if (equalsUpperCased(type, "ADD_INVENTORY")) {
    if (!action.key) return;
    const std::string& id = *action.key;
    // One value serves as quantity or as name: "3" adds three items named after the id, "Rusty
    // Key" adds one item of that name.
    const std::int64_t quantity = readQuantity(action.value);
    // A text value names the item unless it is a number or empty; otherwise
    // the item takes the readable form of its id.
    std::string name = action.value.is_string() && isProperName(action.value.get_string())
                           ? std::string(action.value.get_string())
                           : readableId(id);
    auto existing = std::find_if(player.inventory.begin(), player.inventory.end(),
                                 [&](const InventoryItem& item) { return item.id == id; });
    if (existing != player.inventory.end()) {
      // The stack keeps its place, category, weight and value.
      existing->qty = saturatingAdd(existing->qty, quantity);
      // A proper name already on the stack wins over the one given now; only an empty or numeric
      // name is replaced.
      if (!isProperName(existing->name)) existing->name = std::move(name);
      // A description or asset missing from the action leaves the stack's own in place.
      if (action.description) existing->description = *action.description;
      if (action.asset) existing->asset = *action.asset;
      return;
    }
    InventoryItem item;
    item.id = id;
    item.name = std::move(name);
    item.qty = quantity;
    // Category, weight and value are fixed for a new item, as they are not read from the action.
    item.category = "quest";
    item.weight = 1.0;
    item.value = 0;
    item.description = action.description.value_or("");
    item.asset = action.asset.value_or("");
    player.inventory.push_back(std::move(item));
    return;
  }

  if (equalsUpperCased(type, "REMOVE_INVENTORY")) {
    if (!action.key) return;
    // Drops the whole stack whatever its quantity; the action's value is not read, and an id not
    // held changes nothing.
    std::erase_if(player.inventory,
                  [&](const InventoryItem& item) { return item.id == *action.key; });
    return;
  }

  if (equalsUpperCased(type, "ADD_WEALTH")) {
    player.wealth = saturatingAdd(player.wealth, readAmount(action.value));
    return;
  }
  if (equalsUpperCased(type, "REMOVE_WEALTH")) {
    // Wealth stops at 0: removing 25 from 10 leaves 0. The explicit template type is needed
    // because the literal 0 is an int.
    player.wealth =
        std::max<std::int64_t>(saturatingSub(player.wealth, readAmount(action.value)), 0);
    return;
  }
  if (equalsUpperCased(type, "SET_WEALTH")) {
    player.wealth = std::max<std::int64_t>(readAmount(action.value), 0);
    return;
  }

  EnergyMeter& energy = player.protagonist.energy;
  if (equalsUpperCased(type, "SPEND_ENERGY")) {
    energy.current =
        std::max<std::int64_t>(saturatingSub(energy.current, readAmount(action.value)), 0);
    return;
  }
  if (equalsUpperCased(type, "RESTORE_ENERGY")) {
    // Energy stops at the meter's maximum: 8 of 10 restored by 5 gives 10.
    energy.current = std::min(saturatingAdd(energy.current, readAmount(action.value)), energy.max);
    return;
  }

  Health& health = player.protagonist.health;
  if (equalsUpperCased(type, "DEAL_DAMAGE")) {
    // Whole-number division: an armour class of 14 takes 2 off, so a hit of 7 costs 5 health, and
    // one below 5 takes nothing off.
    const std::int64_t reduction = player.protagonist.baseArmorClass / 5;
    // Every hit does at least 1 damage, whatever the armour.
    const std::int64_t damage =
        std::max<std::int64_t>(saturatingSub(damageAmount(action), reduction), 1);
    health.current = std::max<std::int64_t>(saturatingSub(health.current, damage), 0);
    return;
  }
  if (equalsUpperCased(type, "HEAL")) {
    // Healing reads its amount as damage does, dice included, but armour plays no part.
    health.current = std::min(saturatingAdd(health.current, damageAmount(action)), health.max);
    return;
  }
  // LOG_EVENT and types not known here leave the player state as it is.
}

std::optional<std::string_view> UltimateGameEngine::damageFormula(const GameAction& action) {
  // The result is a view into the action, so it must not outlive it. An explicit formula wins over
  // the value and needs no "d": "5" is then read as a constant.
  if (action.formula && !action.formula->empty()) return std::string_view(*action.formula);
  if (integerPart(action.value) || !action.value.is_string()) return std::nullopt;
  const std::string_view text = trimBlanks(action.value.get_string());
  // Only a quick test for dice text; parseFormula decides whether the text really is a formula.
  if (text.find_first_of("dD") == std::string_view::npos) return std::nullopt;
  return text;
}

std::int64_t UltimateGameEngine::damageAmount(const GameAction& action) {
  // Dice are drawn anew at each call, so an action must ask for its amount once and keep it, as
  // DEAL_DAMAGE and HEAL do.
  if (const auto formula = damageFormula(action)) return parseFormula(*formula);
  if (auto number = integerPart(action.value)) return *number;
  if (action.value.is_string()) return parseIntegerText(trimBlanks(action.value.get_string())).value_or(0);
  return 0;
}

std::int64_t UltimateGameEngine::parseFormula(std::string_view text) {
  // Shares random_ with the checks of executeChoice, so each die rolled here advances the sequence
  // that they draw from.
  return tavrune::parseFormula(text, *random_);
}

}  // namespace tavrune
