#pragma once

// Text laid out for a terminal: how many columns a text takes, lines broken
// at a width without cutting words, and the escape sequences of bold, italic
// and dim.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrune::cli {

// How a stretch of terminal text looks; styles combine.
enum TextStyle : unsigned {
  kPlain = 0,
  kBold = 1,
  kItalic = 2,
  kDim = 4,
  // Not a look: a line never breaks inside text with this mark, nor between
  // two such texts that touch ("HP 18/18" stays whole).
  kKeepTogether = 8,
};

struct StyledRun {
  std::string text;
  unsigned style = kPlain;

  bool operator==(const StyledRun&) const = default;
};

// A line or a paragraph: runs in order.
using StyledText = std::vector<StyledRun>;

// The text a terminal shows as it is, so that no story can send the terminal
// a command: well-formed UTF-8, with every control character other than a
// line break (escape included) and every ill-formed byte replaced by U+FFFD,
// tabs and the Unicode line and paragraph separators turned into blanks, and
// carriage returns dropped.
std::string terminalSafe(std::string_view text);

// The columns a terminal gives text made safe by terminalSafe: two for each
// wide or full-width East Asian character (ideographs, kana, Hangul
// syllables, emoji), none for combining marks, format characters and the
// vowels and finals of conjoining Hangul, one for anything else. A character
// followed by the emoji presentation selector counts two, as terminals that
// draw it as an emoji do.
std::size_t displayWidth(std::string_view text);

// Lays out `lead` followed by `body` in lines of at most `width` columns.
// The lead starts the first line and is never broken; the lines after it
// start with as many blanks as the lead is wide, so they stand under the
// body (a lead wider than half the line gives no such indent). The body is
// broken only after blanks and where East Asian text allows a break, and
// each '\n' in it starts a new line; blanks at a break are dropped. A word
// longer than a whole line is the only thing broken inside, between two
// characters (a base character keeps its combining marks). The text is made
// safe by terminalSafe first. The lines carry no trailing blanks.
std::vector<StyledText> wrapText(const StyledText& lead, const StyledText& body, std::size_t width);

// The plain text of a line or paragraph.
std::string plainText(const StyledText& text);

// One line as the terminal receives it: with `styled`, each style change is
// written as an SGR escape sequence and a styled line ends with a reset, so
// a style never carries over to the next line; without, the plain text.
std::string renderLine(const StyledText& line, bool styled);

}  // namespace tavrune::cli
