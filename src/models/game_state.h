#pragma once

// The immutable snapshot of a game that every screen watches. The controller
// publishes a new one after every step; nothing ever changes a published one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/campaign.h"
#include "models/character.h"
#include "models/ordered_map.h"
#include "models/roll_outcome.h"
#include "models/story.h"

namespace tavrune {

using ChoiceList = std::shared_ptr<const std::vector<Choice>>;

struct GameState {
  std::shared_ptr<const CampaignManifest> activeCampaign;
  std::shared_ptr<const ChapterManifest> activeChapter;
  std::shared_ptr<const StoryCampaign> story;
  // After a turn this is the engine's own working record.
  std::shared_ptr<PlayerState> playerState;
  std::string currentNodeId;
  std::string currentRoomName;
  std::string resolvedDescription;
  std::int64_t moves = 0;
  std::int64_t score = 0;
  std::string illustrationAsset;
  ChoiceList availableChoices = std::make_shared<const std::vector<Choice>>();
  ChoiceList allCurrentChoices = std::make_shared<const std::vector<Choice>>();
  std::optional<RollOutcome> lastRollOutcome;
  bool isRolling = false;
  bool isInGame = false;
  std::shared_ptr<const OrderedSet> visitedNodeIds = std::make_shared<const OrderedSet>();

  // Every field given with a value replaces the old one; an absent (or null)
  // field keeps it, so no field is ever cleared.
  struct Patch {
    std::shared_ptr<const CampaignManifest> activeCampaign;
    std::shared_ptr<const ChapterManifest> activeChapter;
    std::shared_ptr<const StoryCampaign> story;
    std::shared_ptr<PlayerState> playerState;
    std::optional<std::string> currentNodeId;
    std::optional<std::string> currentRoomName;
    std::optional<std::string> resolvedDescription;
    std::optional<std::int64_t> moves;
    std::optional<std::int64_t> score;
    std::optional<std::string> illustrationAsset;
    ChoiceList availableChoices;
    ChoiceList allCurrentChoices;
    std::optional<RollOutcome> lastRollOutcome;
    std::optional<bool> isRolling;
    std::optional<bool> isInGame;
    std::shared_ptr<const OrderedSet> visitedNodeIds;
  };

  GameState copyWith(const Patch& patch) const;

  // Turns a node's picture reference into a loadable reference: a missing one
  // shows the campaign cover; absolute ones stay; others are found in the
  // campaign or chapter folder.
  std::string resolveAsset(const std::optional<std::string>& reference) const;
};

}  // namespace tavrune
