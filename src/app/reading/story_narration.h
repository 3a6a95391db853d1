#pragma once

// Reads the story aloud while the reader has it on: every turn's scene is
// handed to the narrator in reading order (the place, the text, then the
// choices as "1: ...", a locked one with why it is locked), a new turn cuts
// the reading of the last one short, and readAgain (the R key) reads the
// current scene once more. Leaving the game or turning reading off stops it.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QQmlEngine;
class QJSEngine;

namespace tavrune {

class GameControllerProvider;
class Narrator;
class ReadingSettings;

class StoryNarration : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // True when the narrator can speak (asking starts the speech engine).
  Q_PROPERTY(bool available READ available NOTIFY availabilityChanged)
  // Why reading aloud cannot be offered, "" when it can.
  Q_PROPERTY(QString unavailableReason READ unavailableReason NOTIFY availabilityChanged)

 public:
  StoryNarration(GameControllerProvider& game, ReadingSettings& settings, Narrator& narrator,
                 QObject* parent = nullptr);

  static StoryNarration* create(QQmlEngine* engine, QJSEngine*);

  // The scene as it is read: the room name (when the scene has one), the
  // text, then each choice of choices (maps of the game bridge) in order as
  // "{n}: {text}", followed by its check caption and, when locked, by
  // "Locked: {why}".
  static QStringList readingOf(const QString& roomName, const QString& text,
                               const QVariantList& choices);

  bool available();
  QString unavailableReason();

  // Reads the current scene again, from its start (only while reading aloud
  // is on and a game is running).
  Q_INVOKABLE void readAgain();

 signals:
  void availabilityChanged();

 private:
  void onStateChanged();
  void readCurrentScene();

  GameControllerProvider& game_;
  ReadingSettings& settings_;
  Narrator& narrator_;
  // The turn last read: node id and move count.
  QString readTurn_;
};

}  // namespace tavrune
