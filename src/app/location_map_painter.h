#pragma once

// Draws the location map: the grid, the passages (two-way plain lines,
// one-way gold lines with an arrowhead at the middle) and the rooms
// (octagons with a two-line label; the current room filled lighter, ringed
// in gold, with a blurred gold glow and a dot).
//
// Only what the viewport shows is drawn: the geometry of every room and
// passage is worked out once per scene, and a frame visits each shape's
// bounding box only. Labels are laid out the first time a room is drawn, and
// the glow is blurred once per scale, so a frame while panning a map of
// thousands of rooms costs about what the visible rooms cost.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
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

  void drawRoom(QPainter& painter, const RoomShape& room, qreal deviceScale) const;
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
};

}  // namespace tavrune
