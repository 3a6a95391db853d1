/*
 * Builds a complete application back end in temporary folders and gives tests handles to set it up
 * and look inside. The constructor fills environment_ first, then creates the controller, the
 * providers and a local campaign server from it; install() passes the finished objects to a QML
 * engine. Tests then prepare files, campaigns, dice rolls and server content, start a game and
 * query its state as QVariant maps. The lookup methods report a missing item as an invalid
 * QVariant, and startCampaign() relies on that to stop early.
 */
#include "app_test_fixture.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <algorithm>

#include "app/support/asset_image_provider.h"
#include "app/support/injected_singleton.h"
#include "app/support/record_maps.h"
#include "services/campaign_storage_service.h"
#include "services/character_storage_service.h"
#include "services/name_keys.h"

namespace tavrune::test {

// Takes one scripted value per call, whatever range is asked for, so rolls other than the d20 use
// up the script too. The result is clamped into the range: a scripted 25 asked for between 1 and
// 20 gives 20, and with an empty script the default 10 asked for between 1 and 4 gives 4.
std::uint64_t ScriptedRandomSource::between(std::uint64_t low, std::uint64_t high) {
  std::uint64_t value = 10;
  if (!values.empty()) {
    value = values.front();
    values.pop_front();
  }
  return std::clamp(value, low, high);
}

AppTestFixture::AppTestFixture(QObject* parent)
    : QObject(parent),
      log_(std::make_shared<MemoryDebugLog>()),
      random_(std::make_shared<ScriptedRandomSource>()) {
  environment_.documentsDir = documents_.path().toStdString();
  // A copy of the fixture bundle, so that a test may change it before it is read.
  const std::filesystem::path bundle = bundle_.path().toStdString();
  // This overload throws when the copy fails, so a fixture without its bundle is never
  // constructed.
  std::filesystem::copy(dataDir() / "bundle", bundle, std::filesystem::copy_options::recursive);
  environment_.assets = std::make_shared<AssetBundle>(bundle);
  environment_.log = log_;
  environment_.random = random_;
  controller_ = std::make_unique<GameController>(environment_);
  gameProvider_ = std::make_unique<GameControllerProvider>(*controller_);
  campaignList_ = std::make_unique<CampaignListProvider>(environment_);
  characterList_ = std::make_unique<CharacterListProvider>(environment_);
  devServer_ = std::make_unique<DevCampaignServer>(served_.path().toStdString());
  // Port 0 lets the system pick a free port, so several test programs can run side by side. The
  // server has to be started before baseUrl() is read for the ApiConfig below.
  devServer_->start("127.0.0.1", 0);
  // Port 9 (discard) on the loopback address: nothing listens, a request is refused at once.
  campaignServer_ = std::make_unique<CampaignServerProvider>(
      environment_, ApiConfig("http://127.0.0.1:9", devServer_->baseUrl()),
      [missing = moduleMissing_, none = NetworkModule::source(noModule_.path())] {
        // The flag is looked up at each call, so setNetworkModuleMissing() also takes effect after
        // construction. When it is set, the source over the empty noModule_ folder answers instead
        // of the build's module. The lambda holds its own shared_ptr to the flag and does not
        // depend on the fixture's member.
        return missing->load() ? none() : networkModule()();
      });
  readingSettings_ = std::make_unique<ReadingSettings>(nullptr);
  narrator_ = std::make_unique<FakeNarrator>();
  storyNarration_ = std::make_unique<StoryNarration>(*gameProvider_, *readingSettings_, *narrator_);
}

AppTestFixture::~AppTestFixture() = default;

std::filesystem::path AppTestFixture::dataDir() { return TAVRUNE_TEST_DATA; }

CampaignServerClientSource AppTestFixture::networkModule() {
  // A function-local static is initialised on the first call only; every fixture in the process
  // then gets a copy of the same source.
  static const CampaignServerClientSource module =
      NetworkModule::source(QStringLiteral(TAVRUNE_BUILD_BUNDLE));
  return module;
}

void AppTestFixture::setNetworkModuleMissing(bool missing) { moduleMissing_->store(missing); }

QString AppTestFixture::documentsPath() const { return documents_.path(); }
QString AppTestFixture::dataPath() const { return QString::fromStdString(dataDir().string()); }

// The fixture keeps ownership of the singletons, so it must outlive the engine. The image provider
// is different: addImageProvider() hands it to the engine, which deletes it, hence the plain new.
void AppTestFixture::install(QQmlEngine& engine) {
  installSingleton(engine, *gameProvider_);
  installSingleton(engine, *campaignList_);
  installSingleton(engine, *characterList_);
  installSingleton(engine, *campaignServer_);
  installSingleton(engine, *readingSettings_);
  installSingleton(engine, *storyNarration_);
  engine.addImageProvider(AssetImageProvider::kId, new AssetImageProvider(environment_.assets));
  qmlRegisterSingletonInstance("Tavrune.Testing", 1, 0, "TestFixture", this);
}

bool AppTestFixture::writeFile(const QString& relativePath, const QString& text) {
  const QString path = QDir(documents_.path()).filePath(relativePath);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // write() returns -1 on an error and 0 for an empty text, so writing an empty file counts as
  // success.
  return file.write(text.toUtf8()) >= 0;
}

QString AppTestFixture::readFile(const QString& relativePath) const {
  QFile file(QDir(documents_.path()).filePath(relativePath));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Installing a campaign again overwrites files of the same name but leaves any others in the
// target. The copy sets the error code anew, so the result is that of the copy; a folder that
// could not be created shows up there.
bool AppTestFixture::installCampaign(const QString& name) {
  const auto source = dataDir() / "campaigns" / name.toStdString();
  const auto target = environment_.documentsDir / "Tavrune" / "campaigns" / name.toStdString();
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  std::filesystem::copy(source, target,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing,
                        error);
  return !error;
}

bool AppTestFixture::startCampaign(const QString& campaignId, const QString& characterName,
                                   const QString& chapterId) {
  const QVariant manifest = campaign(campaignId);
  const QVariant hero = character(characterName);
  if (!manifest.isValid() || !hero.isValid()) return false;
  QVariant chapter = chapterId;
  if (chapterId.isEmpty()) {
    const QVariantList installed = manifest.toMap().value("installedChapters").toList();
    if (installed.isEmpty()) return false;
    chapter = installed.first();
  }
  gameProvider_->startCampaignWithCharacter(manifest, chapter, hero);
  // Both conditions are needed: a start that leaves an error message counts as failed even if a
  // game is running.
  return gameProvider_->lastError().isEmpty() && gameProvider_->isInGame();
}

// Replaces whatever is left of an earlier script. An entry that is not a number converts to 0,
// which between() raises to the lower bound.
void AppTestFixture::setRolls(const QVariantList& rolls) {
  random_->values.clear();
  for (const auto& roll : rolls) random_->values.push_back(roll.toULongLong());
}

// Reads the installed campaigns from storage at each call, so one added by installCampaign() after
// construction is found.
QVariant AppTestFixture::campaign(const QString& id) const {
  for (auto& manifest : CampaignStorageService(environment_).loadAllInstalledCampaigns()) {
    if (toQString(manifest.id) == id) {
      return campaignToMap(std::make_shared<const CampaignManifest>(std::move(manifest)));
    }
  }
  return {};
}

QVariant AppTestFixture::character(const QString& name) const {
  // Both names go through rosterKey(), so the comparison is between keys and not between the raw
  // spellings.
  const std::string key = rosterKey(name.toStdString());
  for (auto& hero : CharacterStorageService(environment_).loadAllCharacters()) {
    if (rosterKey(hero.name) == key) {
      return protagonistToMap(std::make_shared<const Protagonist>(std::move(hero)));
    }
  }
  return {};
}

QVariant AppTestFixture::characterFromJson(const QString& json) const {
  try {
    return protagonistToMap(
        std::make_shared<const Protagonist>(Protagonist::fromDocument(json.toStdString())));
  } catch (const std::exception&) {
    return {};
  }
}

QVariant AppTestFixture::choice(const QString& id) const {
  for (const auto& entry : gameProvider_->allCurrentChoices()) {
    if (entry.toMap().value("id").toString() == id) return entry;
  }
  return {};
}

QStringList AppTestFixture::debugLines() const {
  QStringList lines;
  for (const auto& line : log_->lines()) lines.append(QString::fromStdString(line));
  return lines;
}

QString AppTestFixture::campaignServerUrl() const {
  return QString::fromStdString(devServer_->baseUrl());
}

bool AppTestFixture::serveCampaign(const QString& source, const QString& slug) {
  // Climbs from the test data to the repository root: /repo/tests/data becomes /repo, then
  // /repo/content/<source>. This needs TAVRUNE_TEST_DATA without a trailing slash, since
  // parent_path() would then strip only the slash.
  const auto from = dataDir().parent_path().parent_path() / "content" / source.toStdString();
  const auto to = std::filesystem::path(served_.path().toStdString()) / slug.toStdString();
  std::error_code error;
  std::filesystem::copy(
      from, to,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
      error);
  return !error;
}

// remove_all() does not treat a missing folder as an error, so withdrawing a slug that was not
// served also returns true.
bool AppTestFixture::withdrawCampaign(const QString& slug) {
  std::error_code error;
  std::filesystem::remove_all(
      std::filesystem::path(served_.path().toStdString()) / slug.toStdString(), error);
  return !error;
}

void AppTestFixture::setServerRate(qint64 bytesPerSecond) {
  // Negative rates become 0 before the cast; otherwise -1 would wrap to the largest unsigned
  // value.
  devServer_->setPackageRate(static_cast<std::uint64_t>(std::max<qint64>(0, bytesPerSecond)));
}

bool AppTestFixture::writeBundleFile(const QString& relativePath, const QString& text) {
  const QString path = QDir(bundle_.path()).filePath(relativePath);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(text.toUtf8()) >= 0;
}

}  // namespace tavrune::test

namespace tavrune::test {

// The narrator's rate is kept, so narratorRate() still gives the last one set.
void AppTestFixture::clearSpokenReadings() {
  narrator_->readings.clear();
  narrator_->stops = 0;
}

void AppTestFixture::setSpeechUnavailable(const QString& reason) { narrator_->setUnavailable(reason); }

// Changes the existing object through its setters, because storyNarration_ was built with it and
// QML engines were handed it; a new object would not reach them.
void AppTestFixture::resetReadingSettings() {
  readingSettings_->resetTextSize();
  readingSettings_->setReadAloud(false);
  readingSettings_->setSpeechRate(0);
  readingSettings_->setReducedMotion(false);
  readingSettings_->setHighContrast(false);
}

}  // namespace tavrune::test
