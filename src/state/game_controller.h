#pragma once

// The single controller of a game session. It owns the published GameState,
// the story engine of the chapter being played and the move counter; screens
// and the terminal player call its operations and watch what it publishes.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/ultimate_game_engine.h"
#include "models/campaign.h"
#include "models/character.h"
#include "models/game_state.h"
#include "models/story.h"
#include "services/campaign_storage_service.h"
#include "services/character_storage_service.h"
#include "services/environment.h"

namespace tavrune {

// What resuming the last session needs from disk: the campaign and character
// it names, the roster and the story of the chapter the start will play.
// Read off the interface thread by prepareResume, applied by resume.
struct ResumePlan {
  CampaignManifest campaign;
  // The chapter the start is asked for (the campaign's first); the saved
  // progress decides the one played.
  ChapterManifest chapter;
  Protagonist character;
  std::vector<Protagonist> roster;
  // The story of the chapter that will be played, or why it could not be read.
  std::shared_ptr<const StoryCampaign> story;
  std::exception_ptr storyError;
};

// The bytes a game last wrote to its character file.
struct WrittenCharacterFile {
  std::mutex mutex;
  std::optional<std::string> text;
};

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
  // chapter that could not be opened, a turn that could not be made, progress
  // that could not be saved), or none. Cleared when the next operation starts.
  // With a save writer in the environment, a write that fails later reaches
  // the front end through the writer's failure handler instead; leaving a
  // game and starting another wait for the writer (bounded) and say so here
  // when it did not finish in time.
  const std::optional<std::string>& lastError() const { return lastError_; }

  // The operations below never throw: a failure is logged, kept in lastError,
  // and leaves the game on its last good state.

  // Plays one choice: a restart, a chapter advance, a move or a dice check.
  // Returns the outcome of a dice check. A turn that fails leaves the game
  // exactly as it was before the choice. A turn that succeeds but cannot be
  // saved stands, and lastError says "Progress could not be saved: ...". The
  // choice is taken by value: callers often pass one that lives in the
  // published state, which the turn replaces.
  std::optional<RollOutcome> makeChoice(Choice choice) noexcept;
  // Restarts the chapter with full health, the starting wealth and inventory,
  // no flags, at the chapter's starting node (its first node when the story no
  // longer has the starting node).
  void resetGame() noexcept;
  // Starts the chapter, or resumes the character's saved progress in the
  // campaign. A saved node that the story no longer has resumes the chapter
  // at its starting node with the saved player.
  void startCampaignWithCharacter(const CampaignManifest& manifest, const ChapterManifest& chapter,
                                  const Protagonist& protagonist) noexcept;
  // Starts the campaign and character of the last session again.
  void autoResumeLastSession() noexcept;
  // The reads of autoResumeLastSession, for any thread: none when there is
  // nothing to resume. Re-entrant; touches no controller. A failure to read
  // the story is kept in the plan, for the start to report.
  static std::optional<ResumePlan> prepareResume(const Environment& environment);
  // Starts what prepareResume found, as autoResumeLastSession does.
  void resume(ResumePlan plan) noexcept;
  // Saves and leaves the game for the library; the game is left even when
  // the save fails.
  void exitToMenu() noexcept;

  // Author tools of the preview. None of them saves; the next turn does.

  // What replaceStory did with the player's place in the story.
  enum class StoryReplacement {
    KeptNode,     // the story still has the current node; play goes on there
    NodeRemoved,  // it does not; play goes on from the chapter's entry node
    NotInGame,    // no game runs, nothing was replaced
  };
  // Plays on in an edited campaign: the manifest, the chapter and its story
  // take the place of the ones in play, while the player keeps health,
  // wealth, inventory, flags, moves and the visits the story still has.
  // The game stays on the current node when the new story has it, else it
  // goes to the chapter's entry node. Throws StoryStateError for a story
  // without nodes (nothing is changed then).
  StoryReplacement replaceStory(const CampaignManifest& manifest, const ChapterManifest& chapter,
                                std::shared_ptr<const StoryCampaign> story);
  // Moves the game to a node of the current story as if a choice led there
  // (no move is counted, no action runs). False when the story has no such node.
  bool goToNode(const std::string& id) noexcept;
  // Sets a story flag to true or false and shows the node again.
  void setFlag(const std::string& name, bool value) noexcept;
  // Decides the result of the next dice check (none lets the die decide).
  void forceNextCheck(std::optional<bool> success) { forcedCheck_ = success; }
  const std::optional<bool>& forcedCheck() const { return forcedCheck_; }

