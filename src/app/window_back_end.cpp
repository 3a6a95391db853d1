#include "app/window_back_end.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickStyle>

#include "app/support/app_fonts.h"
#include "app/support/asset_image_provider.h"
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
  for (const QString& family : loadApplicationFonts(environment.assets->root()).missing) {
    environment.debug("[Fonts] Font family not available: " + family.toStdString());
  }
  return environment;
}

WindowBackEnd::WindowBackEnd(const Environment& environment)
    : environment_(environment),
      controller_(environment_),
      gameControllerProvider_(controller_),
      campaignListProvider_(environment_),
      characterListProvider_(environment_),
      campaignServerProvider_(environment_, ApiConfig()),
      previewSession_(environment_, gameControllerProvider_) {}

void WindowBackEnd::install(QQmlApplicationEngine& engine) {
  engine.addImportPath(QStringLiteral(":/"));
  installSingleton(engine, gameControllerProvider_);
  installSingleton(engine, campaignListProvider_);
  installSingleton(engine, characterListProvider_);
  installSingleton(engine, campaignServerProvider_);
  installSingleton(engine, previewSession_);
  engine.addImageProvider(AssetImageProvider::kId, new AssetImageProvider(environment_.assets));
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, QCoreApplication::instance(),
      [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

}  // namespace tavrune
