/*
 * Speaks through one QTextToSpeech object, created by the first call that needs to know whether
 * speech works. ensureEngine leaves its outcome in speech_ and reason_, and the engine is ready
 * only when speech_ is set and reason_ is empty. stop and setRate do not start an engine.
 */
#include "app/reading/speech_narrator.h"

#include <QTextToSpeech>

namespace tavrune {

SpeechNarrator::SpeechNarrator(QObject* parent) : Narrator(parent) {}

SpeechNarrator::~SpeechNarrator() {
  if (speech_) speech_->stop();
}

bool SpeechNarrator::ensureEngine() {
  // The first outcome is kept: a failed start is not tried again by this object.
  if (started_) return speech_ != nullptr && reason_.isEmpty();
  started_ = true;
  if (QTextToSpeech::availableEngines().isEmpty()) {
    reason_ = QStringLiteral("No speech engine is installed on this computer.");
    return false;
  }
  speech_ = new QTextToSpeech(this);
  if (speech_->state() == QTextToSpeech::Error) {
    reason_ = QStringLiteral("The speech engine could not be started: %1").arg(speech_->errorString());
    return false;
  }
  if (speech_->availableVoices().isEmpty()) {
    reason_ = QStringLiteral("The speech engine has no voice to read with.");
    return false;
  }
  // Hands over a rate that was set before the engine existed.
  speech_->setRate(rate_);
  // An engine that fails later (its service ended) says so from then on.
  connect(speech_, &QTextToSpeech::errorOccurred, this,
          [this](QTextToSpeech::ErrorReason reason, const QString& text) {
            // Other errors, such as a failed playback, leave reason_ alone, so the next speak
            // tries again.
            if (reason != QTextToSpeech::ErrorReason::Initialization &&
                reason != QTextToSpeech::ErrorReason::Configuration) {
              return;
            }
            reason_ = QStringLiteral("The speech engine stopped working: %1").arg(text);
            emit availabilityChanged();
          });
  return true;
}

QString SpeechNarrator::unavailableReason() {
  ensureEngine();
  return reason_;
}

QString SpeechNarrator::utterance(const QStringList& parts) {
  QStringList lines;
  for (QString part : parts) {
    part = part.trimmed();
    if (part.isEmpty()) continue;
    const QChar last = part.back();
    // "The cellar" becomes "The cellar.", while "Who is there?" stays as it is.
    if (!last.isPunct()) part += QLatin1Char('.');
    lines.append(part);
  }
  return lines.join(QLatin1Char('\n'));
}

void SpeechNarrator::speak(const QStringList& parts) {
  if (!ensureEngine()) return;
  // Stops the old reading even when the new parts turn out to be empty.
  speech_->stop();
  const QString text = utterance(parts);
  if (!text.isEmpty()) speech_->say(text);
}

void SpeechNarrator::stop() {
  if (speech_) speech_->stop();
}

void SpeechNarrator::setRate(double rate) {
  rate_ = rate;
  if (speech_) speech_->setRate(rate);
}

}  // namespace tavrune
