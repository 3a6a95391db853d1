#include "app/support/soft_shadow.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavrune {

namespace {

// At most this many rings, however wide the blur: past that the rings are
// spaced more than a pixel apart (the strength between them is interpolated).
constexpr int kMaxRings = 64;

// Points per quarter circle for a corner of radius `radius`, so that a chord
// strays at most about a tenth of a pixel from the arc.
int cornerSegments(qreal radius) {
  if (radius <= 0.5) return 1;
  const qreal step = 2 * std::acos(std::max<qreal>(0, 1 - 0.1 / radius));
  return std::clamp(static_cast<int>(std::ceil((std::numbers::pi / 2) / step)), 1, 32);
}

}  // namespace

SoftShadow::SoftShadow(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void SoftShadow::setRadius(qreal radius) {
  if (qFuzzyCompare(radius_, radius)) return;
  radius_ = radius;
  emit radiusChanged();
  update();
}

void SoftShadow::setBlur(qreal blur) {
  if (qFuzzyCompare(blur_, blur)) return;
  blur_ = blur;
  emit blurChanged();
  update();
}

void SoftShadow::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit colorChanged();
  update();
}

qreal SoftShadow::strengthAt(qreal distance, qreal blur) {
  if (blur <= 0) return distance <= 0 ? 1 : 0;
  const qreal t = std::clamp((distance + blur) / (2 * blur), qreal(0), qreal(1));
  return 1 - t * t * (3 - 2 * t);
}

void SoftShadow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() != oldGeometry.size()) update();
}

QSGNode* SoftShadow::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  const qreal blur = std::max<qreal>(blur_, 0);
  // The rectangle casting the shadow: the item inset by the blur.
  const qreal halfWidth = width() / 2 - blur;
  const qreal halfHeight = height() / 2 - blur;
  if (halfWidth <= 0 || halfHeight <= 0 || color_.alpha() == 0) {
    delete old;
    return nullptr;
  }
  const qreal radius = std::clamp(radius_, qreal(0), std::min(halfWidth, halfHeight));
  const qreal centreX = width() / 2;
  const qreal centreY = height() / 2;

  // Rings at distances from -blur (full colour, the inside's edge) to +blur
  // (nothing) from the rectangle's edge. The line at distance d is the
  // rectangle grown by d with corners of radius max(radius + d, 0).
  const int rings = blur > 0 ? std::clamp(static_cast<int>(std::ceil(2 * blur)), 1, kMaxRings) : 0;
  const int segments = cornerSegments(radius + blur);
  const int perRing = 4 * (segments + 1);
  const int vertexCount = (rings + 1) * perRing + 1;
  const int indexCount = rings * perRing * 6 + perRing * 3;

  auto* node = static_cast<QSGGeometryNode*>(old);
  if (node == nullptr) {
    node = new QSGGeometryNode;
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), vertexCount,
                                     indexCount, QSGGeometry::UnsignedShortType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
  } else {
    node->geometry()->allocate(vertexCount, indexCount);
  }

  QSGGeometry* geometry = node->geometry();
  auto* vertices = geometry->vertexDataAsColoredPoint2D();
  // Premultiplied, as the material blends.
  const qreal red = color_.redF() * color_.alphaF();
  const qreal green = color_.greenF() * color_.alphaF();
  const qreal blue = color_.blueF() * color_.alphaF();
  const qreal alpha = color_.alphaF();
  const auto byte = [](qreal value) {
    return static_cast<uchar>(std::lround(std::clamp(value, qreal(0), qreal(1)) * 255));
  };
  // The four corners clockwise from the top right: centre side and start angle.
  const qreal cornerSides[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  const qreal cornerStart[4] = {-std::numbers::pi / 2, 0, std::numbers::pi / 2, std::numbers::pi};

  int v = 0;
  for (int ring = 0; ring <= rings; ++ring) {
    const qreal distance = rings > 0 ? -blur + 2 * blur * ring / rings : 0;
    const qreal strength = strengthAt(distance, blur);
    const uchar r = byte(red * strength);
    const uchar g = byte(green * strength);
    const uchar b = byte(blue * strength);
    const uchar a = byte(alpha * strength);
    const qreal arc = std::max<qreal>(radius + distance, 0);
    const qreal offsetX = std::max<qreal>(halfWidth + std::min(-radius, distance), 0);
    const qreal offsetY = std::max<qreal>(halfHeight + std::min(-radius, distance), 0);
    for (int corner = 0; corner < 4; ++corner) {
      const qreal x = centreX + cornerSides[corner][0] * offsetX;
      const qreal y = centreY + cornerSides[corner][1] * offsetY;
      for (int step = 0; step <= segments; ++step) {
        const qreal angle = cornerStart[corner] + (std::numbers::pi / 2) * step / segments;
        vertices[v++].set(static_cast<float>(x + arc * std::cos(angle)),
                          static_cast<float>(y + arc * std::sin(angle)), r, g, b, a);
      }
    }
  }
  // The inside: a fan from the centre over the innermost ring, at full colour.
  const int centre = v;
  vertices[v++].set(static_cast<float>(centreX), static_cast<float>(centreY), byte(red), byte(green),
                    byte(blue), byte(alpha));

  auto* indices = geometry->indexDataAsUShort();
  int i = 0;
  for (int ring = 0; ring < rings; ++ring) {
    const int inner = ring * perRing;
    const int outer = inner + perRing;
    for (int p = 0; p < perRing; ++p) {
      const int next = (p + 1) % perRing;
      indices[i++] = static_cast<quint16>(inner + p);
      indices[i++] = static_cast<quint16>(outer + p);
      indices[i++] = static_cast<quint16>(outer + next);
      indices[i++] = static_cast<quint16>(inner + p);
      indices[i++] = static_cast<quint16>(outer + next);
      indices[i++] = static_cast<quint16>(inner + next);
    }
  }
  for (int p = 0; p < perRing; ++p) {
    indices[i++] = static_cast<quint16>(centre);
    indices[i++] = static_cast<quint16>(p);
    indices[i++] = static_cast<quint16>((p + 1) % perRing);
  }
  node->markDirty(QSGNode::DirtyGeometry);
  return node;
}

}  // namespace tavrune
