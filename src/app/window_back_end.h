#pragma once

// What every program showing the Tavrune QML module composes: the Qt
// application's settings, the environment the window runs on, and the game
// controller with its bridges, handed to a QML engine. The window's main and
// the test harnesses that open its screens all build it the same way.

#include <QQmlApplicationEngine>
#include <chrono>
#include <memory>

#include "app/characters/character_list_provider.h"
#include "app/game/game_controller_provider.h"
#include "app/library/campaign_list_provider.h"
#include "app/preview/preview_session.h"
#include "app/reading/reading_settings.h"
#include "app/reading/speech_narrator.h"
#include "app/reading/story_narration.h"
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

// How the window composes its back end.
struct WindowOptions {
  // True: the game's saves go to a writer thread, so a turn never waits for
  // the disk. False: each turn writes its save before it returns, as the
  // terminal player does (kept for comparison in the benchmarks).
  bool backgroundSaves = true;
  // True: the last session is read off the interface thread while the
  // library stays usable. False: read on it, as before (for comparison).
  bool backgroundResume = true;
};

// Ends the application's event loop, so that main can finish the saves and
// quit, when the process is asked to end (SIGTERM, or SIGINT from a
// terminal). Call once, after the QGuiApplication is made.
void quitOnTerminationRequest();

// The controller, the four bridges, the preview session and the reading
// settings with the story's narrator over one environment, with the save
// writer when saves go to the background.
class WindowBackEnd {
 public:
  explicit WindowBackEnd(const Environment& environment, WindowOptions options = {});
  // Finishes the saves (bounded) unless finishSaves did already.
  ~WindowBackEnd();
  WindowBackEnd(const WindowBackEnd&) = delete;
  WindowBackEnd& operator=(const WindowBackEnd&) = delete;

  GameController& controller() { return controller_; }
  // The author's preview; inactive until opened.
  PreviewSession& preview() { return previewSession_; }
  GameControllerProvider& gameControllerProvider() { return gameControllerProvider_; }
  CampaignListProvider& campaignList() { return campaignListProvider_; }
  // Until attached to a store, the settings live for this run only.
  ReadingSettings& readingSettings() { return readingSettings_; }

  // Hands the bridges and the asset pictures to engine, adds the module's
  // import path, and ends the application when the root cannot be created.
  void install(QQmlApplicationEngine& engine);

  // Waits, up to limit, for the saves still being written and stops the
  // writer. False (after writing a line to the log) when some could not be
  // written in time: the program may then end without them.
  bool finishSaves(std::chrono::milliseconds limit = kQuitSaveWait);

  // Stops every request to the campaign server (downloads and
  // re-installations that have not received their whole package write
  // nothing) and waits up to limit for them to end. False (after a line to
  // the log) when some still run then.
  bool stopNetworkWork(std::chrono::milliseconds limit = kQuitNetworkWait);

  // How long quitting waits for the saves.
  static constexpr std::chrono::milliseconds kQuitSaveWait{10000};
  // How long quitting waits for the network requests to stop.
  static constexpr std::chrono::milliseconds kQuitNetworkWait{3000};

 private:
  Environment environment_;
  GameController controller_;
  GameControllerProvider gameControllerProvider_;
  CampaignListProvider campaignListProvider_;
  CharacterListProvider characterListProvider_;
  CampaignServerProvider campaignServerProvider_;
  PreviewSession previewSession_;
  ReadingSettings readingSettings_;
  SpeechNarrator narrator_;
  StoryNarration storyNarration_;
};

}  // namespace tavrune
