#include "state/choice_presentation.h"

#include <algorithm>
#include <vector>

namespace tavrune {

std::string checkCaption(const Choice& choice) {
  if (choice.type != "roll" || !choice.rollDetails) return "";
  const RollDetails& roll = *choice.rollDetails;
  std::string caption = "Check: " + toUpperAscii(roll.attribute);
  if (roll.skill) caption += " (" + *roll.skill + ")";
  caption += " (DC " + std::to_string(roll.dc) + ")";
  return caption;
}

std::string lockReason(const Choice& choice, const GameState& state) {
  if (choice.lockReason && !choice.lockReason->empty()) return *choice.lockReason;
  if (choice.conditions.empty()) return "Currently unavailable";

  constexpr std::string_view kInventory = "inventory.items.includes(";
  std::vector<std::string> lines;
  for (const std::string& condition : choice.conditions) {
    const std::string_view text = condition;
    std::string line;
    if (text.starts_with(kInventory)) {
      std::string_view rest = text.substr(kInventory.size());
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
      const std::string_view key = text.substr(6);
      const MilestoneMetadata* milestone =
          state.story ? state.story->milestones.find(key) : nullptr;
      line = "Requires: " + (milestone != nullptr ? milestone->title : readableId(key));
    } else if (text.starts_with("!flags.")) {
      line = "Prerequisite already resolved";
    } else {
      line = "Prerequisites not yet met";
    }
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
  const auto& available = *state.availableChoices;
  return std::any_of(available.begin(), available.end(),
                     [&](const Choice& candidate) { return candidate.id == choice.id; });
}

}  // namespace tavrune
