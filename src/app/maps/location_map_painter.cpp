/*
 * Draws the map into cached square tiles and composes each frame from them. setScene reduces the
 * scene to room and passage shapes in canvas units; paint works out which tiles the viewport
 * touches, and tile returns a cached one or has drawContent draw it from those shapes. A tile has
 * the scene, background, zoom and device pixel ratio baked into its pixels, so a change of any of
 * these must go through clearTiles. Labels and the glow are kept apart from the tiles and outlive
 * them: labels until the next scene, the glow until another scale is asked for.
 */
#include "app/maps/location_map_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QVector>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tavrune {

namespace {

const QColor kGold(0xD4, 0xAF, 0x37);
const QColor kSlate(0x64, 0x74, 0x8B);
const QColor kCurrentFill(0x1E, 0x29, 0x3B);
const QColor kRoomFill(0x0F, 0x17, 0x2A);
const QColor kCurrentLabel(0xF3, 0xE5, 0xAB);

QColor withAlpha(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

constexpr double kHalfRoom = 38;   // half the room's 76-unit square
constexpr double kCorner = 18;     // corner cut of the octagon
// 38 to the room's edge, 4 for half of the 8-unit glow stroke and 3 * 6 for the blur make 60. A
// change to any of these has to be carried over here, or the glow is cut off at the edge of its
// image.
constexpr double kGlowReach = 60;  // glow stroke plus three blur sigmas
constexpr double kGlowSigma = 6;
constexpr double kLabelWidth = 60;
constexpr double kGridPitch = 40;
constexpr double kArrowSize = 10;
constexpr double kArrowSpread = 2.5;  // radians either side of the direction

// The octagon around (0, 0).
QPolygonF octagon(QPointF centre) {
  // The pairs below are offsets from centre, clockwise on screen from the left end of the top
  // edge. With h 38 and c 18 that edge runs from x -20 to 20 at y -38.
  const double h = kHalfRoom;
  const double c = kCorner;
  QPolygonF shape;
  shape.reserve(8);
  for (const auto& [x, y] : std::array<std::pair<double, double>, 8>{{{-h + c, -h},
                                                                      {h - c, -h},
                                                                      {h, -h + c},
                                                                      {h, h - c},
                                                                      {h - c, h},
                                                                      {-h + c, h},
                                                                      {-h, h - c},
                                                                      {-h, -h + c}}})
    shape << QPointF(centre.x() + x, centre.y() + y);
  return shape;
}

// One pass of a box blur of the given radius along rows (or columns) of a
// premultiplied ARGB image, in place.
void boxBlurPass(QImage& image, int radius, bool alongRows) {
  const int width = image.width();
  const int height = image.height();
  const int lines = alongRows ? height : width;
  const int length = alongRows ? width : height;
  // The window holds the pixel and radius neighbours on either side, and its sum slides along the
  // line instead of being added up afresh. With radius 1 the values 0 90 0 become 30 30 30.
  const int window = 2 * radius + 1;
  std::vector<std::uint32_t> source(static_cast<std::size_t>(length));
  for (int line = 0; line < lines; ++line) {
    // Reads the pixel as one 32-bit value, so the image must have a 32-bit format.
    auto pixel = [&](int i) -> std::uint32_t& {
      const int x = alongRows ? i : line;
      const int y = alongRows ? line : i;
      return reinterpret_cast<std::uint32_t*>(image.scanLine(y))[x];
    };
    // The line is copied first because results are written over it while the window still needs
    // the old values.
    for (int i = 0; i < length; ++i) source[static_cast<std::size_t>(i)] = pixel(i);
    std::array<std::uint32_t, 4> sum{};
    auto add = [&](int i, int sign) {
      // Positions off the line count as transparent, yet the sum is still divided by the full
      // window, so shapes fade out towards the image's edge.
      if (i < 0 || i >= length) return;
      const std::uint32_t value = source[static_cast<std::size_t>(i)];
      for (int channel = 0; channel < 4; ++channel) {
        const std::uint32_t part = (value >> (channel * 8)) & 0xFF;
        // Negating an unsigned value wraps around, and so does the addition; the sum comes out
        // right because only values added earlier are taken away.
        sum[static_cast<std::size_t>(channel)] += sign > 0 ? part : -part;
      }
    };
    // Primes the window for pixel 0 without its last neighbour, which the loop below adds before
    // it writes.
    for (int i = -radius; i < radius; ++i) add(i, 1);
    for (int i = 0; i < length; ++i) {
      add(i + radius, 1);
      std::uint32_t out = 0;
      // Dividing each channel by the same window keeps every colour at or below its alpha, as
      // premultiplied pixels require.
      for (int channel = 0; channel < 4; ++channel)
        out |= (sum[static_cast<std::size_t>(channel)] / static_cast<std::uint32_t>(window))
               << (channel * 8);
      pixel(i) = out;
      add(i - radius, -1);
    }
  }
}

// Used with the exact equality of std::pair, so two centres count as one cell only when both
// coordinates are equal as doubles.
struct PointHash {
  std::size_t operator()(const std::pair<double, double>& point) const {
    return std::hash<double>{}(point.first) * 31 + std::hash<double>{}(point.second);
  }
};
struct SegmentHash {
  std::size_t operator()(
      const std::pair<std::pair<double, double>, std::pair<double, double>>& segment) const {
    return PointHash{}(segment.first) * 1'000'003 + PointHash{}(segment.second);
  }
};

// The part of a segment inside a rectangle (Liang-Barsky clipping); absent
// when the segment misses it. Lines far longer than the area they are drawn
// in are cut to it, so drawing a tile costs what the tile shows.
std::optional<QLineF> clipped(const QLineF& line, const QRectF& rect) {
  // enter and leave are fractions of the way along the line. A line from (0, 0) to (100, 0) and a
  // rectangle from x 20 to 60 around it give enter 0.2 and leave 0.6, so the part from x 20 to 60
  // remains.
  double enter = 0;
  double leave = 1;
  const double dx = line.dx();
  const double dy = line.dy();
  const std::array<std::pair<double, double>, 4> edges = {{{-dx, line.x1() - rect.left()},
                                                           {dx, rect.right() - line.x1()},
                                                           {-dy, line.y1() - rect.top()},
                                                           {dy, rect.bottom() - line.y1()}}};
  for (const auto& [p, q] : edges) {
    // The line runs parallel to this edge: it is either wholly outside it or not limited by it,
    // and dividing by p must be avoided.
    if (p == 0) {
      if (q < 0) return std::nullopt;
      continue;
    }
    const double r = q / p;
    if (p < 0)
      enter = std::max(enter, r);
    else
      leave = std::min(leave, r);
    if (enter > leave) return std::nullopt;
  }
  return QLineF(line.pointAt(enter), line.pointAt(leave));
}

// Three box blurs approximate a Gaussian blur of the given sigma (in pixels).
void gaussianBlur(QImage& image, double sigma) {
  constexpr int kPasses = 3;
  // A box of width w has variance (w * w - 1) / 12 and the variances of the passes add up; this
  // solves for the w that reaches sigma squared. Sigma 6 gives about 12.04, hence radius 6, and
  // three passes spread the image by 18 pixels, just what kGlowReach leaves for the blur at scale
  // 1.
  const double idealWidth = std::sqrt(12 * sigma * sigma / kPasses + 1);
  const int radius = std::max(1, static_cast<int>(std::lround((idealWidth - 1) / 2)));
  for (int pass = 0; pass < kPasses; ++pass) {
    boxBlurPass(image, radius, true);
    boxBlurPass(image, radius, false);
  }
}

}  // namespace

LocationMapPainter::LocationMapPainter() {
  labelFont_.setPixelSize(10);
  labelFont_.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
  labelFont_.setWeight(QFont::Medium);
  // Copied after size and spacing are set, so the two fonts differ in weight only. Sizes are in
  // canvas units, since tile scales its painter; a label laid out once therefore serves at every
  // zoom.
  currentLabelFont_ = labelFont_;
  currentLabelFont_.setWeight(QFont::Bold);
}

void LocationMapPainter::setScene(std::shared_ptr<const LocationGraph> graph,
                                  const LocationMapScene& scene) {
  clearTiles();
  rooms_.clear();
  passages_.clear();
  contentRect_ = {};
  canvasWidth_ = scene.layout.width;
  canvasHeight_ = scene.layout.height;
  // By now the old shapes, bounds and tiles are gone, so a null graph leaves an empty map.
  if (!graph) return;

  // Rooms that share a cell are drawn over one another, each covering the one
  // before it completely; only the last of each cell shows, so only it is kept.
  const auto& positions = scene.layout.positions;
  std::unordered_map<std::pair<double, double>, std::size_t, PointHash> lastInCell;
  lastInCell.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i)
    lastInCell[{positions[i].centre.x, positions[i].centre.y}] = i;
  std::vector<const RoomPosition*> positionOf(graph->roomCount(), nullptr);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const RoomPosition& position = positions[i];
    // Recorded before the covered rooms are skipped: a passage to a covered room still needs its
    // position. Rooms the layout does not place keep a null entry, and their passages are left out
    // below.
    positionOf[position.room] = &position;
    if (lastInCell[{position.centre.x, position.centre.y}] != i) continue;
    const QPointF centre(position.centre.x, position.centre.y);
    rooms_.push_back({centre, QString::fromStdString(graph->roomName(position.room)),
                      scene.currentRoom == position.room, std::nullopt});
    contentRect_ |=
        QRectF(centre.x() - kGlowReach, centre.y() - kGlowReach, 2 * kGlowReach, 2 * kGlowReach);
  }

  // Passages between the same two cells look alike: each is drawn once (a
  // two-way line whichever way it was found, a one-way line per direction).
  std::unordered_set<std::pair<std::pair<double, double>, std::pair<double, double>>, SegmentHash>
      drawn[2];  // one-way, two-way
  drawn[0].reserve(scene.passages.size());
  for (const MapPassage& passage : scene.passages) {
    const RoomPosition* from = positionOf[passage.from];
    const RoomPosition* to = positionOf[passage.to];
    if (from == nullptr || to == nullptr) continue;
    QPointF f(from->centre.x, from->centre.y);
    QPointF t(to->centre.x, to->centre.y);
    // Puts the ends of a two-way passage in a fixed order, so that (100, 0) to (0, 0) and its
    // reverse give the same key. One-way passages keep their direction, which the arrowhead needs.
    if (passage.twoWay && std::pair(t.x(), t.y()) < std::pair(f.x(), f.y())) std::swap(f, t);
    if (!drawn[passage.twoWay ? 1 : 0].insert({{f.x(), f.y()}, {t.x(), t.y()}}).second) continue;
    // Lines start and end 38 units from the centres, at the rooms' edges.
    const double angle = std::atan2(t.y() - f.y(), t.x() - f.x());
    const QPointF step(kHalfRoom * std::cos(angle), kHalfRoom * std::sin(angle));
    PassageShape shape{QLineF(f + step, t - step), {}, {}};
    shape.bounds = QRectF(shape.line.p1(), shape.line.p2()).normalized();
    if (!passage.twoWay) {
      const QPointF middle = shape.line.center();
      // The tip lies 10 units ahead of the middle and the other two corners behind it, one on each
      // side. For a passage to the right with its middle at (50, 0) they are (60, 0) and about
      // (42, 6) and (42, -6).
      for (double turn : {0.0, kArrowSpread, -kArrowSpread}) {
        shape.arrow << middle + QPointF(kArrowSize * std::cos(angle + turn),
                                        kArrowSize * std::sin(angle + turn));
      }
    }
    // Makes room for the arrowhead and the stroke. It also gives a level or upright line, whose
    // bounds have no height or width so far, an area; QRectF::intersects is false for an empty
    // rectangle, and the passage would never be drawn.
    shape.bounds.adjust(-kArrowSize - 2, -kArrowSize - 2, kArrowSize + 2, kArrowSize + 2);
    passages_.push_back(std::move(shape));
  }
}

