/*
 * Turns game and settings changes into calls on the narrator. onStateChanged recognises a new turn
 * by comparing node id and move count with readTurn_, and readCurrentScene builds the parts with
 * readingOf and speaks them. The game, settings and narrator are held by reference and must
 * outlive this object.
 */
#include "app/reading/story_narration.h"

#include "app/game/game_controller_provider.h"
#include "app/reading/narrator.h"
#include "app/reading/reading_settings.h"
#include "app/support/injected_singleton.h"

namespace tavrune {

StoryNarration::StoryNarration(GameControllerProvider& game, ReadingSettings& settings,
                               Narrator& narrator, QObject* parent)
    : QObject(parent), game_(game), settings_(settings), narrator_(narrator) {
  connect(&game_, &GameControllerProvider::stateChanged, this, &StoryNarration::onStateChanged);
  connect(&narrator_, &Narrator::availabilityChanged, this, &StoryNarration::availabilityChanged);
  connect(&settings_, &ReadingSettings::speechRateChanged, this,
          [this] { narrator_.setRate(settings_.speechRate()); });
  connect(&settings_, &ReadingSettings::readAloudChanged, this, [this] {
    if (settings_.readAloud()) {
      readCurrentScene();
    } else {
      narrator_.stop();
    }
  });
  // The signal above reports only later changes, so the present rate is passed on once here.
  narrator_.setRate(settings_.speechRate());
}

StoryNarration* StoryNarration::create(QQmlEngine* engine, QJSEngine*) {
  return injectedSingleton<StoryNarration>(engine);
}

QStringList StoryNarration::readingOf(const QString& roomName, const QString& text,
                                      const QVariantList& choices) {
  QStringList parts;
  if (!roomName.trimmed().isEmpty()) parts.append(roomName.trimmed());
  if (!text.trimmed().isEmpty()) parts.append(text.trimmed());
  int number = 0;
  for (const QVariant& entry : choices) {
    const QVariantMap choice = entry.toMap();
    // The text is filled in last, so a "%1" inside it stays as written. A locked first choice can
    // read "1: Open the door. Strength 12. Locked: needs a key".
    QString line = QStringLiteral("%1: %2").arg(++number).arg(choice.value("text").toString().trimmed());
    const QString caption = choice.value("checkCaption").toString();
    if (!caption.isEmpty()) line += QStringLiteral(". ") + caption;
    // A map without an "available" entry reads as locked, since a missing value converts to false.
    if (!choice.value("available").toBool()) {
      const QString why = choice.value("lockText").toString();
      line += why.isEmpty() ? QStringLiteral(". Locked") : QStringLiteral(". Locked: ") + why;
    }
    parts.append(line);
  }
  return parts;
}

bool StoryNarration::available() { return narrator_.unavailableReason().isEmpty(); }

QString StoryNarration::unavailableReason() { return narrator_.unavailableReason(); }

void StoryNarration::onStateChanged() {
  if (!game_.isInGame()) {
    if (!readTurn_.isEmpty()) narrator_.stop();
    readTurn_.clear();
    return;
  }
  const QString turn = game_.currentNodeId() + QLatin1Char('#') + QString::number(game_.moves());
  // A state change within the same turn must not restart the reading. Coming back to a node after
  // more moves gives a new key, such as "cellar#5" after "cellar#3", and is read again.
  if (turn == readTurn_) return;
  readTurn_ = turn;
  if (settings_.readAloud()) readCurrentScene();
}

void StoryNarration::readCurrentScene() {
  if (!game_.isInGame()) return;
  // Recorded here as well, because turning reading on or asking for a repeat arrives without a
  // state change; the next one for this turn then leaves the voice alone.
  readTurn_ = game_.currentNodeId() + QLatin1Char('#') + QString::number(game_.moves());
  narrator_.speak(readingOf(game_.currentRoomName(), game_.situationPlainText(),
                            game_.allCurrentChoices()));
}

void StoryNarration::readAgain() {
  if (settings_.readAloud()) readCurrentScene();
}

}  // namespace tavrune
