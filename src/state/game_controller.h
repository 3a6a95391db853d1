#pragma once

// The single controller of a game session. It owns the published GameState,
// the story engine of the chapter being played and the move counter; screens
// and the terminal player call its operations and watch what it publishes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ultimate_game_engine.h"
#include "models/campaign.h"
#include "models/character.h"
#include "models/game_state.h"
#include "models/story.h"
#include "services/campaign_storage_service.h"
#include "services/character_storage_service.h"
#include "services/environment.h"

namespace tavrune {

class GameController {
 public:
  using Listener = std::function<void(const GameState&)>;

  explicit GameController(Environment environment);

  // The initial state: no campaign, empty texts and lists, not in a game.
  static GameState build();

  const GameState& state() const { return state_; }
  // The one listener that receives every published state.
  void setListener(Listener listener) { listener_ = std::move(listener); }

  // The readable text of the last failure that a front end should show (a
  // chapter that could not be opened, a turn that could not be made), or none.
  // Cleared when the next operation starts.
  const std::optional<std::string>& lastError() const { return lastError_; }

  // Plays one choice: a restart, a chapter advance, a move or a dice check.
  // Returns the outcome of a dice check. A turn that fails leaves the game
  // exactly as it was before the choice and sets lastError. The choice is
  // taken by value: callers often pass one that lives in the published state,
  // which the turn replaces.
  std::optional<RollOutcome> makeChoice(Choice choice);
  // Restarts the chapter with full health, the starting wealth and inventory, no flags.
  void resetGame();
  // Starts the chapter, or resumes the character's saved progress in the campaign.
  void startCampaignWithCharacter(const CampaignManifest& manifest, const ChapterManifest& chapter,
                                  const Protagonist& protagonist);
  // Starts the campaign and character of the last session again.
  void autoResumeLastSession();
  // Saves and leaves the game for the library.
  void exitToMenu();

  const UltimateGameEngine* engine() const { return engine_.get(); }
  std::int64_t moveCounter() const { return moveCounter_; }

 private:
  // What a start carries over from the chapter being left.
  struct Advance {
    PlayerState playerState;
  };

  void publish(GameState next);
  void syncState(std::optional<RollOutcome> outcome = std::nullopt);
  void autoSaveProgress();
  void startChapter(const CampaignManifest& manifest, const ChapterManifest& chapter,
                    const Protagonist& protagonist, const std::optional<Advance>& advance);
  std::string loadStoryText(const CampaignManifest& manifest, const ChapterManifest& chapter);
  std::vector<InventoryItem> startingInventory(const CampaignManifest& manifest,
                                               const Protagonist& protagonist, bool fromCatalogue);
  bool advanceChapter(const Choice& choice);
  std::optional<RollOutcome> move(const Choice& choice);

  Environment environment_;
  CharacterStorageService characters_;
  CampaignStorageService campaigns_;
  GameState state_;
  Listener listener_;
  std::unique_ptr<UltimateGameEngine> engine_;
  std::shared_ptr<const StoryCampaign> currentStory_;
  std::int64_t moveCounter_ = 0;
  std::optional<std::string> lastError_;
};

// Completion flags: "escaped_vault" or "completed" set to true.
bool isCampaignCompleted(const OrderedMap<bool>& flags);
// campaign id + "_" + completed-at + "_" + score + "_" + moves.
std::string completionKey(const CampaignCompletionRecord& record);

}  // namespace tavrune
