#include "state/author_text.h"

#include <gtest/gtest.h>

namespace tavrune {
namespace {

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

}  // namespace
}  // namespace tavrune
