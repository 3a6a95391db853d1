#pragma once

// A narrator that records what it is asked to read instead of speaking, so
// the tests of reading aloud need no audio. It can play an engine that is
// missing.

#include <QStringList>
#include <QVariantList>

#include "app/reading/narrator.h"

namespace tavrune::test {

class FakeNarrator final : public Narrator {
  Q_OBJECT

 public:
  using Narrator::Narrator;

  QString unavailableReason() override { return reason; }
  void speak(const QStringList& parts) override { readings.append(QVariant(parts)); }
  void stop() override { ++stops; }
  void setRate(double value) override { rate = value; }

  // Plays an engine that is missing ("" again: one that works).
  void setUnavailable(const QString& why) {
    reason = why;
    emit availabilityChanged();
  }

  QString reason;
  // Every reading, oldest first, each a list of its parts.
  QVariantList readings;
  int stops = 0;
  double rate = 0;
};

}  // namespace tavrune::test
