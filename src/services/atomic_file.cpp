#include "services/atomic_file.h"

#include <random>
#include <system_error>

#include "platform/platform.h"

namespace tavrune {
namespace {

std::string randomSuffix() {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Seeded once per thread: setting up a std::random_device costs far more
  // than a write, and the temporary file's exclusive creation settles any
  // collision anyway.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<int> digit(0, 15);
  std::string suffix;
  for (int i = 0; i < 12; ++i) suffix.push_back(kDigits[digit(generator)]);
  return suffix;
}

// A new temporary file beside the target holding the bytes, on the disk
// already when flush is true; removed when it goes out of scope unless it
// replaced the target.
class TemporaryFile {
 public:
  TemporaryFile(const std::filesystem::path& target, std::string_view bytes, bool flush) {
    const auto folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // A dot name that never ends with the target's extension, so folder
    // listings that look for ".json" files never pick up a leftover.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path name(".");
      name += target.filename();
      name += ".tmp-" + randomSuffix();
      auto candidate = folder / name;
      if (platform::createNewFile(candidate, bytes, flush)) {
        path_ = std::move(candidate);
        return;
      }
    }
    throw std::filesystem::filesystem_error("cannot create a temporary file", target,
                                            std::make_error_code(std::errc::file_exists));
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    std::error_code ignored;
    if (!replaced_) std::filesystem::remove(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

  // Renames the file over the target and makes the rename durable.
  void replace(const std::filesystem::path& target) {
    platform::replaceFileDurably(path_, target);
    replaced_ = true;
  }
  // The same rename without any flush to disk, for throwaway folders.
  void replaceWithoutFlushing(const std::filesystem::path& target) {
    std::filesystem::rename(path_, target);
    replaced_ = true;
  }

 private:
  std::filesystem::path path_;
  bool replaced_ = false;
};

void writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                     const AtomicWriteHooks& hooks) {
  TemporaryFile temporary(path, bytes, hooks.durable);
  if (hooks.beforeRename) hooks.beforeRename(temporary.path());
  if (hooks.durable) {
    temporary.replace(path);
  } else {
    temporary.replaceWithoutFlushing(path);
  }
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         const AtomicWriteHooks& hooks) {
  writeAtomically(path, bytes, hooks);
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         const AtomicWriteHooks& hooks) {
  writeAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                  hooks);
}

std::string readWholeFile(const std::filesystem::path& path) {
  return platform::readWholeFile(path);
}

void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        const AtomicWriteHooks& hooks) {
  const std::string bytes = readWholeFile(source);
  writeFileAtomically(target, bytes, hooks);
}

}  // namespace tavrune
