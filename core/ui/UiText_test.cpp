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

} // namespace
