// A test program that shows the story screens in a real window: it is
// composed as the application is (environment, controller, the three bridges,
// the QML module), starts a campaign with a character, and loads a page that
// lays out the scene picture and the story text side by side. End-to-end
// tests drive it from outside through the accessibility bus until the game
// frame places the story screens in the application itself.
//
//   tavrune_story_harness --campaign ID --character NAME
//
// The documents folder is TAVRUNE_DOCUMENTS_DIR; TAVRUNE_DICE_SEED makes the
// dice repeatable.

#include <QCommandLineParser>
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
#include "app/character_list_provider.h"
#include "app/game_controller_provider.h"
#include "app/injected_singleton.h"
#include "services/campaign_storage_service.h"
#include "services/character_storage_service.h"
#include "services/environment.h"
#include "services/name_keys.h"
#include "state/game_controller.h"

int main(int argc, char* argv[]) {
  using namespace tavrune;

  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Tavrune"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavrune: Interactive Non-Fiction"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QQuickStyle::setStyle(QStringLiteral("Material"));

  QCommandLineParser parser;
  parser.addOption(
      {QStringLiteral("campaign"), QStringLiteral("Campaign id."), QStringLiteral("id")});
  parser.addOption(
      {QStringLiteral("character"), QStringLiteral("Character name."), QStringLiteral("name")});
  parser.process(app);

  Environment environment;
  environment.documentsDir = platformDocumentsDir();
  environment.assets = std::make_shared<AssetBundle>(AssetBundle::defaultRoot());
  environment.log = std::make_shared<StderrDebugLog>();
  bool seeded = false;
  const auto seed = qEnvironmentVariable("TAVRUNE_DICE_SEED").toULongLong(&seeded);
  environment.random =
      seeded ? std::make_shared<SeededRandomSource>(seed) : std::make_shared<SeededRandomSource>();
  loadApplicationFonts(environment.assets->root());

  GameController controller(environment);
  GameControllerProvider gameControllerProvider(controller);
  CampaignListProvider campaignListProvider(environment);
  CharacterListProvider characterListProvider(environment);

  const std::string campaignId = parser.value(QStringLiteral("campaign")).toStdString();
  const std::string characterKey =
      rosterKey(parser.value(QStringLiteral("character")).toStdString());
  for (const auto& campaign : CampaignStorageService(environment).loadAllInstalledCampaigns()) {
    if (campaign.id != campaignId || campaign.chapters.empty()) continue;
    for (const auto& hero : CharacterStorageService(environment).loadAllCharacters()) {
      if (rosterKey(hero.name) != characterKey) continue;
      controller.startCampaignWithCharacter(campaign, campaign.chapters.front(), hero);
      break;
    }
  }
  if (!controller.state().isInGame) {
    std::fprintf(stderr, "tavrune_story_harness: could not start %s with %s\n", campaignId.c_str(),
                 characterKey.c_str());
    return 2;
  }

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral(":/"));
  installSingleton(engine, gameControllerProvider);
  installSingleton(engine, campaignListProvider);
  installSingleton(engine, characterListProvider);
  engine.addImageProvider(AssetImageProvider::kId, new AssetImageProvider(environment.assets));
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
      [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  engine.load(QUrl::fromLocalFile(QStringLiteral(TAVRUNE_STORY_HARNESS_PAGE)));
  return QGuiApplication::exec();
}
