// Character widths and break opportunities come from ICU: the East Asian
// Width and general category properties, the Hangul syllable type, and its
// grapheme-cluster and line-break iterators (Unicode's text segmentation and
// line breaking rules), so no table of our own goes stale.

#include "cli/terminal_text.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrune::cli {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEmojiPresentation = 0xFE0F;

// The code point that starts at text[i], moving i past it; none for a byte
// that does not start a well-formed sequence (i then moves by one byte).
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t count = 0;
  char32_t c = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 1;
    c = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 2;
    c = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 3;
    c = lead & 0x07u;
    smallest = 0x10000;
  } else {
    ++i;
    return std::nullopt;
  }
  if (text.size() - i <= count) {
    ++i;
    return std::nullopt;
  }
  for (std::size_t k = 1; k <= count; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0u) != 0x80u) {
      ++i;
      return std::nullopt;
    }
    c = (c << 6) | (next & 0x3Fu);
  }
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return std::nullopt;
  }
  i += count + 1;
  return c;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t codePointWidth(char32_t c) {
  const auto code = static_cast<UChar32>(c);
  if (c == '\n' || c == '\r') return 0;
  // The soft hyphen is a format character that many terminals still draw.
  if (c == 0xAD) return 1;
  switch (u_charType(code)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
      return 0;
    default:
      break;
  }
  switch (u_getIntPropertyValue(code, UCHAR_HANGUL_SYLLABLE_TYPE)) {
    case U_HST_VOWEL_JAMO:
    case U_HST_TRAILING_JAMO:
      return 0;
    default:
      break;
  }
  switch (u_getIntPropertyValue(code, UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_WIDE:
    case U_EA_FULLWIDTH:
      return 2;
    default:
      return 1;
  }
}

// A blank where a line may break: the space and the other spaces that do
// not forbid a break (the no-break spaces do).
bool isBreakingBlank(char32_t c) {
  if (c == ' ') return true;
  if (c == 0xA0 || c == 0x2007 || c == 0x202F) return false;
  return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

// Korean is written with blanks between words, so a line breaks there
// only, never between the syllables of a word.
bool isHangul(char32_t c) {
  switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK)) {
    case U_LB_H2:
    case U_LB_H3:
    case U_LB_JL:
    case U_LB_JV:
    case U_LB_JT:
      return true;
    default:
      return false;
  }
}

