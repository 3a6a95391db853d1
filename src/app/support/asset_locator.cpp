#include "app/support/asset_locator.h"

#include <QFileInfo>

#include "app/support/asset_image_provider.h"

namespace tavrune {

bool AssetLocator::fileExists(const QString& path) {
  // A relative path would be looked up under the folder the program was
  // started from, and a picture would show or not depending on it.
  if (path.isEmpty() || QFileInfo(path).isRelative()) return false;
  const QFileInfo info(path);
  return info.exists() && !info.isDir();
}

QUrl AssetLocator::fileSource(const QString& path) {
  if (path.isEmpty() || QFileInfo(path).isRelative()) return {};
  return QUrl::fromLocalFile(path);
}

QUrl AssetLocator::assetSource(const QString& key) {
  QStringList segments = key.split(u'/');
  for (QString& segment : segments) {
    segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
  }
  return QUrl(QStringLiteral("image://%1/%2")
                  .arg(QString::fromLatin1(AssetImageProvider::kId), segments.join(u'/')));
}

}  // namespace tavrune
