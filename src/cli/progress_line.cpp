/*
 * Draws download progress on one terminal line: show overwrites the line and remembers its text in
 * shown_, finish ends it and empties shown_, and the destructor calls finish so that the line is
 * not left open.
 */
#include "cli/progress_line.h"

#include <unistd.h>

#include <iostream>

#include "services/download_progress.h"

namespace tavrune::cli {

ProgressLine::ProgressLine(std::ostream& out, bool enabled) : out_(&out), enabled_(enabled) {}

ProgressLine ProgressLine::forStandardError() {
  return ProgressLine(std::cerr, ::isatty(STDERR_FILENO) == 1);
}

ProgressLine::~ProgressLine() {
  finish();
}

void ProgressLine::show(std::string_view label, std::uint64_t received,
                        std::optional<std::uint64_t> total) {
  if (!enabled_) return;
  std::string text(label);
  text += ": ";
  text += DownloadProgress{received, total}.describe();
  if (text == shown_) return;
  // Back to the start of the line, the new text, then clear what the old one left.
  *out_ << '\r' << text << "\x1b[K" << std::flush;
  shown_ = std::move(text);
}

void ProgressLine::finish() {
  if (!enabled_ || shown_.empty()) return;
  *out_ << '\n' << std::flush;
  // Emptied so that a second finish, such as the destructor's, prints nothing.
  shown_.clear();
}

// The callback holds a pointer to this object, so the object has to outlive the transfer.
HttpProgress ProgressLine::reporter(std::string label) {
  return
      [this, label = std::move(label)](std::uint64_t received, std::optional<std::uint64_t> total) {
        show(label, received, total);
        return true;
      };
}

}  // namespace tavrune::cli