struct BreakIteratorCloser {
  void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
using BreakIteratorHandle = std::unique_ptr<UBreakIterator, BreakIteratorCloser>;

// One iterator of each kind per thread (an iterator must not be shared
// between threads); none when ICU cannot open it.
UBreakIterator* breakIterator(UBreakIteratorType type) {
  const auto open = [](UBreakIteratorType kind) {
    UErrorCode status = U_ZERO_ERROR;
    BreakIteratorHandle iterator(ubrk_open(kind, "", nullptr, 0, &status));
    if (U_FAILURE(status)) iterator.reset();
    return iterator;
  };
  thread_local BreakIteratorHandle characters = open(UBRK_CHARACTER);
  thread_local BreakIteratorHandle lines = open(UBRK_LINE);
  return type == UBRK_CHARACTER ? characters.get() : lines.get();
}

// The boundaries the iterator finds in text, as byte offsets in order (the
// start and the end included); none when ICU cannot iterate it.
std::optional<std::vector<std::size_t>> boundaries(UBreakIteratorType type, std::string_view text) {
  UBreakIterator* iterator = breakIterator(type);
  if (iterator == nullptr || text.size() > static_cast<std::size_t>(INT32_MAX)) {
    return std::nullopt;
  }
  UErrorCode status = U_ZERO_ERROR;
  UText utf8 = UTEXT_INITIALIZER;
  utext_openUTF8(&utf8, text.data(), static_cast<int64_t>(text.size()), &status);
  ubrk_setUText(iterator, &utf8, &status);
  std::vector<std::size_t> found;
  if (U_SUCCESS(status)) {
    for (int32_t at = ubrk_first(iterator); at != UBRK_DONE; at = ubrk_next(iterator)) {
      found.push_back(static_cast<std::size_t>(at));
    }
  }
  utext_close(&utf8);
  if (U_FAILURE(status)) return std::nullopt;
  return found;
}

// A character as the terminal draws it: a grapheme cluster (a base with its
// combining marks, an emoji sequence), as bytes [begin, end) of its line.
struct Cell {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t width = 0;
  bool blank = false;
  // A zero-width space: an author's mark that a line may break after it.
  bool breakMark = false;
  // A wide character of a script written without blanks between words
  // (ideographs, kana): a line may break next to it.
  bool ideographic = false;
  // A letter of a script written without blanks whose words ICU finds by
  // dictionary (Thai, Lao, Khmer, Myanmar): a line breaks between its words.
  bool dictionaryWords = false;
  // A line may break just before this cell.
  bool breakBefore = false;
};

std::size_t clusterWidth(std::string_view cluster) {
  std::size_t width = 0;
  bool emoji = false;
  for (std::size_t i = 0; i < cluster.size();) {
    const char32_t c = nextCodePoint(cluster, i).value_or(kReplacement);
    if (c == kEmojiPresentation) emoji = true;
    width += codePointWidth(c);
  }
  return emoji && width == 1 ? 2 : width;
}

// The cells of one line of safe text. With findBreaks, each is marked where
// the line may break: after blanks and zero-width spaces, between the words
// of Thai and its kin, and where the Unicode line-breaking rules allow a
// break next to an ideograph or kana (between two of them, but never before a
// closing mark such as 。). Breaks the rules allow elsewhere (after a hyphen,
// around a dash or a slash, between Hangul syllables) are not taken, so a
// break never falls inside a word.
std::vector<Cell> cellsOf(std::string_view line, bool findBreaks) {
  const bool ascii = std::all_of(line.begin(), line.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::vector<std::size_t> clusters;
  if (ascii) {
    // Plain ASCII (most stories): every character is a cell of its own.
    clusters.resize(line.size() + 1);
    for (std::size_t i = 0; i <= line.size(); ++i) clusters[i] = i;
  } else if (auto found = boundaries(UBRK_CHARACTER, line)) {
    clusters = std::move(*found);
  } else {
    // Without ICU's iterator every code point is a cell.
    for (std::size_t i = 0; i < line.size();) {
      clusters.push_back(i);
      nextCodePoint(line, i);
    }
    clusters.push_back(line.size());
  }
  std::vector<Cell> cells;
  for (std::size_t k = 0; k + 1 < clusters.size(); ++k) {
    Cell cell{clusters[k], clusters[k + 1]};
    if (ascii) {
      const char c = line[cell.begin];
      cell.width = c == '\n' || c == '\r' ? 0 : 1;
      cell.blank = c == ' ';
      cells.push_back(cell);
      continue;
    }
    const std::string_view text = line.substr(cell.begin, cell.end - cell.begin);
    cell.width = clusterWidth(text);
    std::size_t first = 0;
    const char32_t lead = nextCodePoint(text, first).value_or(kReplacement);
    cell.blank = first == text.size() && isBreakingBlank(lead);
    cell.breakMark = lead == 0x200B;
    cell.ideographic = cell.width >= 2 && !isHangul(lead);
    cell.dictionaryWords =
        u_getIntPropertyValue(static_cast<UChar32>(lead), UCHAR_LINE_BREAK) == U_LB_COMPLEX_CONTEXT;
    cells.push_back(cell);
  }
  if (!findBreaks) return cells;

  const auto allowed = boundaries(UBRK_LINE, line);
  std::size_t next = 0;
  for (std::size_t k = 1; k < cells.size(); ++k) {
    const Cell& before = cells[k - 1];
    Cell& cell = cells[k];
    if (cell.blank) continue;
    if (allowed) {
      while (next < allowed->size() && (*allowed)[next] < cell.begin) ++next;
      if (next == allowed->size() || (*allowed)[next] != cell.begin) continue;
      cell.breakBefore = before.blank || before.breakMark || before.ideographic ||
                         cell.ideographic || (before.dictionaryWords && cell.dictionaryWords);
    } else {
      cell.breakBefore = before.blank;
    }
  }
  return cells;
}

// Removes the blanks at the end of a line.
void trimEnd(StyledText& line) {
  while (!line.empty()) {
    std::string& text = line.back().text;
    const std::size_t kept = text.find_last_not_of(' ');
    if (kept == std::string::npos) {
      line.pop_back();
      continue;
    }
    text.erase(kept + 1);
    break;
  }
}

// Builds the lines of a wrapped text, cell by cell.
class LineBuilder {
 public:
  LineBuilder(std::size_t width, std::size_t indent) : width_(width), indent_(indent) {}

  // Starts the first line with the lead.
  void startWithLead(const StyledText& lead, std::size_t leadWidth) {
    line_ = lead;
    lineWidth_ = leadWidth;
    bodyOnLine_ = false;
  }

  // Ends the current line and starts the next one with the indent.
  void newLine() {
    finishLine();
    if (indent_ > 0) line_.push_back(StyledRun{std::string(indent_, ' '), kPlain});
    lineWidth_ = indent_;
    bodyOnLine_ = false;
  }

  void finishLine() {
    trimEnd(line_);
    lines_.push_back(std::move(line_));
    line_.clear();
  }

  // Lays out one line of the body: its text, the style of each of its bytes.
  void layOut(std::string_view text, const std::vector<unsigned>& styles) {
    text_ = text;
    styles_ = &styles;
    cells_ = cellsOf(text, true);
    for (std::size_t k = 1; k < cells_.size(); ++k) {
      if ((styles[cells_[k - 1].begin] & styles[cells_[k].begin] & kKeepTogether) != 0) {
        cells_[k].breakBefore = false;
      }
    }
    std::size_t pendingFrom = 0;
    std::size_t pendingTo = 0;
    std::size_t start = 0;
    while (start < cells_.size()) {
      std::size_t end = start + 1;
      while (end < cells_.size() && !cells_[end].breakBefore) ++end;
      std::size_t contentEnd = end;
      while (contentEnd > start && cells_[contentEnd - 1].blank) --contentEnd;
      if (contentEnd == start) {
        // Blanks that open the line: kept when a word follows on the same line.
        pendingFrom = start;
        pendingTo = end;
        start = end;
        continue;
      }
      const std::size_t pendingWidth = widthOf(pendingFrom, pendingTo);
      const std::size_t contentWidth = widthOf(start, contentEnd);
      if (lineWidth_ + pendingWidth + contentWidth <= width_) {
        append(pendingFrom, pendingTo);
        append(start, contentEnd);
      } else {
        // The word goes to the next line, unless this one holds nothing to
        // leave behind but a lead no wider than the next line's indent.
        if (bodyOnLine_ || (lineWidth_ > indent_ && indent_ + contentWidth <= width_)) newLine();
        if (lineWidth_ + contentWidth <= width_) {
          append(start, contentEnd);
        } else {
          // Longer than a line: broken between characters. A character wider
          // than a whole line stands alone on it.
          for (std::size_t k = start; k < contentEnd; ++k) {
            if (lineWidth_ + cells_[k].width > width_ && (bodyOnLine_ || lineWidth_ > indent_)) {
              newLine();
            }
            append(k, k + 1);
          }
        }
      }
      pendingFrom = contentEnd;
      pendingTo = end;
      start = end;
    }
  }

  std::vector<StyledText> take() { return std::move(lines_); }

 private:
  std::size_t widthOf(std::size_t from, std::size_t to) const {
    std::size_t width = 0;
    for (std::size_t k = from; k < to; ++k) width += cells_[k].width;
    return width;
  }

  // Appends cells [from, to), split into runs where the style changes.
  void append(std::size_t from, std::size_t to) {
    if (from >= to) return;
    for (std::size_t byte = cells_[from].begin; byte < cells_[to - 1].end; ++byte) {
      const unsigned style = (*styles_)[byte];
      if (line_.empty() || line_.back().style != style) line_.push_back(StyledRun{"", style});
      line_.back().text += text_[byte];
    }
    for (std::size_t k = from; k < to; ++k) {
      lineWidth_ += cells_[k].width;
      if (!cells_[k].blank) bodyOnLine_ = true;
    }
  }

  std::size_t width_;
  std::size_t indent_;
  std::vector<StyledText> lines_;
  StyledText line_;
  std::size_t lineWidth_ = 0;
  bool bodyOnLine_ = false;
  std::string_view text_;
  const std::vector<unsigned>* styles_ = nullptr;
  std::vector<Cell> cells_;
};

}  // namespace

std::string terminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = nextCodePoint(text, i).value_or(kReplacement);
    if (c == '\r') continue;
    if (c == '\t' || c == 0x2028 || c == 0x2029) {
      c = ' ';
    } else if (c != '\n' && (c < 0x20 || (c >= 0x7F && c < 0xA0))) {
      c = kReplacement;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::size_t displayWidth(std::string_view text) {
  std::size_t width = 0;
  for (const Cell& cell : cellsOf(text, false)) width += cell.width;
  return width;
}

std::vector<StyledText> wrapText(const StyledText& lead, const StyledText& body,
                                 std::size_t width) {
  StyledText safeLead;
  for (const auto& run : lead) safeLead.push_back(StyledRun{terminalSafe(run.text), run.style});
  std::size_t leadWidth = displayWidth(plainText(safeLead));

  // The body as one text with the style of each byte.
  std::string text;
  std::vector<unsigned> styles;
  const auto add = [&](const StyledText& runs) {
    for (const auto& run : runs) {
      const std::string safe = terminalSafe(run.text);
      text += safe;
      styles.insert(styles.end(), safe.size(), run.style);
    }
  };
  if (leadWidth >= width) {
    // No room beside the lead: it is laid out as the start of the body.
    add(safeLead);
    safeLead.clear();
    leadWidth = 0;
  }
  add(body);

  LineBuilder builder(width, leadWidth * 2 <= width ? leadWidth : 0);
  builder.startWithLead(safeLead, leadWidth);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::vector<unsigned> lineStyles(styles.begin() + static_cast<std::ptrdiff_t>(start),
                                           styles.begin() + static_cast<std::ptrdiff_t>(end));
    builder.layOut(std::string_view(text).substr(start, end - start), lineStyles);
    if (end == text.size()) break;
    builder.newLine();
    start = end + 1;
  }
  builder.finishLine();
  return builder.take();
}

std::string plainText(const StyledText& text) {
  std::string out;
  for (const auto& run : text) out += run.text;
  return out;
}

std::string renderLine(const StyledText& line, bool styled) {
  if (!styled) return plainText(line);
  std::string out;
  unsigned current = kPlain;
  for (const auto& run : line) {
    if (run.text.empty()) continue;
    const unsigned look = run.style & (kBold | kItalic | kDim);
    if (look != current) {
      std::string codes;
      if (current != kPlain) codes = "0";
      if ((look & kBold) != 0) codes += codes.empty() ? "1" : ";1";
      if ((look & kDim) != 0) codes += codes.empty() ? "2" : ";2";
      if ((look & kItalic) != 0) codes += codes.empty() ? "3" : ";3";
      out += "\x1b[" + codes + "m";
      current = look;
    }
    out += run.text;
  }
  if (current != kPlain) out += "\x1b[0m";
  return out;
}

}  // namespace tavrune::cli
