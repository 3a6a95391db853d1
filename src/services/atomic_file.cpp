#include "services/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace tavrune {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

std::string randomSuffix() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device device;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string suffix;
  for (int i = 0; i < 12; ++i) suffix.push_back(kDigits[digit(device)]);
  return suffix;
}

// An open temporary file that is closed and removed unless it was renamed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    const auto folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // A hidden name that never ends with the target's extension, so folder
    // listings that look for ".json" files never pick up a leftover.
    const std::string stem = "." + target.filename().string() + ".tmp-";
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto candidate = folder / (stem + randomSuffix());
      // 0666 lets the process's umask decide the permissions, as for any new file.
      int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        fd_ = fd;
        path_ = std::move(candidate);
        return;
      }
      if (errno != EEXIST) fail("cannot create a temporary file", target, errno);
    }
    fail("cannot create a temporary file", target, EEXIST);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }

  const std::filesystem::path& path() const { return path_; }

  void write(const char* data, std::size_t size, const std::filesystem::path& target) {
    while (size > 0) {
      ssize_t written = ::write(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        fail("cannot write", target, errno);
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  void syncAndClose(const std::filesystem::path& target) {
    if (::fsync(fd_) != 0) fail("cannot flush", target, errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail("cannot close", target, errno);
  }

  void renameTo(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) fail("cannot replace", target, errno);
    renamed_ = true;
  }

 private:
  int fd_ = -1;
  bool renamed_ = false;
  std::filesystem::path path_;
};

// Makes the rename itself durable. The new contents are already in place and
// visible at this point, so a folder that cannot be flushed (some file
// systems refuse) does not turn the write into a failure.
void syncFolder(const std::filesystem::path& target) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void writeAtomically(const std::filesystem::path& path, const char* data, std::size_t size,
                     const AtomicWriteHooks& hooks) {
  TemporaryFile temporary(path);
  temporary.write(data, size, path);
  temporary.syncAndClose(path);
  if (hooks.beforeRename) hooks.beforeRename(temporary.path());
  temporary.renameTo(path);
  syncFolder(path);
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         const AtomicWriteHooks& hooks) {
  writeAtomically(path, bytes.data(), bytes.size(), hooks);
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         const AtomicWriteHooks& hooks) {
  writeAtomically(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(), hooks);
}

std::string readWholeFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot open", path, errno);
  std::string data;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    int error = errno;
    ::close(fd);
    fail("cannot read", path, error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    fail("not a file", path, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
  }
  data.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      fail("cannot read", path, error);
    }
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return data;
}

void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target) {
  const std::string bytes = readWholeFile(source);
  writeFileAtomically(target, bytes);
}

}  // namespace tavrune
