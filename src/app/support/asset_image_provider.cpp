#include "app/support/asset_image_provider.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

namespace tavrune {

AssetImageProvider::AssetImageProvider(std::shared_ptr<const AssetBundle> bundle)
    : QQuickImageProvider(QQuickImageProvider::Image,
                          QQmlImageProviderBase::ForceAsynchronousImageLoading),
      bundle_(std::move(bundle)) {}

QRect AssetImageProvider::shownPart(const QSize& picture, const QSize& box) {
  if (picture.isEmpty() || box.isEmpty()) return QRect(QPoint(0, 0), picture);
  // The largest part of the box's proportions that fits the picture, centred:
  // what a picture scaled to cover the box shows of itself.
  QSize part = picture;
  if (static_cast<qint64>(picture.width()) * box.height() >
      static_cast<qint64>(picture.height()) * box.width()) {
    part.setWidth(static_cast<int>(
        (static_cast<qint64>(picture.height()) * box.width() + box.height() - 1) / box.height()));
  } else {
    part.setHeight(static_cast<int>(
        (static_cast<qint64>(picture.width()) * box.height() + box.width() - 1) / box.width()));
  }
  // Half as much again along the cut side: a box made up to a third
  // narrower (or, cut at its sides, lower) still finds what it shows in the
  // part decoded for it, so a resize shows the same picture while the part
  // for the new box is decoded.
  if (part.width() < picture.width()) part.setWidth(part.width() + part.width() / 2);
  if (part.height() < picture.height()) part.setHeight(part.height() + part.height() / 2);
  part = part.boundedTo(picture);
  return QRect(QPoint((picture.width() - part.width()) / 2, (picture.height() - part.height()) / 2),
               part);
}

QImage AssetImageProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requestedSize) {
  QImage image;
  try {
    const std::string key = QUrl::fromPercentEncoding(id.toUtf8()).toStdString();
    const std::vector<std::uint8_t> bytes = bundle_->loadBytes(key);
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A requested size is the box the picture covers: only the part of the
    // picture the box shows is decoded, at the picture's own scale, so a wide
    // card holds a band of its cover and not the whole picture.
    if (requestedSize.width() > 0 && requestedSize.height() > 0) {
      const QSize picture = reader.size();
      const QRect part = shownPart(picture, requestedSize);
      if (picture.isValid() && part.size() != picture) reader.setClipRect(part);
    }
    image = reader.read();
  } catch (const AssetNotFound&) {
    // A null image: the Image shows its error status and the caller its fallback.
  }
  if (size) *size = image.size();
  return image;
}

}  // namespace tavrune
