/*
 * Runs a table of author texts through three renderings that must agree: rich text with b, i and
 * br tags, plain text, and runs that carry bold and italic flags. Each row is checked against its
 * rich and plain columns, and its runs are joined again and compared with the plain column. A
 * second test pins down where one run ends and the next begins, which the joined text cannot show.
 */
#include "state/author_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrune {
namespace {

// The name becomes part of the test's name, so it may hold only letters and digits and must be
// unique. Only the rich column is escaped; the plain one keeps < and & as written.
struct Case {
  const char* name;
  const char* text;
  const char* rich;
  const char* plain;
};

class AuthorTextTest : public testing::TestWithParam<Case> {};

TEST_P(AuthorTextTest, RendersRichAndPlain) {
  const Case& c = GetParam();
  EXPECT_EQ(authorTextToRichText(c.text), c.rich);
  EXPECT_EQ(authorTextToPlain(c.text), c.plain);
}

// The runs carry the same text as the plain form, paragraph by paragraph.
TEST_P(AuthorTextTest, RunsJoinToThePlainText) {
  const Case& c = GetParam();
  std::string joined;
  for (const auto& paragraph : authorTextToRuns(c.text)) {
    // The separator goes before each paragraph but the first, as the plain form has no blank line
    // at either end.
    if (!joined.empty()) joined += "\n\n";
    for (const auto& run : paragraph) joined += run.text;
  }
  EXPECT_EQ(joined, c.plain);
}

// In the row with crossing marks, the first * pairs with the * after b. The ** between them would
// close outside that pair, so it stays as text, and so does the last **.
const Case kCases[] = {
    {"Empty", "", "", ""},
    {"OnlyBlankLines", "\n \n\t\n", "", ""},
    {"DeathNotice", "A pit.\n\n**YOU HAVE DIED.** Your health has dropped to 0.",
     "A pit.<br/><br/><b>YOU HAVE DIED.</b> Your health has dropped to 0.",
     "A pit.\n\nYOU HAVE DIED. Your health has dropped to 0."},
    {"ItalicAndBoldInOneParagraph", "The *old* door, **barred**.",
     "The <i>old</i> door, <b>barred</b>.", "The old door, barred."},
    {"BoldAroundItalic", "**a *b* c**", "<b>a <i>b</i> c</b>", "a b c"},
    {"BoldItalicTogether", "***loud***", "<b><i>loud</i></b>", "loud"},
    {"LineBreakInsideParagraph", "one\ntwo\r\n\r\nthree", "one<br/>two<br/><br/>three",
     "one\ntwo\n\nthree"},
    {"LeadingAndRepeatedBlankLines", "\n\nFirst\n\n\n\nSecond\n", "First<br/><br/>Second",
     "First\n\nSecond"},
    {"EmphasisSpansLines", "*a\nb*", "<i>a<br/>b</i>", "a\nb"},
    {"UnmatchedMarkStays", "**open but never closed", "**open but never closed",
     "**open but never closed"},
    {"MarkDoesNotCrossParagraphs", "*one\n\ntwo*", "*one<br/><br/>two*", "*one\n\ntwo*"},
    {"AsterisksBetweenBlanksStay", "5 * 3 * 2 and a ** b", "5 * 3 * 2 and a ** b",
     "5 * 3 * 2 and a ** b"},
    {"CrossingMarksKeepTheOuterOne", "*a **b* c**", "<i>a **b</i> c**", "a **b c**"},
    {"MarkupIsEscaped", "<img src=\"x\"> & <b>not bold</b>",
     "&lt;img src=&quot;x&quot;&gt; &amp; &lt;b&gt;not bold&lt;/b&gt;",
     "<img src=\"x\"> & <b>not bold</b>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AuthorTextTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The emphasis of each run, written as b/i/bi before its text.
std::vector<std::string> describeRuns(std::string_view text) {
  // Each paragraph ends with "|", so "**a *b* c**" gives "b:a ", "bi:b", "b: c", "|". Plain runs
  // start with a bare colon.
  std::vector<std::string> out;
  for (const auto& paragraph : authorTextToRuns(text)) {
    for (const auto& run : paragraph) {
      out.push_back(std::string(run.bold ? "b" : "") + (run.italic ? "i" : "") + ":" + run.text);
    }
    out.emplace_back("|");
  }
  return out;
}

TEST(AuthorTextRunsTest, RunsFollowTheEmphasis) {
  using Runs = std::vector<std::string>;
  EXPECT_EQ(describeRuns("The *old* door, **barred**."),
            (Runs{":The ", "i:old", ": door, ", "b:barred", ":.", "|"}));
  EXPECT_EQ(describeRuns("**a *b* c**\n\n***loud*** end"),
            (Runs{"b:a ", "bi:b", "b: c", "|", "bi:loud", ": end", "|"}));
  // A line break inside emphasis does not split the run.
  EXPECT_EQ(describeRuns("*a\nb* c"), (Runs{"i:a\nb", ": c", "|"}));
  EXPECT_EQ(describeRuns("*a **b* c**"), (Runs{"i:a **b", ": c**", "|"}));
}

}  // namespace
}  // namespace tavrune
