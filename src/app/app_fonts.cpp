/*
 * Registers the bundled .ttf and .otf files with Qt, makes the interface family the application
 * font when it is available, and returns the required families that are still missing.
 */
#include "app/app_fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace tavrune {

QStringList loadApplicationFonts(const std::filesystem::path& bundleRoot) {
  const QDir fonts(QString::fromStdString((bundleRoot / "assets" / "fonts").string()));
  const QStringList files =
      fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
  for (const QString& file : files) QFontDatabase::addApplicationFont(fonts.filePath(file));

  QStringList missing;
  // Read after registration and covering system fonts too, so a family installed on the machine
  // counts as present without a bundled file.
  const QStringList families = QFontDatabase::families();
  for (const char* family : {FontFamilies::kStory, FontFamilies::kIcons, FontFamilies::kInterface}) {
    if (!families.contains(QString::fromLatin1(family))) missing.append(QString::fromLatin1(family));
  }
  if (families.contains(QString::fromLatin1(FontFamilies::kInterface))) {
    QFont font(QString::fromLatin1(FontFamilies::kInterface));
    font.setPointSizeF(QGuiApplication::font().pointSizeF());
    QGuiApplication::setFont(font);
  }
  return missing;
}

}  // namespace tavrune
