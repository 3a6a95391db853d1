#pragma once

// What DynamicAssetImage asks of the platform: whether a file exists right now
// (a synchronous check on the user-interface thread) and the image sources of
// a file path and of an asset key (served by AssetImageProvider).

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavrune {

class AssetLocator : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  // True when a regular file exists at path (absolute or relative to the working folder).
  Q_INVOKABLE static bool fileExists(const QString& path);
  // The image source of a file path.
  Q_INVOKABLE static QUrl fileSource(const QString& path);
  // The image source of an asset key ("assets/..."), each path segment percent-encoded.
  Q_INVOKABLE static QUrl assetSource(const QString& key);
};

}  // namespace tavrune
