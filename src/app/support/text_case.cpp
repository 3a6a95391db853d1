/*
 * Upper-cases screen text through the core's case mapping, converting to UTF-8 and back.
 */
#include "text_case.h"

#include "text/unicode_case.h"

namespace tavrune {

QString TextCase::upper(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return QString::fromStdString(toUpperUnicode(std::string_view(utf8.constData(), utf8.size())));
}

}  // namespace tavrune
