#pragma once

// The narrator of the window: Qt's TextToSpeech over the desktop's speech
// engine (speech-dispatcher on Linux). The engine is started on first use,
// not at start-up, so a program that never reads aloud never waits for it.

#include <memory>

#include "app/reading/narrator.h"

class QTextToSpeech;

namespace tavrune {

class SpeechNarrator final : public Narrator {
  Q_OBJECT

 public:
  explicit SpeechNarrator(QObject* parent = nullptr);
  ~SpeechNarrator() override;

  QString unavailableReason() override;
  void speak(const QStringList& parts) override;
  void stop() override;
  void setRate(double rate) override;

  // The parts of one reading as one text: each part ends a sentence and
  // starts a line, so the voice pauses between them.
  static QString utterance(const QStringList& parts);

 private:
  // Starts the engine once; false when there is none to speak with.
  bool ensureEngine();

  QTextToSpeech* speech_ = nullptr;
  bool started_ = false;
  QString reason_;
  double rate_ = 0;
};

}  // namespace tavrune
