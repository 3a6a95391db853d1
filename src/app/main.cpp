// The window's composition root: builds the environment, the key-value store,
// the controller and the bridges, hands the bridges to QML and loads the root.

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>
#include <memory>

#include "app/app_fonts.h"
#include "app/asset_image_provider.h"
#include "app/campaign_list_provider.h"
#include "app/campaign_server_provider.h"
#include "app/character_list_provider.h"
#include "app/game_controller_provider.h"
#include "app/injected_singleton.h"
#include "app/key_value_store.h"
#include "services/environment.h"
#include "state/game_controller.h"

int main(int argc, char* argv[]) {
  using namespace tavrune;

  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Tavrune"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavrune: Interactive Non-Fiction"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QQuickStyle::setStyle(QStringLiteral("Material"));

  Environment environment;
  environment.documentsDir = platformDocumentsDir();
  environment.assets = std::make_shared<AssetBundle>(AssetBundle::defaultRoot());
  environment.log = std::make_shared<StderrDebugLog>();
  environment.random = std::make_shared<SeededRandomSource>();

  for (const QString& family : loadApplicationFonts(environment.assets->root()).missing) {
    environment.debug("[Fonts] Font family not available: " + family.toStdString());
  }

  // Opened before the first frame and kept open for the whole run.
  const auto store = openStartupStore(environment.documentsDir,
                                      [&](std::string_view line) { environment.debug(line); });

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
  engine.load(QUrl(QStringLiteral("qrc:/Tavrune/Main.qml")));
  return QGuiApplication::exec();
}
