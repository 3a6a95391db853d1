// The card shadow's mesh against the shadow it replaces: at every point of a
// grid over the item, the mesh (each point covered by exactly one triangle,
// its colour interpolated between the triangle's vertices) gives the alpha of
// 1 - smoothstep(-blur, blur, d) times the colour's alpha, d being the signed
// distance from the rounded rectangle's edge, within two levels of 255.

#include "app/support/soft_shadow.h"

#include <QSGGeometryNode>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

using tavrune::SoftShadow;

namespace {

// Lets the test build the node the scene graph would ask for.
class ShadowProbe : public SoftShadow {
 public:
  QSGNode* build() { return updatePaintNode(nullptr, nullptr); }
};

// The signed distance from a rounded rectangle's edge (negative inside), for
// a point of an item whose rectangle is the item inset by blur.
double roundedRectDistance(QPointF point, QSizeF item, double blur, double radius) {
  const double halfWidth = item.width() / 2 - blur;
  const double halfHeight = item.height() / 2 - blur;
  const double qx = std::abs(point.x() - item.width() / 2) - (halfWidth - radius);
  const double qy = std::abs(point.y() - item.height() / 2) - (halfHeight - radius);
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// What the shadow was drawn with before: 1 - smoothstep(-blur, blur, d).
double shaderStrength(double distance, double blur) {
  const double t = std::clamp((distance + blur) / (2 * blur), 0.0, 1.0);
  return 1 - t * t * (3 - 2 * t);
}

struct Sample {
  int triangles = 0;  // how many triangles cover the point
  double alpha = 0;   // 0..255, interpolated in the first one
};

Sample sampleMesh(const QSGGeometry& geometry, QPointF p) {
  const auto* vertices = geometry.vertexDataAsColoredPoint2D();
  const auto* indices = geometry.indexDataAsUShort();
  Sample sample;
  for (int i = 0; i + 2 < geometry.indexCount(); i += 3) {
    const auto& a = vertices[indices[i]];
    const auto& b = vertices[indices[i + 1]];
    const auto& c = vertices[indices[i + 2]];
    const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::abs(area) < 1e-9) continue;
    const double wa = ((b.x - p.x()) * (c.y - p.y()) - (c.x - p.x()) * (b.y - p.y())) / area;
    const double wb = ((c.x - p.x()) * (a.y - p.y()) - (a.x - p.x()) * (c.y - p.y())) / area;
    const double wc = 1 - wa - wb;
    if (wa < 0 || wb < 0 || wc < 0) continue;
    if (sample.triangles++ == 0) sample.alpha = wa * a.a + wb * b.a + wc * c.a;
  }
  return sample;
}

}  // namespace

class SoftShadowTest : public QObject {
  Q_OBJECT

 private slots:
  void meshMatchesTheRoundedShadow_data() {
    QTest::addColumn<QSizeF>("item");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("blur");
    // The library card's: radius 16, blur 12.
    QTest::newRow("card") << QSizeF(264, 124) << 16.0 << 12.0;
    // Corners smaller than the blur: the inner rings have sharp corners.
    QTest::newRow("small corners") << QSizeF(120, 90) << 4.0 << 10.0;
    // A radius past half the side is taken as half the side (a pill).
    QTest::newRow("pill") << QSizeF(160, 60) << 40.0 << 8.0;
    QTest::newRow("square corners") << QSizeF(100, 100) << 0.0 << 6.0;
  }

  void meshMatchesTheRoundedShadow() {
    QFETCH(QSizeF, item);
    QFETCH(double, radius);
    QFETCH(double, blur);
    ShadowProbe shadow;
    shadow.setSize(item);
    shadow.setRadius(radius);
    shadow.setBlur(blur);
    shadow.setColor(QColor::fromRgbF(0, 0, 0, 0.45f));
    std::unique_ptr<QSGNode> node(shadow.build());
    QVERIFY(node);
    const QSGGeometry& geometry = *static_cast<QSGGeometryNode*>(node.get())->geometry();
    const double usedRadius = std::min({radius, item.width() / 2 - blur, item.height() / 2 - blur});

    // Off the pixel grid, so that no point falls on a shared edge.
    for (double y = 0.37; y < item.height(); y += 1.5) {
      for (double x = 0.29; x < item.width(); x += 1.5) {
        const QPointF point(x, y);
        const double distance = roundedRectDistance(point, item, blur, usedRadius);
        const double expected = 255 * 0.45 * shaderStrength(distance, blur);
        const Sample sample = sampleMesh(geometry, point);
        const QByteArray where = QByteArray::number(x) + "," + QByteArray::number(y) + " at " +
                                 QByteArray::number(distance);
        if (distance < blur - 0.2) {
          QVERIFY2(sample.triangles == 1, where + ": covered " + QByteArray::number(sample.triangles));
        } else if (distance > blur + 0.2) {
          QVERIFY2(sample.triangles == 0, where + ": drawn beyond the blur");
        }
        QVERIFY2(std::abs(sample.alpha - expected) <= 2.0,
                 where + ": alpha " + QByteArray::number(sample.alpha) + " instead of " +
                     QByteArray::number(expected));
      }
    }
  }

  // Nothing to draw: no node (and an old one is let go).
  void noRectangleNoNode() {
    ShadowProbe shadow;
    shadow.setSize(QSizeF(20, 20));
    shadow.setBlur(12);
    QCOMPARE(shadow.build(), nullptr);
  }
};

QTEST_MAIN(SoftShadowTest)
#include "soft_shadow_test.moc"
