#include "app/support/asset_locator.h"

#include <QFileInfo>

#include "app/support/asset_image_provider.h"

namespace tavrune {

bool AssetLocator::fileExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.exists() && !info.isDir();
}

QUrl AssetLocator::fileSource(const QString& path) {
  return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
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
