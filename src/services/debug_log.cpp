/*
 * Backs the debug log's two storing sinks, standard error and memory, each holding its own mutex
 * for a whole call so lines from several threads never interleave.
 */
#include "services/debug_log.h"

#include <cstdio>

namespace tavrune {

void StderrDebugLog::write(std::string_view line) {
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void MemoryDebugLog::write(std::string_view line) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(line);
}

std::vector<std::string> MemoryDebugLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void MemoryDebugLog::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace tavrune
