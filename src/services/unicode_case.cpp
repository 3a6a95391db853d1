#include "services/unicode_case.h"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <climits>
#include <memory>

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

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// One case map per thread: a UCaseMap must not be shared between threads, and
// rosters are read on worker threads.
UCaseMap* rootCaseMap() {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: no language-specific rules (no Turkish dotless i).
    std::unique_ptr<UCaseMap, CaseMapCloser> opened(ucasemap_open("", 0, &status));
    if (U_FAILURE(status)) opened.reset();
    return opened;
  }();
  return map.get();
}

std::string mapUnicode(std::string_view text, bool upper) {
  if (isAscii(text)) return mapAscii(text, upper);
  UCaseMap* map = rootCaseMap();
  // Case mapping can lengthen a text (ß gives SS) by at most a factor of three.
  if (map == nullptr || text.size() > INT32_MAX / 4) return mapAscii(text, upper);
  const auto mapInto = [&](std::string& out, UErrorCode& status) {
    const auto size = static_cast<int32_t>(text.size());
    const auto capacity = static_cast<int32_t>(out.size());
    return upper ? ucasemap_utf8ToUpper(map, out.data(), capacity, text.data(), size, &status)
                 : ucasemap_utf8ToLower(map, out.data(), capacity, text.data(), size, &status);
  };
  std::string out(text.size() + 8, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = mapInto(out, status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    length = mapInto(out, status);
  }
  if (U_FAILURE(status)) return mapAscii(text, upper);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace

std::string toLowerUnicode(std::string_view text) {
  return mapUnicode(text, false);
}

std::string toUpperUnicode(std::string_view text) {
  return mapUnicode(text, true);
}

}  // namespace tavrune
