/*
 * Writes paragraphs, prompts and raw text to a stream held by pointer and not owned, so the stream
 * must outlive the object. With wrapping off, text goes out unchanged; with it on, wrapText breaks
 * it into lines and renderLine adds any escape sequences. The width is asked for anew on each
 * wrapped write, while the other settings stay as the constructor left them.
 */
#include "cli/terminal_output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "models/json_helpers.h"

namespace tavrune::cli {

namespace {

constexpr std::size_t kFallbackColumns = 80;

// The width of the terminal on standard output; else COLUMNS; else 80.
std::size_t standardOutputColumns() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    const auto value = parseIntegerText(columns);
    // Zero, negative, unparsable or over 10000 falls through to 80, so COLUMNS=20000 gives 80.
    if (value && *value > 0 && *value <= 10000) return static_cast<std::size_t>(*value);
  }
  return kFallbackColumns;
}

}  // namespace

bool stylesAllowed(const char* term, const char* noColor) {
  // An empty NO_COLOR counts as unset.
  if (noColor != nullptr && *noColor != '\0') return false;
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

TerminalOutput::TerminalOutput(std::ostream& out, Settings settings)
    : out_(&out), settings_(std::move(settings)) {
  if (!settings_.wrap) settings_.styled = false;
  // Calling an empty std::function would throw, so a missing width source becomes a fixed 80.
  if (!settings_.columns) settings_.columns = [] { return kFallbackColumns; };
}

TerminalOutput TerminalOutput::forStandardOutput() {
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return TerminalOutput(
      std::cout,
      Settings{.wrap = terminal,
               .styled = terminal && stylesAllowed(std::getenv("TERM"), std::getenv("NO_COLOR")),
               .columns = standardOutputColumns});
}

void TerminalOutput::paragraph(const StyledText& lead, const StyledText& body) {
  if (!settings_.wrap) {
    *out_ << plainText(lead) << plainText(body) << '\n';
    return;
  }
  std::string text;
  for (const auto& line : wrapText(lead, body, settings_.columns())) {
    text += renderLine(line, settings_.styled);
    text += '\n';
  }
  *out_ << text;
}

void TerminalOutput::prompt(std::string_view text) {
  if (!settings_.wrap) {
    *out_ << text << std::flush;
    return;
  }
  // Wrapped without its closing blank, which goes back after the last line
  // when it fits there.
  std::string_view words = text;
  while (!words.empty() && words.back() == ' ') words.remove_suffix(1);
  const std::size_t width = settings_.columns();
  const auto lines = wrapText({}, {StyledRun{std::string(words)}}, width);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += renderLine(lines[i], settings_.styled);
  }
  // However many blanks were stripped, at most one returns. "Continue? " at width 10 fills 9
  // columns and regains its blank; at width 9 the blank is dropped, since it would pass the edge.
  if (words.size() < text.size() &&
      (lines.empty() || displayWidth(plainText(lines.back())) < width)) {
    out += ' ';
  }
  *out_ << out << std::flush;
}

void TerminalOutput::raw(std::string_view text) {
  *out_ << text;
}

}  // namespace tavrune::cli
