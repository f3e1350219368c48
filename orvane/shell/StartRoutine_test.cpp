/*
 * Exercises the start routine in-process and, when the built program is available, as a separate
 * process. The first test runs RunStartUpIn against a scratch folder holding a settings file and a
 * few files. It checks the globals the routine fills and the main window it opens, then closes
 * that window and pumps messages until the loop ends. The second test parses settings text
 * straight into gSettings to check the code-page fallback. The process test copies the program
 * into a folder with a non-ASCII name and points a registry value at a stub game. It then clicks
 * toolbar buttons in the running program and inspects the settings file the program writes on
 * close.
 */
#include "orvane/shell/StartRoutine.h"

#include "core/text/CodePage.h"
#include "core/settings/IniDocument.h"
#include "core/testing/Emulation.h"
#include "core/testing/ProcessHarness.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <windows.h>
#include <commctrl.h>

namespace {

using testing_support::TempDir;

// GetMessageW returns 0 for WM_QUIT and -1 on error, and either ends the loop, so this returns
// once the closing window's quit message arrives.
void PumpUntilQuit()
{
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
}

// lstrcmpiW ignores letter case, so "deep.EXE" matches however the collected list spells its case,
// but the rest of the path, separators included, must be identical.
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
    // The test expects only files ending in .exe, in any case and at any depth, to be collected:
    // tool.exe and deep.EXE count, readme.txt does not, giving the 2 checked below.
    auto top = run.Write("tool.exe", std::string_view("MZ"));
    auto deep = run.Write("tools/a/b/deep.EXE", std::string_view("MZ"));
    run.Write("tools/readme.txt", std::string_view("x"));

    ASSERT_EQ(RunStartUpIn(run.WPath()), 0);

    EXPECT_EQ(gProgramVersion, "2.1 - 2016/7/21");
    EXPECT_EQ(gSettingsPath, WideConcat(run.WPath(), W(u"\\Orvane.ini")));
    EXPECT_EQ(gLanguageFilePath, WideConcat(run.WPath(), W(u"\\ORV_Languages.ini")));
    // The value comes back as the same UTF-8 bytes it was written with, not converted to code page
    // 936.
    EXPECT_EQ(ReadSetting("Normally", "Batch-txt"), "\xE4\xB8\xAD\xE6\x96\x87");
    // CodePage sits in [System], the first section right after the mark, so 936 here also shows
    // that the mark did not spoil that section's name.
    EXPECT_EQ(gProgramCodePage, 936u);
    EXPECT_TRUE(gUnicodeUi);
    EXPECT_EQ(gColumnTitlesEnglish.size(), 5u);
    // The Chinese titles are held as code page 936 bytes, so the first one is turned into UTF-16
    // before the comparison.
    EXPECT_EQ(CodePageToWide(gColumnTitlesChinese[0], 936), W(u"\u5907\u6CE8"));
    EXPECT_EQ(gExeFiles.size(), 2u);
    EXPECT_TRUE(HasFile(gExeFiles, top));
    EXPECT_TRUE(HasFile(gExeFiles, deep));

    ASSERT_NE(gMainWindowHandle, nullptr);
    EXPECT_TRUE(IsWindowVisible(gMainWindowHandle));
    // A 16-character buffer holds "ORV" and its terminator; a longer class name would be cut short
    // and fail the comparison.
    wchar_t cls[16]{};
    GetClassNameW(gMainWindowHandle, cls, 16);
    EXPECT_STREQ(cls, L"ORV");
    // After WM_CLOSE the message loop must run until WM_QUIT, and the test expects the handle
    // global to be null afterwards.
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
    // Each case reparses the shared gSettings; 12345 is expected to fall back because the system
    // does not know that code page, while 950 and 1252 are kept.
    for (const auto& c : cases) {
        gSettings.Parse(testing_support::Bytes(c.ini));
        EXPECT_EQ(ProgramCodePageFromSettings(), c.want) << c.ini;
    }
    // Resets the shared settings so later tests in the same process do not see the last case's
    // CodePage=1252.
    gSettings.Parse({});
}

