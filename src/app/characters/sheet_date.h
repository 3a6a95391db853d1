#pragma once

// How the character screens show a saved time stamp.

#include <QString>

namespace tavrune {

// An ISO 8601 date and time as "{year}-{MM}-{dd} {HH}:{mm}" in local time (a
// time with a zone is converted to local time). A text that does not read is
// shown up to its first "." with every "T" as a space; an empty text stays empty.
QString sheetDate(const QString& text);

}  // namespace tavrune
