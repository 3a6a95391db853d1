#pragma once

// Draws the location map: the grid, the passages (two-way plain lines,
// one-way gold lines with an arrowhead at the middle) and the rooms
// (octagons with a two-line label; the current room filled lighter, ringed
// in gold, with a blurred gold glow and a dot).
//
// The geometry of every room and passage is worked out once per scene (rooms
// that share a cell, and passages between the same cells, once). The map is
// drawn into tiles of 256 by 256 device pixels at the current zoom, kept
// until the scene or the zoom changes; a frame only places the tiles the
// viewport needs and draws the few that come into view, each visiting only
// the shapes that cross it. So a frame while panning a map of thousands of
// rooms costs about a copy of the viewport, however many passages cross it.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "maps/location_graph.h"
#include "maps/location_map_scene.h"

class QPainter;

namespace tavrune {

class LocationMapPainter {
 public:
  // Where the canvas stands in the viewer: viewer point = zoom * (canvasX + x,
  // y) + (panX, panY) for a canvas point (x, y).
  struct View {
    double panX = 0;
    double panY = 0;
    double zoom = 1;
    double canvasX = 0;
  };

  LocationMapPainter();

  // The colour behind the map (tiles are opaque).
  void setBackground(const QColor& colour);

  // Takes the scene to draw; the graph names its rooms.
  void setScene(std::shared_ptr<const LocationGraph> graph, const LocationMapScene& scene);

  // Draws the part of the map that a viewport of the given size shows.
  void paint(QPainter& painter, const QSizeF& viewport, const View& view, qreal devicePixelRatio);

  // The layout's canvas (at least as tall as the viewport), in canvas units.
  QRectF canvasRect(const QSizeF& viewport) const;
  // Every drawn shape's bounds, in canvas units (empty without rooms).
  QRectF contentRect() const { return contentRect_; }

  // Room label lines as drawn: at most two, within 60 units, the second cut
  // with "..." when the name is longer.
  QStringList labelLines(const QString& name, bool current) const;

 private:
  struct RoomShape {
    QPointF centre;
    QString name;
    bool current = false;
    mutable std::optional<QStringList> label;
  };
  struct PassageShape {
    QLineF line;
    QPolygonF arrow;  // empty for a two-way passage
    QRectF bounds;
  };

  using TileKey = std::pair<std::int64_t, std::int64_t>;  // column, row
  struct TileKeyHash {
    std::size_t operator()(const TileKey& key) const {
      return std::hash<std::int64_t>{}(key.first * 1'000'003 + key.second);
    }
  };
  static constexpr int kTilePixels = 256;
  static constexpr std::size_t kMaxTiles = 96;

  // Draws everything within an area of the canvas; the painter is in canvas units.
  void drawContent(QPainter& painter, const QRectF& visible, qreal deviceScale) const;
  void drawRoom(QPainter& painter, const RoomShape& room, qreal deviceScale) const;
  const QImage& tile(std::int64_t column, std::int64_t row, qreal zoom, qreal devicePixelRatio);
  void clearTiles();
  const QImage& glowImage(qreal deviceScale) const;

  std::vector<RoomShape> rooms_;
  std::vector<PassageShape> passages_;
  double canvasWidth_ = 0;
  double canvasHeight_ = 0;
  QRectF contentRect_;
  QFont labelFont_;
  QFont currentLabelFont_;
  mutable QImage glow_;
  mutable qreal glowScale_ = 0;
  QColor background_{0x0B, 0x11, 0x20};
  // Drawn tiles, most recently used first.
  std::list<TileKey> tileOrder_;
  std::unordered_map<TileKey, std::pair<QImage, std::list<TileKey>::iterator>, TileKeyHash> tiles_;
  qreal tileZoom_ = 0;
  qreal tileRatio_ = 0;
};

}  // namespace tavrune
