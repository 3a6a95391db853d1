#pragma once

// The bridge between the game controller and the screens. It holds the latest
// published GameState and exposes what screens read as properties, each with
// its own change signal (emitted only when the value changed), plus
// stateChanged once per publication. The controller's operations are
// invokables; no exception passes this boundary: a failure becomes lastError.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "models/game_state.h"
#include "state/game_controller.h"

class QQmlEngine;
class QJSEngine;

namespace tavrune {

class GameControllerProvider : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(bool isInGame READ isInGame NOTIFY isInGameChanged)
  Q_PROPERTY(bool isRolling READ isRolling NOTIFY isRollingChanged)
  Q_PROPERTY(QVariant activeCampaign READ activeCampaign NOTIFY activeCampaignChanged)
  Q_PROPERTY(QVariant activeChapter READ activeChapter NOTIFY activeChapterChanged)
  Q_PROPERTY(QVariant story READ story NOTIFY storyChanged)
  Q_PROPERTY(QVariant playerState READ playerState NOTIFY playerStateChanged)
  Q_PROPERTY(QVariant protagonist READ protagonist NOTIFY playerStateChanged)
  Q_PROPERTY(QString currentNodeId READ currentNodeId NOTIFY currentNodeIdChanged)
  Q_PROPERTY(QString currentRoomName READ currentRoomName NOTIFY currentRoomNameChanged)
  Q_PROPERTY(QString resolvedDescription READ resolvedDescription NOTIFY resolvedDescriptionChanged)
  Q_PROPERTY(QString currentNodeText READ currentNodeText NOTIFY currentNodeTextChanged)
  // The story screen's header and text, formed by the core as the terminal
  // player forms them: the room name in upper case ("LOCATION" without one);
  // the description (or the node's raw text when it is empty) as rich text
  // with the author's paragraphs and emphasis, and as plain text for
  // assistive technology.
  Q_PROPERTY(QString locationTitle READ locationTitle NOTIFY situationChanged)
  Q_PROPERTY(QString situationText READ situationText NOTIFY situationChanged)
  Q_PROPERTY(QString situationPlainText READ situationPlainText NOTIFY situationChanged)
  Q_PROPERTY(qint64 moves READ moves NOTIFY movesChanged)
  Q_PROPERTY(qint64 score READ score NOTIFY scoreChanged)
  Q_PROPERTY(QString illustrationAsset READ illustrationAsset NOTIFY illustrationAssetChanged)
  // The current node's choices as maps (see choiceToMap); choicesChanged is
  // emitted only when what they show changes, so a screen may keep its copy
  // across turns and must play a choice by its "index".
  Q_PROPERTY(QVariantList allCurrentChoices READ allCurrentChoices NOTIFY choicesChanged)
  Q_PROPERTY(QVariantList availableChoices READ availableChoices NOTIFY choicesChanged)
  Q_PROPERTY(QVariant lastRollOutcome READ lastRollOutcome NOTIFY lastRollOutcomeChanged)
  Q_PROPERTY(QStringList visitedNodeIds READ visitedNodeIds NOTIFY visitedNodeIdsChanged)
  // The failure of the last operation ("" after a success); lastErrorChanged
  // is emitted for every failure, even one with the same text as the last.
  Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
  // True while the last session is being read for a resume.
  Q_PROPERTY(bool resuming READ resuming NOTIFY resumingChanged)

 public:
  // Listens to the controller (its one listener) and takes its current state.
  explicit GameControllerProvider(GameController& controller, QObject* parent = nullptr);

  static GameControllerProvider* create(QQmlEngine* engine, QJSEngine*);

  // The latest published state, for C++ readers such as painted views.
  const GameState& gameState() const { return state_; }
  GameController& controller() { return controller_; }

