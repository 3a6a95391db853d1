#pragma once

// Sink of the debug log: one line per failure that the program absorbs.
// None of these lines reaches the user.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavrune {

class DebugLog {
 public:
  virtual ~DebugLog() = default;
  // Writes one line (without its line break). Safe to call from any thread.
  virtual void write(std::string_view line) = 0;
};

// Writes each line to standard error.
class StderrDebugLog final : public DebugLog {
 public:
  void write(std::string_view line) override;

 private:
  std::mutex mutex_;
};

// Keeps the lines in memory; used by tests to check the exact texts.
class MemoryDebugLog final : public DebugLog {
 public:
  void write(std::string_view line) override;
  std::vector<std::string> lines() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Drops every line.
class NullDebugLog final : public DebugLog {
 public:
  void write(std::string_view) override {}
};

}  // namespace tavrune
