#pragma once

// The soft shadow of a rounded rectangle, as a mesh of coloured vertices: the
// rectangle's inside, then rings around its edge out to `blur` beyond it, each
// vertex carrying the shadow's strength at its distance from the edge. The
// scene graph draws it with its plain vertex-colour material, the one its
// rectangles without rounded corners use anyway, so the shadow needs no
// shader program of its own and only the fading band is shaded ring by ring.
//
// Lay the item out as the rectangle grown by `blur` on every side: the colour
// is full inside the rectangle inset by `blur` and fades out (smoothstep) to
// nothing at `blur` outside its edge.

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QQuickItem>

namespace tavrune {

class SoftShadow : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

  // The corner radius of the rectangle casting the shadow.
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
  // How far the shadow fades on either side of the rectangle's edge.
  Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY blurChanged)
  // The colour where the shadow is full (its alpha is the shadow's darkest).
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

 public:
  explicit SoftShadow(QQuickItem* parent = nullptr);

  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  qreal blur() const { return blur_; }
  void setBlur(qreal blur);
  QColor color() const { return color_; }
  void setColor(const QColor& color);

  // The share of the colour (0 to 1) at a signed distance from the
  // rectangle's edge (negative inside): 1 - smoothstep(-blur, blur, distance).
  static qreal strengthAt(qreal distance, qreal blur);

 signals:
  void radiusChanged();
  void blurChanged();
  void colorChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  qreal radius_ = 0;
  qreal blur_ = 12;
  QColor color_ = QColor::fromRgbF(0, 0, 0, 0.45f);
};

}  // namespace tavrune