#ifdef ORV_ORVANE_EXE
TEST(OrvaneProcess, RunsFromAChineseFolderWithTheRegistryGameFolderAndSavesOnClose)
{
    ORV_SKIP_WHEN_HANDLE_READS_FAIL_UNDER_EMULATION();  // the lists are read in its memory
    using namespace testing_support;
    TempDir root;
    const std::filesystem::path run = root.Path() / std::filesystem::path(u8"\u6D4B\u8BD5\u7A0B\u5E8F");  // 测试程序
    const std::filesystem::path game = root.Path() / "Fallout 4";
    std::filesystem::create_directories(run);
    std::filesystem::create_directories(game / "Data");
    std::filesystem::copy_file(HostPath(ORV_ORVANE_EXE), run / "Orvane.exe");
    std::filesystem::copy_file(HostPath(ORV_STUB_GAME_EXE), game / "Fallout4.exe");
    std::ofstream(run / "Orvane.ini", std::ios::binary) << "[System]\r\nCodePage=1252\r\n[Options]\r\nGames=0\r\n";
    RegistryValueFixture installed(L"SOFTWARE\\Bethesda Softworks\\Fallout4", L"Installed Path",
                                   (game.wstring() + L"\\"));
    ASSERT_TRUE(installed.Ok());

    RemoteProcess orvane;
    ASSERT_TRUE(orvane.Start(run / "Orvane.exe"));
    HWND main = orvane.WaitForWindow(L"ORV");
    ASSERT_NE(main, nullptr);
    // Its title and status text come a moment after the window.
    PumpUntil([&] { return WindowText(main).find(L" - Orvane - ") != std::wstring::npos; });
    // rfind at position 0 matches only at the start, so this checks that the title begins with the
    // game folder's name; the failure message narrows each wide character to char.
    EXPECT_EQ(WindowText(main).rfind(L"Fallout 4 - Orvane - ", 0), 0u) << std::string(WindowText(main).begin(), WindowText(main).end());
    HWND status = GetDlgItem(main, kStatusAreaId);
    PumpUntil([&] { return WindowText(status).find(L"2.1 - 2016/7/21") != std::wstring::npos; });
    EXPECT_NE(WindowText(status).find(L"2.1 - 2016/7/21"), std::wstring::npos);
    HWND loadOrder = GetDlgItem(GetDlgItem(main, kLoadOrderPanelId), kLoadOrderListId);
    ASSERT_NE(loadOrder, nullptr);
    // The column title is read from the other process's memory, which is why the test is skipped
    // when such reads fail under emulation.
    EXPECT_EQ(RemoteListViewColumnTitle(loadOrder, 1), L"MOD Name");

    // "PlayGame" starts the game found through the registry (the 32-bit view).
    HWND gameBar = GetDlgItem(main, 10002);
    RECT play = RemoteToolbarButtonRect(gameBar, 1);
    PostLeftClick(gameBar, (play.left + play.right) / 2, (play.top + play.bottom) / 2);
    // The stub game writes "Fallout4.exe.ran" beside itself and ends, so the file appearing within
    // the longer wait given here shows that the game was started.
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(game / "Fallout4.exe.ran"); }, 60000));

    // "Advanced" widens the window to 1000.
    HWND tools = GetDlgItem(main, 10001);
    RECT advanced = RemoteToolbarButtonRect(tools, 1);
    PostLeftClick(tools, (advanced.left + advanced.right) / 2, (advanced.top + advanced.bottom) / 2);
    RECT r{};
    PumpUntil([&] { return GetWindowRect(main, &r) && r.right - r.left == 1000; });
    // PumpUntil may give up, so the width is checked again after it returns.
    EXPECT_EQ(r.right - r.left, 1000);

    // The settings file is read only after the process has exited with code 0, so it holds what
    // was saved on close.
    EXPECT_EQ(orvane.CloseAndWait(main), std::optional<DWORD>(0));
    auto bytes = ReadAll(run / "Orvane.ini");
    std::string ini(bytes.begin(), bytes.end());
    // The saved file must again begin with the UTF-8 byte order mark and must hold EasyMode=0 and
    // the version under Ver=.
    EXPECT_EQ(ini.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(ini.find("EasyMode=0"), std::string::npos);
    EXPECT_NE(ini.find("Ver=2.1 - 2016/7/21"), std::string::npos);
}
#endif

} // namespace
