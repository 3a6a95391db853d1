// Story text reaches the terminal from downloaded campaigns. The first byte
// of the input gives a width (1 to 128 columns); the rest, up to a long page
// of 4,096 bytes, is author text, laid out paragraph by paragraph after a
// choice number as lead. (Longer text only repeats what a page exercises,
// and slows the search.)
// Invariants: layout never fails, and for printable ASCII text (with line
// breaks) no line is wider than the width and every character but the blanks
// and line breaks comes out, in order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/terminal_text.h"
#include "state/author_text.h"

using namespace tavrune;
using namespace tavrune::cli;

namespace {

std::string withoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\n') out += c;
  }
  return out;
}

bool printableAscii(std::string_view text) {
  for (char c : text) {
    if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t width = 1 + data[0] % 128;
  const std::string_view text(reinterpret_cast<const char*>(data + 1),
                              std::min<std::size_t>(size - 1, 4096));
  const bool ascii = printableAscii(text);
  displayWidth(terminalSafe(text));

  const StyledText lead{{"  1) ", kDim}};
  for (const auto& paragraph : authorTextToRuns(text)) {
    StyledText body;
    std::string given = plainText(lead);
    for (const auto& run : paragraph) {
      body.push_back({run.text, (run.bold ? kBold : kPlain) | (run.italic ? kItalic : kPlain) |
                                    (run.text.size() % 3 == 0 ? kKeepTogether : kPlain)});
      given += run.text;
    }
    std::string laidOut;
    for (const auto& line : wrapText(lead, body, width)) {
      const std::string plain = plainText(line);
      if (ascii && displayWidth(plain) > width) std::abort();
      if (renderLine(line, true).size() < plain.size()) std::abort();
      laidOut += plain;
    }
    if (ascii && withoutBlanks(laidOut) != withoutBlanks(given)) std::abort();
  }
  return 0;
}
