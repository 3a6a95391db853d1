#include "state/game_controller.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unordered_set>
#include <utility>

#include "platform/platform.h"
#include "services/atomic_file.h"
#include "services/chapter_story.h"
#include "services/name_keys.h"
#include "text/unicode_case.h"

namespace tavrune {

namespace {

// True when a picture reference lies in a characters folder already: one of
// its folders (not its file name) is "characters", with "/" or "\" between
// the parts, so Windows paths are recognised as well.
bool liesInCharactersFolder(std::string_view asset) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = asset.find_first_of("/\\", start);
    if (end == std::string_view::npos) return false;
    if (asset.substr(start, end - start) == "characters") return true;
    start = end + 1;
  }
}

constexpr std::string_view kDeathNotice = "\n\n**YOU HAVE DIED.** Your health has dropped to 0.";

Choice deathChoice() {
  Choice choice;
  choice.id = "restart_chapter";
  choice.text = "Restart Chapter";
  choice.targetNode = "";
  choice.type = "restart";
  return choice;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The starting-inventory quantity: a whole number, else integer text, else 1.
std::int64_t startingQuantity(const json::object& entry) {
  const json::value* qty = member(entry, "qty");
  if (qty == nullptr) return 1;
  if (auto whole = wholeNumber(*qty)) return *whole;
  return parseIntegerText(textForm(*qty)).value_or(1);
}

// old_lamp gives OLD LAMP.
std::string shoutedName(std::string_view id) {
  return toUpperUnicode(replaceAll(std::string(id), "_", " "));
}

// A chapter whose story document is missing; its log line is already written.
class ChapterOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the character, checking that its file still holds what this game
// wrote last: another program may have replaced or damaged it since, and then
// the file found is kept beside it. Returns what the player is told then.
std::optional<std::string> writeCharacterChecked(const CharacterStorageService& storage,
                                                 const Environment& environment,
                                                 const Protagonist& character,
                                                 WrittenCharacterFile& file) {
  std::optional<std::string> expected;
  {
    std::lock_guard lock(file.mutex);
    expected = file.text;
  }
  const CharacterFileWrite written = storage.replaceCharacterFile(character, expected);
  {
    std::lock_guard lock(file.mutex);
    file.text = written.text;
  }
  if (!written.keptAs) return std::nullopt;
  environment.debug("[GameController] The character file was changed by another program; kept as " +
                    platform::utf8FromPath(*written.keptAs));
  return "The character file was changed by another program. That version was kept as " +
         platform::utf8FromPath(written.keptAs->filename()) +
         "; this game's progress was saved in its place.";
}

// How long leaving a game or starting another waits for its saves.
constexpr std::chrono::seconds kSaveWait{5};

// The stored copy of a character: the first of the roster whose name matches
// in any case, else the character itself.
Protagonist storedCharacter(const std::vector<Protagonist>& roster, const Protagonist& protagonist) {
  const std::string wantedName = toLowerUnicode(protagonist.name);
  for (const auto& candidate : roster) {
    if (toLowerUnicode(candidate.name) == wantedName) return candidate;
  }
  return protagonist;
}

// Saved progress under the campaign's id, else its path, else its title.
const CampaignProgressRecord* savedProgress(const Protagonist& stored,
                                            const CampaignManifest& manifest) {
  const CampaignProgressRecord* saved = stored.campaignProgress.find(manifest.id);
  if (saved == nullptr) saved = stored.campaignProgress.find(manifest.path);
  if (saved == nullptr) saved = stored.campaignProgress.find(manifest.title);
  return saved;
}

// The chapter a resume plays: the saved one when the campaign still has it,
// else the one asked for.
ChapterManifest chapterToResume(const CampaignManifest& manifest, const ChapterManifest& requested,
                                const CampaignProgressRecord& saved) {
  if (saved.currentChapter.empty()) return requested;
  for (const auto& candidate : manifest.chapters) {
    if (candidate.path == saved.currentChapter || candidate.id == saved.currentChapter) {
      return candidate;
    }
  }
  return requested;
}

}  // namespace

const std::string& entryNode(const StoryCampaign& story) {
  if (story.nodes.contains(story.startingNode)) return story.startingNode;
  if (story.nodes.empty()) throw StoryStateError("The story has no nodes.");
  return story.nodes.front().first;
}

