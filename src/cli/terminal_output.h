#pragma once

// Where the terminal player writes what the player reads (the story, the
// choices, the messages between them).

#include <cstddef>
#include <functional>
#include <ostream>
#include <string_view>

#include "cli/terminal_text.h"

namespace tavrune::cli {

class TerminalOutput {
 public:
  struct Settings {
    // Wrap every paragraph at the width `columns` gives, read again for each
    // paragraph so that a resized terminal is followed.
    bool wrap = false;
    // Write bold, italic and dim (only when wrapping).
    bool styled = false;
    std::function<std::size_t()> columns;
  };

  TerminalOutput(std::ostream& out, Settings settings);

  // Standard output. On a terminal the text is wrapped at its width (80
  // columns when the terminal does not tell) and styled unless NO_COLOR is
  // set to a value or TERM is unset or "dumb"; anywhere else (a pipe, a file)
  // it is written exactly as it is, without escape sequences.
  static TerminalOutput forStandardOutput();

  bool wraps() const { return settings_.wrap; }

  // Writes a paragraph and a line break: lead then body. Wrapped, the lines
  // after the first stand under the body, not under the lead (see wrapText).
  void paragraph(const StyledText& lead, const StyledText& body);
  void paragraph(const StyledText& body) { paragraph({}, body); }

  // Writes a prompt that the player answers on the same line, and flushes.
  void prompt(std::string_view text);

  // Writes text exactly as it is (blank lines between paragraphs).
  void raw(std::string_view text);

 private:
  std::ostream* out_;
  Settings settings_;
};

// Whether TERM and NO_COLOR (as given, null when unset) allow styled text.
bool stylesAllowed(const char* term, const char* noColor);

}  // namespace tavrune::cli
