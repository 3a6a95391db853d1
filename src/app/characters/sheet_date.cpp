#include "app/characters/sheet_date.h"

#include <QDateTime>
#include <QRegularExpression>

namespace tavrune {

QString sheetDate(const QString& text) {
  // Time stamps carry microseconds; Qt keeps milliseconds and would round
  // 59.9996 up into the next minute, so the extra digits are cut first.
  static const QRegularExpression extraDigits(QStringLiteral("([.,]\\d{3})\\d+"));
  QString trimmed = text;
  trimmed.replace(extraDigits, QStringLiteral("\\1"));
  const QDateTime read = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
  if (read.isValid()) {
    const QDateTime local = read.toLocalTime();
    return QString::number(local.date().year()) + local.toString(QStringLiteral("-MM-dd HH:mm"));
  }
  QString shown = text.left(text.indexOf(QLatin1Char('.')));
  shown.replace(QLatin1Char('T'), QLatin1Char(' '));
  return shown;
}

}  // namespace tavrune
