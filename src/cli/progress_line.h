#pragma once

// One updating line of download progress on standard error, drawn only when
// standard error is a terminal (a redirected or piped stderr gets nothing).

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "services/http_client.h"

namespace tavrune::cli {

class ProgressLine {
 public:
  // Draws on out when enabled; otherwise does nothing at all.
  ProgressLine(std::ostream& out, bool enabled);
  // Draws on std::cerr when standard error is a terminal.
  static ProgressLine forStandardError();
  ~ProgressLine();

  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Redraws the line as "{label}: {progress}" when its text changed.
  void show(std::string_view label, std::uint64_t received, std::optional<std::uint64_t> total);
  // Ends the line that is shown (if any), so the next output starts on a new line.
  void finish();

  // A progress callback for the installation that shows every report under
  // label and never cancels.
  HttpProgress reporter(std::string label);

 private:
  std::ostream* out_;
  bool enabled_;
  std::string shown_;
};

}  // namespace tavrune::cli
