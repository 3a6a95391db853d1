// The platform layer on Linux and other POSIX systems.

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/platform.h"

namespace tavrune::platform {
namespace {

// The error number comes in as an argument because cleanup calls such as close or unlink may
// overwrite errno before the exception is built.
[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

// The result is a view into the caller's text, so it must not outlive that text. A "\r" is dropped
// only at the end, which lets lines ending in CRLF pass the closing-quote test.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::optional<std::filesystem::path> homeFolder() {
  if (auto home = environmentPath("HOME")) return home;
  // Without HOME, ask the password database for the user's home folder.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit, and the fixed size is used then. The strings
  // of the entry live in this buffer, so the path has to be copied out before it is destroyed.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // A user without an entry is not an error: the call returns 0 and leaves result null, so both
  // are tested.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
      result != nullptr && result->pw_dir != nullptr && *result->pw_dir != '\0') {
    return std::filesystem::path(result->pw_dir);
  }
  return std::nullopt;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a shell assignment
// whose value is double-quoted and either absolute or "$HOME/..." relative.
std::optional<std::filesystem::path> documentsFromUserDirs(const std::filesystem::path& file,
                                                           const std::filesystem::path& home) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  std::optional<std::filesystem::path> found;
  for (std::string line; std::getline(in, line);) {
    std::string_view text = trimmed(line);
    if (!text.starts_with(kKey)) continue;
    text.remove_prefix(kKey.size());
    // The length test comes first because a lone quote would pass as both front and back, and
    // size() - 2 would then wrap around.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') continue;
    text = text.substr(1, text.size() - 2);
    // The file escapes '"', '\\' and '$' with a backslash.
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Skips the backslash and keeps the character after it: a\$b becomes a$b. A backslash at the
      // very end has nothing to escape and stays.
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      value.push_back(text[i]);
    }
    if (value.starts_with("$HOME")) {
      std::string rest = value.substr(5);
      // Rejects longer variable names: "$HOMEWORK/x" leaves "WORK/x", and the line is ignored
      // while an earlier match stands.
      if (!rest.empty() && rest.front() != '/') continue;
      // The leading "/" must go, since appending an absolute path would replace home altogether.
      // "$HOME/Docs" leaves "/Docs" and gives home / "Docs".
      found = rest.empty() || rest == "/" ? home : home / rest.substr(1);
    } else if (!value.empty() && value.front() == '/') {
      found = std::filesystem::path(value);
    }
    // The last assignment wins, as when the shell reads the file.
  }
  return found;
}

}  // namespace

std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

std::string utf8FromPath(const std::filesystem::path& path) {
  return path.generic_string();
}

std::string fileNameForSystem(std::string name) {
  return name;
}

std::optional<std::filesystem::path> environmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::filesystem::path(value);
}

std::filesystem::path documentsFolder() {
  if (auto documents = environmentPath("XDG_DOCUMENTS_DIR");
      documents && documents->is_absolute()) {
    return *documents;
  }
  auto home = homeFolder();
  if (!home) return {};
  std::filesystem::path configHome = *home / ".config";
  // A relative value is ignored, as it would depend on the current folder; ~/.config then stays in
  // use.
  if (auto config = environmentPath("XDG_CONFIG_HOME"); config && config->is_absolute()) {
    configHome = *config;
  }
  if (auto documents = documentsFromUserDirs(configHome / "user-dirs.dirs", *home)) {
    return *documents;
  }
  return *home / "Documents";
}

std::filesystem::path programFolder() {
  std::error_code error;
  // The link leads to the running executable. With the error argument a failed read, as where
  // /proc is not mounted, gives an empty path instead of an exception.
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !executable.has_parent_path()) return {};
  return executable.parent_path();
}

std::tm localTime(std::time_t when) {
  std::tm parts{};
  if (::localtime_r(&when, &parts) == nullptr) ::gmtime_r(&when, &parts);
  return parts;
}

bool createNewFile(const std::filesystem::path& file, std::string_view bytes, bool flush) {
  // 0666 lets the process's umask decide the permissions, as for any new file.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // O_EXCL makes the existence test and the creation one step, so of two writers racing for a
    // name only one gets the file.
    if (errno == EEXIST) return false;
    fail("cannot create", file, errno);
  }
  // Never returns, because fail throws. It sees the current fd by reference, so a descriptor
  // already given up is not closed again.
  auto abandon = [&](const char* what, int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(file.c_str());
    fail(what, file, error);
  };
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  // write may accept only part of the data: if 4 of 10 bytes go out, the next round sends the
  // other 6. Empty input skips the loop and leaves an empty file.
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      abandon("cannot write", errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  if (flush && ::fsync(fd) != 0) abandon("cannot flush", errno);
  int closing = fd;
  // Cleared before the result of close is known: Linux frees the descriptor even when close fails,
  // and closing the number again could hit a file another thread has just opened.
  fd = -1;
  if (::close(closing) != 0) abandon("cannot close", errno);
  return true;
}

void replaceFileDurably(const std::filesystem::path& source, const std::filesystem::path& target) {
  // rename works only within one file system, so source must be on the same one as target.
  if (::rename(source.c_str(), target.c_str()) != 0) fail("cannot replace", target, errno);
  // Flushing the folder makes the rename itself durable. The new contents are
  // in place and visible already, so a folder that cannot be flushed (some
  // file systems refuse) does not turn the write into a failure.
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string readWholeFile(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot open", file, errno);
  auto abandon = [&](const char* what, int error) {
    ::close(fd);
    fail(what, file, error);
  };
  struct stat status {};
  if (::fstat(fd, &status) != 0) abandon("cannot read", errno);
  // Opening a folder for reading succeeds on Linux, so the type is checked here, on the descriptor
  // that will be read.
  if (!S_ISREG(status.st_mode)) abandon("not a file", S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
  std::string data;
  // The size is only a hint for the allocation; the loop reads until read returns 0, even if the
  // file grows or shrinks meanwhile.
  data.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      abandon("cannot read", errno);
    }
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return data;
}

}  // namespace tavrune::platform
