/*
 * Pins down the UTF-16 text routines with worked inputs: length and termination at the first NUL,
 * cutting, searching from either end, path pieces, replacing, trimming, lowering, hex and decimal
 * formatting, hex parsing, small list and markup helpers, and modulo-2^64 arithmetic on pairs of
 * 32-bit halves. Several checks compare a result against a text made by Bare, so they also fix
 * which routines return that form and which keep it.
 */
#include "WideText.h"

#include <gtest/gtest.h>

namespace {

// Passes true as the constructor's second argument; WideRight and WideTrim give this form when
// their last argument is true, and WideReplace keeps it when nothing is replaced.
WideText Bare(std::u16string_view s) { return WideText(s, true); }

TEST(WideTextLength, StopsAtFirstNulAndTerminatesThere)
{
    // The bytes are taken low byte first, so the six bytes are three units: 'A', NUL, 'B'. The
    // length counts up to the NUL (1). Terminating keeps the units through that NUL (four bytes).
    // Stripping the terminator keeps only 'A' (two bytes).
    auto t = WideText::FromBytes(std::vector<std::uint8_t>{0x41, 0, 0, 0, 0x42, 0});
    EXPECT_EQ(WideLength(t), 1);
    EXPECT_EQ(WideTerminated(t).Bytes(), (std::vector<std::uint8_t>{0x41, 0, 0, 0}));
    EXPECT_EQ(WideStripTerminator(t).Bytes(), (std::vector<std::uint8_t>{0x41, 0}));
    EXPECT_EQ(WideLength(Bare(u"abc")), 3);
    // A default-made text has length 0.
    EXPECT_EQ(WideLength(WideText()), 0);
}

TEST(WideTextCut, LeftCutsStoredUnitsRightCutsAtNul)
{
    // Same layout, 'a', NUL, 'b'. With true, WideLeft counts stored units, so the NUL stays inside
    // the result. With false it works on the text up to the first NUL. A count past the end gives
    // the whole text.
    auto t = WideText::FromBytes(std::vector<std::uint8_t>{'a', 0, 0, 0, 'b', 0});
    EXPECT_EQ(WideLeft(t, 3, true).Units(), (std::vector<char16_t>{u'a', 0, u'b'}));
    EXPECT_EQ(WideLeft(W(u"abc"), 2, false), W(u"ab"));
    EXPECT_EQ(WideLeft(WideText(u"abc", true), 10, false), W(u"abc"));
    EXPECT_EQ(WideRight(W(u"abcdef"), 2, false), W(u"ef"));
    EXPECT_EQ(WideRight(W(u"ab"), 5, true), Bare(u"ab"));
    // Joining a bare text onto a plain one gives a plain one.
    EXPECT_EQ(WideConcat(W(u"ab"), Bare(u"cd")), W(u"abcd"));
}

TEST(WideTextFind, StartPositionsAndIgnoreCase)
{
    // start is 1-based and optional; ic ignores case; want is the 1-based position, or -1 when
    // none. Start 3 finds "C" at 3, while start 4 is past the end. Start 0, start 1 and no start
    // all search from the first unit.
    struct Case { std::u16string_view text, pattern; std::optional<std::int32_t> start; bool ic; std::int32_t want; };
    const Case cases[] = {
        {u"ABC", u"C", 3, false, 3},
        {u"ABC", u"C", 4, false, -1},
        {u"ABC", u"A", 0, false, 1},
        {u"ABC", u"A", 1, false, 1},
        {u"ABC", u"A", std::nullopt, false, 1},
        {u"ABC", u"b", std::nullopt, false, -1},
        {u"ABC", u"b", std::nullopt, true, 2},
        {u"Skyrim.ESM", u".esm", std::nullopt, true, 7},
        // An empty pattern is found nowhere.
        {u"ABC", u"", std::nullopt, false, -1},
        {u"ABC", u"", 2, true, -1},
        {u"", u"", std::nullopt, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideFind(W(c.text), W(c.pattern), c.start, c.ic), c.want) << std::string(c.text.begin(), c.text.end());
}

TEST(WideTextFindLast, SkipsOccurrencesStartingInTheLastUnits)
{
    // The dots of "a.b.c" are at 2 and 4. The third argument is a count of final units where no
    // occurrence may start. Skipping 2 excludes 4 and 5, giving 2. Skipping 5 excludes every
    // position.
    EXPECT_EQ(WideFindLast(W(u"a.b.c"), W(u".")), 4);
    EXPECT_EQ(WideFindLast(W(u"a.b.c"), W(u"."), 2), 2);
    EXPECT_EQ(WideFindLast(W(u"a.b.c"), W(u"."), 5), -1);
    // An occurrence may run into the skipped units.
    EXPECT_EQ(WideFindLast(W(u"xxab"), W(u"ab"), 1), 3);
    // The optional fourth argument ignores case, so "b" matches "B" at 3.
    EXPECT_EQ(WideFindLast(W(u"A.B"), W(u"b"), 0, true), 3);
    // An empty pattern is not found, so WideAfterLast returns the whole text.
    EXPECT_EQ(WideFindLast(W(u"abc"), W(u"")), -1);
    EXPECT_EQ(WideAfterLast(W(u"abc"), W(u"")), W(u"abc"));
}

TEST(WideTextNames, FileNameExtensionAndBeforeFirstDot)
{
    // The name is the part after the last backslash, or the whole text when there is none.
    EXPECT_EQ(WideFileName(W(u"C:\\x\\y.esp")), W(u"y.esp"));
    EXPECT_EQ(WideFileName(W(u"y.esp")), W(u"y.esp"));
    EXPECT_EQ(WideExtension(W(u"archive.tar.gz")), W(u"gz"));
    // With no dot, the extension is the whole text, while the part before the first dot is empty.
    EXPECT_EQ(WideExtension(W(u"README")), W(u"README"));
    EXPECT_EQ(WideBeforeFirstDot(W(u"README")), W(u""));
    EXPECT_EQ(WideBeforeFirstDot(W(u"a.b.c")), W(u"a"));
    // A trailing separator leaves nothing after it.
    EXPECT_EQ(WideAfterLast(W(u"a\\b\\"), W(u"\\")), W(u""));
}

TEST(WideTextReplace, CountsStartsAndNeverSearchesTheReplacement)
{
    // Every occurrence is replaced by default. A count of 1 stops after the first, and a count of
    // 0 means all. The fourth argument is a 1-based start: in "abab", start 2 skips the 'a' at 1
    // and replaces the one at 3.
    EXPECT_EQ(WideReplace(W(u"aa"), W(u"a"), W(u"X")), W(u"XX"));
    EXPECT_EQ(WideReplace(W(u"aa"), W(u"a"), W(u"X"), std::nullopt, 1), W(u"Xa"));
    EXPECT_EQ(WideReplace(W(u"aa"), W(u"a"), W(u"aa")), W(u"aaaa"));
    EXPECT_EQ(WideReplace(W(u"abab"), W(u"a"), W(u""), std::nullopt, 0), W(u"bb"));
    EXPECT_EQ(WideReplace(W(u"aXa"), W(u"x"), W(u"-"), std::nullopt, 0, true), W(u"a-a"));
    EXPECT_EQ(WideReplace(W(u"abab"), W(u"a"), W(u"Z"), 2), W(u"abZb"));
    // Nothing found: the input comes back as it was, bare stays bare.
    EXPECT_EQ(WideReplace(Bare(u"xyz"), W(u"q"), W(u"r")), Bare(u"xyz"));
    EXPECT_EQ(WideReplace(W(u"xyz"), W(u""), W(u"r")), W(u"xyz"));
    // Replaces 3 units from position 2, "ell", with "EY".
    EXPECT_EQ(WideReplaceAt(W(u"hello"), 2, 3, W(u"EY")), W(u"hEYo"));
}

TEST(WideTextTrim, OnlyBlanksAreTrimmed)
{
    // Only spaces are trimmed: the tab is kept, and an all-space text becomes empty.
    EXPECT_EQ(WideTrim(W(u"  ab\t "), false), W(u"ab\t"));
    EXPECT_EQ(WideTrim(W(u"   "), false), W(u""));
    // The ideographic space U+3000 is not trimmed. True gives a bare result.
    EXPECT_EQ(WideTrim(W(u" \u3000x "), true), Bare(u"\u3000x"));
    EXPECT_EQ(WideTrimRight(W(u"  ab  "), false), W(u"  ab"));
    // An empty bare input comes back bare even with false.
    EXPECT_EQ(WideTrim(Bare(u""), false), Bare(u""));
}

TEST(WideTextLower, LowersUpToTheNulOnly)
{
    auto t = WideText::FromUnits({u'A', u'B', 0, u'C'});
    // Lowering stops at the first NUL, so the 'C' after it keeps its case.
    EXPECT_EQ(WideLower(t).Units(), (std::vector<char16_t>{u'a', u'b', 0, u'C'}));
}

TEST(WideTextFormat, HexAndDecimal)
{
    // The second argument is the digit count. With true the value is cut to that many low digits
    // (0x1A5 gives "A5"). With false the count is only a minimum for zero padding. With 0 there is
    // no padding, but zero still gives "0".
    EXPECT_EQ(Int64ToHexWide(0, 2, true), W(u"00"));
    EXPECT_EQ(Int64ToHexWide(0x1A5, 2, true), W(u"A5"));
    EXPECT_EQ(Int64ToHexWide(0x1A5, 2, false), W(u"1A5"));
    EXPECT_EQ(Int64ToHexWide(255, 0, false), W(u"FF"));
    EXPECT_EQ(Int64ToHexWide(0, 0, false), W(u"0"));
    EXPECT_EQ(Int64ToHexWide(0x1234, 8, false), W(u"00001234"));
    EXPECT_EQ(Int64ToHexWide(0xFFFFFFFFFFFFFFFFull, 0, false), W(u"FFFFFFFFFFFFFFFF"));
    // Eight zero-padded digits by default. A prefix and a smaller minimum may be given, and a
    // value wider than the minimum, like 0x123456789 with 4, keeps all nine digits.
    EXPECT_EQ(FormatFormIdHex(0x12E49), "00012E49");
    EXPECT_EQ(FormatFormIdHex(0), "00000000");
    EXPECT_EQ(FormatFormIdHex(0xFFFFFFFFu), "FFFFFFFF");
    EXPECT_EQ(FormatFormIdHex(0x1A2B3, {}, 0), "1A2B3");
    EXPECT_EQ(FormatFormIdHex(0x123456789ull, "0x", 4), "0x123456789");
    // By position: zero fill, width, reading the value as unsigned, bare result. Read as signed,
    // 2^64-5 prints "-5". Read as unsigned it prints in full. Without zero fill the width pads
    // with spaces.
    EXPECT_EQ(Int64ToDecimalWide(42, true, 5, true, false), W(u"00042"));
    EXPECT_EQ(Int64ToDecimalWide(std::uint64_t(-5), false, 0, false, true), Bare(u"-5"));
    EXPECT_EQ(Int64ToDecimalWide(std::uint64_t(-5), false, 0, true, false), W(u"18446744073709551611"));
    EXPECT_EQ(Int64ToDecimalWide(7, false, 3, true, false), W(u"  7"));
}

TEST(BytesToHexText, SeparatorsAndLittleEndianGroups)
{
    // Each byte becomes two upper-case digits, and group size 0 acts as 1 here. With groups of 2
    // the bytes inside each group are written in reverse, {1,2,3,4} giving "0201 0403".
    const std::vector<std::uint8_t> b{0x0A, 0xFF, 0x00};
    EXPECT_EQ(BytesToHexText(b, " ", 1), "0A FF 00");
    EXPECT_EQ(BytesToHexText(b, "", 1), "0AFF00");
    EXPECT_EQ(BytesToHexText(b, "-", 0), "0A-FF-00");
    EXPECT_EQ(BytesToHexText(std::vector<std::uint8_t>{1, 2, 3, 4}, " ", 2), "0201 0403");
    // A final group shorter than the group size is not written.
    EXPECT_EQ(BytesToHexText(std::vector<std::uint8_t>{1, 2, 3}, " ", 2), "0201");
    EXPECT_EQ(BytesToHexText({}, " ", 1), "");
}

TEST(HexTextToInt64, ReadsEitherCaseAndGivesDecimalText)
{
    // With true the value's signed decimal text is written to the out string, so all F's gives
    // "-1". With false the out string is emptied. It starts as "x" to show both cases overwrite
    // it, and an empty decimal in the table means it goes unchecked.
    struct Case { std::string_view text; std::uint64_t value; std::string_view decimal; };
    const Case cases[] = {
        {"ff", 255, "255"},
        {"FF", 255, "255"},
        {"", 0, "0"},
        {"100000001", 0x100000001ull, "4294967297"},
        {"FE000D62", 0xFE000D62ull, "4261416290"},
        {"FFFFFFFFFFFFFFFF", ~0ull, "-1"},
        // A character that is no hex digit still takes its place, as a 0.
        {"1G", 0x10, "16"},
        // Longer than 16 digits: the low 64 bits, exactly.
        {"123456789ABCDEF0123", 0x456789ABCDEF0123ull, ""},
        {"FFFFFFFFFFFFFFFFFFFFFFFF", ~0ull, "-1"},
    };
    for (const auto& c : cases) {
        std::string dec = "x";
        EXPECT_EQ(HexTextToInt64(c.text, &dec, true), c.value) << c.text;
        if (!c.decimal.empty()) {
            EXPECT_EQ(dec, c.decimal) << c.text;
        }
        EXPECT_EQ(HexTextToInt64(c.text, &dec, false), c.value) << c.text;
        EXPECT_EQ(dec, "");
    }
    // A null out pointer is accepted.
    EXPECT_EQ(HexTextToInt64("ab", nullptr, true), 0xABu);
}

TEST(SmallTextRoutines, IndexDigitAndMarkup)
{
    const std::vector<std::string> list{"a", "B", "b"};
    // The index is 1-based and case-sensitive: "b" matches the third entry, not "B"; absent gives
    // 0.
    EXPECT_EQ(IndexOfText(list, "b"), 3);
    EXPECT_EQ(IndexOfText(list, "c"), 0);
    // Only the first character decides, and an empty text is no digit.
    EXPECT_TRUE(IsDigitText("7x"));
    EXPECT_FALSE(IsDigitText("x7"));
    EXPECT_FALSE(IsDigitText(""));
    // The colour tag sits inside the bold tag. With every flag set, the tags nest s, u, i, b from
    // outside in.
    EXPECT_EQ(WrapInMarkup("t", 255u, true, false, false, false), "<b><c=255>t</c></b>");
    EXPECT_EQ(WrapInMarkup("t", std::nullopt, true, true, true, true), "<s><u><i><b>t</b></i></u></s>");
}

TEST(Int64Halves, ArithmeticModulo2To64)
{
    // Halves are {low, high}, so {0,1} is 2^32, and 2^32 - 1 is {0xFFFFFFFF, 0}. Carries cross
    // halves, and 0xFFFFFFFFFFFFFFFF + 2 wraps to 1.
    EXPECT_EQ(SubInt64({0, 1}, {1, 0}), (Int64Halves{0xFFFFFFFFu, 0}));
    EXPECT_EQ(AddInt64({0xFFFFFFFFu, 0}, {1, 0}), (Int64Halves{0, 1}));
    EXPECT_EQ(AddInt64({0xFFFFFFFFu, 0xFFFFFFFFu}, {2, 0}), (Int64Halves{1, 0}));
    // 2^32 * 2^32 = 2^64 wraps to 0. 3 * 0x80000000 = 0x180000000 = {0x80000000, 1}.
    EXPECT_EQ(MulInt64({0, 1}, {0, 1}), (Int64Halves{0, 0}));
    EXPECT_EQ(MulInt64({3, 0}, {0x80000000u, 0}), (Int64Halves{0x80000000u, 1}));
    EXPECT_EQ(MulToInt64(0xFFFFFFFFu, 2), (Int64Halves{0xFFFFFFFEu, 1}));
    EXPECT_EQ(AddUInt32To64(0xFFFFFFFFu, 1), (Int64Halves{0, 1}));
    // Shifts of 64 or more give 0, and 2^32 >> 1 = 2^31.
    EXPECT_EQ(ShiftRightUInt64({0, 1}, 64), (Int64Halves{0, 0}));
    EXPECT_EQ(ShiftRightUInt64({0, 1}, 1), (Int64Halves{0x80000000u, 0}));
    EXPECT_EQ(HalveUInt64({2, 0}), (Int64Halves{1, 0}));
    EXPECT_EQ(ShiftLeftUInt64({1, 0}, 100), (Int64Halves{0, 0}));
    EXPECT_EQ(DoubleUInt64({0x80000000u, 0}), (Int64Halves{0, 1}));
}

} // namespace
