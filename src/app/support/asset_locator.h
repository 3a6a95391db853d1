#pragma once

// What DynamicAssetImage asks of the platform: whether a file exists right now
// (a synchronous check on the user-interface thread) and the image sources of
// a file path and of an asset key (served by AssetImageProvider). Only an
// absolute path names a file: the program builds every picture path on its
// documents folder, the campaign's folder or the asset bundle, so a relative
// one has nothing to be relative to but the working folder, and is shown as
// missing instead.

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

  // True when a regular file exists at path, an absolute path.
  Q_INVOKABLE static bool fileExists(const QString& path);
  // The image source of an absolute file path; empty for a relative one.
  Q_INVOKABLE static QUrl fileSource(const QString& path);
  // The image source of an asset key ("assets/..."), each path segment percent-encoded.
  Q_INVOKABLE static QUrl assetSource(const QString& key);
};

}  // namespace tavrune
