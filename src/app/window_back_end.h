#pragma once

// What every program showing the Tavrune QML module composes: the Qt
// application's settings, the environment the window runs on, and the game
// controller with its bridges, handed to a QML engine. The window's main and
// the test harnesses that open its screens all build it the same way.

#include <QQmlApplicationEngine>
#include <memory>

#include "app/characters/character_list_provider.h"
#include "app/game/game_controller_provider.h"
#include "app/library/campaign_list_provider.h"
#include "app/preview/preview_session.h"
#include "app/store/campaign_server_provider.h"
#include "services/environment.h"
#include "state/game_controller.h"

namespace tavrune {

// Name, display name, locale (en_US) and the Material style; call after the
// QGuiApplication is made and before any QML loads.
void configureWindowApplication();

// The user's documents folder, the asset bundle beside the program, a log on
// standard error and the given dice (unseeded when null), with the bundle's
// fonts loaded; a font family that is missing is written to the log.
Environment makeWindowEnvironment(std::shared_ptr<RandomSource> random = nullptr);

// The controller, the four bridges and the preview session over one environment.
class WindowBackEnd {
 public:
  explicit WindowBackEnd(const Environment& environment);

  GameController& controller() { return controller_; }
  // The author's preview; inactive until opened.
  PreviewSession& preview() { return previewSession_; }

  // Hands the bridges and the asset pictures to engine, adds the module's
  // import path, and ends the application when the root cannot be created.
  void install(QQmlApplicationEngine& engine);

 private:
  Environment environment_;
  GameController controller_;
  GameControllerProvider gameControllerProvider_;
  CampaignListProvider campaignListProvider_;
  CharacterListProvider characterListProvider_;
  CampaignServerProvider campaignServerProvider_;
  PreviewSession previewSession_;
};

}  // namespace tavrune