QRectF LocationMapPainter::canvasRect(const QSizeF& viewport) const {
  return {0, 0, canvasWidth_, std::max(canvasHeight_, viewport.height())};
}

QStringList LocationMapPainter::labelLines(const QString& name, bool current) const {
  const QFont& font = current ? currentLabelFont_ : labelFont_;
  QTextLayout layout(name, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  std::vector<std::pair<int, int>> spans;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // Setting the width is what fills the line with text, so it has to come before the span is
    // read and the next line is created.
    line.setLineWidth(kLabelWidth);
    spans.emplace_back(line.textStart(), line.textLength());
  }
  layout.endLayout();

  QStringList lines;
  if (spans.empty()) return lines;
  lines << name.mid(spans[0].first, spans[0].second).trimmed();
  if (spans.size() == 2) lines << name.mid(spans[1].first, spans[1].second).trimmed();
  if (spans.size() > 2) {
    // The rest of the name, cut until it fits with "..." after it.
    const QFontMetricsF metrics(font);
    // Starts from everything after the first line, not from the second line alone, so the cut
    // falls where the dots still fit.
    QString rest = name.mid(spans[1].first).trimmed();
    while (!rest.isEmpty() && metrics.horizontalAdvance(rest + QStringLiteral("...")) > kLabelWidth)
      rest.chop(1);
    lines << rest.trimmed() + QStringLiteral("...");
  }
  return lines;
}

