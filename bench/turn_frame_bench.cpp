// How long a turn takes on screen: 200 turns of the shipped campaign played
// through the window's bridge in an offscreen window that shows the story
// screens. For every turn it measures the time from makeChoice returning to
// the next frame being swapped (the screen work: layout, text, scene-graph
// updates, rendering) and the whole makeChoice call (the controller's turn,
// the bridge's new properties and the view bindings they set off); replaying
// the same turns on a bare controller and on the bridge without views gives
// the controller's own share and the bridge's. Each is reported as wall time
// and as CPU time of the user-interface thread (which also renders here), the
// latter unaffected by other work on the machine.

#include <benchmark/benchmark.h>
#include <time.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "app/game/game_controller_provider.h"
#include "app/support/app_fonts.h"
#include "app/support/asset_image_provider.h"
#include "app/support/injected_singleton.h"
#include "app/support/record_maps.h"
#include "services/campaign_storage_service.h"
#include "services/character_storage_service.h"
#include "services/debug_log.h"
#include "services/environment.h"
#include "state/game_controller.h"

namespace tavrune {
namespace {

constexpr int kTurns = 200;
constexpr std::uint64_t kDiceSeed = 7;
constexpr std::uint32_t kPathSeed = 11;

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// CPU time of the calling thread in milliseconds. The scene graph renders on
// this thread here (software back end, one thread), so the CPU time between
// two moments is the work done for the screen, whatever else runs on the
// machine; wall time also counts waiting for a core.
double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Samples {
  std::vector<double> wall;
  std::vector<double> cpu;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class NullDebugLog final : public DebugLog {
 public:
  void write(std::string_view) override {}
};

Environment benchEnvironment(const std::filesystem::path& documents) {
  Environment environment;
  environment.documentsDir = documents;
  environment.assets = std::make_shared<AssetBundle>(TAVRUNE_ASSET_ROOT);
  environment.log = std::make_shared<NullDebugLog>();
  environment.random = std::make_shared<SeededRandomSource>(kDiceSeed);
  return environment;
}

// Starts the shipped campaign with its default hero in its first chapter.
void startShippedCampaign(const Environment& environment, GameController& controller) {
  CampaignStorageService campaigns(environment);
  CharacterStorageService characters(environment);
  for (const auto& campaign : campaigns.loadAllInstalledCampaigns()) {
    if (campaign.id != "sunken_vault") continue;
    for (const auto& hero : characters.loadAllCharacters()) {
      if (hero.name != "Tamsin Harrow") continue;
      controller.startCampaignWithCharacter(campaign, campaign.chapters.front(), hero);
      return;
    }
  }
}

// The turn plan: which choice to take at each turn, picked from the
// available ones by a seeded generator, so both runs play the same game.
class TurnPlan {
 public:
  // The index into the available choices, or none to restart the chapter
  // (a node without a way on).
  std::optional<std::size_t> next(std::size_t available) {
    if (available == 0) return std::nullopt;
    return std::uniform_int_distribution<std::size_t>(0, available - 1)(generator_);
  }

 private:
  std::mt19937 generator_{kPathSeed};
};

// The same turns as the window run, played by the controller alone or
// through the bridge without any view.
Samples replayTurns(bool throughBridge) {
  QTemporaryDir documents;
  const Environment environment = benchEnvironment(documents.path().toStdString());
  GameController controller(environment);
  std::optional<GameControllerProvider> provider;
  if (throughBridge) provider.emplace(controller);
  startShippedCampaign(environment, controller);
  TurnPlan plan;
  Samples times;
  for (int turn = 0; turn < kTurns; ++turn) {
    const auto& available = *controller.state().availableChoices;
    const auto index = plan.next(available.size());
    if (!index) {
      controller.resetGame();
      continue;
    }
    const Choice choice = available[*index];
    // The bridge plays a choice by its position among all the node's choices.
    int position = -1;
    if (provider) {
      const QVariant map = provider->availableChoices()[static_cast<qsizetype>(*index)];
      position = map.toMap().value("index").toInt();
    }
    const auto start = Clock::now();
    const double cpuStart = threadCpuMilliseconds();
    if (provider) {
      provider->makeChoice(position);
    } else {
      controller.makeChoice(choice);
    }
    times.cpu.push_back(threadCpuMilliseconds() - cpuStart);
    times.wall.push_back(millisecondsBetween(start, Clock::now()));
  }
  return times;
}

const char* const kPage = R"qml(
import QtQuick
import QtQuick.Controls
import Tavrune

// The story screens as the wide layout of the game frame places them.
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

void BM_TurnToFrame(benchmark::State& state) {
  QTemporaryDir documents;
  const Environment environment = benchEnvironment(documents.path().toStdString());
  loadApplicationFonts(TAVRUNE_ASSET_ROOT);
  GameController controller(environment);
  GameControllerProvider provider(controller);
  startShippedCampaign(environment, controller);
  if (!controller.state().isInGame) {
    state.SkipWithError("the shipped campaign did not start");
    return;
  }

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/"));
  installSingleton(engine, provider);
  engine.addImageProvider(AssetImageProvider::kId, new AssetImageProvider(environment.assets));
  QQmlComponent component(&engine);
  component.setData(kPage, QUrl(QStringLiteral("turn_bench.qml")));
  std::unique_ptr<QObject> root(component.create());
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (window == nullptr) {
    state.SkipWithError(qPrintable(component.errorString()));
    return;
  }

  bool swapped = false;
  Clock::time_point swappedAt;
  double swappedCpu = 0;
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [&] {
        if (!swapped) {
          swappedAt = Clock::now();
          swappedCpu = threadCpuMilliseconds();
        }
        swapped = true;
      },
      Qt::DirectConnection);

  // Waits until the window has drawn and then stays idle: the cross-fades of
  // the previous turn are over, as for a player reading the new text.
  auto settle = [&] {
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(window, &QQuickWindow::frameSwapped, &idle, [&] { idle.start(120); });
    idle.start(700);
    loop.exec();
  };

  Samples toFrame;
  Samples calls;
  for (auto _ : state) {
    TurnPlan plan;
    settle();
    for (int turn = 0; turn < kTurns; ++turn) {
      const QVariantList available = provider.availableChoices();
      const auto index = plan.next(static_cast<std::size_t>(available.size()));
      if (!index) {
        provider.resetGame();
        settle();
        continue;
      }
      const int choice = available[static_cast<qsizetype>(*index)].toMap().value("index").toInt();
      const auto start = Clock::now();
      const double cpuStart = threadCpuMilliseconds();
      provider.makeChoice(choice);
      const auto returned = Clock::now();
      const double cpuReturned = threadCpuMilliseconds();
      swapped = false;
      QElapsedTimer limit;
      limit.start();
      while (!swapped && limit.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      }
      if (!swapped) {
        state.SkipWithError("no frame after a turn");
        return;
      }
      calls.wall.push_back(millisecondsBetween(start, returned));
      calls.cpu.push_back(cpuReturned - cpuStart);
      toFrame.wall.push_back(millisecondsBetween(returned, swappedAt));
      toFrame.cpu.push_back(swappedCpu - cpuReturned);
      settle();
    }
  }
  const Samples controllerOnly = replayTurns(false);
  const Samples bridgeOnly = replayTurns(true);
  auto report = [&](const std::string& name, const std::vector<double>& values) {
    state.counters[name + "_median_ms"] = median(values);
    state.counters[name + "_worst_ms"] = *std::max_element(values.begin(), values.end());
  };
  state.counters["turns"] = static_cast<double>(toFrame.wall.size());
  // The target: from makeChoice returning to the next frame swapped.
  report("frame", toFrame.wall);
  report("frame_cpu", toFrame.cpu);
  // The whole makeChoice call through the bridge: the controller's turn
  // (with its durable save), the bridge's new properties and the bindings
  // of the views that they set off.
  report("call", calls.wall);
  report("call_cpu", calls.cpu);
  // The controller alone, on the same turns.
  report("controller", controllerOnly.wall);
  report("controller_cpu", controllerOnly.cpu);
  // The controller and the bridge, without views.
  report("bridge", bridgeOnly.wall);
  report("bridge_cpu", bridgeOnly.cpu);
}
BENCHMARK(BM_TurnToFrame)->Iterations(1)->Unit(benchmark::kSecond);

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
