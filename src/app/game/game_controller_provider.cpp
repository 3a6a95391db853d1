#include "app/game/game_controller_provider.h"

#include <QJSValue>
#include <QtDebug>
#include <exception>

#include "app/support/injected_singleton.h"
#include "app/support/record_maps.h"
#include "state/author_text.h"
#include "state/choice_presentation.h"

namespace tavrune {

namespace {

template <class Value>
bool assign(Value& field, Value value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

QVariantList choicesToList(const ChoiceList& choices, const GameState& state) {
  QVariantList list;
  if (!choices) return list;
  list.reserve(static_cast<qsizetype>(choices->size()));
  for (const auto& choice : *choices) {
    const bool available = choices == state.availableChoices || isAvailableIn(choice, state);
    list.append(choiceToMap(choice, state, available));
  }
  return list;
}

}  // namespace

GameControllerProvider::GameControllerProvider(GameController& controller, QObject* parent)
    : QObject(parent), controller_(controller) {
  controller_.setListener([this](const GameState& state) { publish(state); });
  publish(controller_.state());
}

GameControllerProvider* GameControllerProvider::create(QQmlEngine* engine, QJSEngine*) {
  return injectedSingleton<GameControllerProvider>(engine);
}

QVariant GameControllerProvider::protagonist() const {
  if (!playerState_.isValid()) return {};
  return playerState_.toMap().value("protagonist");
}

void GameControllerProvider::publish(const GameState& next) {
  const GameState previous = std::exchange(state_, next);
  const bool first = !std::exchange(published_, true);
  const GameState& state = state_;

  const bool inGameChanged = first || previous.isInGame != state.isInGame;
  const bool rollingChanged = first || previous.isRolling != state.isRolling;
  const bool movesChanged_ = first || previous.moves != state.moves;
  const bool scoreChanged_ = first || previous.score != state.score;

  bool campaignChanged = false;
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
  QString nodeText;
  if (state.story) {
    if (const StoryNode* node = state.story->nodes.find(state.currentNodeId)) {
      nodeText = toQString(node->text);
    }
  }
  const bool nodeTextChanged = assign(currentNodeText_, nodeText);
  bool situationChanged_ = assign(locationTitle_, toQString(tavrune::locationTitle(state)));
  if (first || nodeChanged || descriptionChanged || nodeTextChanged || storyChanged_) {
    const std::string text = tavrune::situationText(state);
    situationChanged_ |= assign(situationText_, toQString(authorTextToRichText(text)));
    situationChanged_ |= assign(situationPlainText_, toQString(authorTextToPlain(text)));
  }
  const bool illustrationChanged = assign(illustrationAsset_, toQString(state.illustrationAsset));

  bool choicesChanged_ = false;
  if (first || previous.allCurrentChoices != state.allCurrentChoices ||
      previous.availableChoices != state.availableChoices || playerChanged || storyChanged_) {
    QVariantList all = choicesToList(state.allCurrentChoices, state);
    QVariantList available = choicesToList(state.availableChoices, state);
    // Choice maps carry fresh record handles, so compare what screens see.
    auto visible = [](QVariantList list) {
      for (auto& entry : list) {
        QVariantMap map = entry.toMap();
        map.remove("record");
        entry = map;
      }
      return list;
    };
    choicesChanged_ = first || visible(all) != visible(allChoices_) ||
                      visible(available) != visible(availableChoices_);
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
  if (rollingChanged) emit isRollingChanged();
  if (inGameChanged) emit isInGameChanged();
  emit stateChanged();
}

void GameControllerProvider::setLastError(const QString& error) {
  if (lastError_ == error) return;
  lastError_ = error;
  emit lastErrorChanged();
}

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

QVariant GameControllerProvider::makeChoice(const QVariant& choice) {
  const auto record = choiceFrom(choice);
  if (!record) {
    setLastError(QStringLiteral("Not a choice of the current scene"));
    return {};
  }
  std::optional<RollOutcome> outcome;
  guarded("makeChoice", [&] { outcome = controller_.makeChoice(**record); });
  return outcome ? QVariant(rollOutcomeToMap(*outcome)) : QVariant();
}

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
  const QVariant chapterValue = chapter.metaType() == QMetaType::fromType<QJSValue>()
                                    ? chapter.value<QJSValue>().toVariant()
                                    : chapter;
  const QString chapterId = chapterValue.typeId() == QMetaType::QVariantMap
                                ? chapterValue.toMap().value("id").toString()
                                : chapterValue.toString();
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
  guarded("autoResumeLastSession", [&] { controller_.autoResumeLastSession(); });
}

QVariant GameControllerProvider::storyNode(const QString& id) const {
  if (!state_.story) return {};
  const StoryNode* node = state_.story->nodes.find(toStdString(id));
  return node ? QVariant(storyNodeToMap(*node)) : QVariant();
}

}  // namespace tavrune