const QImage& LocationMapPainter::glowImage(qreal deviceScale) const {
  // One image is kept, for the last scale used; the returned reference shows another glow once a
  // different scale is asked for.
  if (!glow_.isNull() && glowScale_ == deviceScale) return glow_;
  const int side = static_cast<int>(std::ceil(2 * kGlowReach * deviceScale));
  glow_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
  glow_.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the blur reads and writes the pixels directly.
    QPainter painter(&glow_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(deviceScale, deviceScale);
    painter.setPen(QPen(withAlpha(kGold, 0.35), 8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(octagon(QPointF(kGlowReach, kGlowReach)));
  }
  gaussianBlur(glow_, kGlowSigma * deviceScale);
  glowScale_ = deviceScale;
  return glow_;
}

void LocationMapPainter::drawRoom(QPainter& painter, const RoomShape& room,
                                  qreal deviceScale) const {
  const QPolygonF shape = octagon(room.centre);
  painter.setPen(Qt::NoPen);
  painter.setBrush(room.current ? kCurrentFill : kRoomFill);
  painter.drawPolygon(shape);

  if (room.current) {
    // The image was made at the device's scale, so stretching it over 120 canvas units keeps it at
    // about one image pixel per device pixel. It goes over the fill and under the ring.
    painter.drawImage(QRectF(room.centre.x() - kGlowReach, room.centre.y() - kGlowReach,
                             2 * kGlowReach, 2 * kGlowReach),
                      glowImage(deviceScale));
  }

  painter.setBrush(Qt::NoBrush);
  painter.setPen(room.current ? QPen(kGold, 3) : QPen(withAlpha(kSlate, 0.6), 1.5));
  painter.drawPolygon(shape);

  if (room.current) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGold);
    painter.drawEllipse(QPointF(room.centre.x(), room.centre.y() - kHalfRoom + 8), 3.5, 3.5);
  }

  // Laid out at the first drawing and kept in the mutable field, so that later tiles showing this
  // room reuse it.
  if (!room.label) room.label = labelLines(room.name, room.current);
  const QFont& font = room.current ? currentLabelFont_ : labelFont_;
  const QFontMetricsF metrics(font);
  const double lineHeight = metrics.height();
  // Centres the block of lines on the room: two lines of height 12 start 12 above the centre. The
  // current room's label sits 2 lower, away from the dot at 30 above the centre.
  const double top = room.centre.y() - lineHeight * static_cast<double>(room.label->size()) / 2 +
                     (room.current ? 2 : 0);
  painter.setFont(font);
  painter.setPen(room.current ? kCurrentLabel : QColor(255, 255, 255, 179));
  for (qsizetype i = 0; i < room.label->size(); ++i) {
    painter.drawText(QRectF(room.centre.x() - kLabelWidth / 2 - 4,
                            top + lineHeight * static_cast<double>(i), kLabelWidth + 8, lineHeight),
                     Qt::AlignHCenter | Qt::AlignTop, room.label->at(i));
  }
}

