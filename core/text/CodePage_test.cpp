/*
 * Tests the code-page layer against fixed bytes: decoding text files by byte-order mark or by
 * gProgramCodePage, UTF-8 conversion in both directions, and the choice of UI text by program code
 * page. The Win32 group is built only on Windows. It checks GBK, Big5 and ANSI conversions, the
 * default character, Traditional Chinese made from GBK text, and which code pages count as known
 * or 8-bit. Decoded results are compared through WideText::Bytes, so each expected vector ends
 * with the 00 00 terminator.
 */
#include "CodePage.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Builds a byte vector from int literals, each narrowed to std::uint8_t.
std::vector<std::uint8_t> B(std::initializer_list<int> v) { return {v.begin(), v.end()}; }

using ProgramCodePage = testing_support::ProgramCodePageScope;

TEST(DecodeTextFileBytes, ByteOrderMarksThenProgramCodePage)
{
    ProgramCodePage cp(1252);
    // Each want is the UTF-16LE storage of the result. A terminated "A" is 41 00 00 00, and UTF-8
    // E4 B8 AD (U+4E2D) becomes 2D 4E followed by the terminator.
    struct Case { std::vector<std::uint8_t> in; std::vector<std::uint8_t> want; };
    const Case cases[] = {
        {B({0xFF, 0xFE, 0x41, 0x00}), B({0x41, 0, 0, 0})},
        {B({0xEF, 0xBB, 0xBF, 0x41}), B({0x41, 0, 0, 0})},
        {B({0xFE, 0xFF, 0x00, 0x41}), B({0x41, 0, 0, 0})},
        {B({0x41}), B({0x41, 0, 0, 0})},
        {B({0x41, 0x00, 0x42}), B({0x41, 0, 0, 0})},  // a zero byte ends the text
        {B({0xFF, 0xFE}), B({0, 0})},                   // exactly the mark: empty UTF-16LE
        {B({}), B({0, 0})},
        {B({0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD}), B({0x2D, 0x4E, 0, 0})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeTextFileBytes(c.in).Bytes(), c.want);
}

TEST(Utf8, BothDirectionsWithAndWithoutMark)
{
    WideText zh(u"\u4E2D\u6587");
    EXPECT_EQ(WideToUtf8(zh), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(Utf8ToWide("\xE4\xB8\xAD\xE6\x96\x87", false), zh);
    // With bare true the result has no 0 unit, so it equals a bare WideText.
    EXPECT_EQ(Utf8ToWide("\xE4\xB8\xAD", true), WideText(u"\u4E2D", true));
    // The terminator of W(u"A") becomes a trailing 00 byte after the mark; a bare text, as in the
    // next check, gives none.
    EXPECT_EQ(WideToUtf8WithBom(W(u"A")), B({0xEF, 0xBB, 0xBF, 0x41, 0x00}));
    EXPECT_EQ(WideToUtf8Bytes(WideText(u"A", true)), B({0x41}));
    // Supplementary characters survive the round trip.
    WideText clef(u"\U0001D11E");
    EXPECT_EQ(Utf8ToWide(WideToUtf8(clef), false), clef);
    // Zero bytes in the middle are kept as 0 units, and the result gets no terminator.
    EXPECT_EQ(Utf8BytesToWide(B({0x61, 0x00, 0x62})), WideText::FromUnits({u'a', 0, u'b'}));
}

TEST(ChooseUiText, ByProgramCodePage)
{
    {
        ProgramCodePage cp(1252);
        EXPECT_EQ(ChooseUiText("en", "zhs", "zht"), "en");
    }
    {
        ProgramCodePage cp(936);
        EXPECT_EQ(ChooseUiText("en", "zhs", "zht"), "zhs");
    }
    {
        ProgramCodePage cp(950);
        EXPECT_EQ(ChooseUiText("en", "zhs", "zht"), "zht");
        // With gUnicodeUi cleared, code page 950 no longer selects the Traditional text.
        gUnicodeUi = false;
        EXPECT_EQ(ChooseUiText("en", "zhs", "zht"), "en");
    }
}

#ifdef _WIN32
// "中文" in GBK and "體" in Big5.
const std::string kGbkZhongWen = "\xD6\xD0\xCE\xC4";

TEST(CodePageWin32, GbkBig5AndAnsi)
{
    EXPECT_EQ(CodePageToWide(kGbkZhongWen, 936), W(u"\u4E2D\u6587"));
    EXPECT_EQ(CodePageToWideBare(kGbkZhongWen, 936), WideText(u"\u4E2D\u6587", true));
    EXPECT_EQ(WideToCodePage(W(u"\u4E2D\u6587"), 936), kGbkZhongWen);
    EXPECT_EQ(CodePageToWide("\xC5\xE9", 950), W(u"\u9AD4"));
    EXPECT_EQ(WideToCodePage(W(u"\u9AD4"), 950), "\xC5\xE9");
    EXPECT_EQ(CodePageToWide("\xE9", 1252), W(u"\u00E9"));
    EXPECT_EQ(ConvertTextCodePage(kGbkZhongWen, 936, 65001), "\xE4\xB8\xAD\xE6\x96\x87");
    // Code page 0 means the system ANSI code page, so this is checked only where that is 1252.
    if (GetACP() == 1252) {
        EXPECT_EQ(CodePageToWide("\xE9", 0), W(u"\u00E9"));
    }
}

TEST(CodePageWin32, UnrepresentableCharactersUseTheDefault)
{
    // A Hangul syllable has no form in code page 1252.
    WideText w(u"a\uD55Cb");
    bool used = false;
    EXPECT_EQ(WideToCodePage(w, 1252, std::string_view("#"), &used), "a#b");
    EXPECT_TRUE(used);
    EXPECT_EQ(WideToCodePage(W(u"ab"), 1252, std::string_view("#"), &used), "ab");
    EXPECT_FALSE(used);
    EXPECT_EQ(WideToCodePage(w, 1252), "a?b");
}

TEST(CodePageWin32, TraditionalMadeFromSimplified)
{
    // Probes the system mapping of U+7B80 directly and skips the test when it does not yield the
    // Traditional form.
    wchar_t probe[2]{};
    LCMapStringW(2052, LCMAP_TRADITIONAL_CHINESE, L"\u7B80", 1, probe, 2);
    if (probe[0] != L'\u7C21')
        GTEST_SKIP() << "this system's LCMapStringW has no Traditional Chinese mapping";
    // Code page 950 makes ChooseUiTextWide return the Traditional form built from the GBK text.
    ProgramCodePage cp(950);
    // GBK "简体中文" -> 簡體中文
    EXPECT_EQ(ChooseUiTextWide("Simplified", "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4"), W(u"\u7C21\u9AD4\u4E2D\u6587"));
}

TEST(CodePageWin32, ChooseUiTextWideBySimplifiedOrEnglish)
{
    ProgramCodePage cp(936);
    EXPECT_EQ(ChooseUiTextWide("Simplified", "\xBC\xF2\xCC\xE5"), W(u"\u7B80\u4F53"));
    // Changing gProgramCodePage directly switches the choice to the English text.
    gProgramCodePage = 1252;
    EXPECT_EQ(ChooseUiTextWide("Simplified", "\xBC\xF2\xCC\xE5"), W(u"Simplified"));
}

TEST(CodePageWin32, KnownCodePages)
{
    EXPECT_TRUE(IsCodePageKnown(936));
    EXPECT_TRUE(IsCodePageKnown(950));
    EXPECT_TRUE(IsCodePageKnown(65001));
    EXPECT_FALSE(IsCodePageKnown(12345));
    // Code page 0, the UTF-16 and UTF-32 forms and an unknown code page are all rejected as 8-bit
    // code pages.
    for (std::uint32_t cp : {0u, 1200u, 1201u, 12000u, 12001u, 12345u})
        EXPECT_FALSE(IsEightBitCodePage(cp)) << cp;
    for (std::uint32_t cp : {1252u, 65001u})
        EXPECT_TRUE(IsEightBitCodePage(cp)) << cp;
}
#endif

} // namespace
