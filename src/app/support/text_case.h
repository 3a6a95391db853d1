#pragma once

// The core's locale-independent Unicode case mapping for the screens, so that
// a caption a view upper-cases itself reads as the ones the core upper-cases
// ("straße" gives "STRASSE" on every machine, whatever its language).

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrune {

class TextCase : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE static QString upper(const QString& text);
};

}  // namespace tavrune
