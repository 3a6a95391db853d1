// Plays hostile story documents in the real window, offscreen. The window is
// composed as the application's own (environment, controller, bridges, the
// root Main.qml); each story becomes the one chapter of a campaign installed
// in a temporary documents folder, is started with a stock hero and played
// for up to --turns random turns, drawing the window after every turn and
// opening the location map and the campaign progress sheets on the way. The
// game is then left for the library.
//
// A story fails when the window logs a warning that the expected-warnings
// file does not list, or when it hangs (a watchdog ends the program, naming
// the story). A crash ends the program; the line written before each story
// names the one that crashed it.
//
//   hostile_story_harness [--turns N] [--sample N] [--seed S]
//                         [--expected FILE] STORY_OR_FOLDER...
//
// Folders are read flat; every regular file in them is a story. --sample
// plays N stories spread evenly over the sorted list instead of all, and
// every regression case (a file named "regression-...") besides.

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/window_back_end.h"
#include "models/json_helpers.h"
#include "services/atomic_file.h"
#include "services/character_storage_service.h"

namespace {

using namespace tavrune;
namespace fs = std::filesystem;

// Warnings of the window, collected by the message handler.
std::mutex warningsMutex;
std::vector<QString> warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  std::lock_guard lock(warningsMutex);
  warnings.push_back(message);
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
    std::abort();
  }
}

std::vector<QString> takeWarnings() {
  std::lock_guard lock(warningsMutex);
  return std::exchange(warnings, {});
}

// Patterns (one regular expression a line, "#" starts a comment) of warnings
// that hostile stories are allowed to cause.
std::vector<QRegularExpression> readExpected(const QString& file) {
  std::vector<QRegularExpression> patterns;
  if (file.isEmpty()) return patterns;
  std::ifstream in(file.toStdString());
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
    std::exit(2);
  }
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    QRegularExpression pattern(QString::fromStdString(line));
    if (!pattern.isValid()) {
      std::fprintf(stderr, "bad pattern in %s: %s\n", qPrintable(file), line.c_str());
      std::exit(2);
    }
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

