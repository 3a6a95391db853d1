/*
 * Keeps the settings in memory and mirrors them as text in a key-value box. attach sets the box
 * and runs load, which passes each stored value through the public setter, so clamping, rounding
 * and change signals apply to stored values too. On a change, a setter updates its member, writes
 * it and then emits, so slots already see the new value. Reduced motion has a second source, the
 * desktop, which counts only until reducedMotionChosen_ is set.
 */
#include "app/reading/reading_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <optional>
#include <string>

#include "app/support/injected_singleton.h"
#include "app/support/key_value_store.h"

namespace tavrune {

namespace {

constexpr int kStepCount = static_cast<int>(std::size(ReadingSettings::kTextSizes));

// Accepts exactly the two words the setters write; "True" or "1" gives nullopt, which load logs as
// ignored.
std::optional<bool> parseFlag(const std::string& text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

std::optional<double> parseNumber(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  // The whole text must be a number: "110%" stops before its end and is refused. from_chars also
  // reads "inf" and "nan", hence the finite test.
  if (error != std::errc() || last != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The step whose size is nearest to percent (the smaller one on a tie).
int nearestStep(double percent) {
  int best = 0;
  for (int step = 1; step < kStepCount; ++step) {
    // The strict comparison keeps the earlier step on a tie: 105 is 5 away from both 100 and 110,
    // so step 2 stays.
    if (std::abs(ReadingSettings::kTextSizes[step] - percent) <
        std::abs(ReadingSettings::kTextSizes[best] - percent)) {
      best = step;
    }
  }
  return best;
}

// Rates move in tenths, so a stored rate reads back exactly as it was set.
double roundedRate(double rate) { return std::round(std::clamp(rate, -1.0, 1.0) * 10.0) / 10.0; }

// Writes the shortest text that parseNumber turns back into the same double, such as "0.3",
// whatever the locale.
std::string numberText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

ReadingSettings::ReadingSettings(QObject* parent) : QObject(parent) {}

ReadingSettings* ReadingSettings::create(QQmlEngine* engine, QJSEngine*) {
  return injectedSingleton<ReadingSettings>(engine);
}

void ReadingSettings::attach(KeyValueBox* box, Log log) {
  // The box is borrowed, not owned: it must outlive this object or be detached with
  // attach(nullptr).
  box_ = box;
  log_ = std::move(log);
  if (box_) load();
}

void ReadingSettings::load() {
  // The box is set aside while the stored values are applied, so that
  // applying them writes nothing back.
  KeyValueBox* box = box_;
  box_ = nullptr;
  // Uses the captured box because box_ is null by now. A missing key and a value that is not a
  // string both give nullopt silently; only a failed read is logged.
  auto read = [this, box](std::string_view key) -> std::optional<std::string> {
    try {
      const auto value = box->get(key);
      if (!value) return std::nullopt;
      if (const auto* text = std::get_if<std::string>(&*value)) return *text;
    } catch (const std::exception& error) {
      if (log_) log_(std::string("[ReadingSettings] Could not read ") + std::string(key) + ": " + error.what());
      return std::nullopt;
    }
    return std::nullopt;
  };
  auto ignored = [this](std::string_view key, const std::string& text) {
    if (log_) {
      log_("[ReadingSettings] Ignoring the stored " + std::string(key) + " \"" + text +
           "\": keeping the default");
    }
  };

  if (const auto text = read(kTextSizeKey)) {
    if (const auto percent = parseNumber(*text)) {
      // The store holds a percentage, not a step, so a size that is not on offer still finds a
      // place: 120 becomes step 4 (125).
      setTextSizeStep(nearestStep(*percent));
    } else {
      ignored(kTextSizeKey, *text);
    }
  }
  if (const auto text = read(kReadAloudKey)) {
    if (const auto on = parseFlag(*text)) setReadAloud(*on); else ignored(kReadAloudKey, *text);
  }
  if (const auto text = read(kSpeechRateKey)) {
    if (const auto rate = parseNumber(*text)) setSpeechRate(*rate); else ignored(kSpeechRateKey, *text);
  }
  if (const auto text = read(kReducedMotionKey)) {
    // Going through the setter also sets reducedMotionChosen_, even when the stored value equals
    // the current one. That is how a stored choice outranks the desktop's answer.
    if (const auto on = parseFlag(*text)) setReducedMotion(*on); else ignored(kReducedMotionKey, *text);
  }
  if (const auto text = read(kHighContrastKey)) {
    if (const auto on = parseFlag(*text)) setHighContrast(*on); else ignored(kHighContrastKey, *text);
  }
  // Must come after the last setter call; until box_ is back, changes are not written.
  box_ = box;
}

void ReadingSettings::store(std::string_view key, const std::string& value) {
  if (!box_) return;
  try {
    // A failed write is logged and goes no further: the member has already changed, so the setting
    // holds for this run and the setter still emits.
    box_->put(key, value);
  } catch (const std::exception& error) {
    if (log_) {
      log_(std::string("[ReadingSettings] Could not keep ") + std::string(key) + ": " + error.what());
    }
  }
}

void ReadingSettings::applyDesktopReducedMotion(bool reduced) {
  if (reducedMotionChosen_ || reduced == reducedMotion_) return;
  // Neither stored nor marked as chosen, so the desktop's wish does not become the reader's choice
  // and a later answer can still change it.
  reducedMotion_ = reduced;
  emit reducedMotionChanged();
}

void ReadingSettings::setTextSizeStep(int step) {
  // The clamp lets enlargeText and shrinkText step blindly: at either end the step stays the same
  // and nothing is written or emitted.
  step = std::clamp(step, 0, kStepCount - 1);
  if (step == textSizeStep_) return;
  textSizeStep_ = step;
  store(kTextSizeKey, std::to_string(textSizePercent()));
  emit textSizeChanged();
}

QVariantList ReadingSettings::textSizeSteps() const {
  QVariantList steps;
  for (int percent : kTextSizes) steps.append(percent);
  return steps;
}

void ReadingSettings::setReadAloud(bool on) {
  if (on == readAloud_) return;
  readAloud_ = on;
  store(kReadAloudKey, on ? "true" : "false");
  emit readAloudChanged();
}

void ReadingSettings::setSpeechRate(qreal rate) {
  // NaN must stop here: it would pass through the clamp and, being unequal to itself, count as a
  // change every time.
  if (!std::isfinite(rate)) return;
  rate = roundedRate(rate);
  // Compared after rounding, so moving from 0.3 to 0.32 writes and emits nothing.
  if (rate == speechRate_) return;
  speechRate_ = rate;
  store(kSpeechRateKey, numberText(rate));
  emit speechRateChanged();
}

void ReadingSettings::setReducedMotion(bool on) {
  reducedMotionChosen_ = true;
  if (on == reducedMotion_) {
    // Chosen now even when it matches what the desktop asked for.
    store(kReducedMotionKey, on ? "true" : "false");
    return;
  }
  reducedMotion_ = on;
  store(kReducedMotionKey, on ? "true" : "false");
  emit reducedMotionChanged();
}

void ReadingSettings::setHighContrast(bool on) {
  if (on == highContrast_) return;
  highContrast_ = on;
  store(kHighContrastKey, on ? "true" : "false");
  emit highContrastChanged();
}

void ReadingSettings::enlargeText() { setTextSizeStep(textSizeStep_ + 1); }
void ReadingSettings::shrinkText() { setTextSizeStep(textSizeStep_ - 1); }
void ReadingSettings::resetTextSize() { setTextSizeStep(kNormalStep); }

}  // namespace tavrune
