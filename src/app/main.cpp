// The window's composition root: builds the environment, the key-value store,
// the controller and the bridges, hands the bridges to QML and loads the root.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

#include "app/support/key_value_store.h"
#include "app/window_back_end.h"

int main(int argc, char* argv[]) {
  using namespace tavrune;

  QGuiApplication app(argc, argv);
  configureWindowApplication();
  const Environment environment = makeWindowEnvironment();

  // Opened before the first frame and kept open for the whole run.
  const auto store = openStartupStore(environment.documentsDir,
                                      [&](std::string_view line) { environment.debug(line); });

  WindowBackEnd backEnd(environment);
  QQmlApplicationEngine engine;
  backEnd.install(engine);
  engine.load(QUrl(QStringLiteral("qrc:/Tavrune/Main.qml")));
  return QGuiApplication::exec();
}
