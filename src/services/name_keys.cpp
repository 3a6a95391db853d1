#include "services/name_keys.h"

#include <utility>

#include "models/json_helpers.h"
#include "platform/platform.h"
#include "text/unicode_case.h"

namespace tavrune {

// Lower case here is the locale-independent Unicode lower case, the same rule
// as campaign keys, so that the keys do not depend on the user's locale.

namespace {

std::string stemOf(std::string stem) {
  for (char& c : stem) {
    if (c == ' ') c = '_';
  }
  return safeFileNamePart(stem);
}

}  // namespace

std::string fileStem(std::string_view name) {
  return stemOf(toLowerUnicode(name));
}

std::string asciiFileStem(std::string_view name) {
  return stemOf(toLowerAscii(name));
}

std::string itemSlug(std::string_view name) {
  const std::string lower = toLowerUnicode(name);
  std::string slug;
  slug.reserve(lower.size());
  for (char c : lower) {
    const auto byte = static_cast<unsigned char>(c);
    // The continuation bytes of a multi-byte UTF-8 sequence belong to the
    // character already replaced by its lead byte.
    if ((byte & 0xC0) == 0x80) continue;
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    slug.push_back(kept ? c : '_');
  }
  // The slug names a folder: on Windows a device name such as "con" cannot.
  return platform::fileNameForSystem(std::move(slug));
}

std::string rosterKey(std::string_view name) {
  return toLowerUnicode(trimBlanks(name));
}

std::string safeFileNamePart(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    if (c == '/' || c == '\\') c = '_';
  }
  // Windows refuses more in a file name (":" would even name a hidden stream
  // of another file); such a name could never be saved there.
  return platform::fileNameForSystem(std::move(safe));
}

}  // namespace tavrune
