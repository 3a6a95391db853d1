#pragma once

// A scratch folder for fuzz targets that write files. Writing to a real disk
// on every run keeps a target at a few hundred runs per second, so the folder
// lies in memory: TAVRUNE_FUZZ_SCRATCH when set, else /dev/shm (a RAM file
// system on Linux) when it is a writable folder, else the temporary folder.
// Targets also write without flushing to disk (nothing here must survive a
// power cut). One folder per process, so parallel fuzzing jobs never meet.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tavrune::fuzz {

inline std::filesystem::path scratchFolder(const std::string& name) {
  std::filesystem::path base;
  if (const char* chosen = std::getenv("TAVRUNE_FUZZ_SCRATCH"); chosen && *chosen) {
    base = chosen;
  } else if (std::error_code error;
             std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0) {
    base = "/dev/shm";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return base / ("tavrune-" + name + "-" + std::to_string(getpid()));
}

// Removes the folder when the process ends normally.
class ScratchCleanup {
 public:
  explicit ScratchCleanup(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ScratchCleanup(const ScratchCleanup&) = delete;
  ScratchCleanup& operator=(const ScratchCleanup&) = delete;
  ~ScratchCleanup() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace tavrune::fuzz
