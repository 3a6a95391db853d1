/*
 * Checks how styled text is made safe, measured, wrapped and written for a terminal. A table of
 * cases drives wrapText() and tests each result both against its exact lines and against general
 * rules on width and lost text. Further tests cover displayWidth() and terminalSafe(), which the
 * wrapping checks themselves use, then the escape sequences of renderLine(). The last ones run
 * TerminalOutput as a whole, with a stream and a column callback in place of a real terminal.
 */
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/terminal_output.h"

namespace tavrune::cli {
namespace {

using Lines = std::vector<std::string>;

// The stream splits at ASCII blanks and line ends only. A no-break space or a zero-width space
// therefore stays inside its word, which is why the zero-width space case has to be marked as
// breaking one.
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// One row of the wrapping table. The width is in terminal columns, not bytes or characters, and
// the lines are the plain text expected after wrapping.
struct WrapCase {
  const char* name;
  const char* lead;
  const char* body;
  std::size_t width;
  Lines lines;
  // A word is broken: one longer than a line, or East Asian text, which
  // breaks between its characters.
  bool breaksAWord = false;

  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
  // struct's raw bytes.
  friend void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }
};

class WrapTextTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapTextTest, BreaksAtBlanksWithinTheWidth) {
  const WrapCase& c = GetParam();
  // An empty lead becomes a text without any parts, not one holding an empty part.
  const StyledText lead = *c.lead != '\0' ? StyledText{{c.lead}} : StyledText{};
  const auto wrapped = wrapText(lead, {{c.body}}, c.width);
  Lines lines;
  std::string joined;
  for (const auto& line : wrapped) {
    lines.push_back(plainText(line));
    // The added line end keeps the last word of one line apart from the first word of the next
    // when joined is split again.
    joined += lines.back() + "\n";
    EXPECT_LE(displayWidth(lines.back()), c.width) << lines.back();
  }
  EXPECT_EQ(lines, c.lines);
  // Only blanks are lost, and unless a word has to be broken, no word is cut.
  const std::string given = terminalSafe(std::string(c.lead) + c.body);
  // Gluing the words together makes the comparison blind to where breaks fall: "verylongwo" and
  // "rdindeed" give the same string as the unbroken word, while a lost or doubled character still
  // shows.
  const auto withoutBlanks = [](std::vector<std::string> words) {
    std::string out;
    for (const auto& word : words) out += word;
    return out;
  };
  EXPECT_EQ(withoutBlanks(wordsOf(joined)), withoutBlanks(wordsOf(given)));
  if (!c.breaksAWord) {
    EXPECT_EQ(wordsOf(joined), wordsOf(given));
  }
}

constexpr const char* kParagraph =
    "Rain drums on the slate roofs of the Tideward Reckoners' hall as you step inside, "
    "thinking about the single night that changed everything.";

