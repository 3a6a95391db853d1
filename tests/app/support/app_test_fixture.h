#pragma once

// A whole window back end over a temporary documents folder, for the QtTest
// programs and the QML tests: the environment (fixture asset bundle
// tests/data/bundle, a memory debug log, scripted dice), the game controller,
// the bridges, and the reading settings (kept in memory) with a narrator that
// records what it would read. install() hands the bridges to a QML engine together
// with this object as the QML singleton TestFixture (import Tavrune.Testing).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>

#include "app/characters/character_list_provider.h"
#include "app/game/game_controller_provider.h"
#include "app/library/campaign_list_provider.h"
#include "app/reading/reading_settings.h"
#include "app/reading/story_narration.h"
#include "app/store/campaign_server_provider.h"
#include "app/store/network_module.h"
#include "services/debug_log.h"
#include "authoring/dev_campaign_server.h"
#include "fake_narrator.h"
#include "services/environment.h"
#include "state/game_controller.h"

class QQmlEngine;

namespace tavrune::test {

// Dice that roll the scripted values in order, then 10s.
class ScriptedRandomSource final : public RandomSource {
 public:
  std::uint64_t between(std::uint64_t low, std::uint64_t high) override;
  std::deque<std::uint64_t> values;
};

class AppTestFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString documentsPath READ documentsPath CONSTANT)
  Q_PROPERTY(QString dataPath READ dataPath CONSTANT)
  // The store's development server: a development campaign server on
  // 127.0.0.1 over a folder that starts empty. The production address is one
  // where nothing listens.
  Q_PROPERTY(QString campaignServerUrl READ campaignServerUrl CONSTANT)

 public:
  explicit AppTestFixture(QObject* parent = nullptr);
  ~AppTestFixture() override;

  static std::filesystem::path dataDir();

  QString documentsPath() const;
  QString dataPath() const;
  const Environment& environment() const { return environment_; }
  MemoryDebugLog& log() { return *log_; }
  GameController& controller() { return *controller_; }
  GameControllerProvider& gameControllerProvider() { return *gameProvider_; }
  CampaignListProvider& campaignListProvider() { return *campaignList_; }
  CharacterListProvider& characterListProvider() { return *characterList_; }
  CampaignServerProvider& campaignServerProvider() { return *campaignServer_; }
  ReadingSettings& readingSettings() { return *readingSettings_; }
  FakeNarrator& narrator() { return *narrator_; }
  StoryNarration& storyNarration() { return *storyNarration_; }
  QString campaignServerUrl() const;
  // What the narrator was asked to read, oldest first (lists of parts), how
  // often it was stopped and the rate it was given.
  Q_INVOKABLE QVariantList spokenReadings() const { return narrator_->readings; }
  Q_INVOKABLE int narratorStops() const { return narrator_->stops; }
  Q_INVOKABLE double narratorRate() const { return narrator_->rate; }
  // Forgets what the narrator was asked so far.
  Q_INVOKABLE void clearSpokenReadings();
  // Plays a computer without a speech engine ("" for one with an engine).
  Q_INVOKABLE void setSpeechUnavailable(const QString& reason);
  // Puts the reading settings back to their defaults.
  Q_INVOKABLE void resetReadingSettings();
  // The store's requests find no network module (true) or the build's module
  // (false, the default) from now on.
  Q_INVOKABLE void setNetworkModuleMissing(bool missing);

  // The build's network module (beside the window's program), loaded once
  // for the whole test program.
  static CampaignServerClientSource networkModule();

  // Hands the bridges, the asset image provider and this fixture to engine.
  void install(QQmlEngine& engine);

  // Writes a text file into this fixture's copy of the asset bundle (before
  // the bundle reads it: texts are cached), e.g. "assets/registry.json".
  Q_INVOKABLE bool writeBundleFile(const QString& relativePath, const QString& text);
  // Writes a text file below the documents folder, creating its folders.
  Q_INVOKABLE bool writeFile(const QString& relativePath, const QString& text);
  // The text of a file below the documents folder; "" when there is none.
  Q_INVOKABLE QString readFile(const QString& relativePath) const;
  // Copies tests/data/campaigns/<name> into the installed campaigns folder.
  Q_INVOKABLE bool installCampaign(const QString& name);
  // Starts an installed campaign (by id) with a character of the merged roster
  // (by name) in the given chapter (its first installed one when empty).
  // True when a game is running afterwards.
  Q_INVOKABLE bool startCampaign(const QString& campaignId, const QString& characterName,
                                 const QString& chapterId = {});
  // The next natural rolls of the d20, in order.
  Q_INVOKABLE void setRolls(const QVariantList& rolls);
  // A campaign map (as the campaign list gives it) by id, or null.
  Q_INVOKABLE QVariant campaign(const QString& id) const;
  // A character map of the merged roster by name, or null.
  Q_INVOKABLE QVariant character(const QString& name) const;
  // A character map of a character document, or null when it does not read.
  Q_INVOKABLE QVariant characterFromJson(const QString& json) const;
  // A choice map of the current scene by id, or null.
  Q_INVOKABLE QVariant choice(const QString& id) const;
  Q_INVOKABLE QStringList debugLines() const;

  // Serves a copy of the campaign folder content/<source> (the repository's
  // sample server folders) as slug; true when copied.
  Q_INVOKABLE bool serveCampaign(const QString& source, const QString& slug);
  // Stops serving slug: its catalogue entry goes and its package answers 404.
  Q_INVOKABLE bool withdrawCampaign(const QString& slug);
  // Sends packages at about this many bytes per second (0: full speed).
  Q_INVOKABLE void setServerRate(qint64 bytesPerSecond);

 private:
  QTemporaryDir documents_;
  QTemporaryDir bundle_;
  std::shared_ptr<MemoryDebugLog> log_;
  std::shared_ptr<ScriptedRandomSource> random_;
  Environment environment_;
  std::unique_ptr<GameController> controller_;
  std::unique_ptr<GameControllerProvider> gameProvider_;
  std::unique_ptr<CampaignListProvider> campaignList_;
  std::unique_ptr<CharacterListProvider> characterList_;
  QTemporaryDir served_;
  std::unique_ptr<DevCampaignServer> devServer_;
  QTemporaryDir noModule_;
  std::shared_ptr<std::atomic<bool>> moduleMissing_ = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<CampaignServerProvider> campaignServer_;
  std::unique_ptr<ReadingSettings> readingSettings_;
  std::unique_ptr<FakeNarrator> narrator_;
  std::unique_ptr<StoryNarration> storyNarration_;
};

}  // namespace tavrune::test
