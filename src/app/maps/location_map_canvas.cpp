/*
 * Keeps the viewer's pan and zoom over a map model's scene and paints it through painter_. A new
 * revision of the model runs takeScene, which hands graph and scene to the painter and asks for a
 * repaint while view_ stays as it was. Pans and zooms change view_, clamp it, emit
 * transformChanged and ask for a repaint; paint then works on a copy of view_ with the current
 * canvasX filled in.
 */
#include "app/maps/location_map_canvas.h"

#include <QPainter>
#include <QQuickWindow>
#include <algorithm>

namespace tavrune {

LocationMapCanvas::LocationMapCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void LocationMapCanvas::setMap(LocationMapModel* map) {
  if (map_ == map) return;
  QObject::disconnect(revisionConnection_);
  map_ = map;
  if (map_) {
    revisionConnection_ =
        connect(map_, &LocationMapModel::revisionChanged, this, &LocationMapCanvas::takeScene);
  }
  takeScene();
  emit mapChanged();
}

void LocationMapCanvas::takeScene() {
  if (map_)
    painter_.setScene(map_->graph(), map_->scene());
  else
    painter_.setScene(nullptr, {});
  emit transformChanged();  // the canvas's place follows the layout's width
  update();
}

qreal LocationMapCanvas::canvasX() const {
  const qreal layoutWidth = map_ ? map_->canvasWidth() : 0;
  return (width() - std::min(layoutWidth, width())) / 2;
}

LocationMapPainter::View LocationMapCanvas::currentView() const {
  LocationMapPainter::View view = view_;
  view.canvasX = canvasX();
  return view;
}

QPointF LocationMapCanvas::mapFromCanvas(QPointF point) const {
  return {view_.zoom * (canvasX() + point.x()) + view_.panX, view_.zoom * point.y() + view_.panY};
}

void LocationMapCanvas::clampPan() {
  // What may be shown: the canvas and every room, plus a margin all round.
  const QSizeF area(width(), height());
  QRectF bounds = painter_.canvasRect(area) | painter_.contentRect();
  bounds.adjust(-kPanMargin, -kPanMargin, kPanMargin, kPanMargin);
  const double z = view_.zoom;
  // low puts the bounds' far edge on the area's far edge, high the near edge on the near one.
  // Bounds from -200 to 500 with canvasX 350 in an area 1000 wide at zoom 1 give start 150 and end
  // 850, so low is 150 and high -150: bounds smaller than the area reverse the two, and std::clamp
  // needs them in order.
  auto clampAxis = [](double pan, double start, double end, double extent) {
    // start and end: the bounds' edges in item units before panning.
    const double low = extent - end;
    const double high = -start;
    return low <= high ? std::clamp(pan, low, high) : std::clamp(pan, high, low);
  };
  view_.panX = clampAxis(view_.panX, z * (canvasX() + bounds.left()),
                         z * (canvasX() + bounds.right()), area.width());
  view_.panY = clampAxis(view_.panY, z * bounds.top(), z * bounds.bottom(), area.height());
}

void LocationMapCanvas::panBy(qreal dx, qreal dy) {
  view_.panX += dx;
  view_.panY += dy;
  clampPan();
  emit transformChanged();
  update();
}

void LocationMapCanvas::zoomBy(qreal factor, QPointF around) {
  // Written as a negation so that NaN is turned away along with zero and negative factors.
  if (!(factor > 0)) return;
  const double zoom = std::clamp(view_.zoom * factor, kMinZoom, kMaxZoom);
  // Taken from the clamped zoom, so at a limit the ratio is 1 and the pan stays. Zoom 2 times 2
  // gives 2.5 and ratio 1.25; around 100, a panX of 20 becomes 0.
  const double ratio = zoom / view_.zoom;
  view_.panX = around.x() - (around.x() - view_.panX) * ratio;
  view_.panY = around.y() - (around.y() - view_.panY) * ratio;
  view_.zoom = zoom;
  clampPan();
  emit transformChanged();
  update();
}

bool LocationMapCanvas::fitToCurrentRoom() {
  if (!map_) return false;
  const QVariant move = map_->fitTranslation(width(), height());
  if (!move.isValid()) return false;
  // The fit places canvas points in the area; the canvas itself stands at canvasX.
  const QPointF translation = move.toPointF();
  view_ = {translation.x() - canvasX(), translation.y(), 1, 0};
  emit transformChanged();
  update();
  return true;
}

void LocationMapCanvas::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // canvasX depends on the width, so a resize moves the canvas even with the pan unchanged.
  if (newGeometry.size() != oldGeometry.size()) emit transformChanged();
}

void LocationMapCanvas::paint(QPainter* painter) {
  const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  painter_.setBackground(fillColor());
  painter_.paint(*painter, QSizeF(width(), height()), currentView(), ratio);
}

}  // namespace tavrune
