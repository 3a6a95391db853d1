// The bundle beside the program carries the type the window needs, so it does
// not depend on fonts installed system-wide.

#include <QtTest>

#include "app/support/app_fonts.h"

class AppFontsTest : public QObject {
  Q_OBJECT

 private slots:
  void theBuiltBundleHoldsEveryFamily() {
    const auto loaded = tavrune::loadApplicationFonts(TAVRUNE_BUILD_BUNDLE);
    for (const char* family : {tavrune::FontFamilies::kStory, tavrune::FontFamilies::kIcons,
                               tavrune::FontFamilies::kInterface}) {
      QVERIFY2(loaded.bundledFamilies.contains(QString::fromLatin1(family)), family);
    }
    QVERIFY(loaded.missing.isEmpty());
    QCOMPARE(QGuiApplication::font().family(), QStringLiteral("Roboto"));
  }

  void aBundleWithoutFontsLoadsNothing() {
    QTemporaryDir empty;
    QVERIFY(tavrune::loadApplicationFonts(empty.path().toStdString()).bundledFamilies.isEmpty());
  }
};

QTEST_MAIN(AppFontsTest)
#include "app_fonts_test.moc"
