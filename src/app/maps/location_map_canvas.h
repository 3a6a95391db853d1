#pragma once

// The pannable, zoomable location map: a painted item the size of the map
// area that draws the scene of a LocationMapModel through LocationMapPainter.
// It holds the viewer's transformation (pan and zoom, zoom kept between 0.4
// and 2.5); the user's pans and zooms stay in force when the scene changes.
// The canvas is laid out as wide as the layout but no wider than the area,
// centred across it; the user may pan up to 200 units beyond what it shows.

#include <QtQml/qqmlregistration.h>

#include <QPointF>
#include <QQuickPaintedItem>

#include "app/maps/location_map_model.h"
#include "app/maps/location_map_painter.h"

namespace tavrune {

class LocationMapCanvas : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(tavrune::LocationMapModel* map READ map WRITE setMap NOTIFY mapChanged)
  Q_PROPERTY(qreal panX READ panX NOTIFY transformChanged)
  Q_PROPERTY(qreal panY READ panY NOTIFY transformChanged)
  Q_PROPERTY(qreal zoom READ zoom NOTIFY transformChanged)
  Q_PROPERTY(qreal canvasX READ canvasX NOTIFY transformChanged)

 public:
  static constexpr qreal kMinZoom = 0.4;
  static constexpr qreal kMaxZoom = 2.5;
  static constexpr qreal kPanMargin = 200;

  explicit LocationMapCanvas(QQuickItem* parent = nullptr);

  LocationMapModel* map() const { return map_; }
  void setMap(LocationMapModel* map);
  qreal panX() const { return view_.panX; }
  qreal panY() const { return view_.panY; }
  qreal zoom() const { return view_.zoom; }
  // Where the canvas's left edge stands in the area at zoom 1.
  qreal canvasX() const;

  // Moves the map by a distance in item pixels, within the pan limits.
  Q_INVOKABLE void panBy(qreal dx, qreal dy);
  // Zooms by a factor around a point of the item, within 0.4 to 2.5.
  Q_INVOKABLE void zoomBy(qreal factor, QPointF around);
  // Brings the current room into view at zoom 1 (see fitMapWithCurrentLocation);
  // false when there is nothing to fit or the item has no size.
  Q_INVOKABLE bool fitToCurrentRoom();
  // Where a canvas point stands in the item.
  Q_INVOKABLE QPointF mapFromCanvas(QPointF point) const;

  void paint(QPainter* painter) override;

 signals:
  void mapChanged();
  void transformChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void takeScene();
  void clampPan();
  LocationMapPainter::View currentView() const;

  LocationMapModel* map_ = nullptr;
  QMetaObject::Connection revisionConnection_;
  LocationMapPainter painter_;
  LocationMapPainter::View view_;  // canvasX is worked out at drawing time
};

}  // namespace tavrune
