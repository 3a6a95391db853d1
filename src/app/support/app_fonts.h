#pragma once

// The type of the window: EB Garamond for story text, the Material Design icon
// font (drawn by ligature name, e.g. "casino"), bundled under the family name
// "Tavrune Icons", for icons and Roboto for controls. The files travel in the
// asset bundle ("assets/fonts/"), so the window looks the same where they are
// not installed system-wide.

#include <QStringList>
#include <filesystem>

namespace tavrune {

struct FontFamilies {
  static constexpr const char* kStory = "EB Garamond";
  static constexpr const char* kIcons = "Tavrune Icons";
  static constexpr const char* kInterface = "Roboto";
};

struct LoadedFonts {
  QStringList bundledFamilies;  // the families the bundle's font files hold
  QStringList missing;          // families the window needs that are still unavailable
};

// Registers every font file of {bundleRoot}/assets/fonts with the application.
LoadedFonts registerApplicationFonts(const std::filesystem::path& bundleRoot);

// The same, and makes Roboto the application font.
LoadedFonts loadApplicationFonts(const std::filesystem::path& bundleRoot);

}  // namespace tavrune
