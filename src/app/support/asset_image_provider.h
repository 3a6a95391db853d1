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

 private:
  std::shared_ptr<const AssetBundle> bundle_;
};

}  // namespace tavrune
