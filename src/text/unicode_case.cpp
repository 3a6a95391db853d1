#include "text/unicode_case.h"

#include <algorithm>

#include "text/unicode_case_system.h"

// The part of case mapping that is the same everywhere: ASCII text maps as
// ASCII does, without the system library; the rest goes to the platform's
// mapping (ICU on Linux, the invariant locale on Windows).

namespace tavrune {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string mapAscii(std::string_view text, bool upper) {
  std::string out(text);
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string mapUnicode(std::string_view text, bool upper) {
  if (isAscii(text)) return mapAscii(text, upper);
  if (auto mapped = mapWithSystem(text, upper)) return std::move(*mapped);
  return mapAscii(text, upper);
}

}  // namespace

std::string toLowerUnicode(std::string_view text) {
  return mapUnicode(text, false);
}

std::string toUpperUnicode(std::string_view text) {
  return mapUnicode(text, true);
}

}  // namespace tavrune
