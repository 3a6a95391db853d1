#include "state/author_text.h"

#include <optional>
#include <vector>

namespace tavrune {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isBlankLine(std::string_view line) {
  for (char c : line) {
    if (!isBlank(c)) return false;
  }
  return true;
}

// The paragraphs of a text: runs of lines that are not blank, each without
// the carriage returns of Windows line ends.
std::vector<std::string> paragraphsOf(std::string_view text) {
  std::vector<std::string> paragraphs;
  std::string current;
  bool open = false;
  while (true) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (isBlankLine(line)) {
      if (open) paragraphs.push_back(std::move(current));
      current.clear();
      open = false;
    } else {
      if (open) current += '\n';
      current += line;
      open = true;
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (open) paragraphs.push_back(std::move(current));
  return paragraphs;
}

// Writes one paragraph, turning matched asterisk marks into emphasis. An
// opening mark is written as a placeholder piece and only becomes a tag once
// its closing mark is found; a mark left open at the end of the paragraph, or
// one that would cross another emphasis, goes back to being asterisks.
class EmphasisWriter {
 public:
  explicit EmphasisWriter(bool rich) : rich_(rich) { pieces_.emplace_back(); }

  std::string write(std::string_view paragraph) {
    std::size_t i = 0;
    while (i < paragraph.size()) {
      if (paragraph[i] != '*') {
        text(paragraph[i]);
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < paragraph.size() && paragraph[j] == '*') ++j;
      const bool canOpen = j < paragraph.size() && !isBlank(paragraph[j]);
      const bool canClose = i > 0 && !isBlank(paragraph[i - 1]);
      marks(j - i, canOpen, canClose);
      i = j;
    }
    if (bold_) pieces_[*bold_] = "**";
    if (italic_) pieces_[*italic_] = "*";
    std::string out;
    for (const auto& piece : pieces_) out += piece;
    return out;
  }

 private:
  void text(char c) {
    std::string& piece = pieces_.back();
    if (!rich_) {
      piece += c;
      return;
    }
    switch (c) {
      case '&':
        piece += "&amp;";
        break;
      case '<':
        piece += "&lt;";
        break;
      case '>':
        piece += "&gt;";
        break;
      case '"':
        piece += "&quot;";
        break;
      case '\n':
        piece += "<br/>";
        break;
      default:
        piece += c;
    }
  }

  // A run of `count` asterisks: closes the innermost open emphasis first,
  // then opens bold (two marks) before italic (one), and writes what is left
  // as asterisks.
  void marks(std::size_t count, bool canOpen, bool canClose) {
    while (count > 0) {
      if (canClose && (bold_ || italic_)) {
        const bool boldInnermost = bold_ && (!italic_ || *bold_ > *italic_);
        if (boldInnermost && count >= 2) {
          close(bold_, "<b>", "</b>", italic_, "*");
          count -= 2;
          continue;
        }
        if (italic_ && (!boldInnermost || count < 2)) {
          close(italic_, "<i>", "</i>", bold_, "**");
          count -= 1;
          continue;
        }
      }
      if (canOpen && count >= 2 && !bold_) {
        bold_ = placeholder();
        count -= 2;
        continue;
      }
      if (canOpen && !italic_) {
        italic_ = placeholder();
        count -= 1;
        continue;
      }
      pieces_.back() += '*';
      count -= 1;
    }
  }

  std::size_t placeholder() {
    pieces_.emplace_back();
    const std::size_t index = pieces_.size() - 1;
    pieces_.emplace_back();
    return index;
  }

  // Closes `mark`. The other emphasis, when it was opened inside this one and
  // is still open, would cross it: its opening mark is written back as text.
  void close(std::optional<std::size_t>& mark, const char* openTag, const char* closeTag,
             std::optional<std::size_t>& other, const char* otherAsterisks) {
    if (other && *other > *mark) {
      pieces_[*other] = otherAsterisks;
      other.reset();
    }
    pieces_[*mark] = rich_ ? openTag : "";
    mark.reset();
    pieces_.back() += rich_ ? closeTag : "";
  }

  bool rich_;
  std::vector<std::string> pieces_;
  std::optional<std::size_t> bold_;
  std::optional<std::size_t> italic_;
};

}  // namespace

std::string authorTextToRichText(std::string_view text) {
  std::string out;
  for (const auto& paragraph : paragraphsOf(text)) {
    if (!out.empty()) out += "<br/><br/>";
    out += EmphasisWriter(true).write(paragraph);
  }
  return out;
}

std::string authorTextToPlain(std::string_view text) {
  std::string out;
  for (const auto& paragraph : paragraphsOf(text)) {
    if (!out.empty()) out += "\n\n";
    out += EmphasisWriter(false).write(paragraph);
  }
  return out;
}

}  // namespace tavrune
