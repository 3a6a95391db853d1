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

// One piece of a paragraph once its marks are read: text, or where an
// emphasis begins or ends.
struct Piece {
  enum Kind { kText, kPending, kOpenBold, kCloseBold, kOpenItalic, kCloseItalic };
  Kind kind = kText;
  std::string text;
};

// Reads one paragraph, turning matched asterisk marks into emphasis. An
// opening mark is kept as a pending piece and only becomes the start of an
// emphasis once its closing mark is found; a mark left open at the end of the
// paragraph, or one that would cross another emphasis, goes back to being
// asterisks.
class EmphasisReader {
 public:
  std::vector<Piece> read(std::string_view paragraph) {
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
    if (bold_) pieces_[*bold_] = Piece{Piece::kText, "**"};
    if (italic_) pieces_[*italic_] = Piece{Piece::kText, "*"};
    return std::move(pieces_);
  }

 private:
  void text(char c) {
    if (pieces_.empty() || pieces_.back().kind != Piece::kText) pieces_.emplace_back();
    pieces_.back().text += c;
  }

  // A run of `count` asterisks: closes the innermost open emphasis first,
  // then opens bold (two marks) before italic (one), and writes what is left
  // as asterisks.
  void marks(std::size_t count, bool canOpen, bool canClose) {
    while (count > 0) {
      if (canClose && (bold_ || italic_)) {
        const bool boldInnermost = bold_ && (!italic_ || *bold_ > *italic_);
        if (boldInnermost && count >= 2) {
          close(bold_, Piece::kOpenBold, Piece::kCloseBold, italic_, "*");
          count -= 2;
          continue;
        }
        if (italic_ && (!boldInnermost || count < 2)) {
          close(italic_, Piece::kOpenItalic, Piece::kCloseItalic, bold_, "**");
          count -= 1;
          continue;
        }
      }
      if (canOpen && count >= 2 && !bold_) {
        bold_ = pending();
        count -= 2;
        continue;
      }
      if (canOpen && !italic_) {
        italic_ = pending();
        count -= 1;
        continue;
      }
      text('*');
      count -= 1;
    }
  }

  std::size_t pending() {
    pieces_.push_back(Piece{Piece::kPending, {}});
    return pieces_.size() - 1;
  }

  // Closes `mark`. The other emphasis, when it was opened inside this one and
  // is still open, would cross it: its opening mark is written back as text.
  void close(std::optional<std::size_t>& mark, Piece::Kind open, Piece::Kind closing,
             std::optional<std::size_t>& other, const char* otherAsterisks) {
    if (other && *other > *mark) {
      pieces_[*other] = Piece{Piece::kText, otherAsterisks};
      other.reset();
    }
    pieces_[*mark].kind = open;
    mark.reset();
    pieces_.push_back(Piece{closing, {}});
  }

  std::vector<Piece> pieces_;
  std::optional<std::size_t> bold_;
  std::optional<std::size_t> italic_;
};

void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "<br/>";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

std::string authorTextToRichText(std::string_view text) {
  std::string out;
  for (const auto& paragraph : paragraphsOf(text)) {
    if (!out.empty()) out += "<br/><br/>";
    for (const Piece& piece : EmphasisReader().read(paragraph)) {
      switch (piece.kind) {
        case Piece::kOpenBold:
          out += "<b>";
          break;
        case Piece::kCloseBold:
          out += "</b>";
          break;
        case Piece::kOpenItalic:
          out += "<i>";
          break;
        case Piece::kCloseItalic:
          out += "</i>";
          break;
        default:
          appendEscaped(out, piece.text);
      }
    }
  }
  return out;
}

std::string authorTextToPlain(std::string_view text) {
  std::string out;
  for (const auto& paragraph : paragraphsOf(text)) {
    if (!out.empty()) out += "\n\n";
    for (const Piece& piece : EmphasisReader().read(paragraph)) out += piece.text;
  }
  return out;
}

std::vector<std::vector<EmphasisRun>> authorTextToRuns(std::string_view text) {
  std::vector<std::vector<EmphasisRun>> paragraphs;
  for (const auto& paragraph : paragraphsOf(text)) {
    std::vector<EmphasisRun> runs;
    bool bold = false;
    bool italic = false;
    for (const Piece& piece : EmphasisReader().read(paragraph)) {
      switch (piece.kind) {
        case Piece::kOpenBold:
        case Piece::kCloseBold:
          bold = piece.kind == Piece::kOpenBold;
          break;
        case Piece::kOpenItalic:
        case Piece::kCloseItalic:
          italic = piece.kind == Piece::kOpenItalic;
          break;
        default:
          if (piece.text.empty()) break;
          if (!runs.empty() && runs.back().bold == bold && runs.back().italic == italic) {
            runs.back().text += piece.text;
          } else {
            runs.push_back(EmphasisRun{piece.text, bold, italic});
          }
      }
    }
    paragraphs.push_back(std::move(runs));
  }
  return paragraphs;
}

}  // namespace tavrune
