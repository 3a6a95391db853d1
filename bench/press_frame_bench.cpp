// Press to pixels: how long a player waits, in the real window, from the key
// press that makes a choice to the frame that shows the new node. The whole
// window (Main.qml over the window's own back end) plays 200 turns of The
// Sunken Vault; each turn is a Return key event sent to the window, the way
// the platform delivers one, with the keyboard focus on the card of the
// choice (put there before the clock starts). Return, not the digit keys: a
// key sent by QTest skips the platform's shortcut pass, which the digits
// (window shortcuts) need, while Return reaches the focused card as any key
// press does. The clock stops at the first frame swapped after the new node
// was published and synchronised into the scene graph. Saves are durable, on a real disk: the documents folder
// is made under TMPDIR (or /tmp), which must not be a RAM disk.
//
// Each benchmark reports the median, the 95th percentile and the worst turn.
// The same turns are played with every way of saving the window supports, in
// one run, so the figures stand side by side.
//
// Library during resume: the window starts on a documents folder whose last
// session is a character with progress in 10 installed campaigns; right at the
// first frame (when the root asks for the resume) a Tab key press goes to the
// window. The time from the first frame to the first frame after the press
// was handled that shows its answer (the library's keyboard focus moved, or
// the resumed game, which a resume on the interface thread puts up before the
// press is even read) is how long the window ignores the player; it is
// measured with the resume read off the interface thread and on it.

#include <benchmark/benchmark.h>
#include <sys/vfs.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "app/support/app_fonts.h"
#include "app/window_back_end.h"
#include "services/atomic_file.h"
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

// The value below which the given share of the sorted values lie (nearest rank).
double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// True when the folder lies on a RAM disk, where a durable save costs nothing.
bool onRamDisk(const QString& folder) {
  struct statfs info {};
  if (statfs(folder.toLocal8Bit().constData(), &info) != 0) return false;
  constexpr long kTmpfs = 0x01021994;
  constexpr long kRamfs = 0x858458f6;
  return info.f_type == kTmpfs || info.f_type == kRamfs;
}

Environment benchEnvironment(const std::filesystem::path& documents) {
  Environment environment;
  environment.documentsDir = documents;
  environment.assets = std::make_shared<AssetBundle>(TAVRUNE_ASSET_ROOT);
  environment.log = std::make_shared<NullDebugLog>();
  environment.random = std::make_shared<SeededRandomSource>(kDiceSeed);
  return environment;
}

// A game of the shipped campaign with its default hero, left as the last
// session, so the window resumes it after its first frame.
bool prepareGame(const Environment& environment) {
  GameController controller(environment);
  CampaignStorageService campaigns(environment);
  CharacterStorageService characters(environment);
  for (const auto& campaign : campaigns.loadAllInstalledCampaigns()) {
    if (campaign.id != "sunken_vault") continue;
    for (const auto& hero : characters.loadAllCharacters()) {
      if (hero.name != "Tamsin Harrow") continue;
      controller.startCampaignWithCharacter(campaign, campaign.chapters.front(), hero);
      return controller.state().isInGame;
    }
  }
  return false;
}

// The visible item of that name in the tree below item, or null.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
  if (item->objectName() == name && item->isVisible()) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findItem(child, name)) return found;
  }
  return nullptr;
}

