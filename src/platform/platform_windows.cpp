// The platform layer on Windows: wide-character system calls, with UTF-8 as
// the program's own text.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which the known-folder headers need.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/platform.h"

namespace tavrune::platform {
namespace {

// The portable error for the failures callers may tell apart; the system's
// own code for every other one.
std::error_code errorCode(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return std::make_error_code(std::errc::invalid_argument);
    default:
      return {static_cast<int>(error), std::system_category()};
  }
}

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, DWORD error) {
  throw std::filesystem::filesystem_error(what, path, errorCode(error));
}

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool close() {
    if (!valid()) return true;
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

std::wstring wideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  // Without MB_ERR_INVALID_CHARS each invalid byte becomes U+FFFD.
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
  return text;
}

}  // namespace

std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(wideFromUtf8(text));
}

std::string utf8FromPath(const std::filesystem::path& path) {
  return utf8FromWide(path.generic_wstring());
}

std::string fileNameForSystem(std::string name) {
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) c = '_';
  }
  const std::size_t dot = std::min(name.find('.'), name.size());
  std::string base = name.substr(0, dot);
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const bool numbered = base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
                        base[3] >= '1' && base[3] <= '9';
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || numbered) {
    name.insert(dot, "_");
  }
  return name;
}

std::optional<std::filesystem::path> environmentPath(const char* name) {
  // Variable names are ASCII; their values are read as wide text, so that a
  // folder with letters outside the ANSI code page survives.
  const std::wstring wideName(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = ::_wgetenv(wideName.c_str());
  if (value == nullptr || *value == L'\0') return std::nullopt;
  return std::filesystem::path(value);
}

std::filesystem::path documentsFolder() {
  PWSTR folder = nullptr;
  std::filesystem::path result;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &folder))) {
    result = std::filesystem::path(folder);
  }
  ::CoTaskMemFree(folder);
  return result;
}

std::filesystem::path programFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::tm localTime(std::time_t when) {
  std::tm parts{};
  if (::localtime_s(&parts, &when) != 0 && ::gmtime_s(&parts, &when) != 0) parts = std::tm{};
  return parts;
}

bool createNewFile(const std::filesystem::path& file, std::string_view bytes, bool flush) {
  Handle handle(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return false;
    fail("cannot create", file, error);
  }
  auto abandon = [&](const char* what, DWORD error) {
    handle.close();
    ::DeleteFileW(file.c_str());
    fail(what, file, error);
  };
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(handle.get(), data, chunk, &written, nullptr)) {
      abandon("cannot write", ::GetLastError());
    }
    data += written;
    size -= written;
  }
  if (flush && !::FlushFileBuffers(handle.get())) abandon("cannot flush", ::GetLastError());
  if (!handle.close()) abandon("cannot close", ::GetLastError());
  return true;
}

void replaceFileDurably(const std::filesystem::path& source, const std::filesystem::path& target) {
  // A file that another program or thread holds open (a reader of the
  // character list, a virus scanner, an indexer) cannot be replaced until it
  // is closed, which is usually a matter of milliseconds: try again for about
  // a second before giving up. A folder in the target's place never clears.
  constexpr DWORD kPauses[] = {10, 20, 40, 80, 160, 200, 200, 200};
  DWORD error = ERROR_SUCCESS;
  for (std::size_t attempt = 0;; ++attempt) {
    // MOVEFILE_WRITE_THROUGH returns only once the move is on the disk.
    if (::MoveFileExW(source.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return;
    }
    error = ::GetLastError();
    const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                      error == ERROR_LOCK_VIOLATION;
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!busy || folder || attempt == std::size(kPauses)) break;
    ::Sleep(kPauses[attempt]);
  }
  fail("cannot replace", target, error);
}

std::string readWholeFile(const std::filesystem::path& file) {
  // Others may read, write or replace the file meanwhile, as on Linux.
  Handle handle(::CreateFileW(file.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    const DWORD error = ::GetLastError();
    // A folder cannot be opened this way: say so rather than "access denied".
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      throw std::filesystem::filesystem_error("not a file", file,
                                              std::make_error_code(std::errc::is_a_directory));
    }
    fail("cannot open", file, error);
  }
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
    throw std::filesystem::filesystem_error("not a file", file,
                                            std::make_error_code(std::errc::invalid_argument));
  }
  std::string data;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(handle.get(), &size) && size.QuadPart > 0) {
    data.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) {
      fail("cannot read", file, ::GetLastError());
    }
    if (got == 0) break;
    data.append(buffer, got);
  }
  return data;
}

}  // namespace tavrune::platform
