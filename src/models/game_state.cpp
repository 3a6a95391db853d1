/*
 * Derives a new game state from an old one plus a patch, and turns picture references from
 * campaign data into loadable paths. resolveAsset reads the active campaign and chapter that
 * copyWith carries along, so the same reference can resolve differently once either changes.
 */
#include "models/game_state.h"

namespace tavrune {

namespace {

// Returns a view into the argument, so the text behind it must outlive the result.
std::string_view withoutLeading(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  return text;
}

std::string_view withoutTrailing(std::string_view text, char c) {
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

bool isAbsoluteReference(std::string_view reference) {
  return reference.starts_with("characters/") || reference.starts_with("assets/") ||
         reference.starts_with("http") || reference.starts_with("/") ||
         reference.find(":/") != std::string_view::npos ||
         reference.find(":\\") != std::string_view::npos;
}

}  // namespace

// Unset patch fields keep their old value, so a patch cannot clear the campaign, chapter or story.
// Dereferenced fields such as isRolling can be set to false.
GameState GameState::copyWith(const Patch& patch) const {
  GameState next = *this;
  if (patch.activeCampaign) next.activeCampaign = patch.activeCampaign;
  if (patch.activeChapter) next.activeChapter = patch.activeChapter;
  if (patch.story) next.story = patch.story;
  if (patch.playerState) next.playerState = patch.playerState;
  if (patch.currentNodeId) next.currentNodeId = *patch.currentNodeId;
  if (patch.currentRoomName) next.currentRoomName = *patch.currentRoomName;
  if (patch.resolvedDescription) next.resolvedDescription = *patch.resolvedDescription;
  if (patch.moves) next.moves = *patch.moves;
  if (patch.score) next.score = *patch.score;
  if (patch.illustrationAsset) next.illustrationAsset = *patch.illustrationAsset;
  if (patch.availableChoices) next.availableChoices = patch.availableChoices;
  if (patch.allCurrentChoices) next.allCurrentChoices = patch.allCurrentChoices;
  if (patch.lastRollOutcome) next.lastRollOutcome = patch.lastRollOutcome;
  if (patch.isRolling) next.isRolling = *patch.isRolling;
  if (patch.isInGame) next.isInGame = *patch.isInGame;
  if (patch.visitedNodeIds) next.visitedNodeIds = patch.visitedNodeIds;
  return next;
}

std::string GameState::resolveAsset(const std::optional<std::string>& reference) const {
  const std::string campaignPath =
      activeCampaign ? std::string(withoutTrailing(activeCampaign->path, '/')) : std::string();
  if (!reference || reference->empty()) {
    if (!activeCampaign) return "";
    return campaignPath + "/" + std::string(withoutLeading(activeCampaign->coverAsset, '/'));
  }
  const std::string_view ref = *reference;
  // Must precede the joins below, which would put a folder in front of a full path.
  if (isAbsoluteReference(ref)) return *reference;
  std::string_view relative = withoutLeading(ref, '/');
  if (!activeCampaign) return "assets/campaigns/sunken_vault/" + std::string(relative);
  if (!activeChapter) return campaignPath + "/" + std::string(relative);
  const std::string chapterPath(withoutTrailing(withoutLeading(activeChapter->path, '/'), '/'));
  const std::string prefix = chapterPath + "/";
  // Avoids doubling the folder: in chapter "ch1", both "ch1/hall.jpg" and "hall.jpg" end as
  // "ch1/hall.jpg" under the campaign path. Done before the name tests, so "ch1/item_key.png" is
  // still recognised as an item.
  if (relative.starts_with(prefix)) relative.remove_prefix(prefix.size());
  // Item and character pictures live in the campaign folder, scenes in the chapter's.
  if (relative.starts_with("item_") || relative.starts_with("default_") ||
      relative.starts_with("character.")) {
    return campaignPath + "/" + std::string(relative);
  }
  return campaignPath + "/" + chapterPath + "/" + std::string(relative);
}

}  // namespace tavrune
