#pragma once

// Pictures of the asset bundle for QML: "image://assets/<key>" shows the asset
// <key> (for instance image://assets/assets/characters/character.jpg). Loading
// and decoding run off the user-interface thread; a missing asset or a file
// that is not a picture gives the Image an error status.

#include <QQuickImageProvider>
#include <memory>

#include "services/asset_bundle.h"

namespace tavrune {

class AssetImageProvider : public QQuickImageProvider {
 public:
  static constexpr const char* kId = "assets";

  explicit AssetImageProvider(std::shared_ptr<const AssetBundle> bundle);

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

  // The centred part of a picture of that size that a box shows of it when
  // the picture is scaled to cover the box, with half as much again along
  // the side that is cut.
  static QRect shownPart(const QSize& picture, const QSize& box);

 private:
  std::shared_ptr<const AssetBundle> bundle_;
};

}  // namespace tavrune