bool isCampaignCompleted(const OrderedMap<bool>& flags) {
  const bool* escaped = flags.find("escaped_vault");
  const bool* completed = flags.find("completed");
  return (escaped != nullptr && *escaped) || (completed != nullptr && *completed);
}

std::string completionKey(const CampaignCompletionRecord& record) {
  return record.campaignId + "_" + record.completedAt + "_" + std::to_string(record.score) + "_" +
         std::to_string(record.moves);
}

GameController::GameController(Environment environment)
    : environment_(std::move(environment)),
      characters_(environment_),
      campaigns_(environment_),
      state_(build()) {}

GameState GameController::build() {
  return GameState();
}

void GameController::publish(GameState next) {
  ++publications_;
  state_ = std::move(next);
  if (listener_) listener_(state_);
}

void GameController::syncState(std::optional<RollOutcome> outcome) {
  if (!engine_) return;
  const StoryNode& node = engine_->getCurrentNode();

  // Only an absent "illustration" falls back to "background"; an empty one shows the cover.
  std::optional<std::string> picture;
  if (const std::string* illustration = node.assets.find("illustration")) {
    picture = *illustration;
  } else if (const std::string* background = node.assets.find("background")) {
    picture = *background;
  }
  const std::string illustration(trimBlanks(state_.resolveAsset(picture)));

  auto available = std::make_shared<std::vector<Choice>>(engine_->getAvailableChoices());
  auto all = std::make_shared<std::vector<Choice>>(node.choices);
  std::string description = engine_->getResolvedDescription();

  const auto& player = engine_->playerState();
  if (player->protagonist.health.current <= 0) {
    description += kDeathNotice;
    *available = {deathChoice()};
    *all = {deathChoice()};
  }

  std::int64_t trueFlags = 0;
  for (const auto& [key, value] : player->flags) trueFlags += value ? 1 : 0;

  publish(state_.copyWith(
      {.story = engine_->campaign(),
       .playerState = player,
       .currentNodeId = engine_->currentNodeId(),
       .currentRoomName = node.roomName(),
       .resolvedDescription = std::move(description),
       .moves = moveCounter_,
       .score = 50 * trueFlags,
       .illustrationAsset = illustration,
       .availableChoices = std::move(available),
       .allCurrentChoices = std::move(all),
       .lastRollOutcome = outcome,
       .isRolling = false,
       .visitedNodeIds = std::make_shared<const OrderedSet>(engine_->visitedNodes())}));
}

GameController::Snapshot GameController::snapshot() const {
  Snapshot before;
  if (engine_) {
    before.enginePlayer = *engine_->playerState();
    before.engineNode = engine_->currentNodeId();
    before.engineVisited = engine_->visitedNodes();
  }
  before.story = currentStory_;
  before.state = state_;
  before.moveCounter = moveCounter_;
  before.completionCarried = completionCarried_;
  before.publications = publications_;
  return before;
}

void GameController::replaceEngine(Snapshot& before, std::unique_ptr<UltimateGameEngine> engine) {
  if (!before.engineReplaced) {
    before.engineReplaced = true;
    before.engine = std::exchange(engine_, std::move(engine));
  } else {
    engine_ = std::move(engine);
  }
}

void GameController::restore(Snapshot before) {
  if (before.engineReplaced) engine_ = std::move(before.engine);
  currentStory_ = std::move(before.story);
  if (engine_) {
    *engine_->playerState() = std::move(before.enginePlayer);
    engine_->setCurrentNodeId(std::move(before.engineNode));
    engine_->setVisitedNodes(std::move(before.engineVisited));
  }
  moveCounter_ = before.moveCounter;
  completionCarried_ = before.completionCarried;
  // Only a state that screens saw change is published again.
  if (publications_ != before.publications) {
    publish(std::move(before.state));
  } else {
    state_ = std::move(before.state);
  }
}

void GameController::fail(std::string_view what, std::string_view logPrefix,
                          const std::exception& error) {
  lastError_ = std::string(what) + ": " + error.what();
  if (dynamic_cast<const ChapterOpenError*>(&error) != nullptr) return;
  environment_.debug("[GameController] " + std::string(logPrefix) + ": " + error.what());
}

