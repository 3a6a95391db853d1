#include "app/support/asset_image_provider.h"

#include <QUrl>

namespace tavrune {

AssetImageProvider::AssetImageProvider(std::shared_ptr<const AssetBundle> bundle)
    : QQuickImageProvider(QQuickImageProvider::Image,
                          QQmlImageProviderBase::ForceAsynchronousImageLoading),
      bundle_(std::move(bundle)) {}

QImage AssetImageProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requestedSize) {
  QImage image;
  try {
    const std::string key = QUrl::fromPercentEncoding(id.toUtf8()).toStdString();
    const std::vector<std::uint8_t> bytes = bundle_->loadBytes(key);
    image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
  } catch (const AssetNotFound&) {
    // A null image: the Image shows its error status and the caller its fallback.
  }
  if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty()) {
    image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  }
  if (size) *size = image.size();
  return image;
}

}  // namespace tavrune
