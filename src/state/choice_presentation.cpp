/*
 * Turns a GameState into the strings and flags a front end draws for the current node. choiceCards
 * drives the work: it walks the node's choices, asks isAvailableIn about each, and requests a lock
 * text only for those that are not available. The functions keep no state of their own and change
 * nothing in the GameState, so they can be called in any order after a state is published.
 */
#include "state/choice_presentation.h"

#include <algorithm>
#include <vector>

#include "text/unicode_case.h"

namespace tavrune {

std::string checkCaption(const Choice& choice) {
  if (choice.type != "roll" || !choice.rollDetails) return "";
  const RollDetails& roll = *choice.rollDetails;
  std::string caption = "Check: " + toUpperUnicode(roll.attribute);
  // The skill keeps its own spelling; without one the caption reads "Check: DEX (DC 12)".
  if (roll.skill) caption += " (" + *roll.skill + ")";
  caption += " (DC " + std::to_string(roll.dc) + ")";
  return caption;
}

std::string checkTitle(const RollDetails& roll) {
  return toUpperUnicode(roll.attribute) + " (DC " + std::to_string(roll.dc) + ")";
}

std::string lockReason(const Choice& choice, const GameState& state) {
  // A non-empty reason carried by the choice wins over anything derived from its conditions.
  if (choice.lockReason && !choice.lockReason->empty()) return *choice.lockReason;
  if (choice.conditions.empty()) return "Currently unavailable";

  constexpr std::string_view kInventory = "inventory.items.includes(";
  std::vector<std::string> lines;
  // Conditions are matched by prefix and put into words here, not evaluated.
  for (const std::string& condition : choice.conditions) {
    const std::string_view text = condition;
    std::string line;
    if (text.starts_with(kInventory)) {
      std::string_view rest = text.substr(kInventory.size());
      // Drops the closing parenthesis; the quotes go in the loop below, so
      // inventory.items.includes('old_lamp') leaves old_lamp. The emptiness check matters because
      // remove_suffix on an empty view is undefined.
      if (!rest.empty()) rest.remove_suffix(1);
      std::string id;
      for (char c : rest) {
        if (c != '\'' && c != '"') id += c;
      }
      std::string name = id;
      if (!state.playerState) {
        name = readableId(id);
      } else {
        const auto& inventory = state.playerState->inventory;
        const auto held = std::find_if(inventory.begin(), inventory.end(),
                                       [&](const InventoryItem& item) { return item.id == id; });
        if (held != inventory.end()) name = held->name.empty() ? readableId(id) : held->name;
      }
      line = "Requires: " + name;
    } else if (text.starts_with("flags.")) {
      // 6 is the length of "flags.", so the two must change together.
      const std::string_view key = text.substr(6);
      const MilestoneMetadata* milestone =
          state.story ? state.story->milestones.find(key) : nullptr;
      line = "Requires: " + (milestone != nullptr ? milestone->title : readableId(key));
    } else if (text.starts_with("!flags.")) {
      line = "Prerequisite already resolved";
    } else {
      line = "Prerequisites not yet met";
    }
    // Different conditions can give the same sentence, such as two "!flags." ones; it is shown
    // once, at its first position.
    if (std::find(lines.begin(), lines.end(), line) == lines.end())
      lines.push_back(std::move(line));
  }
  std::string joined;
  for (const auto& line : lines) {
    if (!joined.empty()) joined += " \u2022 ";
    joined += line;
  }
  return joined;
}

bool isAvailableIn(const Choice& choice, const GameState& state) {
  if (!state.availableChoices) return false;
  const auto& available = *state.availableChoices;
  // Compared by id because the two lists hold separate copies of the choices.
  return std::any_of(available.begin(), available.end(),
                     [&](const Choice& candidate) { return candidate.id == choice.id; });
}

std::string locationTitle(const GameState& state) {
  return state.currentRoomName.empty() ? "LOCATION" : toUpperUnicode(state.currentRoomName);
}

std::string situationText(const GameState& state) {
  if (!state.resolvedDescription.empty()) return state.resolvedDescription;
  if (!state.story) return "";
  const StoryNode* node = state.story->nodes.find(state.currentNodeId);
  return node != nullptr ? node->text : "";
}

std::vector<ChoiceCard> choiceCards(const GameState& state) {
  std::vector<ChoiceCard> cards;
  cards.reserve(state.allCurrentChoices->size());
  for (const Choice& choice : *state.allCurrentChoices) {
    // A roll without details still counts as isRoll but opens no dialog, the same test
    // checkCaption uses for its caption.
    ChoiceCard card{.id = choice.id,
                    .text = choice.text,
                    .isRoll = choice.type == "roll",
                    .opensDiceDialog = choice.type == "roll" && choice.rollDetails.has_value(),
                    .available = isAvailableIn(choice, state),
                    .caption = checkCaption(choice)};
    if (!card.available) card.lockLine = lockReason(choice, state);
    cards.push_back(std::move(card));
  }
  return cards;
}

}  // namespace tavrune
