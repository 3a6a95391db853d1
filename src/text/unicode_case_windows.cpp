// Unicode case mapping on Windows, where ICU is not at hand: the system's
// invariant-locale mapping (LCMapStringEx with LOCALE_NAME_INVARIANT), which
// depends on no user setting either. Text goes through UTF-16 and back.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>

#include "text/unicode_case_system.h"

namespace tavrune {
namespace {

// The UTF-16 form of well-formed UTF-8; none for anything else, which then
// passes through unchanged.
bool toWide(std::string_view text, std::wstring& wide) {
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return false;
  wide.assign(static_cast<std::size_t>(size), L'\0');
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), wide.data(), size) == size;
}

}  // namespace

std::optional<std::string> mapWithSystem(std::string_view text, bool upper) {
  std::wstring wide;
  if (text.size() > INT_MAX / 4 || !toWide(text, wide)) return std::nullopt;
  const DWORD flags = upper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE;
  const int length = static_cast<int>(wide.size());
  const int mappedSize = ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(), length, nullptr,
                                         0, nullptr, nullptr, 0);
  if (mappedSize <= 0) return std::nullopt;
  std::wstring mapped(static_cast<std::size_t>(mappedSize), L'\0');
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(), length, mapped.data(), mappedSize,
                      nullptr, nullptr, 0) != mappedSize) {
    return std::nullopt;
  }
  mapped.resize(static_cast<std::size_t>(mappedSize));
  if (upper) {
    // The system maps one character to one; Unicode's full mapping of the
    // sharp s, the one such expansion that occurs in names, is "SS".
    for (std::size_t at = mapped.find(L'\u00DF'); at != std::wstring::npos;
         at = mapped.find(L'\u00DF', at + 2)) {
      mapped.replace(at, 1, L"SS");
    }
  }
  const int outSize = ::WideCharToMultiByte(
      CP_UTF8, 0, mapped.data(), static_cast<int>(mapped.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(outSize), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, mapped.data(), static_cast<int>(mapped.size()), out.data(),
                        outSize, nullptr, nullptr);
  return out;
}

}  // namespace tavrune
