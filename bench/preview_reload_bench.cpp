// How fast the author's preview follows a save: a campaign whose one chapter
// is a generated story of 1,000 nodes is previewed in an offscreen window that
// shows the story screens, and its story document is saved 50 times the way
// editors save (a new file renamed over the old one), each time with a new
// text for the node on screen. For every save it measures the time from the
// rename to the first frame swapped after the new text reached the bridge:
// the settle delay of the folder watch, the reading and checking of the
// campaign, the swap of the story in the controller, and the frame. The
// reading, checking and swap alone are measured apart (a reload forced 50
// times without waiting).

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/game/game_controller_provider.h"
#include "app/preview/preview_session.h"
#include "app/support/app_fonts.h"
#include "app/support/asset_image_provider.h"
#include "app/support/injected_singleton.h"
#include "authoring/campaign_check.h"
#include "authoring/campaign_source.h"
#include "models/json_helpers.h"
#include "services/debug_log.h"
#include "services/environment.h"
#include "state/game_controller.h"
#include "story_generator.h"

namespace tavrune {
namespace {

constexpr int kSaves = 50;
constexpr std::size_t kNodes = 1000;

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class NullDebugLog final : public DebugLog {
 public:
  void write(std::string_view) override {}
};

// The generated story, made a whole chapter for the checker: its last node
// gains a choice that completes the campaign.
json::object chapterStory() {
  json::object story = parseJsonObject(bench::generateStory({.nodeCount = kNodes}));
  json::object& last =
      story["nodes"].as_object()["node_" + std::to_string(kNodes - 1)].as_object();
  last["choices"].as_array().push_back(json::object{
      {"id", "finish"},
      {"text", "Finish"},
      {"target_node", "node_0"},
      {"actions", json::array{json::object{{"type", "SET_FLAG"}, {"key", "completed"}, {"value", true}}}}});
  return story;
}

// The story with a new text for node: its own text and its first segment.
std::string edited(json::object story, const std::string& node, const std::string& text) {
  json::object& target = story["nodes"].as_object()[node].as_object();
  target["text"] = text;
  if (auto* segments = target.if_contains("description_segments")) {
    if (!segments->as_array().empty()) segments->as_array()[0].as_object()["text"] = text;
  }
  return json::serialize(story);
}

void saveByRename(const std::filesystem::path& file, const std::string& text) {
  const auto scratch = file.parent_path() / (file.filename().string() + ".saving");
  std::ofstream(scratch, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::rename(scratch, file);
}

const char* const kPage = R"qml(
import QtQuick
import QtQuick.Controls
import Tavrune

ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    color: Theme.background

    Row {
        anchors.fill: parent

        Item {
            width: Math.min(parent.height, parent.width * 0.69)
            height: parent.height

            SceneIllustrationView {
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height)
                height: width
            }
        }
        SituationChoicesView {
            embedded: false
            width: parent.width - x
            height: parent.height
        }
    }
}
)qml";

void BM_RenameToFrame(benchmark::State& state) {
  QTemporaryDir documents;
  QTemporaryDir work;
  const std::filesystem::path folder = work.path().toStdString();
  std::filesystem::create_directories(folder / "chapter_01");
  std::ofstream(folder / "campaign.json")
      << R"({"id": "synthetic", "title": "Synthetic", "cover_asset": "",)"
      << R"( "chapters": [{"id": "chapter_01", "path": "chapter_01", "title": "One"}]})";
  // The checker wants the cover the manifest falls back to.
  std::ofstream(folder / "chapter_01/cover.jpg") << "cover";
  const json::object story = chapterStory();
  // ... and every scene picture the story names.
  for (const auto& [id, node] : story.at("nodes").as_object()) {
    if (const auto* assets = node.as_object().if_contains("assets")) {
      for (const auto& [key, value] : assets->as_object()) {
        if (value.is_string() && !value.get_string().empty()) {
          std::ofstream(folder / "chapter_01" / std::string(value.get_string())) << "picture";
        }
      }
    }
  }
  const auto storyFile = folder / "chapter_01/story.json";
  std::ofstream(storyFile) << json::serialize(story);

  Environment environment;
  environment.documentsDir = documents.path().toStdString();
  environment.assets = std::make_shared<AssetBundle>(TAVRUNE_ASSET_ROOT);
  environment.log = std::make_shared<NullDebugLog>();
  environment.random = std::make_shared<SeededRandomSource>(3);
  environment.durableWrites = false;
  loadApplicationFonts(TAVRUNE_ASSET_ROOT);

  const CheckReport report =
      checkCampaign(environment, loadAuthoringCampaign(environment, folder.string()), Protagonist());
  if (!report.errors.empty()) {
    state.SkipWithError(("the generated campaign has errors: " + report.errors.front().toText()).c_str());
    return;
  }

  GameController controller(environment);
  GameControllerProvider provider(controller);
  PreviewSession session(environment, provider);
  if (!session.open(QString::fromStdString(folder.string()),
                    [](const CampaignManifest&) { return Protagonist(); }) ||
      !controller.state().isInGame) {
    state.SkipWithError("the preview did not start");
    return;
  }

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/"));
  installSingleton(engine, provider);
  installSingleton(engine, session);
  engine.addImageProvider(AssetImageProvider::kId, new AssetImageProvider(environment.assets));
  QQmlComponent component(&engine);
  component.setData(kPage, QUrl(QStringLiteral("preview_bench.qml")));
  std::unique_ptr<QObject> root(component.create());
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (window == nullptr) {
    state.SkipWithError(qPrintable(component.errorString()));
    return;
  }

  bool swapped = false;
  Clock::time_point swappedAt;
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [&] {
        if (!swapped) swappedAt = Clock::now();
        swapped = true;
      },
      Qt::DirectConnection);
  auto idle = [&](int quietMs) {
    QEventLoop loop;
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(window, &QQuickWindow::frameSwapped, &quiet, [&] { quiet.start(quietMs); });
    quiet.start(quietMs);
    loop.exec();
  };

  std::vector<double> toFrame;
  std::vector<double> reloads;
  for (auto _ : state) {
    idle(400);
    for (int save = 0; save < kSaves; ++save) {
      const std::string node = controller.state().currentNodeId;
      const std::string marker = "Save " + std::to_string(save) + " of the author.";
      saveByRename(storyFile, edited(story, node, marker));
      const auto renamed = Clock::now();
      swapped = false;
      bool shown = false;
      QElapsedTimer limit;
      limit.start();
      while (limit.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!shown && provider.resolvedDescription().contains(QString::fromStdString(marker))) {
          shown = true;
          swapped = false;  // the frame that counts comes after the new text
        } else if (shown && swapped) {
          break;
        }
      }
      if (!shown || !swapped) {
        state.SkipWithError("no frame showed a save");
        return;
      }
      toFrame.push_back(millisecondsBetween(renamed, swappedAt));
      idle(300);
    }
    // The work of one reload alone: reading, checking and swapping the story.
    for (int save = 0; save < kSaves; ++save) {
      const auto start = Clock::now();
      session.reload();
      reloads.push_back(millisecondsBetween(start, Clock::now()));
    }
  }
  state.counters["saves"] = static_cast<double>(toFrame.size());
  state.counters["rename_to_frame_median_ms"] = median(toFrame);
  state.counters["rename_to_frame_worst_ms"] = *std::max_element(toFrame.begin(), toFrame.end());
  state.counters["reload_median_ms"] = median(reloads);
  state.counters["reload_worst_ms"] = *std::max_element(reloads.begin(), reloads.end());
}
BENCHMARK(BM_RenameToFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tavrune

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Material"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
