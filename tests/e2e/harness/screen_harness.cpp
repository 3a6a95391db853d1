// A test program for screens that the application's root does not open yet:
// the same back end as the window (environment, controller, bridges, fonts,
// bundle pictures) under a harness page given on the command line, which
// opens the screens from buttons. Driven from outside by the AT-SPI tests.
//
// Usage: tavrune_screen_harness PAGE.qml

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "app/app_fonts.h"
#include "app/asset_image_provider.h"
#include "app/campaign_list_provider.h"
#include "app/campaign_server_provider.h"
#include "app/character_list_provider.h"
#include "app/game_controller_provider.h"
#include "app/injected_singleton.h"
#include "services/api_config.h"
#include "services/environment.h"
#include "state/game_controller.h"

int main(int argc, char* argv[]) {
  using namespace tavrune;
  if (argc < 2) {
    std::fprintf(stderr, "usage: tavrune_screen_harness PAGE.qml\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Tavrune"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QQuickStyle::setStyle(QStringLiteral("Material"));

  Environment environment;
  environment.documentsDir = platformDocumentsDir();
  environment.assets = std::make_shared<AssetBundle>(AssetBundle::defaultRoot());
  environment.log = std::make_shared<StderrDebugLog>();
  environment.random = std::make_shared<SeededRandomSource>();
  loadApplicationFonts(environment.assets->root());

  GameController controller(environment);
  GameControllerProvider gameControllerProvider(controller);
  CampaignListProvider campaignListProvider(environment);
  CharacterListProvider characterListProvider(environment);
  CampaignServerProvider campaignServerProvider(environment, ApiConfig());

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral(":/"));
  installSingleton(engine, gameControllerProvider);
  installSingleton(engine, campaignListProvider);
  installSingleton(engine, characterListProvider);
  installSingleton(engine, campaignServerProvider);
  engine.addImageProvider(AssetImageProvider::kId, new AssetImageProvider(environment.assets));
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
      [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  engine.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
  return QGuiApplication::exec();
}
