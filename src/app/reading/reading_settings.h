#pragma once

// The reader's comfort settings: the size of the story text, reading aloud
// and its speed, reduced motion and high contrast. Theme.qml derives sizes,
// faint colours and animation times from them, so the screens follow without
// knowing where the values come from. Every change is written at once to the
// settings box of the key-value store (when the store could be opened) and
// read back at the next start.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QVariantList>
#include <functional>
#include <string_view>

class QQmlEngine;
class QJSEngine;

namespace tavrune {

class KeyValueBox;

class ReadingSettings : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // Percent of the normal size of the story text and the choice cards.
  Q_PROPERTY(int textSizePercent READ textSizePercent NOTIFY textSizeChanged)
  // textSizePercent / 100, the factor Theme.scaled applies.
  Q_PROPERTY(qreal textScale READ textScale NOTIFY textSizeChanged)
  // Position of the text size in textSizeSteps.
  Q_PROPERTY(int textSizeStep READ textSizeStep WRITE setTextSizeStep NOTIFY textSizeChanged)
  Q_PROPERTY(QVariantList textSizeSteps READ textSizeSteps CONSTANT)
  Q_PROPERTY(int normalTextSizeStep READ normalTextSizeStep CONSTANT)
  Q_PROPERTY(bool readAloud READ readAloud WRITE setReadAloud NOTIFY readAloudChanged)
  // -1 (slowest) .. 0 (the voice's own speed) .. 1 (fastest).
  Q_PROPERTY(qreal speechRate READ speechRate WRITE setSpeechRate NOTIFY speechRateChanged)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY reducedMotionChanged)
  Q_PROPERTY(bool highContrast READ highContrast WRITE setHighContrast NOTIFY highContrastChanged)

 public:
  // The text sizes offered, in percent, smallest first.
  static constexpr int kTextSizes[] = {80, 90, 100, 110, 125, 150, 175, 200};
  static constexpr int kNormalStep = 2;

  // The keys of the settings box.
  static constexpr std::string_view kTextSizeKey = "text_size";
  static constexpr std::string_view kReadAloudKey = "read_aloud";
  static constexpr std::string_view kSpeechRateKey = "speech_rate";
  static constexpr std::string_view kReducedMotionKey = "reduced_motion";
  static constexpr std::string_view kHighContrastKey = "high_contrast";

  using Log = std::function<void(std::string_view)>;

  // No default argument: QML builds a default-constructible singleton itself
  // instead of asking create() for the one the program made.
  explicit ReadingSettings(QObject* parent);

  static ReadingSettings* create(QQmlEngine* engine, QJSEngine*);

  // Reads the stored settings from box (a text box) and keeps writing every
  // change to it. A stored value that does not read is left at its default,
  // with one line through log; so is a write that fails. Null: the settings
  // live for this run only.
  void attach(KeyValueBox* box, Log log);

  // What the desktop asks for, where it can be told: applied unless the
  // reader has chosen reduced motion themselves (a stored value wins).
  void applyDesktopReducedMotion(bool reduced);

  int textSizePercent() const { return kTextSizes[textSizeStep_]; }
  qreal textScale() const { return textSizePercent() / 100.0; }
  int textSizeStep() const { return textSizeStep_; }
  void setTextSizeStep(int step);
  QVariantList textSizeSteps() const;
  int normalTextSizeStep() const { return kNormalStep; }
  bool readAloud() const { return readAloud_; }
  void setReadAloud(bool on);
  qreal speechRate() const { return speechRate_; }
  void setSpeechRate(qreal rate);
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool on);
  bool highContrast() const { return highContrast_; }
  void setHighContrast(bool on);

  // Ctrl+= / Ctrl+- / Ctrl+0: one step larger, one step smaller, normal.
  Q_INVOKABLE void enlargeText();
  Q_INVOKABLE void shrinkText();
  Q_INVOKABLE void resetTextSize();

 signals:
  void textSizeChanged();
  void readAloudChanged();
  void speechRateChanged();
  void reducedMotionChanged();
  void highContrastChanged();

 private:
  void store(std::string_view key, const std::string& value);
  void load();

  KeyValueBox* box_ = nullptr;
  Log log_;
  int textSizeStep_ = kNormalStep;
  bool readAloud_ = false;
  qreal speechRate_ = 0;
  bool reducedMotion_ = false;
  // True once the reader chose (or the store holds) reduced motion.
  bool reducedMotionChosen_ = false;
  bool highContrast_ = false;
};

}  // namespace tavrune
