#pragma once

// What reads the story aloud. The window speaks through the desktop's speech
// engine (SpeechNarrator); tests hand a recording narrator to StoryNarration
// instead, so they need no audio.

#include <QObject>
#include <QString>
#include <QStringList>

namespace tavrune {

class Narrator : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // "" when the narrator can speak; otherwise why it cannot, in words for
  // the reader. May start the speech engine on first use.
  virtual QString unavailableReason() = 0;
  // Stops whatever is being read and reads parts, in order.
  virtual void speak(const QStringList& parts) = 0;
  virtual void stop() = 0;
  // -1 (slowest) .. 0 (the voice's own speed) .. 1 (fastest).
  virtual void setRate(double rate) = 0;

 signals:
  // The engine became usable or unusable.
  void availabilityChanged();
};

}  // namespace tavrune