// Runs the event loop until done() holds or the time is up; false on timeout.
template <class Done>
bool waitUntil(Done done, int milliseconds) {
  QElapsedTimer limit;
  limit.start();
  while (!done()) {
    if (limit.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

// Runs the event loop until the window has drawn and then stayed idle: the
// cross-fades of the previous turn are over, as for a player reading the text.
void settle(QQuickWindow* window) {
  QEventLoop loop;
  QTimer idle;
  idle.setSingleShot(true);
  QObject::connect(&idle, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(window, &QQuickWindow::frameSwapped, &idle, [&] { idle.start(120); });
  idle.start(700);
  loop.exec();
}

void BM_PressToPixels(benchmark::State& state, bool backgroundSaves) {
  QTemporaryDir documents(QDir::tempPath() + QStringLiteral("/tavrune-press-XXXXXX"));
  if (!documents.isValid()) {
    state.SkipWithError("cannot make a documents folder");
    return;
  }
  if (onRamDisk(documents.path())) {
    state.SkipWithError("the documents folder is on a RAM disk; set TMPDIR to a real disk");
    return;
  }
  const Environment environment = benchEnvironment(documents.path().toStdString());
  if (!prepareGame(environment)) {
    state.SkipWithError("the shipped campaign did not start");
    return;
  }

  WindowBackEnd backEnd(environment, {.backgroundSaves = backgroundSaves});
  QQmlApplicationEngine engine;
  backEnd.install(engine);
  engine.load(QUrl(QStringLiteral("qrc:/Tavrune/Main.qml")));
  auto* window =
      engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects()[0]);
  if (window == nullptr) {
    state.SkipWithError("the window did not load");
    return;
  }
  GameControllerProvider& provider = backEnd.gameControllerProvider();
  if (!waitUntil([&] { return provider.isInGame(); }, 20000)) {
    state.SkipWithError("the last game was not resumed");
    return;
  }
  // Key shortcuts go to the active window, as the player's keys do.
  window->requestActivate();
  if (!QTest::qWaitForWindowActive(window)) {
    state.SkipWithError("the window did not become active");
    return;
  }

  // The clock stops at the first frame swapped after a scene-graph
  // synchronisation that began once the new node was published.
  std::atomic<bool> published = false;
  std::atomic<bool> synchronised = false;
  std::atomic<bool> swapped = false;
  Clock::time_point swappedAt;
  QObject::connect(
      window, &QQuickWindow::beforeSynchronizing, window,
      [&] {
        if (published) synchronised = true;
      },
      Qt::DirectConnection);
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [&] {
        if (synchronised && !swapped) {
          swappedAt = Clock::now();
          swapped = true;
        }
      },
      Qt::DirectConnection);
  std::string nodeBefore;
  std::int64_t movesBefore = 0;
  QObject::connect(&provider, &GameControllerProvider::stateChanged, window, [&] {
    const GameState& now = provider.gameState();
    if (now.currentNodeId != nodeBefore || now.moves != movesBefore) published = true;
  });

  std::vector<double> times;
  std::mt19937 plan(kPathSeed);
  for (auto _ : state) {
    settle(window);
    int attempts = 0;
    while (static_cast<int>(times.size()) < kTurns && ++attempts < kTurns * 3) {
      const GameState& now = provider.gameState();
      if (!now.isInGame) {
        state.SkipWithError("the game was left");
        return;
      }
      // The choices a key can press: available and not a dice check (which
      // opens the dice dialog and spins first).
      std::vector<int> keys;
      const auto& all = *now.allCurrentChoices;
      const auto& available = *now.availableChoices;
      for (std::size_t i = 0; i < all.size(); ++i) {
        const bool isAvailable =
            std::any_of(available.begin(), available.end(),
                        [&](const Choice& choice) { return choice.id == all[i].id; });
        const bool isRoll = all[i].type == "roll" && all[i].rollDetails.has_value();
        if (isAvailable && !isRoll) keys.push_back(static_cast<int>(i));
      }
      if (keys.empty()) {
        // Only dice checks (or nothing) lead on: play one through the bridge,
        // unmeasured, or start the chapter again.
        if (!available.empty()) {
          backEnd.controller().makeChoice(available.front());
        } else {
          backEnd.controller().resetGame();
        }
        settle(window);
        continue;
      }
      const int key = keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(plan)];
      QQuickItem* card = findItem(window->contentItem(), "choiceCard" + QString::number(key));
      if (card == nullptr) {
        state.SkipWithError("a choice has no card");
        return;
      }
      card->forceActiveFocus(Qt::TabFocusReason);
      nodeBefore = now.currentNodeId;
      movesBefore = now.moves;
      published = false;
      synchronised = false;
      swapped = false;
      const auto pressed = Clock::now();
      QTest::keyClick(window, Qt::Key_Return);
      if (!waitUntil([&] { return swapped.load(); }, 5000)) {
        state.SkipWithError("no frame showed the new node");
        return;
      }
      times.push_back(millisecondsBetween(pressed, swappedAt));
      settle(window);
    }
  }
  if (times.empty()) {
    state.SkipWithError("no turn was measured");
    return;
  }
  state.counters["turns"] = static_cast<double>(times.size());
  state.counters["median_ms"] = percentile(times, 0.5);
  state.counters["p95_ms"] = percentile(times, 0.95);
  state.counters["worst_ms"] = *std::max_element(times.begin(), times.end());
}

// Ten copies of the shipped campaign installed as downloaded campaigns
// (vault_0 to vault_9), each a few turns into its first chapter with the
// default hero; the last one played is the last session.
bool prepareTenCampaigns(const Environment& environment) {
  const auto source = std::filesystem::path(TAVRUNE_ASSET_ROOT) / "assets/campaigns/sunken_vault";
  const auto installed = environment.documentsDir / "Tavrune/campaigns";
  for (int i = 0; i < 10; ++i) {
    const std::string id = "vault_" + std::to_string(i);
    std::error_code error;
    std::filesystem::create_directories(installed, error);
    std::filesystem::copy(source, installed / id, std::filesystem::copy_options::recursive, error);
    if (error) return false;
    std::string manifest = readWholeFile(installed / id / "campaign.json");
    const auto at = manifest.find("\"sunken_vault\"");
    if (at == std::string::npos) return false;
    manifest.replace(at, 14, "\"" + id + "\"");
    writeFileAtomically(installed / id / "campaign.json", manifest);
  }
  GameController controller(environment);
  CharacterStorageService characters(environment);
  const auto campaigns = CampaignStorageService(environment).loadAllInstalledCampaigns();
  int started = 0;
  for (const auto& campaign : campaigns) {
    if (!campaign.id.starts_with("vault_")) continue;
    for (const auto& hero : characters.loadAllCharacters()) {
      if (hero.name != "Tamsin Harrow") continue;
      controller.startCampaignWithCharacter(campaign, campaign.chapters.front(), hero);
      for (int turn = 0; turn < 3 && controller.state().isInGame; ++turn) {
        const auto& available = *controller.state().availableChoices;
        if (available.empty()) break;
        controller.makeChoice(available.front());
      }
      started += controller.state().isInGame ? 1 : 0;
      controller.exitToMenu();
      break;
    }
  }
  return started == 10;
}

void BM_LibraryDuringResume(benchmark::State& state, bool backgroundResume) {
  QTemporaryDir documents(QDir::tempPath() + QStringLiteral("/tavrune-resume-XXXXXX"));
  const Environment environment = benchEnvironment(documents.path().toStdString());
  if (!documents.isValid() || !prepareTenCampaigns(environment)) {
    state.SkipWithError("the ten campaigns could not be prepared");
    return;
  }
  std::vector<double> times;
  for (auto _ : state) {
    WindowBackEnd backEnd(environment, {.backgroundResume = backgroundResume});
    QQmlApplicationEngine engine;
    backEnd.install(engine);
    GameControllerProvider& provider = backEnd.gameControllerProvider();
    Clock::time_point firstFrame;
    Clock::time_point answered;
    bool framed = false;
    bool pressed = false;
    bool done = false;
    QQuickItem* focusBefore = nullptr;
    QQuickWindow* window = nullptr;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine,
                     [&](QObject* object) {
                       window = qobject_cast<QQuickWindow*>(object);
                       if (window == nullptr) return;
                       QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
                         if (!framed) {
                           framed = true;
                           firstFrame = Clock::now();
                           // Queued behind the resume the root asks for at this frame.
                           QMetaObject::invokeMethod(
                               window,
                               [&] {
                                 focusBefore = window->activeFocusItem();
                                 QTest::keyClick(window, Qt::Key_Tab);
                                 pressed = true;  // handled: key events are delivered at once
                                 // A frame follows even when the answer draws nothing new.
                                 window->update();
                               },
                               Qt::QueuedConnection);
                         } else if (pressed && !done &&
                                    (window->activeFocusItem() != focusBefore || provider.isInGame())) {
                           answered = Clock::now();
                           done = true;
                         }
                       });
                     });
    engine.load(QUrl(QStringLiteral("qrc:/Tavrune/Main.qml")));
    if (!waitUntil([&] { return done && provider.isInGame(); }, 30000)) {
      state.SkipWithError("the library did not answer or the game was not resumed");
      return;
    }
    times.push_back(millisecondsBetween(firstFrame, answered));
    backEnd.finishSaves();
  }
  state.counters["median_ms"] = percentile(times, 0.5);
  state.counters["worst_ms"] = *std::max_element(times.begin(), times.end());
}

BENCHMARK_CAPTURE(BM_LibraryDuringResume, background_resume, true)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryDuringResume, resume_on_interface_thread, false)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_PressToPixels, synchronous_saves, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PressToPixels, background_saves, true)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tavrune

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  tavrune::configureWindowApplication();
  tavrune::loadApplicationFonts(TAVRUNE_ASSET_ROOT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
