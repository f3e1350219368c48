#include "UiText.h"

#include <gtest/gtest.h>

namespace {

TEST(RichEditTextLength, CountsDoubleByteCharactersAndCrLfAsOne)
{
    EXPECT_EQ(RichEditTextLength("ab\r\n\xC4\xE3\xBA\xC3"), 5);  // a, b, CR LF, two GBK characters
    EXPECT_EQ(RichEditTextLength("abc"), 3);
    EXPECT_EQ(RichEditTextLength(""), 0);
    EXPECT_EQ(RichEditTextLength("a\xC4"), 2);  // a lead byte at the end has no partner
}

TEST(PackDialogFilter, TurnsBarsIntoNulsAndEndsWithTwoMore)
{
    EXPECT_EQ(PackDialogFilter(W(u"TXT|*.txt")),
              (std::vector<char16_t>{u'T', u'X', u'T', 0, u'*', u'.', u't', u'x', u't', 0, 0}));
    EXPECT_EQ(PackDialogFilter(W(u"")), (std::vector<char16_t>{0, 0}));
}

TEST(CaptionMarkup, RunsOfWrappedTexts)
{
    // What WrapInMarkup makes: the colour innermost, then bold and the others around it.
    std::string wrapped = WrapInMarkup("ALL", 33023, true, false, false, false) + "(17)";
    std::u16string text(wrapped.begin(), wrapped.end());
    auto runs = ParseCaptionMarkup(text);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (MarkupRun{u"ALL", 33023u, true, false, false, false}));
    EXPECT_EQ(runs[1], (MarkupRun{u"(17)", std::nullopt, false, false, false, false}));
    EXPECT_EQ(CaptionMarkupPlainText(text), u"ALL(17)");

    const struct {
        std::u16string_view text;
        std::u16string_view plain;
        size_t runs;
    } cases[] = {
        {u"BOOK(17)", u"BOOK(17)", 1},
        {u"<c=255>Fallout 4</c>", u"Fallout 4", 1},
        {u"<s><u><i>x</i></u></s>y", u"xy", 2},
        {u"<c=1>a<c=2>b</c>c</c>", u"abc", 3},  // colours nest
        {u"a<b", u"a<b", 1},                   // no closing bracket: text
        {u"<x>y</x>", u"<x>y</x>", 1},         // unknown tags stay text
        {u"<c=red>y</c>", u"<c=red>y", 1},     // a colour that is no number stays; its end tag goes
        {u"<c=99999999999>y", u"<c=99999999999>y", 1},
        {u"", u"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaptionMarkupPlainText(c.text), c.plain);
        EXPECT_EQ(ParseCaptionMarkup(c.text).size(), c.runs);
    }
    auto nested = ParseCaptionMarkup(u"<c=1>a<c=2>b</c>c</c>");
    EXPECT_EQ(nested[1].colour, 2u);
    EXPECT_EQ(nested[2].colour, 1u);
}

} // namespace
