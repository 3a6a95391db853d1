// Unicode case mapping through ICU's root locale (Linux and other systems with
// ICU): the default Unicode mappings, with no language-specific rules.

#include "text/unicode_case_system.h"

#include <unicode/ucasemap.h>

#include <climits>
#include <memory>

namespace tavrune {
namespace {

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

}  // namespace

std::optional<std::string> mapWithSystem(std::string_view text, bool upper) {
  UCaseMap* map = rootCaseMap();
  // Case mapping can lengthen a text (ß gives SS) by at most a factor of three.
  if (map == nullptr || text.size() > INT32_MAX / 4) return std::nullopt;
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
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace tavrune
