/*
 * Composes what the window runs on and hands it to a QML engine. A program applies the settings,
 * builds the environment, makes a WindowBackEnd from it and installs that in the engine. The
 * objects share one environment, to which the constructor may add a save writer before the
 * controller and bridges are built. On the way out, a termination signal becomes a plain quit of
 * the event loop, and finishSaves and stopNetworkWork bound how long unfinished work may hold the
 * program.
 */
#include "app/window_back_end.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QQuickStyle>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include "app/support/app_fonts.h"
#include "app/support/asset_image_provider.h"
#include "app/support/background.h"
#include "app/support/injected_singleton.h"
#include "services/api_config.h"

namespace tavrune {

void configureWindowApplication() {
  QGuiApplication::setApplicationName(QStringLiteral("Tavrune"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavrune: Interactive Non-Fiction"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QQuickStyle::setStyle(QStringLiteral("Material"));
}

Environment makeWindowEnvironment(std::shared_ptr<RandomSource> random) {
  Environment environment;
  environment.documentsDir = platformDocumentsDir();
  environment.assets = std::make_shared<AssetBundle>(AssetBundle::defaultRoot());
  environment.log = std::make_shared<StderrDebugLog>();
  environment.random = random ? std::move(random) : std::make_shared<SeededRandomSource>();
  // Loading needs the asset root and reporting needs the log, so both are set before this loop. A
  // missing family does not stop the start.
  for (const QString& family : loadApplicationFonts(environment.assets->root()).missing) {
    environment.debug("[Fonts] Font family not available: " + family.toStdString());
  }
  return environment;
}

namespace {

// The environment with a save writer of its own when saves go to the background.
Environment withSaveWriter(Environment environment, const WindowOptions& options) {
  if (options.backgroundSaves && !environment.saves) {
    environment.saves = std::make_shared<SaveWriter>();
  }
  return environment;
}

#ifdef Q_OS_UNIX
// Read end, then write end. Both stay -1 until the pipe exists, which is also how a second call is
// recognised.
int terminationPipe[2] = {-1, -1};

void onTerminationSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: the event loop reads the byte.
  [[maybe_unused]] const auto written = ::write(terminationPipe[1], &byte, 1);
}
#endif

}  // namespace

void quitOnTerminationRequest() {
#ifdef Q_OS_UNIX
  if (terminationPipe[0] >= 0) return;
  // Non-blocking at both ends: the handler's write cannot stall on a full pipe, and the loop that
  // drains it stops when nothing is left. If no pipe can be made, the signals keep their previous
  // action.
  if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read,
                                       QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char byte = 0;
    while (::read(terminationPipe[0], &byte, 1) > 0) {
    }
    QCoreApplication::quit();
  });
  // Installed last, so a signal cannot reach the handler before the pipe and its listener exist.
  // SA_RESTART lets interrupted system calls resume.
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
#endif
}

// Members are built in the order the header declares them. environment_ comes first, with its
// writer in place, and the controller and providers take that member, not the argument, so that
// they get the writer too.
WindowBackEnd::WindowBackEnd(const Environment& environment, WindowOptions options)
    : environment_(withSaveWriter(environment, options)),
      controller_(environment_),
      gameControllerProvider_(controller_),
      campaignListProvider_(environment_),
      characterListProvider_(environment_),
      campaignServerProvider_(environment_, ApiConfig()),
      previewSession_(environment_, gameControllerProvider_),
      readingSettings_(nullptr),
      storyNarration_(gameControllerProvider_, readingSettings_, narrator_) {
  gameControllerProvider_.setResumeInBackground(options.backgroundResume);
  if (environment_.saves) {
    // A failed save, or one with something to tell, reaches the window on
    // the interface thread.
    QPointer<GameControllerProvider> provider(&gameControllerProvider_);
    environment_.saves->setFailureHandler([provider](const std::string& error) {
      if (QCoreApplication::instance() == nullptr) return;
      postToUiThread(QPointer<QObject>(provider), [provider, text = QString::fromStdString(error)] {
        provider->reportSaveMessage(text);
      });
    });
  }
}

WindowBackEnd::~WindowBackEnd() { finishSaves(); }

bool WindowBackEnd::finishSaves(std::chrono::milliseconds limit) {
  if (!environment_.saves) return true;
  environment_.saves->setFailureHandler(nullptr);
  const bool done = environment_.saves->finish(limit);
  if (!done) {
    environment_.debug("[GameController] Progress could not be saved before quitting: the disk "
                       "did not finish writing within " +
                       std::to_string(limit.count()) + " ms");
  }
  // Dropping the writer makes a second call, such as the destructor's after an explicit one,
  // return true at once.
  environment_.saves.reset();
  return done;
}

bool WindowBackEnd::stopNetworkWork(std::chrono::milliseconds limit) {
  const bool done = campaignServerProvider_.stopNetworkWork(limit);
  if (!done) {
    environment_.debug("[CampaignStorageService] Network requests were still ending " +
                       std::to_string(limit.count()) + " ms after quitting");
  }
  return done;
}

void WindowBackEnd::install(QQmlApplicationEngine& engine) {
  engine.addImportPath(QStringLiteral(":/"));
  installSingleton(engine, gameControllerProvider_);
  installSingleton(engine, campaignListProvider_);
  installSingleton(engine, characterListProvider_);
  installSingleton(engine, campaignServerProvider_);
  installSingleton(engine, previewSession_);
  installSingleton(engine, readingSettings_);
  installSingleton(engine, storyNarration_);
  engine.addImageProvider(AssetImageProvider::kId, new AssetImageProvider(environment_.assets));
  // Queued, so that exit runs from the event loop: a root that fails while the engine loads,
  // before exec starts, would otherwise call exit with no loop to end.
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, QCoreApplication::instance(),
      [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

}  // namespace tavrune