  const UltimateGameEngine* engine() const { return engine_.get(); }
  std::int64_t moveCounter() const { return moveCounter_; }
  const Environment& environment() const { return environment_; }
  // Counts the operations called from outside (starts, turns, restarts,
  // leaving), so that work prepared elsewhere can tell whether the player
  // did something meanwhile.
  std::uint64_t operationCount() const { return operations_; }

 private:
  // What a start carries over from the chapter being left.
  struct Advance {
    PlayerState playerState;
  };

  // What a failed operation puts back.
  struct Snapshot {
    // The engine an operation replaced (set by the operation), with the story.
    bool engineReplaced = false;
    std::unique_ptr<UltimateGameEngine> engine;
    std::shared_ptr<const StoryCampaign> story;
    PlayerState enginePlayer;
    std::string engineNode;
    OrderedSet engineVisited;
    GameState state;
    std::int64_t moveCounter = 0;
    bool completionCarried = false;
    std::uint64_t publications = 0;
  };

  // What a start can be handed instead of reading it itself.
  struct Prepared {
    const std::vector<Protagonist>* roster = nullptr;
    std::shared_ptr<const StoryCampaign> story;
    std::exception_ptr storyError;
  };

  void publish(GameState next);
  void syncState(std::optional<RollOutcome> outcome = std::nullopt);
  void autoSaveProgress();
  // Runs autoSaveProgress; a failure is logged and kept in lastError, and the
  // game goes on.
  void saveOrReport();
  // Writes the character and the last session: at once, or through the
  // environment's save writer, which reports a failure on its own.
  void writeProgress(const Protagonist& character,
                     const std::shared_ptr<const CampaignManifest>& campaign);
  // Waits (bounded) for the saves being written; one that cannot finish in
  // time is kept in lastError.
  void awaitSaves();
  // Keeps what an operation may change. The engine's position and player are
  // copied; an operation that replaces the engine hands the old one to
  // replaceEngine, which keeps it in the snapshot.
  Snapshot snapshot() const;
  void restore(Snapshot before);
  void replaceEngine(Snapshot& before, std::unique_ptr<UltimateGameEngine> engine);
  // Logs the failure, keeps "{what}: {error}" in lastError.
  void fail(std::string_view what, std::string_view logPrefix, const std::exception& error);
  // Returns false when the start failed (lastError says why).
  bool startChapter(const CampaignManifest& manifest, const ChapterManifest& chapter,
                    const Protagonist& protagonist, const std::optional<Advance>& advance,
                    Prepared prepared);
  static std::string loadStoryText(const Environment& environment,
                                   const CampaignManifest& manifest,
                                   const ChapterManifest& chapter);
  // The chapter's story, read and checked to have a node to begin at. Throws
  // ChapterOpenError with a readable reason.
  static std::shared_ptr<const StoryCampaign> openChapterStory(const Environment& environment,
                                                               const CampaignManifest& manifest,
                                                               const ChapterManifest& chapter);
  void restartChapter();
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
  // True while the completion flags of the chapter being played were already
  // true when it was entered by a chapter advance (or resumed after one): that
  // run's completion is logged already, so it is not logged again.
  bool completionCarried_ = false;
  // The bytes this game last wrote to the character file; none before the
  // first save of a start. A file found holding anything else was changed by
  // another program. Shared with the saves on the writer thread, which run in
  // the order they were made.
  std::shared_ptr<WrittenCharacterFile> characterFile_ = std::make_shared<WrittenCharacterFile>();
  // Counts publications, so that a failed operation knows whether screens saw
  // a state it must take back.
  std::uint64_t publications_ = 0;
  std::optional<bool> forcedCheck_;
  std::uint64_t operations_ = 0;
};

// The node a chapter begins at: the story's starting node, or its first node
// when the story has no node of that id. Throws StoryStateError when the
// story has no nodes at all.
const std::string& entryNode(const StoryCampaign& story);

// Completion flags: "escaped_vault" or "completed" set to true.
bool isCampaignCompleted(const OrderedMap<bool>& flags);
// campaign id + "_" + completed-at + "_" + score + "_" + moves.
std::string completionKey(const CampaignCompletionRecord& record);

}  // namespace tavrune