void GameController::saveOrReport() {
  try {
    autoSaveProgress();
  } catch (const std::exception& error) {
    fail("Progress could not be saved", "Save failed", error);
  }
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the copy outlives the state it came from.
std::optional<RollOutcome> GameController::makeChoice(Choice choice) noexcept {
  if (!engine_) return std::nullopt;
  ++operations_;
  lastError_.reset();
  try {
    if (choice.id == "restart_chapter" || choice.type == "restart") {
      restartChapter();
      return std::nullopt;
    }
    if ((choice.type == "next_chapter" || choice.type == "advance_chapter") &&
        advanceChapter(choice)) {
      return std::nullopt;
    }
    return move(choice);
  } catch (const std::exception& error) {
    // Each kind of turn puts the game back itself; this only keeps anything
    // unforeseen from leaving the controller.
    fail("That choice could not be made", "Turn failed", error);
  } catch (...) {
    lastError_ = "That choice could not be made.";
    environment_.debug("[GameController] Turn failed with an unknown error");
  }
  return std::nullopt;
}

bool GameController::advanceChapter(const Choice& choice) {
  if (!state_.activeCampaign || !state_.activeChapter || !state_.playerState) return false;
  const auto& chapters = state_.activeCampaign->chapters;
  const auto current =
      std::find_if(chapters.begin(), chapters.end(), [&](const ChapterManifest& chapter) {
        return chapter.path == state_.activeChapter->path || chapter.id == state_.activeChapter->id;
      });
  if (current == chapters.end() || std::next(current) == chapters.end()) return false;
  const ChapterManifest next = *std::next(current);
  const auto campaign = state_.activeCampaign;

  // The following chapter is opened before anything changes, so that a
  // chapter that cannot be played leaves the player where they stand.
  std::shared_ptr<const StoryCampaign> story;
  try {
    story = openChapterStory(environment_, *campaign, next);
  } catch (const std::exception& error) {
    fail("The next chapter could not be opened", "Error opening the next chapter", error);
    return true;
  }

  Snapshot before = snapshot();
  try {
    for (const auto& action : choice.actions) engine_->processAction(action);
    // The actions changed the engine's working record; publish it so that the
    // save below records them (after an earlier save the state holds a copy).
    syncState();
  } catch (const std::exception& error) {
    restore(std::move(before));
    fail("That choice could not be made", "Turn failed", error);
    return true;
  }
  try {
    autoSaveProgress();
  } catch (const std::exception& error) {
    // The chapter being left could not be saved; the advance still goes on so
    // that the player is not stuck, and the next save records the new chapter.
    environment_.debug(std::string("[GameController] Error saving before the next chapter: ") +
                       error.what());
  }
  // The following chapter starts at its beginning with what the player carries.
  const PlayerState carried = *state_.playerState;
  if (!startChapter(*campaign, next, carried.protagonist, Advance{carried}, {.story = story})) {
    restore(std::move(before));
  }
  return true;
}

std::optional<RollOutcome> GameController::move(const Choice& choice) {
  // A turn that fails has no effect: keep what it may change so it can be put back.
  Snapshot before = snapshot();
  std::optional<RollOutcome> kept;
  try {
    ++moveCounter_;
    if (choice.type != "roll" || !choice.rollDetails) {
      engine_->executeChoice(choice);
      syncState();
    } else {
      publish(state_.copyWith({.isRolling = true}));
      engine_->forceNextCheck(std::exchange(forcedCheck_, std::nullopt));
      engine_->executeChoice(choice, [&](const RollOutcome& outcome) { kept = outcome; });
      publish(state_.copyWith({.isRolling = false}));
      syncState(kept);
    }
  } catch (const std::exception& error) {
    restore(std::move(before));
    fail("That choice could not be made", "Turn failed", error);
    return std::nullopt;
  }
  saveOrReport();
  return kept;
}

std::vector<InventoryItem> GameController::startingInventory(const CampaignManifest& manifest,
                                                             const Protagonist& protagonist,
                                                             bool fromCatalogue) {
  std::vector<InventoryItem> inventory;
  inventory.reserve(manifest.startingInventory.size());
  for (const auto& entry : manifest.startingInventory) {
    InventoryItem item;
    const json::value* id = member(entry, "id");
    item.id =
        id == nullptr ? "" : (id->is_string() ? std::string(id->get_string()) : textForm(*id));
    item.qty = startingQuantity(entry);
    const CampaignItem* known = fromCatalogue ? manifest.items.find(item.id) : nullptr;
    if (!fromCatalogue) {
      // A restart names items plainly and leaves pictures to the next save.
      item.name = shoutedName(item.id);
      item.category = "quest";
      item.weight = 1.0;
      item.value = 0;
      inventory.push_back(std::move(item));
      continue;
    }
    item.name = known != nullptr && !known->name.empty() ? known->name : shoutedName(item.id);
    item.category = known != nullptr ? known->category : "Gear";
    item.weight = known != nullptr ? known->weight : 0.0;
    item.value = known != nullptr ? known->value : 0;
    item.description = known != nullptr ? known->description : "";
    item.asset = known != nullptr ? known->asset : "";
    inventory.push_back(characters_.decoupleItemAsset(manifest, item, protagonist));
  }
  return inventory;
}

void GameController::resetGame() noexcept {
  ++operations_;
  lastError_.reset();
  try {
    restartChapter();
  } catch (const std::exception& error) {
    fail("The chapter could not be restarted", "Restart failed", error);
  } catch (...) {
    lastError_ = "The chapter could not be restarted.";
    environment_.debug("[GameController] Restart failed with an unknown error");
  }
}

void GameController::restartChapter() {
  if (!state_.activeCampaign || !state_.playerState || !currentStory_) return;
  const CampaignManifest& campaign = *state_.activeCampaign;
  const Protagonist& current = state_.playerState->protagonist;

  Snapshot before = snapshot();
  try {
    const std::int64_t health =
        current.health.max < 1 ? current.health.current : current.health.max;
    Protagonist protagonist =
        current.copyWith({.health = current.health.copyWith({.current = health}),
                          .energy = current.energy.copyWith()});

    auto player = std::make_shared<PlayerState>();
    player->protagonist = std::move(protagonist);
    player->wealth = campaign.startingWealth;
    player->inventory = startingInventory(campaign, player->protagonist, false);

    // The chapter begins at its starting node, or at its first node when a
    // campaign update removed the starting node.
    const std::string& entry = entryNode(*currentStory_);
    if (entry != currentStory_->startingNode) {
      environment_.debug("[GameController] Starting node " + currentStory_->startingNode +
                         " is not in the story; restarting at " + entry);
    }

    // The engine works on its own deep copy of the new player state.
    auto working = std::make_shared<PlayerState>(PlayerState::fromJson(player->toJson()));
    auto engine = std::make_unique<UltimateGameEngine>(working, currentStory_, environment_.random);
    engine->setCurrentNodeId(entry);
    OrderedSet visited;
    visited.insert(entry);
    engine->setVisitedNodes(std::move(visited));

    replaceEngine(before, std::move(engine));
    moveCounter_ = 0;
    completionCarried_ = false;
    publish(state_.copyWith({.playerState = player, .moves = 0, .score = 0}));
    syncState();
  } catch (const std::exception& error) {
    restore(std::move(before));
    fail("The chapter could not be restarted", "Restart failed", error);
    return;
  }
  // A restart that cannot be saved still stands, as a move does.
  saveOrReport();
}

void GameController::autoSaveProgress() {
  if (!state_.activeCampaign || !state_.playerState) return;
  const auto campaign = state_.activeCampaign;
  // Kept alive here: the publication below replaces the state's player.
  const auto player = state_.playerState;
  const Protagonist& protagonist = player->protagonist;
  const std::string& id = campaign->id;

  // Item pictures move into the character's own folder, one item after
  // another. An inventory whose pictures all lie there already stays as it is.
  // With a save writer the copying is its work: the item keeps its source
  // picture here until a save has copied it, and the file written holds the
  // copy (see writeProgress).
  const auto pictures = environment_.saves ? CharacterStorageService::PictureCopy::Later
                                           : CharacterStorageService::PictureCopy::Now;
  const bool decoupled =
      std::all_of(player->inventory.begin(), player->inventory.end(),
                  [](const InventoryItem& item) { return liesInCharactersFolder(item.asset); });
  if (!decoupled) {
    std::vector<InventoryItem> handled;
    handled.reserve(player->inventory.size());
    for (const auto& item : player->inventory) {
      if (liesInCharactersFolder(item.asset)) {
        handled.push_back(item);
      } else {
        handled.push_back(characters_.decoupleItemAsset(*campaign, item, protagonist, pictures));
      }
    }
    player->inventory = std::move(handled);
  }

  // A completion carried into this chapter by an advance was logged when it
  // happened: the run is logged once, and the chapter stays resumable.
  const bool completed = isCampaignCompleted(player->flags) && !completionCarried_;
  const CampaignProgressRecord* previous = protagonist.campaignProgress.find(id);
  const bool wasCompleted = previous != nullptr && previous->isCompleted;

  std::vector<CampaignCompletionRecord> log;
  std::unordered_set<std::string> keys;
  if (completed && !wasCompleted) {
    CampaignCompletionRecord record;
    record.campaignId = id;
    record.campaignTitle = campaign->title;
    record.currencySymbol = campaign->currencySymbol;
    record.completedAt = environment_.timeStamp();
    record.moves = moveCounter_;
    record.score = state_.score;
    record.wealth = player->wealth;
    record.finalLocationName = state_.currentRoomName;
    record.finalSceneAsset = state_.illustrationAsset;
    keys.insert(completionKey(record));
    log.push_back(std::move(record));
  }
  for (const auto& record : protagonist.completionLogs) {
    if (keys.insert(completionKey(record)).second) log.push_back(record);
  }

  CampaignProgressRecord record;
  record.currentChapter = state_.activeChapter ? state_.activeChapter->path : "";
  record.currentNodeId = state_.currentNodeId;
  record.visitedNodeIds =
      engine_ ? engine_->visitedNodes().items() : state_.visitedNodeIds->items();
  record.wealth = player->wealth;
  record.currencySymbol = campaign->currencySymbol;
  record.currentHp = protagonist.health.current;
  record.moves = moveCounter_;
  record.score = state_.score;
  record.inventory = player->inventory;
  record.flags = player->flags;
  record.isCompleted = completed;
  record.lastLocationName = state_.currentRoomName;
  record.lastSceneAsset = state_.illustrationAsset;
  record.lastPlayed = environment_.timeStamp();

  // The published player is a copy holding the new record and log; the same
  // character is what the file receives.
  const auto next = std::make_shared<PlayerState>(*player);
  Protagonist& updated = next->protagonist;
  updated.campaignProgress.insertOrAssign(id, std::move(record));
  updated.completionLogs = std::move(log);
  publish(state_.copyWith({.playerState = next}));

  writeProgress(updated, campaign);
}

void GameController::writeProgress(const Protagonist& character,
                                   const std::shared_ptr<const CampaignManifest>& campaign) {
  const std::string& campaignId = campaign->id;
  if (!environment_.saves) {
    const auto notice = writeCharacterChecked(characters_, environment_, character, *characterFile_);
    characters_.saveLastSession(character.name, campaignId);
    if (notice) lastError_ = *notice;
    return;
  }
  // The writer writes the character before the session that names it; a
  // later save of the same character (or session) replaces one still waiting.
  // The saves hold an environment without the writer, which they run on, and
  // reach it for their messages through a weak reference.
  Environment onWriter = environment_;
  onWriter.saves.reset();
  const CharacterStorageService storage(onWriter);
  environment_.saves->submit(
      "character:" + fileStem(character.name),
      [storage, environment = onWriter, character, campaign, file = characterFile_,
       writer = std::weak_ptr<SaveWriter>(environment_.saves)] {
        std::optional<std::string> notice;
        try {
          // The item pictures the turn left at their source are copied into
          // the character's folder first, and the file names the copies.
          Protagonist written = character;
          if (CampaignProgressRecord* record = written.campaignProgress.find(campaign->id)) {
            for (auto& item : record->inventory) {
              if (!liesInCharactersFolder(item.asset))
                item = storage.decoupleItemAsset(*campaign, item, written);
            }
          }
          notice = writeCharacterChecked(storage, environment, written, *file);
        } catch (const std::exception& error) {
          environment.debug(std::string("[GameController] Save failed: ") + error.what());
          throw std::runtime_error(std::string("Progress could not be saved: ") + error.what());
        }
        if (notice) {
          if (const auto owner = writer.lock()) owner->report(*notice);
        }
      });
  environment_.saves->submit("session", [storage, name = character.name, campaignId] {
    storage.saveLastSession(name, campaignId);
  });
}

void GameController::awaitSaves() {
  if (environment_.awaitSaves(kSaveWait)) return;
  if (!lastError_) lastError_ = "Progress could not be saved: the disk did not finish writing in time.";
  environment_.debug("[GameController] Saves still being written after " +
                     std::to_string(kSaveWait.count()) + " s");
}

std::string GameController::loadStoryText(const Environment& environment,
                                          const CampaignManifest& manifest,
                                          const ChapterManifest& chapter) {
  try {
    auto story = readChapterStory(environment, manifest, chapter);
    return story ? std::move(story->text) : "";
  } catch (const std::exception& error) {
    environment.debug(std::string("[GameController] Failed loading story string: ") +
                      error.what());
    return "";
  }
}

std::shared_ptr<const StoryCampaign> GameController::openChapterStory(
    const Environment& environment, const CampaignManifest& manifest,
    const ChapterManifest& chapter) {
  const std::string text = loadStoryText(environment, manifest, chapter);
  if (text.empty()) {
    environment.debug("[GameController] Could not find story content for chapter " +
                      chapter.title);
    throw ChapterOpenError("its story document is missing.");
  }
  auto story = std::make_shared<const StoryCampaign>(StoryCampaign::fromText(text));
  entryNode(*story);  // a story without nodes has nothing to play
  return story;
}

void GameController::startCampaignWithCharacter(const CampaignManifest& manifest,
                                                const ChapterManifest& chapter,
                                                const Protagonist& protagonist) noexcept {
  ++operations_;
  lastError_.reset();
  // The game being left is written before another one starts; the start
  // reads the character afresh, and its first save is not checked.
  awaitSaves();
  {
    std::lock_guard lock(characterFile_->mutex);
    characterFile_->text.reset();
  }
  startChapter(manifest, chapter, protagonist, std::nullopt, {});
}

bool GameController::startChapter(const CampaignManifest& manifest,
                                  const ChapterManifest& requested, const Protagonist& protagonist,
                                  const std::optional<Advance>& advance, Prepared prepared) {
  Snapshot before = snapshot();
  try {
    // 1. The stored character, matched by name in any case.
    std::optional<std::vector<Protagonist>> loaded;
    if (prepared.roster == nullptr) loaded = characters_.loadAllCharacters();
    Protagonist stored = storedCharacter(prepared.roster ? *prepared.roster : *loaded, protagonist);
    const std::string storedName = toLowerUnicode(stored.name);

    // 2. Completion log: stored, passed, then the one in play, each record once.
    std::vector<CampaignCompletionRecord> log;
    std::unordered_set<std::string> keys;
    auto collect = [&](const std::vector<CampaignCompletionRecord>& records) {
      for (const auto& record : records) {
        if (keys.insert(completionKey(record)).second) log.push_back(record);
      }
    };
    collect(stored.completionLogs);
    collect(protagonist.completionLogs);
    if (state_.playerState && toLowerUnicode(state_.playerState->protagonist.name) == storedName) {
      collect(state_.playerState->protagonist.completionLogs);
    }

    // 3. Saved progress under the id, else the path, else the title.
    const CampaignProgressRecord* saved = savedProgress(stored, manifest);
    // An advance always begins the following chapter; it never resumes.
    const bool resuming = !advance && saved != nullptr && !saved->isCompleted;

    // 4. The chapter to play.
    const ChapterManifest chapter =
        resuming ? chapterToResume(manifest, requested, *saved) : requested;

    // 5-7. The story document, with a node to begin at; nothing is stored
    // or published for a chapter that cannot be played.
    if (prepared.storyError) std::rethrow_exception(prepared.storyError);
    auto story = prepared.story ? std::move(prepared.story)
                                : openChapterStory(environment_, manifest, chapter);
    const std::string& entry = entryNode(*story);

    // 8. Money, inventory, flags and health.
    std::int64_t wealth = 0;
    std::vector<InventoryItem> inventory;
    OrderedMap<bool> flags;
    std::int64_t health = 0;
    if (advance) {
      wealth = advance->playerState.wealth;
      inventory = advance->playerState.inventory;
      flags = advance->playerState.flags;
      health = advance->playerState.protagonist.health.current;
    } else if (resuming) {
      inventory = saved->inventory;
      wealth = saved->wealth;
      flags = saved->flags;
      health = saved->currentHp > 0 ? saved->currentHp : protagonist.health.current;
    } else {
      wealth = manifest.startingWealth;
      health = protagonist.health.max > 0 ? protagonist.health.max : protagonist.health.current;
      inventory = startingInventory(manifest, protagonist, true);
    }

    // Where play begins: the saved node of a resume when the story still has
    // it, else the chapter's entry node. A campaign update may have removed
    // the saved node; the player then goes on from the chapter's beginning.
    std::string node = entry;
    OrderedSet visited;
    if (resuming && !saved->currentNodeId.empty()) {
      const bool nodeKept = story->nodes.contains(saved->currentNodeId);
      if (nodeKept) node = saved->currentNodeId;
      // A resume restores the saved visits; after a lost node only those the
      // story still has, followed by the node play goes on from.
      for (const auto& id : saved->visitedNodeIds) {
        if (nodeKept || story->nodes.contains(id)) visited.insert(id);
      }
      if (!nodeKept) {
        visited.insert(node);
        environment_.debug("[GameController] Saved node " + saved->currentNodeId +
                           " is not in chapter " + chapter.title + "; resuming at " + entry);
      }
    } else {
      visited.insert(node);
      if (entry != story->startingNode) {
        environment_.debug("[GameController] Starting node " + story->startingNode +
                           " is not in chapter " + chapter.title + "; starting at " + entry);
      }
    }

    // 9. The progress record.
    CampaignProgressRecord record;
    if (resuming) {
      record = *saved;
    } else {
      record.currentChapter = chapter.path;
      record.currentNodeId = node;
      record.visitedNodeIds = {node};
      record.wealth = wealth;
      record.currencySymbol = manifest.currencySymbol;
      record.currentHp = health;
      record.inventory = inventory;
      record.flags = flags;
      record.lastPlayed = environment_.timeStamp();
    }

    // 10. Store the character and remember the session.
    OrderedMap<CampaignProgressRecord> progress = stored.campaignProgress;
    progress.insertOrAssign(manifest.id, record);
    const Protagonist toSave =
        stored.copyWith({.health = stored.health.copyWith({.current = health}),
                         .energy = stored.energy.copyWith(),
                         .campaignProgress = progress,
                         .completionLogs = log});
    const Protagonist savedCharacter = characters_.saveCharacter(toSave);
    {
      // The start wrote the character itself (after every save handed to the
      // writer): its first save checks nothing against an earlier one.
      std::lock_guard lock(characterFile_->mutex);
      characterFile_->text.reset();
    }
    characters_.saveLastSession(savedCharacter.name, manifest.id);

    // 11-13. The player state, the move counter and the engine.
    auto player = std::make_shared<PlayerState>();
    player->protagonist = savedCharacter;
    player->wealth = wealth;
    player->inventory = std::move(inventory);
    player->flags = std::move(flags);
    // Completion flags that are true on entering a chapter without having
    // finished the run (an advance, or a resume after one) were logged already.
    completionCarried_ = (advance || resuming) && isCampaignCompleted(player->flags);
    currentStory_ = story;
    moveCounter_ = resuming ? record.moves : 0;
    replaceEngine(before, std::make_unique<UltimateGameEngine>(player, story, environment_.random));
    engine_->setCurrentNodeId(node);
    engine_->setVisitedNodes(std::move(visited));

    // 14-15. Publish and show the node.
    publish(state_.copyWith({.activeCampaign = std::make_shared<const CampaignManifest>(manifest),
                             .activeChapter = std::make_shared<const ChapterManifest>(chapter),
                             .playerState = player,
                             .isInGame = true}));
    syncState();
  } catch (const std::exception& error) {
    // Nothing is left half-started: the screens keep the game (or the
    // library) they showed. What was written to disk stays.
    restore(std::move(before));
    fail("This chapter could not be opened", "Error in startCampaignWithCharacter", error);
    return false;
  }
  // 16. A start that cannot be saved still stands.
  saveOrReport();
  return true;
}

std::optional<ResumePlan> GameController::prepareResume(const Environment& environment) {
  const CharacterStorageService characters(environment);
  const auto session = characters.getLastSession();
  if (!session) return std::nullopt;
  auto campaigns = CampaignStorageService(environment).loadAllInstalledCampaigns();
  if (campaigns.empty()) return std::nullopt;
  auto campaign = campaigns.begin();
  for (auto candidate = campaigns.begin(); candidate != campaigns.end(); ++candidate) {
    if (candidate->id == session->lastCampaignId) {
      campaign = candidate;
      break;
    }
  }
  auto roster = characters.loadAllCharacters();
  if (roster.empty() || campaign->chapters.empty()) return std::nullopt;
  const Protagonist* character = &roster.front();
  for (const auto& candidate : roster) {
    if (candidate.name == session->lastCharacter) {
      character = &candidate;
      break;
    }
  }

  ResumePlan plan;
  plan.chapter = campaign->chapters.front();
  plan.character = *character;
  // The chapter the start will play, found as the start finds it.
  const Protagonist stored = storedCharacter(roster, plan.character);
  const CampaignProgressRecord* saved = savedProgress(stored, *campaign);
  const ChapterManifest played = saved != nullptr && !saved->isCompleted
                                     ? chapterToResume(*campaign, plan.chapter, *saved)
                                     : plan.chapter;
  try {
    plan.story = openChapterStory(environment, *campaign, played);
  } catch (...) {
    plan.storyError = std::current_exception();
  }
  plan.campaign = std::move(*campaign);
  plan.roster = std::move(roster);
  return plan;
}

void GameController::resume(ResumePlan plan) noexcept {
  ++operations_;
  lastError_.reset();
  startChapter(plan.campaign, plan.chapter, plan.character, std::nullopt,
               {.roster = &plan.roster, .story = plan.story, .storyError = plan.storyError});
}

void GameController::autoResumeLastSession() noexcept {
  lastError_.reset();
  try {
    auto plan = prepareResume(environment_);
    if (plan) resume(std::move(*plan));
  } catch (const std::exception& error) {
    fail("The last game could not be resumed", "Error resuming the last session", error);
  }
}

GameController::StoryReplacement GameController::replaceStory(
    const CampaignManifest& manifest, const ChapterManifest& chapter,
    std::shared_ptr<const StoryCampaign> story) {
  if (!engine_ || !state_.isInGame || !story) return StoryReplacement::NotInGame;
  const std::string& entry = entryNode(*story);
  const bool nodeKept = story->nodes.contains(engine_->currentNodeId());
  const std::string node = nodeKept ? engine_->currentNodeId() : entry;
  OrderedSet visited;
  for (const auto& id : engine_->visitedNodes()) {
    if (story->nodes.contains(id)) visited.insert(id);
  }
  if (!visited.contains(node)) visited.insert(node);

  // The new engine works on the same player record, so nothing the player
  // carries is lost.
  auto engine = std::make_unique<UltimateGameEngine>(engine_->playerState(), story,
                                                     environment_.random);
  engine->setCurrentNodeId(node);
  engine->setVisitedNodes(std::move(visited));
  engine_ = std::move(engine);
  currentStory_ = std::move(story);
  publish(state_.copyWith({.activeCampaign = std::make_shared<const CampaignManifest>(manifest),
                           .activeChapter = std::make_shared<const ChapterManifest>(chapter)}));
  syncState();
  return nodeKept ? StoryReplacement::KeptNode : StoryReplacement::NodeRemoved;
}

bool GameController::goToNode(const std::string& id) noexcept {
  if (!engine_ || !currentStory_ || !currentStory_->nodes.contains(id)) return false;
  lastError_.reset();
  Snapshot before = snapshot();
  try {
    engine_->setCurrentNodeId(id);
    OrderedSet visited = engine_->visitedNodes();
    if (!visited.contains(id)) visited.insert(id);
    engine_->setVisitedNodes(std::move(visited));
    syncState();
  } catch (const std::exception& error) {
    restore(std::move(before));
    fail("That node could not be shown", "Go to node failed", error);
    return false;
  }
  return true;
}

void GameController::setFlag(const std::string& name, bool value) noexcept {
  if (!engine_ || name.empty()) return;
  lastError_.reset();
  Snapshot before = snapshot();
  try {
    engine_->playerState()->flags.insertOrAssign(name, value);
    syncState();
  } catch (const std::exception& error) {
    restore(std::move(before));
    fail("The flag could not be set", "Set flag failed", error);
  }
}

void GameController::exitToMenu() noexcept {
  ++operations_;
  lastError_.reset();
  // The game is left even when its progress cannot be saved; the front end
  // shows lastError.
  saveOrReport();
  awaitSaves();
  try {
    publish(state_.copyWith({.isInGame = false}));
  } catch (const std::exception& error) {
    fail("The game could not be left", "Error leaving the game", error);
  }
}

}  // namespace tavrune
