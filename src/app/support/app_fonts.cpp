/*
 * Registers the bundle's fonts with Qt, then checks which needed families can be used. Both
 * functions need a QGuiApplication to exist already.
 */
#include "app/support/app_fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace tavrune {

LoadedFonts registerApplicationFonts(const std::filesystem::path& bundleRoot) {
  LoadedFonts loaded;
  const QDir fonts(QString::fromStdString((bundleRoot / "assets" / "fonts").string()));
  // Sorted by name, so the registration order is the same on each run; a missing folder gives an
  // empty list.
  const QStringList files =
      fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
  for (const QString& file : files) {
    const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
    // Qt returns -1 for a file it cannot load; the others are still registered.
    if (id < 0) continue;
    for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
      if (!loaded.bundledFamilies.contains(family)) loaded.bundledFamilies.append(family);
    }
  }

  // Asked after registration, so a family counts as available whether it came from the bundle or
  // the system.
  const QStringList families = QFontDatabase::families();
  for (const char* family : {FontFamilies::kStory, FontFamilies::kIcons, FontFamilies::kInterface}) {
    if (!families.contains(QString::fromLatin1(family))) {
      loaded.missing.append(QString::fromLatin1(family));
    }
  }
  return loaded;
}

LoadedFonts loadApplicationFonts(const std::filesystem::path& bundleRoot) {
  LoadedFonts loaded = registerApplicationFonts(bundleRoot);
  // Without the interface family, the default application font stays; otherwise only its point
  // size is carried over.
  if (!loaded.missing.contains(QString::fromLatin1(FontFamilies::kInterface))) {
    QFont font(QString::fromLatin1(FontFamilies::kInterface));
    font.setPointSizeF(QGuiApplication::font().pointSizeF());
    QGuiApplication::setFont(font);
  }
  return loaded;
}

}  // namespace tavrune
