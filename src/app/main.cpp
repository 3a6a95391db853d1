// The window's composition root: builds the environment, the key-value store,
// the controller and the bridges, hands the bridges to QML and loads the root.
// With --preview DIR it plays the campaign folder DIR for its author instead,
// on a scratch documents folder of its own.

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <optional>

#include "app/reading/desktop_motion.h"
#include "app/support/key_value_store.h"
#include "app/window_back_end.h"
#include "authoring/campaign_source.h"

int main(int argc, char* argv[]) {
  using namespace tavrune;

  QGuiApplication app(argc, argv);
  configureWindowApplication();
  quitOnTerminationRequest();

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Plays branching interactive stories."));
  parser.addHelpOption();
  const QCommandLineOption previewOption(
      QStringLiteral("preview"),
      QStringLiteral("Plays the campaign folder DIR while it is being written, following every "
                     "save, on a scratch documents folder (your characters are never touched)."),
      QStringLiteral("DIR"));
  const QCommandLineOption characterOption(
      QStringLiteral("character"),
      QStringLiteral("With --preview: the roster's character to play instead of the default hero."),
      QStringLiteral("NAME"));
  parser.addOption(previewOption);
  parser.addOption(characterOption);
  parser.process(app);
  if (parser.isSet(characterOption) && !parser.isSet(previewOption)) {
    std::fprintf(stderr, "tavrune: --character needs --preview DIR\n");
    return 1;
  }

  Environment environment = makeWindowEnvironment();

  // A preview plays and saves in a scratch documents folder, removed when the
  // window closes: the player's characters and last session stay untouched.
  // Only the hero is taken from the player's roster, read without writing.
  std::optional<QTemporaryDir> scratch;
  PreviewSession::HeroChooser chooseHero;
  if (parser.isSet(previewOption)) {
    scratch.emplace(QDir::tempPath() + QStringLiteral("/tavrune-preview-XXXXXX"));
    if (!scratch->isValid()) {
      std::fprintf(stderr, "tavrune: no scratch folder for the preview: %s\n",
                   qPrintable(scratch->errorString()));
      return 2;
    }
    const Environment player = environment;
    std::optional<std::string> name;
    if (parser.isSet(characterOption)) name = parser.value(characterOption).toStdString();
    chooseHero = [player, name](const CampaignManifest& campaign) {
      // The preview begins every chapter afresh, whatever the hero has saved.
      Protagonist hero = authoringHero(player, campaign, name);
      hero.campaignProgress = {};
      return hero;
    };
    environment.documentsDir = scratch->path().toStdString();
    environment.durableWrites = false;
  }

  // Opened before the first frame and kept open for the whole run.
  const auto store = openStartupStore(environment.documentsDir,
                                      [&](std::string_view line) { environment.debug(line); });

  WindowBackEnd backEnd(environment);
  // The reader's settings are in place before the first frame, so the window
  // opens at the text size and contrast they were left at.
  backEnd.readingSettings().attach(
      store ? &store->openBox(StartupBoxes::kSettings, BoxKind::Text) : nullptr,
      [&](std::string_view line) { environment.debug(line); });
  if (chooseHero) {
    QString error;
    if (!backEnd.preview().open(parser.value(previewOption), chooseHero, &error)) {
      std::fprintf(stderr, "tavrune: %s\n", qPrintable(error));
      return 2;
    }
  }
  // The library's list is read on another thread while the QML loads.
  if (!chooseHero) backEnd.campaignList().prefetch();
  QQmlApplicationEngine engine;
  backEnd.install(engine);
  engine.load(QUrl(QStringLiteral("qrc:/Tavrune/Main.qml")));
  // The desktop's own motion setting is asked for over the session bus once
  // the first frame is on screen: its answers come later anyway, and
  // connecting to the bus (starting one, on a desktop without) need not
  // hold the window back. Nothing on the first frame moves.
  const auto askDesktop = [&backEnd] {
    askDesktopForReducedMotion(&backEnd.readingSettings(), [&backEnd](bool reduced) {
      backEnd.readingSettings().applyDesktopReducedMotion(reduced);
    });
  };
  auto* window = engine.rootObjects().isEmpty()
                     ? nullptr
                     : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  if (window != nullptr) {
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, askDesktop,
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
  } else {
    askDesktop();
  }
  const int status = QGuiApplication::exec();
  // Closing the window or a termination request ends the loop. Requests to
  // the campaign server stop at once (a stalled download never holds the
  // program); the saves still being written are finished (bounded) before
  // the program ends.
  backEnd.stopNetworkWork();
  backEnd.finishSaves();
  return status;
}
