// Runs one tst_*.qml file (given with -input) against a window back end over a
// temporary documents folder (see AppTestFixture). Any QML warning the engine
// reports (a failed binding, a type error, a binding loop) fails the run,
// except an Image's report that a picture could not be loaded: pictures fail
// silently into their fallback by design, and tests provoke that on purpose.

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>
#include <cstdio>
#include <memory>

#include "app/support/app_fonts.h"
#include "app_test_fixture.h"

namespace {

class Setup : public QObject {
  Q_OBJECT

 public:
  int warnings = 0;

 public slots:
  void applicationAvailable() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The bundle's fonts, the icons' own among them, as the window has them;
    // the application font stays the platform's.
    tavrune::registerApplicationFonts(TAVRUNE_BUILD_BUNDLE);
  }

  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral(":/"));
    fixture_ = std::make_unique<tavrune::test::AppTestFixture>();
    fixture_->install(*engine);
    connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
      for (const auto& error : errors) {
        if (error.description().startsWith(QStringLiteral("QML QQuickImage: "))) continue;
        ++warnings;
        std::fprintf(stderr, "QML WARNING (fails the test): %s\n",
                     qPrintable(error.toString()));
      }
    });
  }

 private:
  std::unique_ptr<tavrune::test::AppTestFixture> fixture_;
};

}  // namespace

int main(int argc, char** argv) {
  QTEST_SET_MAIN_SOURCE_PATH
  Setup setup;
  const int failures = quick_test_main_with_setup(argc, argv, "tavrune_qml", nullptr, &setup);
  if (setup.warnings > 0) {
    std::fprintf(stderr, "%d QML warning(s): failing\n", setup.warnings);
    return failures > 0 ? failures : 1;
  }
  return failures;
}

#include "qml_test_main.moc"
