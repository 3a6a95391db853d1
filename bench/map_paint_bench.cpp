// Painting the location map offscreen, the way the map sheet paints one frame
// into its image: synthetic stories of 10,000 nodes, each a room of its own,
// every one explored. In the "dense" map every choice may lead anywhere, so
// the rooms crowd into a few columns and thousands of passages cross every
// view; in the "spread" map choices lead to nearby nodes, like a hand-written
// map. A panning frame moves the viewport 37 units further across the map
// each time (so rooms keep coming into view); the first frame after a new
// scene draws everything it shows from nothing. Zoom is given in percent.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "app/maps/location_map_painter.h"
#include "maps/location_graph.h"
#include "maps/location_map_scene.h"
#include "models/json_helpers.h"
#include "models/story.h"
#include "story_generator.h"

namespace tavrune {
namespace {

constexpr QSize kViewport(720, 560);

struct Fixture {
  std::shared_ptr<const LocationGraph> graph;
  LocationMapScene scene;
};

Fixture load(std::size_t linkSpan) {
  const json::value document = json::parse(
      bench::generateStory({.nodeCount = 10'000, .nodesPerRoom = 1, .linkSpan = linkSpan}));
  auto story = std::make_shared<const StoryCampaign>(StoryCampaign::fromJson(document.as_object()));
  Fixture f;
  f.graph = std::make_shared<const LocationGraph>(story);
  OrderedSet visited;
  for (const auto& entry : story->nodes) visited.insert(entry.first);
  f.scene = buildLocationMapScene(*f.graph, visited, story->startingNode);
  return f;
}

// 0: the dense map, 1: the spread one.
const Fixture& fixture(std::int64_t kind) {
  static const Fixture dense = load(0);
  static const Fixture spread = load(6);
  return kind == 0 ? dense : spread;
}

// The viewport's place after `step` frames of panning: along the canvas row
// band by row band (half a viewport apart), from the middle row downwards.
LocationMapPainter::View viewAt(const Fixture& f, std::int64_t step, double zoom) {
  const GraphLayout& layout = f.scene.layout;
  const double shownWidth = kViewport.width() / zoom;
  const double shownHeight = kViewport.height() / zoom;
  const double travelX = std::max(1.0, layout.width - shownWidth);
  const double travelY = std::max(1.0, layout.height - shownHeight);
  const double along = 37.0 * static_cast<double>(step);
  const double band = std::floor(along / travelX);
  const double x = std::fmod(along, travelX);
  const double y = std::fmod((layout.height - shownHeight) / 2 + band * shownHeight / 2, travelY);
  return {-x * zoom, -y * zoom, zoom, 0};
}

void paintFrame(LocationMapPainter& painter, QImage& image, const LocationMapPainter::View& view) {
  image.fill(QColor(0x0B, 0x11, 0x20));
  QPainter p(&image);
  painter.paint(p, QSizeF(kViewport), view, 1.0);
}

void BM_PaintPanningFrame(benchmark::State& state) {
  const Fixture& f = fixture(state.range(0));
  const double zoom = static_cast<double>(state.range(1)) / 100;
  LocationMapPainter painter;
  painter.setScene(f.graph, f.scene);
  QImage image(kViewport, QImage::Format_ARGB32_Premultiplied);
  std::int64_t step = 0;
  for (auto _ : state) {
    paintFrame(painter, image, viewAt(f, step++, zoom));
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["rooms"] = static_cast<double>(f.scene.layout.positions.size());
  state.counters["passages"] = static_cast<double>(f.scene.passages.size());
}

void BM_PaintFirstFrameOfAScene(benchmark::State& state) {
  const Fixture& f = fixture(state.range(0));
  const double zoom = static_cast<double>(state.range(1)) / 100;
  QImage image(kViewport, QImage::Format_ARGB32_Premultiplied);
  std::int64_t step = 0;
  for (auto _ : state) {
    LocationMapPainter painter;
    painter.setScene(f.graph, f.scene);
    paintFrame(painter, image, viewAt(f, step++ * 50, zoom));
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(BM_PaintPanningFrame)
    ->ArgNames({"spread", "zoom%"})
    ->ArgsProduct({{0, 1}, {100, 40, 250}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFirstFrameOfAScene)
    ->ArgNames({"spread", "zoom%"})
    ->ArgsProduct({{0, 1}, {100, 40, 250}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrune

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tavrune::fixture(0);
  tavrune::fixture(1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
