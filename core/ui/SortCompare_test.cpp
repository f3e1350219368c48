/*
 * Checks the number readers and CompareSortTexts against fixed cases, using a plain code-unit
 * order for text and reducing results to their sign.
 */
#include "SortCompare.h"

#include <gtest/gtest.h>

namespace {

// Compares UTF-16 code units, so "apple" sorts before "pear" without any locale.
int Plain(const WideText& a, const WideText& b) { return a.View().compare(b.View()); }

// The comparisons promise only a sign, not exactly -1 or 1, so results are normalised before they
// are checked.
int Sign(int v) { return (v > 0) - (v < 0); }

int Compare(std::u16string_view a, std::u16string_view b, std::uint32_t parameter)
{
    return Sign(CompareSortTexts(W(a), W(b), parameter, Plain));
}

TEST(ParseInt64Wide, ReadsLikeTheSystemIntegerReader)
{
    struct Case {
        std::u16string_view text;
        std::int64_t value;
    } cases[] = {
        {u"42", 42}, {u"  -17x", -17}, {u"+5", 5}, {u"0x1F", 31}, {u"0XfF", 255}, {u"0x", 0}, {u"", 0},
        {u"abc", 0}, {u"3000000001", 3000000001LL}, {u"-9223372036854775808", INT64_MIN}, {u"12 34", 12},
    };
    // The failure message narrows each code unit to a char, which reads correctly for these ASCII
    // cases.
    for (const auto& c : cases)
        EXPECT_EQ(ParseInt64Wide(c.text), c.value) << std::string(c.text.begin(), c.text.end());
}

TEST(CompareSortTexts, WholeNumbersCompareAsValuesInBothDirections)
{
    struct Case {
        std::u16string_view a, b;
        int ascending;
    } cases[] = {
        {u"2", u"10", -1}, {u"100", u"10", 1}, {u"", u"0", 0}, {u"", u"1", -1},
        // More than 2^31 apart: a difference squeezed into an int would flip these.
        {u"3000000001", u"1", 1}, {u"-3000000000", u"3000000000", -1},
        {u"9223372036854775807", u"-9223372036854775808", 1}, {u"0x10", u"15", 1},
    };
    // Each case is checked ascending and then, with kSortDescending set, with the opposite sign.
    for (const auto& c : cases) {
        EXPECT_EQ(Compare(c.a, c.b, kSortWholeNumber), c.ascending);
        EXPECT_EQ(Compare(c.a, c.b, kSortWholeNumber | kSortDescending), -c.ascending);
    }
}

TEST(CompareSortTexts, HexRealTextAndUnknownKinds)
{
    // "FF" is 255 and "100" is 256 in hex. Nine F digits exceed 32 bits and still sort above 1.
    EXPECT_EQ(Compare(u"FF", u"100", kSortHexNumber), -1);
    EXPECT_EQ(Compare(u"FFFFFFFFF", u"1", kSortHexNumber), 1);
    EXPECT_EQ(Compare(u"1.5", u"1.25", kSortRealNumber), 1);
    EXPECT_EQ(Compare(u"1.0001", u"1.0002", kSortRealNumber), 0);  // closer than a thousandth
    EXPECT_EQ(Compare(u"-2e3", u"1", kSortRealNumber), -1);
    // Text that is not a number reads as 0, so "x" sorts below 1.
    EXPECT_EQ(Compare(u"x", u"1", kSortRealNumber), -1);
    EXPECT_EQ(Compare(u"1e300", u"-1e300", kSortRealNumber), 1);
    EXPECT_EQ(Compare(u"apple", u"pear", kSortText), -1);
    EXPECT_EQ(Compare(u"apple", u"pear", kSortText | kSortDescending), 1);
    EXPECT_EQ(Compare(u"1", u"2", 7), 0);
}

} // namespace
