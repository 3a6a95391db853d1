#pragma once

// What every service is built from: the documents folder, the asset bundle,
// the debug-log sink, the clock and the random source. main creates one and
// injects it; tests build one over a temporary folder.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "models/random_source.h"
#include "services/asset_bundle.h"
#include "services/debug_log.h"
#include "services/save_writer.h"

namespace tavrune {

struct Environment {
  // The user's documents folder; empty when the platform gives none.
  std::filesystem::path documentsDir;
  std::shared_ptr<const AssetBundle> assets;
  std::shared_ptr<DebugLog> log;
  std::function<std::chrono::system_clock::time_point()> clock = [] {
    return std::chrono::system_clock::now();
  };
  std::shared_ptr<RandomSource> random;
  // Whether saved files are flushed to disk. Only programs that play on a
  // throwaway documents folder of their own (the walker, the test harness of
  // hostile stories) turn this off.
  bool durableWrites = true;
  // The thread that writes the game's saves, when the front end hands them
  // off (the window); none writes them at once (the terminal player, tests).
  // Readers of characters and of the last session wait for it first.
  std::shared_ptr<SaveWriter> saves;

  // The current local time stamp (ISO 8601, no zone).
  std::string timeStamp() const;
  void debug(std::string_view line) const {
    if (log) log->write(line);
  }
  // Waits until every save handed to the writer so far is written; true at
  // once without a writer, false when limit passed first.
  bool awaitSaves(std::chrono::milliseconds limit) const {
    return !saves || saves->waitUntilIdle(limit);
  }
};

// The user's documents folder: TAVRUNE_DOCUMENTS_DIR when set (a relative
// one made absolute against the working folder at the call), else the
// system's documents folder (platform::documentsFolder: the known folder
// "Documents" on Windows, the XDG documents folder or ~/Documents on Linux).
// Empty when the system knows none.
std::filesystem::path platformDocumentsDir();

}  // namespace tavrune