void LocationMapPainter::setBackground(const QColor& colour) {
  // The canvas sets the colour at every paint, so an unchanged one must not cost the tiles.
  if (background_ == colour) return;
  background_ = colour;
  clearTiles();
}

void LocationMapPainter::clearTiles() {
  // Map and list are emptied together, because each map entry holds an iterator into the list.
  tiles_.clear();
  tileOrder_.clear();
}

void LocationMapPainter::drawContent(QPainter& painter, const QRectF& visible,
                                     qreal deviceScale) const {
  // Grid lines every 40 units from the canvas's origin, across the whole
  // viewport, so the map never shows a bare edge where the canvas ends.
  {
    QVector<QLineF> lines;
    // The first multiple of 40 at or after the left edge: -50 gives -40. Counting from the
    // canvas's origin and not from the tile makes the grid lines of neighbouring tiles meet.
    for (double x = std::ceil(visible.left() / kGridPitch) * kGridPitch; x <= visible.right();
         x += kGridPitch)
      lines << QLineF(x, visible.top(), x, visible.bottom());
    for (double y = std::ceil(visible.top() / kGridPitch) * kGridPitch; y <= visible.bottom();
         y += kGridPitch)
      lines << QLineF(visible.left(), y, visible.right(), y);
    painter.setPen(QPen(withAlpha(kCurrentFill, 0.35), 1));
    painter.drawLines(lines);
  }

  // Passages that cross the area, drawn in two batches, then the arrowheads.
  QVector<QLineF> twoWay;
  QVector<QLineF> oneWay;
  std::vector<const QPolygonF*> arrows;
  // Lines are cut 4 units outside the tile, so the cut ends and their caps stay out of sight and a
  // line runs on unbroken into the next tile.
  const QRectF margin = visible.adjusted(-4, -4, 4, 4);
  const QRectF arrowMargin = margin.adjusted(-kArrowSize, -kArrowSize, kArrowSize, kArrowSize);
  for (const PassageShape& passage : passages_) {
    if (!passage.bounds.intersects(visible)) continue;
    const auto inside = clipped(passage.line, margin);
    if (passage.arrow.isEmpty()) {
      if (inside) twoWay << *inside;
    } else {
      if (inside) oneWay << *inside;
      // Tested by the arrowhead's middle with 10 units more, its full reach, so an arrowhead
      // across a tile edge is drawn in both tiles.
      if (arrowMargin.contains(passage.line.center())) arrows.push_back(&passage.arrow);
    }
  }
  painter.setPen(QPen(kSlate, 2.5));
  painter.drawLines(twoWay);
  painter.setPen(QPen(withAlpha(kGold, 0.85), 2));
  painter.drawLines(oneWay);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kGold);
  for (const QPolygonF* arrow : arrows) painter.drawPolygon(*arrow);
  painter.setBrush(Qt::NoBrush);

  // Rooms come last and cover the passages' ends. A room is drawn in each tile its 120-unit square
  // touches, and the tile's edge cuts it.
  for (const RoomShape& room : rooms_) {
    const QRectF bounds(room.centre.x() - kGlowReach, room.centre.y() - kGlowReach, 2 * kGlowReach,
                        2 * kGlowReach);
    if (bounds.intersects(visible)) drawRoom(painter, room, deviceScale);
  }
}

