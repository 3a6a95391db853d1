// The bundle beside the program carries the type the window needs, so it does
// not depend on fonts installed system-wide.

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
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

  // The icons are drawn from the bundle's own file under its own family name,
  // ligatures intact: an icon's name shapes to a single glyph of that font,
  // wherever copies of the font are installed under its original name.
  void iconNamesShapeToOneGlyphOfTheBundledIconFont() {
    tavrune::loadApplicationFonts(TAVRUNE_BUILD_BUNDLE);
    QFont icons(QString::fromLatin1(tavrune::FontFamilies::kIcons));
    icons.setPixelSize(24);
    QCOMPARE(QFontInfo(icons).family(), QString::fromLatin1(tavrune::FontFamilies::kIcons));
    for (const QString& name : {QStringLiteral("menu_book"), QStringLiteral("storefront")}) {
      QTextLayout layout(name, icons);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      const QList<QGlyphRun> runs = layout.glyphRuns();
      QCOMPARE(runs.size(), 1);
      QCOMPARE(runs.constFirst().glyphIndexes().size(), 1);
      QCOMPARE(runs.constFirst().rawFont().familyName(),
               QString::fromLatin1(tavrune::FontFamilies::kIcons));
    }
  }

  void aBundleWithoutFontsLoadsNothing() {
    QTemporaryDir empty;
    QVERIFY(tavrune::loadApplicationFonts(empty.path().toStdString()).bundledFamilies.isEmpty());
  }
};

QTEST_MAIN(AppFontsTest)
#include "app_fonts_test.moc"
