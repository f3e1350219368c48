#include "UiResources.h"

#include <gtest/gtest.h>

namespace {

LOGFONTW FontOf(HFONT font)
{
    LOGFONTW f{};
    GetObjectW(font, sizeof(f), &f);
    return f;
}

TEST(UiResources, DefaultControlFontIsSimsunOfHeight12)
{
    EXPECT_EQ(InitUiResources(), 0);
    ASSERT_NE(gDefaultControlFont, nullptr);
    HFONT first = gDefaultControlFont;
    InitUiResources();
    EXPECT_EQ(gDefaultControlFont, first);  // made once
    LOGFONTW f = FontOf(gDefaultControlFont);
    EXPECT_EQ(f.lfHeight, 12);
    EXPECT_EQ(f.lfWeight, FW_NORMAL);
    EXPECT_EQ(std::wstring_view(f.lfFaceName), L"simsun");
}

TEST(UiResources, FontDefaultsAndGivenArgumentsReachTheFont)
{
    FontOptions options;
    options.height = 20;
    options.charSet = GB2312_CHARSET;
    options.italic = true;
    UniqueFont font = CreateFontWithDefaults(options);
    ASSERT_TRUE(font);
    LOGFONTW f = FontOf(font.Get());
    EXPECT_EQ(f.lfWeight, FW_NORMAL);
    EXPECT_EQ(f.lfCharSet, GB2312_CHARSET);
    EXPECT_EQ(f.lfItalic, 1);
    EXPECT_EQ(std::wstring_view(f.lfFaceName), L"simsun");
}

TEST(UiResources, FontRecordKeepsFieldsAndCutsLongFaces)
{
    FontRecord record;
    record.height = 12;
    record.weight = FW_BOLD;
    record.underline = 1;
    record.face = WideText(std::u16string(40, u'F'));
    UniqueFont font = CreateFontFromRecord(record);
    ASSERT_TRUE(font);
    FontRecord back = FromLogFont(FontOf(font.Get()));
    EXPECT_EQ(back.height, 12);
    EXPECT_EQ(back.weight, FW_BOLD);
    EXPECT_EQ(back.underline, 1);
    EXPECT_EQ(back.face.Str(), std::u16string(LF_FACESIZE - 1, u'F'));
}

TEST(UiResources, ThemeFontPenAndWowAnswers)
{
    UniqueTheme theme = OpenThemeForClass(nullptr, W(u"globals"));
    FontRecord record;
    GetThemeSystemFont(theme.Get(), record);  // wine may have no theme: the record is still usable
    record.height = 12;
    EXPECT_TRUE(CreateFontFromRecord(record));
    EXPECT_TRUE(MakePen(PS_NULL, 1, 0));
#ifdef _WIN64
    EXPECT_EQ(IsWow64Host(), 0);  // a 64-bit process has no WOW64 functions
#endif
    using Fn = int (*)(int);
    EXPECT_EQ(CallFunctionPointer(Fn(nullptr), 5), 0);
    EXPECT_EQ(CallFunctionPointer(Fn([](int x) { return x * 2; }), 5), 10);
}

} // namespace