const QImage& LocationMapPainter::tile(std::int64_t column, std::int64_t row, qreal zoom,
                                       qreal devicePixelRatio) {
  const TileKey key{column, row};
  if (auto found = tiles_.find(key); found != tiles_.end()) {
    // Moves the key to the front as the most recently used. splice keeps iterators valid, so the
    // one stored in the map still holds.
    tileOrder_.splice(tileOrder_.begin(), tileOrder_, found->second.second);
    return found->second.first;
  }
  if (tiles_.size() >= kMaxTiles) {
    // The back of the list is the tile unused for longest. The map entry goes first, as its key is
    // read from the list node that pop_back destroys.
    tiles_.erase(tileOrder_.back());
    tileOrder_.pop_back();
  }
  QImage image(kTilePixels, kTilePixels, QImage::Format_RGB32);
  image.setDevicePixelRatio(devicePixelRatio);
  // A new QImage holds undefined pixels and this format has no transparency, so the background has
  // to be laid down first.
  image.fill(background_);
  {
    const double side = kTilePixels / devicePixelRatio;  // in item units
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shifts the tile's corner to the image's origin. With a side of 256 at zoom 2, column -1
    // covers canvas x from -128 to 0.
    painter.translate(-static_cast<double>(column) * side, -static_cast<double>(row) * side);
    painter.scale(zoom, zoom);
    const QRectF area(static_cast<double>(column) * side / zoom,
                      static_cast<double>(row) * side / zoom, side / zoom, side / zoom);
    drawContent(painter, area, zoom * devicePixelRatio);
  }
  // The key enters the list first because the map entry stores its iterator. paint uses the
  // returned reference before asking for another tile, which might drop this one.
  tileOrder_.push_front(key);
  auto [entry, added] = tiles_.emplace(key, std::pair(std::move(image), tileOrder_.begin()));
  return entry->second.first;
}