std::vector<fs::path> storyFiles(const QStringList& arguments) {
  std::vector<fs::path> files;
  for (const QString& argument : arguments) {
    const fs::path path(argument.toStdString());
    if (fs::is_directory(path)) {
      for (const auto& entry : fs::directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.push_back(path);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// count stories spread evenly over the list, and every regression case (a
// file whose name begins with "regression-") besides.
std::vector<fs::path> spreadSample(const std::vector<fs::path>& files, std::size_t count) {
  if (count == 0 || count >= files.size()) return files;
  std::vector<fs::path> sample;
  std::vector<fs::path> others;
  for (const auto& file : files) {
    (file.filename().string().starts_with("regression-") ? sample : others).push_back(file);
  }
  for (std::size_t index = 0; index < count && !others.empty(); ++index) {
    sample.push_back(others[index * others.size() / count]);
  }
  return sample;
}

// Ends the program when the main thread stops making progress.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
  ~Watchdog() {
    stopped_ = true;
    thread_.join();
  }
  void story(const std::string& name) {
    {
      std::lock_guard lock(mutex_);
      story_ = name;
    }
    tick();
  }
  void tick() { lastTick_ = std::chrono::steady_clock::now().time_since_epoch().count(); }

 private:
  void watch() {
    while (!stopped_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const auto last =
          std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastTick_));
      if (std::chrono::steady_clock::now() - last > limit_) {
        std::lock_guard lock(mutex_);
        std::fprintf(stderr, "HANG: %s made no progress for %lld s\n", story_.c_str(),
                     static_cast<long long>(limit_.count()));
        std::fflush(stderr);
        std::_Exit(3);
      }
    }
  }

  std::chrono::seconds limit_;
  std::atomic<bool> stopped_ = false;
  std::atomic<std::chrono::steady_clock::rep> lastTick_ =
      std::chrono::steady_clock::now().time_since_epoch().count();
  std::mutex mutex_;
  std::string story_ = "start-up";
  std::thread thread_;
};

class Player {
 public:
  Player(QQuickWindow& window, GameController& controller, Watchdog& watchdog)
      : window_(window), controller_(controller), watchdog_(watchdog) {}

  // Lets the window catch up with what was published and draws it; saves
  // the picture as name.png in the shots folder when there is one.
  void draw(const QString& name = {}) {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      // What QML destroyed (a closed sheet) goes too, as the event loop of
      // the application would do it; processEvents alone keeps it.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (!shots.isEmpty() && !name.isEmpty()) {
      // A picture shows the screen at rest, after the sheet's slide and the
      // text's cross-fade.
      QElapsedTimer settling;
      settling.start();
      while (settling.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const QImage frame = window_.grabWindow();
    if (frame.isNull()) ++blankFrames;
    if (!shots.isEmpty() && !name.isEmpty()) frame.save(shots + "/" + name + ".png");
    watchdog_.tick();
  }

  QObject* find(const char* name) { return window_.findChild<QObject*>(QString::fromLatin1(name)); }

  // Opens a sheet with its control in the game's top bar, draws it, closes
  // it. Returns false when the control or the sheet was not there.
  bool openSheet(const char* control, const QString& shot = {}) {
    QObject* button = find(control);
    QObject* shell = find("gameShell");
    if (!button || !shell) return false;
    QMetaObject::invokeMethod(button, "clicked");
    draw(shot);
    auto* sheet = shell->property("openedSheet").value<QObject*>();
    if (!sheet) return false;
    ++sheetsOpened;
    QMetaObject::invokeMethod(sheet, "close");
    draw();
    return true;
  }

  // Plays up to turns random choices; returns the number played. The sheets
  // open after the first turn and half way. shot names the pictures.
  int play(int turns, std::mt19937_64& random, const QString& shot) {
    int played = 0;
    for (; played < turns; ++played) {
      const auto choices = controller_.state().availableChoices;
      if (!controller_.state().isInGame || !choices || choices->empty()) break;
      std::uniform_int_distribution<std::size_t> pick(0, choices->size() - 1);
      controller_.makeChoice((*choices)[pick(random)]);
      const bool first = played == 0;
      draw(first && !shot.isEmpty() ? shot + "-turn" : QString());
      if (first || played + 1 == turns / 2) {
        if (!openSheet("mapControl", first && !shot.isEmpty() ? shot + "-map" : QString()) ||
            !openSheet("storyControl", first && !shot.isEmpty() ? shot + "-progress" : QString())) {
          ++missingSheets;
        }
      }
    }
    return played;
  }

  QString shots;
  int blankFrames = 0;
  int sheetsOpened = 0;
  int missingSheets = 0;

 private:
  QQuickWindow& window_;
  GameController& controller_;
  Watchdog& watchdog_;
};

// Installs the story as the one chapter of a campaign. Returns false when
// the story cannot be read (a fuzzer still running may have dropped it from
// its corpus since the listing).
bool installCampaign(const fs::path& folder, const fs::path& story) {
  std::string text;
  try {
    text = readWholeFile(story);
  } catch (const fs::filesystem_error&) {
    return false;
  }
  fs::create_directories(folder / "chapter_01");
  std::ofstream(folder / "chapter_01" / "story.json", std::ios::binary) << text;
  std::ofstream(folder / "campaign.json")
      << R"({"id":"hostile","title":"Hostile Story","author":"The fuzzer","version":"1",)"
      << R"("chapters":[{"id":"ch_01","number":1,"title":"Chapter","path":"chapter_01"}]})";
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A runtime folder of its own, as a desktop session gives the program.
  QTemporaryDir runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  }
  QGuiApplication app(argc, argv);
  configureWindowApplication();

  QCommandLineParser parser;
  parser.addOption({QStringLiteral("turns"), QStringLiteral("Turns per story."),
                    QStringLiteral("n"), QStringLiteral("50")});
  parser.addOption({QStringLiteral("sample"), QStringLiteral("Stories to play (0: all)."),
                    QStringLiteral("n"), QStringLiteral("0")});
  parser.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the choices and dice."),
                    QStringLiteral("s"), QStringLiteral("1")});
  parser.addOption({QStringLiteral("expected"), QStringLiteral("Expected-warnings file."),
                    QStringLiteral("file")});
  parser.addOption({QStringLiteral("shots"),
                    QStringLiteral("Folder for pictures of the first stories' first turns."),
                    QStringLiteral("folder")});
  parser.addPositionalArgument(QStringLiteral("stories"), QStringLiteral("Files or folders."));
  parser.process(app);

  const int turns = parser.value(QStringLiteral("turns")).toInt();
  const auto seed = parser.value(QStringLiteral("seed")).toULongLong();
  const auto expected = readExpected(parser.value(QStringLiteral("expected")));
  const auto stories = spreadSample(storyFiles(parser.positionalArguments()),
                                    parser.value(QStringLiteral("sample")).toULongLong());
  if (stories.empty()) {
    std::fprintf(stderr, "no stories given\n");
    return 2;
  }

  QTemporaryDir documents;
  qputenv("TAVRUNE_DOCUMENTS_DIR", QFile::encodeName(documents.path()));
  Environment environment = makeWindowEnvironment(std::make_shared<SeededRandomSource>(seed));
  // A throwaway folder: saves need not reach the disk. The debug log (turns
  // that hostile stories make fail, on purpose) is kept per story and shown
  // only with a failure.
  environment.durableWrites = false;
  const auto log = std::make_shared<MemoryDebugLog>();
  environment.log = log;
  const auto heroes = CharacterStorageService(environment).loadBundledStockCharacters();
  if (heroes.empty()) {
    std::fprintf(stderr, "no stock hero in the asset bundle\n");
    return 2;
  }

  Watchdog watchdog(std::chrono::seconds(60));
  qInstallMessageHandler(collectWarnings);
  WindowBackEnd backEnd(environment);
  QQmlApplicationEngine engine;
  backEnd.install(engine);
  engine.load(QUrl(QStringLiteral("qrc:/Tavrune/Main.qml")));
  auto* window = engine.rootObjects().isEmpty()
                     ? nullptr
                     : qobject_cast<QQuickWindow*>(engine.rootObjects().front());
  if (!window) {
    for (const auto& warning : takeWarnings()) std::fprintf(stderr, "%s\n", qPrintable(warning));
    std::fprintf(stderr, "the window could not be created\n");
    return 2;
  }

  GameController& controller = backEnd.controller();
  Player player(*window, controller, watchdog);
  player.shots = parser.value(QStringLiteral("shots"));
  if (!player.shots.isEmpty()) QDir().mkpath(player.shots);
  std::mt19937_64 random(seed);
  player.draw();

  const fs::path campaignFolder =
      fs::path(documents.path().toStdString()) / "Tavrune" / "campaigns" / "hostile";
  int failures = 0;
  int refused = 0;
  long totalTurns = 0;
  for (std::size_t index = 0; index < stories.size(); ++index) {
    const fs::path& story = stories[index];
    const std::string name = story.string();
    std::fprintf(stderr, "story %zu/%zu: %s\n", index + 1, stories.size(), name.c_str());
    std::fflush(stderr);
    watchdog.story(name);
    if (!installCampaign(campaignFolder, story)) {
      std::fprintf(stderr, "skipped %s: it cannot be read\n", name.c_str());
      continue;
    }
    const auto manifest =
        CampaignManifest::fromJson(parseJsonObject(readWholeFile(campaignFolder / "campaign.json")),
                                   campaignFolder.generic_string(), false);
    controller.startCampaignWithCharacter(manifest, manifest.chapters.front(),
                                          heroes[index % heroes.size()]);
    const QString shot = index < 5 ? QStringLiteral("story-%1").arg(index + 1) : QString();
    player.draw(shot.isEmpty() ? shot : shot + "-start");
    if (controller.state().isInGame) {
      totalTurns += player.play(turns, random, shot);
      controller.exitToMenu();
      player.draw();
    } else {
      ++refused;
    }

    QStringList unexpected;
    for (const auto& warning : takeWarnings()) {
      const bool listed = std::any_of(expected.begin(), expected.end(), [&](const auto& pattern) {
        return pattern.match(warning).hasMatch();
      });
      if (!listed) unexpected.append(warning);
    }
    if (!unexpected.isEmpty()) {
      ++failures;
      std::fprintf(stderr, "FAIL %s: unexpected warnings:\n  %s\n", name.c_str(),
                   qPrintable(unexpected.join(QStringLiteral("\n  "))));
      for (const auto& line : log->lines()) std::fprintf(stderr, "  log: %s\n", line.c_str());
    }
    log->clear();
    // Each story starts from a hero without saved progress.
    std::error_code ignored;
    fs::remove_all(campaignFolder, ignored);
    fs::remove_all(campaignFolder.parent_path().parent_path() / "characters", ignored);
  }
  std::printf("%zu stories (%d refused by the reader), %ld turns, %d sheets opened, %d failed\n",
              stories.size(), refused, totalTurns, player.sheetsOpened, failures);
  // Every story played shows its sheets, and every frame draws.
  if (player.missingSheets > 0 || player.blankFrames > 0) {
    std::fprintf(stderr, "%d times a sheet did not open, %d frames did not draw\n",
                 player.missingSheets, player.blankFrames);
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