// Continuation lines are indented by the lead's width: "  1) " takes 5 columns, so the following
// lines start with 5 blanks. At width 9 that would leave only 4 columns, and the text continues at
// the margin instead. A line may fill the width exactly, as "abcd efgh" does at 9. A closing mark
// may not begin a line: "テキスト" fills 8 columns, but its last character moves down to stay with
// "。".
const WrapCase kWrapCases[] = {
    {"ParagraphAt20",
     "",
     kParagraph,
     20,
     {"Rain drums on the", "slate roofs of the", "Tideward Reckoners'", "hall as you step",
      "inside, thinking", "about the single", "night that changed", "everything."}},
    {"ParagraphAt40",
     "",
     kParagraph,
     40,
     {"Rain drums on the slate roofs of the", "Tideward Reckoners' hall as you step",
      "inside, thinking about the single night", "that changed everything."}},
    {"ParagraphAt80",
     "",
     kParagraph,
     80,
     {"Rain drums on the slate roofs of the Tideward Reckoners' hall as you step",
      "inside, thinking about the single night that changed everything."}},
    {"LongWordIsTheOnlyThingBroken",
     "",
     "a verylongwordindeed b",
     10,
     {"a", "verylongwo", "rdindeed b"},
     true},
    {"HyphenatedWordStaysWhole", "", "a well-known way", 10, {"a", "well-known", "way"}},
    {"ExactFitStaysOnTheLine", "", "abcd efgh", 9, {"abcd efgh"}},
    {"ChoiceContinuesUnderItsText",
     "  1) ",
     "Follow the lamplighter down to the quay",
     20,
     {"  1) Follow the", "     lamplighter", "     down to the", "     quay"}},
    {"ChoiceWithTwoDigitNumber",
     "  12) ",
     "Ask about the ferry",
     16,
     {"  12) Ask about", "      the ferry"}},
    {"LockLineUnderTheChoiceText",
     "  3) ",
     "Open the door\n(locked: Requires: Brass Key)",
     40,
     {"  3) Open the door", "     (locked: Requires: Brass Key)"}},
    {"LeadTooWideForAnIndent", "  1) ", "Go on and on", 9, {"  1) Go", "on and on"}},
    {"LineBreaksAndBlankLinesKept", "", "one\n\ntwo three", 5, {"one", "", "two", "three"}},
    {"LeadingBlanksKeptTrailingDropped", "", "  indented   \nnext", 20, {"  indented", "next"}},
    {"BlanksAtABreakDropped", "", "aaaa    bbbb", 6, {"aaaa", "bbbb"}},
    {"WideCharactersCountTwo",
     "",
     "日本語のテキストです。",
     9,
     {"日本語の", "テキスト", "です。"},
     true},
    {"NoBreakBeforeAClosingMark", "", "テキスト。です", 8, {"テキス", "ト。です"}, true},
    {"WideWordsBetweenLatinOnes", "", "Visit 東京 today", 10, {"Visit 東京", "today"}},
    {"KoreanBreaksBetweenWordsOnly", "", "안녕하세요 여행자님", 14, {"안녕하세요", "여행자님"}},
    {"ThaiBreaksBetweenItsWords", "", "ภาษาไทยง่ายนิดเดียว", 10, {"ภาษาไทยง่าย", "นิดเดียว"}, true},
    {"ZeroWidthSpaceMarksABreak", "", "alpha\u200bbeta", 6, {"alpha\u200b", "beta"}, true},
    {"EmojiCountTwo", "", "Go 👍 now", 4, {"Go", "👍", "now"}},
    {"CombiningMarksCountNone", "", "cafe\u0301 noir", 5, {"cafe\u0301", "noir"}},
    {"CombiningMarksStayWithTheirBase",
     "",
     "e\u0301e\u0301e\u0301e\u0301e\u0301",
     2,
     {"e\u0301e\u0301", "e\u0301e\u0301", "e\u0301"},
     true},
    {"NoBreakSpaceJoins", "", "ten\u00a0miles off", 9, {"ten\u00a0miles", "off"}},
    {"ControlCharactersAreDefused", "", "a\tb\x1b[31m\r", 20, {"a b\uFFFD[31m"}},
    {"EmptyBody", "  ! ", "", 20, {"  !"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WrapTextTest, testing::ValuesIn(kWrapCases),
                         [](const testing::TestParamInfo<WrapCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs each name to be unique, so the case names are written without
                           // blanks.
                           return info.param.name;
                         });

// Columns differ from both bytes and code points: "日本" is six bytes in UTF-8 and two code points,
// but four columns. The three conjoining letters of a Hangul syllable together take two.
TEST(DisplayWidthTest, CountsTheColumnsATerminalGives) {
  const struct {
    const char* text;
    std::size_t width;
  } cases[] = {
      {"", 0},
      {"plain", 5},
      {"日本", 4},                // ideographs are wide
      {"ｱ", 1},                   // half-width katakana is not
      {"Ｆ", 2},                  // full-width Latin is
      {"e\u0301", 1},             // a combining mark takes no column
      {"\u200b\u200d", 0},        // format characters neither
      {"한", 2},                  // a Hangul syllable is wide...
      {"\u1112\u1161\u11ab", 2},  // ...spelt with conjoining letters too
      {"👍", 2},                   // emoji are wide
      {"\u2764\ufe0f", 2},        // a text symbol shown as an emoji
      {"\u00ad", 1},              // a soft hyphen that terminals draw
      {"\u2014\u00e9\u00df", 3},  // other letters and signs take one
  };
  for (const auto& c : cases) EXPECT_EQ(displayWidth(c.text), c.width) << c.text;
}

TEST(TerminalSafeTest, LeavesNothingATerminalWouldObey) {
  EXPECT_EQ(terminalSafe("plain: é, 日本, 👍\nnext"), "plain: é, 日本, 👍\nnext");
  // The literal is split because a hex escape takes every hex digit that follows; unsplit, the 2
  // would be read as part of \x9b.
  EXPECT_EQ(terminalSafe("\x1b]0;title\x07\x9b"
                         "2J"),
            "\uFFFD]0;title\uFFFD\uFFFD2J");
  // A tab becomes one blank, a carriage return vanishes and the line feed stays. The bytes c2 9b
  // are well-formed UTF-8 for a single control character, so they give one replacement character,
  // not two.
  EXPECT_EQ(terminalSafe("a\tb\r\n\x7f\xc2\x9b"), "a b\n\uFFFD\uFFFD");
  // Ill-formed UTF-8: a lone continuation byte, an overlong form, a surrogate,
  // a truncated sequence.
  EXPECT_EQ(terminalSafe("\x80|\xc0\xaf|\xed\xa0\x80|\xe6\x97"),
            "\uFFFD|\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD");
}

TEST(WrapTextStyleTest, StylesFollowTheWordsAcrossLines) {
  const StyledText lead{{"  2) ", kDim}};
  const StyledText body{{"plain ", kPlain}, {"bold and", kBold}, {" dim", kDim | kItalic}};
  // At width 16 the lead (5), "plain " (6) and "bold" (4) make 15 columns, so "and" moves down
  // although it shares a part with "bold". The blank at the break is dropped, and the new indent
  // is plain instead of taking the lead's dim style.
  const auto lines = wrapText(lead, body, 16);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (StyledText{{"  2) ", kDim}, {"plain ", kPlain}, {"bold", kBold}}));
  EXPECT_EQ(lines[1], (StyledText{{"     ", kPlain}, {"and", kBold}, {" dim", kDim | kItalic}}));
  // Each style change is one SGR sequence, and a styled line ends reset.
  EXPECT_EQ(renderLine(lines[0], true), "\x1b[2m  2) \x1b[0mplain \x1b[1mbold\x1b[0m");
  // Going from bold straight to dim italic needs the leading 0, which switches bold off in the
  // same sequence; without it the styles would add up.
  EXPECT_EQ(renderLine(lines[1], true), "     \x1b[1mand\x1b[0;2;3m dim\x1b[0m");
  EXPECT_EQ(renderLine(lines[1], false), "     and dim");
}

// At width 20 the heading (10), the gap (3) and "HP 18/18" (8) need 21 columns, so the whole part
// moves down, though "HP" alone would have fitted. There 8 + 2 + 9 = 19 columns fit on one line;
// at width 12 they do not, and the score gets its own line. kKeepTogether affects breaking only
// and writes no escape sequence.
TEST(WrapTextStyleTest, KeptTogetherTextBreaksOnlyBetweenItsParts) {
  const StyledText heading{{"== HALL ==", kBold},
                           {"   "},
                           {"HP 18/18", kKeepTogether},
                           {"  "},
                           {"score 100", kKeepTogether}};
  const auto linesAt = [&](std::size_t width) {
    Lines lines;
    for (const auto& line : wrapText({}, heading, width)) lines.push_back(renderLine(line, true));
    return lines;
  };
  EXPECT_EQ(linesAt(20), (Lines{"\x1b[1m== HALL ==\x1b[0m", "HP 18/18  score 100"}));
  EXPECT_EQ(linesAt(12), (Lines{"\x1b[1m== HALL ==\x1b[0m", "HP 18/18", "score 100"}));
}

// At 25 columns the lead and the bold text take 21, so the check moves to the next line, where the
// indent of 5 and its 20 columns fill the width exactly. The two blanks before it disappear at
// that break but stay in the unwrapped output.
TEST(TerminalOutputTest, WrapsAndStylesOnlyWhereAsked) {
  const StyledText lead{{"  1) "}};
  const StyledText body{{"Take the lantern", kBold}, {"  [Check: DEX (DC 12)]", kDim}};
  struct Case {
    TerminalOutput::Settings settings;
    const char* written;
  } cases[] = {
      // Not a terminal: exactly the text, whatever else is asked.
      {{.wrap = false, .styled = true, .columns = [] { return std::size_t{10}; }},
       "  1) Take the lantern  [Check: DEX (DC 12)]\n"},
      {{.wrap = true, .styled = false, .columns = [] { return std::size_t{25}; }},
       "  1) Take the lantern\n     [Check: DEX (DC 12)]\n"},
      {{.wrap = true, .styled = true, .columns = [] { return std::size_t{25}; }},
       "  1) \x1b[1mTake the lantern\x1b[0m\n     \x1b[2m[Check: DEX (DC 12)]\x1b[0m\n"},
  };
  for (auto& c : cases) {
    std::ostringstream written;
    TerminalOutput out(written, c.settings);
    out.paragraph(lead, body);
    EXPECT_EQ(written.str(), c.written);
  }

  // The width is read for every paragraph, so a resized terminal is followed.
  std::size_t columns = 40;
  std::ostringstream written;
  // The callback captures columns by reference, so the assignment between the two calls below
  // changes the width that the prompt sees.
  TerminalOutput out(written, {.wrap = true, .columns = [&] { return columns; }});
  out.paragraph({{kParagraph}});
  columns = 20;
  // A prompt ends without a line feed and keeps its trailing blank, so that the answer is typed
  // right after it. At 20 columns "Choose a number (q" takes 18, and " to" would make 21.
  out.prompt("Choose a number (q to leave): ");
  EXPECT_EQ(written.str(),
            "Rain drums on the slate roofs of the\nTideward Reckoners' hall as you step\n"
            "inside, thinking about the single night\nthat changed everything.\n"
            "Choose a number (q\nto leave): ");
}

// The arguments stand for the TERM and NO_COLOR variables, with nullptr for one that is unset. A
// missing, empty or "dumb" terminal type rules styles out even when NO_COLOR is unset.
TEST(TerminalOutputTest, StylesNeedATermAndNoNoColor) {
  EXPECT_TRUE(stylesAllowed("xterm-256color", nullptr));
  EXPECT_TRUE(stylesAllowed("xterm", ""));  // an empty NO_COLOR does not count
  EXPECT_FALSE(stylesAllowed("xterm", "1"));
  EXPECT_FALSE(stylesAllowed("dumb", nullptr));
  EXPECT_FALSE(stylesAllowed(nullptr, nullptr));
  EXPECT_FALSE(stylesAllowed("", nullptr));
}

}  // namespace
}  // namespace tavrune::cli
