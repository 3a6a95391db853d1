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
     "<p>A pit.</p><p><b>YOU HAVE DIED.</b> Your health has dropped to 0.</p>",
     "A pit.\n\nYOU HAVE DIED. Your health has dropped to 0."},
    {"ItalicAndBoldInOneParagraph", "The *old* door, **barred**.",
     "<p>The <i>old</i> door, <b>barred</b>.</p>", "The old door, barred."},
    {"BoldAroundItalic", "**a *b* c**", "<p><b>a <i>b</i> c</b></p>", "a b c"},
    {"BoldItalicTogether", "***loud***", "<p><b><i>loud</i></b></p>", "loud"},
    {"LineBreakInsideParagraph", "one\ntwo\r\n\r\nthree", "<p>one<br/>two</p><p>three</p>",
     "one\ntwo\n\nthree"},
    {"LeadingAndRepeatedBlankLines", "\n\nFirst\n\n\n\nSecond\n", "<p>First</p><p>Second</p>",
     "First\n\nSecond"},
    {"EmphasisSpansLines", "*a\nb*", "<p><i>a<br/>b</i></p>", "a\nb"},
    {"UnmatchedMarkStays", "**open but never closed", "<p>**open but never closed</p>",
     "**open but never closed"},
    {"MarkDoesNotCrossParagraphs", "*one\n\ntwo*", "<p>*one</p><p>two*</p>", "*one\n\ntwo*"},
    {"AsterisksBetweenBlanksStay", "5 * 3 * 2 and a ** b", "<p>5 * 3 * 2 and a ** b</p>",
     "5 * 3 * 2 and a ** b"},
    {"CrossingMarksKeepTheOuterOne", "*a **b* c**", "<p><i>a **b</i> c**</p>", "a **b c**"},
    {"MarkupIsEscaped", "<img src=\"x\"> & <b>not bold</b>",
     "<p>&lt;img src=&quot;x&quot;&gt; &amp; &lt;b&gt;not bold&lt;/b&gt;</p>",
     "<img src=\"x\"> & <b>not bold</b>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AuthorTextTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace tavrune