void LocationMapPainter::paint(QPainter& painter, const QSizeF& viewport, const View& view,
                               qreal devicePixelRatio) {
  // Panning leaves both values alone and keeps the tiles; any step in zoom draws the visible ones
  // anew.
  if (view.zoom != tileZoom_ || devicePixelRatio != tileRatio_) {
    clearTiles();
    tileZoom_ = view.zoom;
    tileRatio_ = devicePixelRatio;
  }
  // The map is drawn once into tiles of the zoomed canvas; a frame places the
  // tiles it needs, so panning costs a copy of the viewport plus the tiles
  // that come into view. The origin is kept on whole device pixels.
  const double side = kTilePixels / devicePixelRatio;
  // On whole device pixels the tiles are copied without resampling and meet without seams. At
  // ratio 2 a panY of 10.3 becomes 10.5.
  const QPointF origin(
      std::round((view.zoom * view.canvasX + view.panX) * devicePixelRatio) / devicePixelRatio,
      std::round(view.panY * devicePixelRatio) / devicePixelRatio);
  const auto first = [&](double start) {
    // Rounds down and not towards zero, as columns and rows left of or above the origin are
    // negative. With a side of 256, origin x 100 and a viewport 600 wide, the columns run from -1
    // to 1, both included.
    return static_cast<std::int64_t>(std::floor(start / side));
  };
  const std::int64_t firstColumn = first(-origin.x());
  const std::int64_t lastColumn = first(viewport.width() - origin.x());
  const std::int64_t firstRow = first(-origin.y());
  const std::int64_t lastRow = first(viewport.height() - origin.y());
  for (std::int64_t row = firstRow; row <= lastRow; ++row) {
    for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
      painter.drawImage(QPointF(origin.x() + static_cast<double>(column) * side,
                                origin.y() + static_cast<double>(row) * side),
                        tile(column, row, view.zoom, devicePixelRatio));
    }
  }
}

}  // namespace tavrune