  bool isInGame() const { return state_.isInGame; }
  bool isRolling() const { return state_.isRolling; }
  QVariant activeCampaign() const { return activeCampaign_; }
  QVariant activeChapter() const { return activeChapter_; }
  QVariant story() const { return story_; }
  QVariant playerState() const { return playerState_; }
  QVariant protagonist() const;
  QString currentNodeId() const { return currentNodeId_; }
  QString currentRoomName() const { return currentRoomName_; }
  QString resolvedDescription() const { return resolvedDescription_; }
  QString currentNodeText() const { return currentNodeText_; }
  QString locationTitle() const { return locationTitle_; }
  QString situationText() const { return situationText_; }
  QString situationPlainText() const { return situationPlainText_; }
  qint64 moves() const { return state_.moves; }
  qint64 score() const { return state_.score; }
  QString illustrationAsset() const { return illustrationAsset_; }
  QVariantList allCurrentChoices() const { return allChoices_; }
  QVariantList availableChoices() const { return availableChoices_; }
  QVariant lastRollOutcome() const { return lastRollOutcome_; }
  QStringList visitedNodeIds() const { return visitedNodeIds_; }
  QString lastError() const { return lastError_; }
  bool resuming() const { return resuming_; }

  // Plays the choice at `index` of the current node's choices (the "index" of
  // a map of allCurrentChoices or availableChoices), resolved against the state
  // this bridge holds now: a screen that kept an older copy of the list can
  // never replay a choice of another node. An index outside the list or a
  // locked choice is refused (lastError). Returns the roll outcome map of a
  // dice check, otherwise null.
  Q_INVOKABLE QVariant makeChoice(int index);
  // Starts or resumes the campaign (a map from the campaign list) in the given
  // chapter (a chapter map or its id) with the character (a roster map).
  Q_INVOKABLE void startCampaignWithCharacter(const QVariant& campaign, const QVariant& chapter,
                                              const QVariant& character);
  Q_INVOKABLE void resetGame();
  Q_INVOKABLE void exitToMenu();
  // Resumes the last session: its files are read off the interface thread
  // and the game starts once they are, unless the player has started or left
  // a game meanwhile, or called cancelResume.
  Q_INVOKABLE void autoResumeLastSession();
  // The player opened something in the library: a resume still being read is
  // dropped when it arrives rather than put over their choice.
  Q_INVOKABLE void cancelResume();
  // A node of the current story as a map (id, title, text, roomName, assets,
  // choices), or null.
  Q_INVOKABLE QVariant storyNode(const QString& id) const;

  // A save written in the background failed or has something to tell (its
  // text says so, "Progress could not be saved: ..."): it becomes lastError,
  // announced every time, even when the same text is already shown. Call on
  // the interface thread.
  void reportSaveMessage(const QString& message);
  // False reads the last session on the interface thread, blocking the
  // window until the resumed game is up (kept for the benchmarks).
  void setResumeInBackground(bool background) { resumeInBackground_ = background; }

 signals:
  // Once per published state, after the property signals.
  void stateChanged();
  void isInGameChanged();
  void isRollingChanged();
  void activeCampaignChanged();
  void activeChapterChanged();
  void storyChanged();
  void playerStateChanged();
  void currentNodeIdChanged();
  void currentRoomNameChanged();
  void resolvedDescriptionChanged();
  void currentNodeTextChanged();
  void situationChanged();
  void movesChanged();
  void scoreChanged();
  void illustrationAssetChanged();
  void choicesChanged();
  void lastRollOutcomeChanged();
  void visitedNodeIdsChanged();
  void lastErrorChanged();
  void resumingChanged();

 private:
  void publish(const GameState& state);
  // Runs one controller operation; a thrown exception or the controller's
  // own failure becomes lastError.
  template <class Operation>
  bool guarded(const char* name, Operation&& operation);
  void setLastError(const QString& error);

  GameController& controller_;
  GameState state_;
  bool published_ = false;
  std::optional<PlayerState> player_;
  QVariant activeCampaign_;
  QVariant activeChapter_;
  QVariant story_;
  QVariant playerState_;
  QString currentNodeId_;
  QString currentRoomName_;
  QString resolvedDescription_;
  QString currentNodeText_;
  QString locationTitle_;
  QString situationText_;
  QString situationPlainText_;
  QString illustrationAsset_;
  QVariantList allChoices_;
  QVariantList availableChoices_;
  QVariant lastRollOutcome_;
  QStringList visitedNodeIds_;
  QString lastError_;
  bool resuming_ = false;
  bool resumeCancelled_ = false;
  bool resumeInBackground_ = true;
};

}  // namespace tavrune
