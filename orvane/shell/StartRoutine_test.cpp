#include "orvane/shell/StartRoutine.h"

#include "core/text/CodePage.h"
#include "core/settings/IniDocument.h"
#include "core/testing/TestSupport.h"
#include "orvane/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <windows.h>

namespace {

using testing_support::TempDir;

void PumpUntilQuit()
{
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
}

bool HasFile(const std::vector<WideText>& files, const std::filesystem::path& p)
{
    return std::any_of(files.begin(), files.end(), [&](const WideText& f) {
        return lstrcmpiW(f.WStr().c_str(), p.wstring().c_str()) == 0;
    });
}

TEST(StartRoutine, LoadsSettingsChoosesCodePageCollectsExesAndOpensTheMainWindow)
{
    TempDir run;
    // [System] CodePage=936 and a UTF-8 value with Chinese text, in a file with a mark.
    run.Write("Orvane.ini", std::string_view("\xEF\xBB\xBF[System]\r\nCodePage=936\r\n[Normally]\r\n"
                                             "Batch-txt=\xE4\xB8\xAD\xE6\x96\x87\r\n"));
    auto top = run.Write("tool.exe", std::string_view("MZ"));
    auto deep = run.Write("tools/a/b/deep.EXE", std::string_view("MZ"));
    run.Write("tools/readme.txt", std::string_view("x"));

    ASSERT_EQ(RunStartUpIn(run.WPath()), 0);

    EXPECT_EQ(gProgramVersion, "2.1 - 2016/7/21");
    EXPECT_EQ(gSettingsPath, WideConcat(run.WPath(), W(u"\\Orvane.ini")));
    EXPECT_EQ(gLanguageFilePath, WideConcat(run.WPath(), W(u"\\ORV_Languages.ini")));
    EXPECT_EQ(ReadSetting("Normally", "Batch-txt"), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(gProgramCodePage, 936u);
    EXPECT_TRUE(gUnicodeUi);
    EXPECT_EQ(gColumnTitlesEnglish.size(), 5u);
    EXPECT_EQ(CodePageToWide(gColumnTitlesChinese[0], 936), W(u"\u5907\u6CE8"));
    EXPECT_EQ(gExeFiles.size(), 2u);
    EXPECT_TRUE(HasFile(gExeFiles, top));
    EXPECT_TRUE(HasFile(gExeFiles, deep));

    ASSERT_NE(gMainWindowHandle, nullptr);
    EXPECT_TRUE(IsWindowVisible(gMainWindowHandle));
    wchar_t cls[16]{};
    GetClassNameW(gMainWindowHandle, cls, 16);
    EXPECT_STREQ(cls, L"ORV");
    SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
    PumpUntilQuit();
    EXPECT_EQ(gMainWindowHandle, nullptr);
}

TEST(StartRoutine, CodePageFallsBackToTheSystemAnsiCodePage)
{
    struct Case { const char* ini; std::uint32_t want; };
    const Case cases[] = {
        {"", GetACP()},
        {"[System]\r\nCodePage=0\r\n", GetACP()},
        {"[System]\r\nCodePage=abc\r\n", GetACP()},
        {"[System]\r\nCodePage=12345\r\n", GetACP()},  // unknown to the system
        {"[System]\r\nCodePage=950\r\n", 950},
        {"[System]\r\nCodePage=1252\r\n", 1252},
    };
    for (const auto& c : cases) {
        gSettings.Parse(testing_support::Bytes(c.ini));
        EXPECT_EQ(ProgramCodePageFromSettings(), c.want) << c.ini;
    }
    gSettings.Parse({});
}

#ifdef ORV_ORVANE_EXE
struct WindowSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK MatchOrvWindow(HWND h, LPARAM lp)
{
    auto* s = reinterpret_cast<WindowSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    wchar_t cls[16]{};
    GetClassNameW(h, cls, 16);
    if (owner == s->pid && lstrcmpW(cls, L"ORV") == 0) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}

HWND FindWindowOfProcess(DWORD pid)
{
    WindowSearch s{pid, nullptr};
    EnumWindows(MatchOrvWindow, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

TEST(OrvaneProcess, StartsShowsItsMainWindowAndClosesCleanly)
{
    TempDir run;
    auto exe = run.Path() / "Orvane.exe";
    std::filesystem::copy_file(testing_support::HostPath(ORV_ORVANE_EXE), exe);
    std::wstring cmd = L"\"" + exe.wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               run.Path().c_str(), &si, &pi));
    HWND main = nullptr;
    for (int i = 0; i < 200 && !main; ++i) {
        Sleep(50);
        main = FindWindowOfProcess(pi.dwProcessId);
    }
    ASSERT_NE(main, nullptr);
    wchar_t title[64]{};
    GetWindowTextW(main, title, 64);
    EXPECT_STREQ(title, L"TESV Skyim - Orvane");
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}
#endif

} // namespace
