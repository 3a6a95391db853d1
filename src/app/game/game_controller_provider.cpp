/*
 * Turns the state the game controller reports into cached values that QML can bind to, and turns
 * calls from the screens into controller operations. The constructor registers a listener, so
 * state comes in through publish, which compares it with the previous copy, rebuilds the maps
 * whose source changed and emits signals once the caches are complete. Operations go out through
 * guarded, which converts exceptions and controller failures into lastError. A background resume
 * splits this path: a worker reads the session, and the callback hands the plan to the controller
 * unless the player has acted meanwhile.
 */
#include "app/game/game_controller_provider.h"

#include <QJSValue>
#include <QtDebug>
#include <algorithm>
#include <exception>

#include "app/support/background.h"
#include "app/support/injected_singleton.h"
#include "app/support/record_maps.h"
#include "state/author_text.h"
#include "state/choice_presentation.h"

namespace tavrune {

namespace {

// Stores the value and tells whether it differed from the old one. publish uses that answer as the
// flag for a change signal, so a rebuilt but equal value stays silent.
template <class Value>
bool assign(Value& field, Value value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

// The node's choices (`choices`, all of them or the available ones) as maps,
// each with its position among all the node's choices.
QVariantList choicesToList(const ChoiceList& choices, const GameState& state) {
  QVariantList list;
  if (!choices) return list;
  list.reserve(static_cast<qsizetype>(choices->size()));
  const auto& all = state.allCurrentChoices;
  std::size_t next = 0;  // available choices keep the order of all choices
  for (const auto& choice : *choices) {
    // Entries of the available list count as available without asking isAvailableIn again; the
    // check is for the full list.
    const bool available = choices == state.availableChoices || isAvailableIn(choice, state);
    std::size_t index = 0;
    if (all && choices != all) {
      // The search resumes after the last match so that choices sharing an id get separate
      // positions. With all ids a, b, a and available ids a, a, the first is found at 0, the
      // second search starts at 1 and finds 2.
      auto found = std::find_if(all->begin() + static_cast<std::ptrdiff_t>(next), all->end(),
                                [&](const Choice& candidate) { return candidate.id == choice.id; });
      if (found == all->end()) {
        // A choice that comes earlier than the last match breaks the assumed order, so the whole
        // list is searched once more.
        found = std::find_if(all->begin(), all->end(),
                             [&](const Choice& candidate) { return candidate.id == choice.id; });
      }
      // A choice found nowhere gets the list's size as its index, which makeChoice refuses. The
      // cap on the next line keeps the following search start within the list.
      index = static_cast<std::size_t>(found - all->begin());
      next = std::min(index + 1, all->size());
    } else {
      index = next++;
    }
    list.append(choiceToMap(choice, static_cast<qsizetype>(index), state, available));
  }
  return list;
}

}  // namespace

// The controller is held by reference and must outlive this object. The explicit publish fills the
// caches from the current state and, being the first, emits nothing.
GameControllerProvider::GameControllerProvider(GameController& controller, QObject* parent)
    : QObject(parent), controller_(controller) {
  controller_.setListener([this](const GameState& state) { publish(state); });
  publish(controller_.state());
}

GameControllerProvider* GameControllerProvider::create(QQmlEngine* engine, QJSEngine*) {
  return injectedSingleton<GameControllerProvider>(engine);
}

// Read out of the cached player map, which is why the property shares playerStateChanged. Without
// a player it is null.
QVariant GameControllerProvider::protagonist() const {
  if (!playerState_.isValid()) return {};
  return playerState_.toMap().value("protagonist");
}

// Works in three steps: swap in the new state, refresh the caches while noting what changed, then
// emit. Emitting last matters because a slot may read other properties at once and must not find a
// mix of old and new values.
void GameControllerProvider::publish(const GameState& next) {
  const GameState previous = std::exchange(state_, next);
  const bool first = !std::exchange(published_, true);
  const GameState& state = state_;

  // The getters of these four read state_ directly, so there is no cached copy to compare and the
  // two states are compared instead.
  const bool inGameChanged = first || previous.isInGame != state.isInGame;
  const bool rollingChanged = first || previous.isRolling != state.isRolling;
  const bool movesChanged_ = first || previous.moves != state.moves;
  const bool scoreChanged_ = first || previous.score != state.score;

  bool campaignChanged = false;
  // Two filters apply here and in the blocks below: an unchanged source skips building the map,
  // and assign then drops the signal if the new map equals the old one.
  if (first || previous.activeCampaign != state.activeCampaign) {
    campaignChanged =
        assign(activeCampaign_,
               state.activeCampaign ? QVariant(campaignToMap(state.activeCampaign)) : QVariant());
  }
  bool chapterChanged = false;
  if (first || previous.activeChapter != state.activeChapter) {
    chapterChanged =
        assign(activeChapter_,
               state.activeChapter ? QVariant(chapterToMap(*state.activeChapter)) : QVariant());
  }
  bool storyChanged_ = false;
  if (first || previous.story != state.story) {
    storyChanged_ = assign(story_, state.story ? QVariant(storyToMap(*state.story)) : QVariant());
  }

  // The engine changes its player state in place, so compare values, not pointers.
  bool playerChanged = false;
  std::optional<PlayerState> player;
  // player_ is this object's own snapshot from the last publication. The previous state may share
  // the very object that was changed, so comparing against it could show no difference.
  if (state.playerState) player = *state.playerState;
  if (first || player != player_) {
    player_ = std::move(player);
    playerChanged =
        assign(playerState_, player_ ? QVariant(playerStateToMap(*player_)) : QVariant());
  }

  const bool nodeChanged = assign(currentNodeId_, toQString(state.currentNodeId));
  const bool roomChanged = assign(currentRoomName_, toQString(state.currentRoomName));
  const bool descriptionChanged =
      assign(resolvedDescription_, toQString(state.resolvedDescription));
  // Stays empty when there is no story or the story has no node with the current id.
  QString nodeText;
  if (state.story) {
    if (const StoryNode* node = state.story->nodes.find(state.currentNodeId)) {
      nodeText = toQString(node->text);
    }
  }
  const bool nodeTextChanged = assign(currentNodeText_, nodeText);
  // Title, rich text and plain text share one signal, so their results are gathered in one flag.
  // The operator |= still runs assign when the flag is already true; a short-circuiting || would
  // leave the later texts stale.
  bool situationChanged_ = assign(locationTitle_, toQString(tavrune::locationTitle(state)));
  if (first || nodeChanged || descriptionChanged || nodeTextChanged || storyChanged_) {
    const std::string text = tavrune::situationText(state);
    situationChanged_ |= assign(situationText_, toQString(authorTextToRichText(text)));
    situationChanged_ |= assign(situationPlainText_, toQString(authorTextToPlain(text)));
  }
  const bool illustrationChanged = assign(illustrationAsset_, toQString(state.illustrationAsset));

  bool choicesChanged_ = false;
  // Player and story changes count as well, because availability and the maps are worked out from
  // the whole state even when both lists are the same.
  if (first || previous.allCurrentChoices != state.allCurrentChoices ||
      previous.availableChoices != state.availableChoices || playerChanged || storyChanged_) {
    // The maps hold only what screens show (no records): a new node whose
    // choices look exactly like the last one's changes nothing on screen, and
    // the screens' copies stay valid because choices are played by position.
    QVariantList all = choicesToList(state.allCurrentChoices, state);
    QVariantList available = choicesToList(state.availableChoices, state);
    // The comparison has to come before the moves below, which overwrite the old lists.
    choicesChanged_ = first || all != allChoices_ || available != availableChoices_;
    allChoices_ = std::move(all);
    availableChoices_ = std::move(available);
  }

  bool rollChanged = false;
  if (first || previous.lastRollOutcome != state.lastRollOutcome) {
    rollChanged = assign(lastRollOutcome_, state.lastRollOutcome
                                               ? QVariant(rollOutcomeToMap(*state.lastRollOutcome))
                                               : QVariant());
  }
  bool visitedChanged = false;
  if (first || previous.visitedNodeIds != state.visitedNodeIds) {
    QStringList visited;
    if (state.visitedNodeIds) {
      for (const auto& id : *state.visitedNodeIds) visited.append(toQString(id));
    }
    visitedChanged = assign(visitedNodeIds_, visited);
  }

  if (first) return;  // Nothing watches yet while the provider is being built.
  if (campaignChanged) emit activeCampaignChanged();
  if (chapterChanged) emit activeChapterChanged();
  if (storyChanged_) emit storyChanged();
  if (playerChanged) emit playerStateChanged();
  if (nodeChanged) emit currentNodeIdChanged();
  if (situationChanged_) emit situationChanged();
  if (roomChanged) emit currentRoomNameChanged();
  if (descriptionChanged) emit resolvedDescriptionChanged();
  if (nodeTextChanged) emit currentNodeTextChanged();
  if (movesChanged_) emit movesChanged();
  if (scoreChanged_) emit scoreChanged();
  if (illustrationChanged) emit illustrationAssetChanged();
  if (choicesChanged_) emit choicesChanged();
  if (rollChanged) emit lastRollOutcomeChanged();
  if (visitedChanged) emit visitedNodeIdsChanged();
  // The two mode flags follow the content signals, so a screen that switches on isInGame finds the
  // new content already announced.
  if (rollingChanged) emit isRollingChanged();
  if (inGameChanged) emit isInGameChanged();
  emit stateChanged();
}

void GameControllerProvider::setLastError(const QString& error) {
  // Every failure is announced, also one with the text of the last: a save
  // that keeps failing is reported at every turn. Success is announced once.
  if (error.isEmpty() && lastError_.isEmpty()) return;
  lastError_ = error;
  emit lastErrorChanged();
}

// Runs the operation synchronously and returns true when no error text resulted. The controller's
// own lastError is consulted just when nothing was thrown, and a success passes an empty text on,
// which clears an earlier failure. The name serves the log.
template <class Operation>
bool GameControllerProvider::guarded(const char* name, Operation&& operation) {
  QString error;
  try {
    operation();
    if (const auto& failure = controller_.lastError()) error = toQString(*failure);
  } catch (const std::exception& exception) {
    error = QString::fromUtf8(exception.what());
    qWarning("[GameControllerProvider] %s failed: %s", name, exception.what());
  } catch (...) {
    error = QStringLiteral("Unknown error");
    qWarning("[GameControllerProvider] %s failed with an unknown error", name);
  }
  setLastError(error);
  return error.isEmpty();
}

QVariant GameControllerProvider::makeChoice(int index) {
  const ChoiceList& choices = state_.allCurrentChoices;
  // The null test must precede size(). With three choices, indexes 0 to 2 pass and 3 is refused.
  if (!state_.isInGame || !choices || index < 0 ||
      static_cast<std::size_t>(index) >= choices->size()) {
    setLastError(QStringLiteral("Not a choice of the current scene"));
    return {};
  }
  // A copy: the turn replaces the state that holds the list.
  const Choice choice = (*choices)[static_cast<std::size_t>(index)];
  if (choices != state_.availableChoices && !isAvailableIn(choice, state_)) {
    setLastError(QStringLiteral("That choice is not available now"));
    return {};
  }
  // Stays empty if the operation throws, so the caller gets null and finds the reason in
  // lastError.
  std::optional<RollOutcome> outcome;
  guarded("makeChoice", [&] { outcome = controller_.makeChoice(choice); });
  return outcome ? QVariant(rollOutcomeToMap(*outcome)) : QVariant();
}

// Resolves the campaign, the character and the chapter before the controller is touched, so a
// refused call leaves the running game as it was. If both campaign and character are unreadable,
// the message names the campaign.
void GameControllerProvider::startCampaignWithCharacter(const QVariant& campaign,
                                                        const QVariant& chapter,
                                                        const QVariant& character) {
  const auto manifest = campaignFrom(campaign);
  const auto hero = protagonistFrom(character);
  if (!manifest || !hero) {
    setLastError(!manifest ? QStringLiteral("Not a campaign of the library")
                           : QStringLiteral("Not a character of the roster"));
    return;
  }
  // A JavaScript object can arrive wrapped in a QJSValue; it is unwrapped first because the type
  // test below recognises a plain QVariantMap.
  const QVariant chapterValue = chapter.metaType() == QMetaType::fromType<QJSValue>()
                                    ? chapter.value<QJSValue>().toVariant()
                                    : chapter;
  const QString chapterId = chapterValue.typeId() == QMetaType::QVariantMap
                                ? chapterValue.toMap().value("id").toString()
                                : chapterValue.toString();
  // Points into the manifest's own chapter list, so the manifest held above must stay alive until
  // the controller call returns. The first chapter with a matching id wins.
  const ChapterManifest* found = nullptr;
  for (const auto& entry : (*manifest)->chapters) {
    if (toQString(entry.id) == chapterId) {
      found = &entry;
      break;
    }
  }
  if (!found) {
    setLastError(QStringLiteral("The campaign has no chapter \"%1\"").arg(chapterId));
    return;
  }
  guarded("startCampaignWithCharacter",
          [&] { controller_.startCampaignWithCharacter(**manifest, *found, **hero); });
}

void GameControllerProvider::resetGame() {
  guarded("resetGame", [&] { controller_.resetGame(); });
}

void GameControllerProvider::exitToMenu() {
  guarded("exitToMenu", [&] { controller_.exitToMenu(); });
}

void GameControllerProvider::autoResumeLastSession() {
  if (!resumeInBackground_) {
    guarded("autoResumeLastSession", [&] { controller_.autoResumeLastSession(); });
    return;
  }
  // A second request while one is being read is ignored, which keeps a single callback in charge
  // of resuming_.
  if (resuming_) return;
  resuming_ = true;
  resumeCancelled_ = false;
  emit resumingChanged();
  // Remembered to notice operations run during the read. If it was 4 here and is 6 in the
  // callback, the resume is dropped, even if a game was started and left again so that isInGame is
  // false.
  const std::uint64_t operations = controller_.operationCount();
  runInBackground(
      this,
      [environment = controller_.environment()] {
        // The worker uses its own captured environment and touches neither this object nor the
        // controller, which belong to the interface thread.
        return GameController::prepareResume(environment);
      },
      [this, operations](BackgroundResult<std::optional<ResumePlan>> result) {
        resuming_ = false;
        // The player's own choice wins over a resume that arrives after it.
        const bool overtaken = resumeCancelled_ || state_.isInGame ||
                               controller_.operationCount() != operations;
        // A failed read is logged either way, but shown to the player just when nothing has
        // overtaken the resume.
        if (!result.value) {
          qWarning("[GameControllerProvider] autoResumeLastSession failed: %s",
                   qPrintable(result.error));
          if (!overtaken) setLastError("The last game could not be resumed: " + result.error);
        } else if (*result.value && !overtaken) {
          // A read that succeeded with an empty plan has nothing to resume and ends without an
          // error.
          guarded("autoResumeLastSession", [&] { controller_.resume(std::move(**result.value)); });
        }
        // Sent after the resume has run, so a screen that sees resuming turn false can already
        // read the outcome.
        emit resumingChanged();
      });
}

void GameControllerProvider::cancelResume() {
  // Without a read in progress there is nothing to cancel, and a later resume starts with the flag
  // cleared.
  if (resuming_) resumeCancelled_ = true;
}

void GameControllerProvider::reportSaveMessage(const QString& message) {
  lastError_ = message;
  emit lastErrorChanged();
}

// Looks in the story of the last published state; no story or an unknown id gives null.
QVariant GameControllerProvider::storyNode(const QString& id) const {
  if (!state_.story) return {};
  const StoryNode* node = state_.story->nodes.find(toStdString(id));
  return node ? QVariant(storyNodeToMap(*node)) : QVariant();
}

}  // namespace tavrune
