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
    using Fn = int (*)(int);
    EXPECT_EQ(CallFunctionPointer(Fn(nullptr), 5), 0);
    EXPECT_EQ(CallFunctionPointer(Fn([](int x) { return x * 2; }), 5), 10);
}

BOOL WINAPI SaysWow64(HANDLE, PBOOL wow) { *wow = TRUE; return TRUE; }
BOOL WINAPI SaysNative(HANDLE, PBOOL wow) { *wow = FALSE; return TRUE; }
BOOL WINAPI Fails(HANDLE, PBOOL wow) { *wow = TRUE; return FALSE; }

TEST(UiResources, Wow64HostIsWhatIsWow64ProcessSays)
{
    EXPECT_EQ(IsWow64Host(&SaysWow64), 1);
    EXPECT_EQ(IsWow64Host(&SaysNative), 0);
    EXPECT_EQ(IsWow64Host(&Fails), 0);
    EXPECT_EQ(IsWow64Host(nullptr), 0);  // a system without the function
    // The running system: only 64-bit Windows has a folder for 32-bit system files. A 64-bit
    // process and a 32-bit one on a 32-bit system (wine's too, whose ntdll exports the WOW64
    // functions) are not WOW64 hosts.
    wchar_t folder[MAX_PATH];
    const bool has64BitSystem = GetSystemWow64DirectoryW(folder, MAX_PATH) != 0;
    EXPECT_EQ(IsWow64Host(), sizeof(void*) == 4 && has64BitSystem ? 1 : 0);
}

} // namespace
