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
#include <QQmlApplicationEngine>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "app/window_back_end.h"
#include "services/campaign_storage_service.h"
#include "services/character_storage_service.h"
#include "services/name_keys.h"

int main(int argc, char* argv[]) {
  using namespace tavrune;

  QGuiApplication app(argc, argv);
  configureWindowApplication();

  QCommandLineParser parser;
  parser.addOption(
      {QStringLiteral("campaign"), QStringLiteral("Campaign id."), QStringLiteral("id")});
  parser.addOption(
      {QStringLiteral("character"), QStringLiteral("Character name."), QStringLiteral("name")});
  parser.process(app);

  bool seeded = false;
  const auto seed = qEnvironmentVariable("TAVRUNE_DICE_SEED").toULongLong(&seeded);
  const Environment environment =
      makeWindowEnvironment(seeded ? std::make_shared<SeededRandomSource>(seed) : nullptr);
  WindowBackEnd backEnd(environment);
  GameController& controller = backEnd.controller();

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
  backEnd.install(engine);
  engine.load(QUrl::fromLocalFile(QStringLiteral(TAVRUNE_STORY_HARNESS_PAGE)));
  return QGuiApplication::exec();
}
