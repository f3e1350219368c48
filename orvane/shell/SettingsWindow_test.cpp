// The options window over the real main window, opened by its toolbar button: captions, what
// each control stores, the reload at the close and what is refused.
#include "orvane/shell/SettingsWindow.h"

#include "orvane/shell/AuxWindow.h"
#include "orvane/shell/GameTable.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include "gamedata/archive/ArchiveSet.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>

namespace {

using namespace orvane_fixture;

// Skyrim is the current game. options: more lines of [Options]; more: further sections.
std::string Ini(std::string_view more = {}, std::uint32_t codePage = 1252, std::string_view options = {})
{
    // Builds the INI text as [System] then [Options], so options lands inside [Options] and more
    // starts new sections after it; both must end in "\r\n" to keep the next header on its own
    // line. Example: Ini("[X]\r\n", 936, "A=1\r\n") gives
    // "[System]\r\nCodePage=936\r\n[Options]\r\nGames=1\r\nEasyMode=0\r\nA=1\r\n[X]\r\n".
    return "[System]\r\nCodePage=" + std::to_string(codePage) + "\r\n[Options]\r\nGames=1\r\nEasyMode=0\r\n" +
           std::string(options) + std::string(more);
}

// Clicks "Options" as the toolbar reports it and runs step inside the window, which step
// leaves open or closes; the window is closed after it in any case.
void WithSettingsWindow(const std::function<void(HWND)>& step)
{
    // Queued before the click because the click runs the window modally and does not return until
    // the window is gone, so step can only run from inside that modal run.
    WhenModal([step] {
        HWND w = ThreadWindow(kSettingsWindowClass);
        // A failed assertion here returns from this lambda only, so step is skipped and nothing is
        // sent to a missing window.
        ASSERT_NE(w, nullptr);
        step(w);
        // step may already have closed the window; the check keeps WM_CLOSE from going to a
        // destroyed handle.
        if (IsWindow(w))
            SendMessageW(w, WM_CLOSE, 0, 0);
    });
    // Button index 2 of the tools toolbar is the "Options" button; this call returns only after
    // the modal run has ended.
    ClickToolbarButton(gMainWindowHandle, gToolsToolbar, kToolsToolbarId, 2);
    // Once the click returns, the window must have been destroyed, not merely hidden.
    EXPECT_EQ(ThreadWindow(kSettingsWindowClass), nullptr);
}

// Text longer than 511 characters is cut off; the zeroed buffer makes an empty or missing control
// read as an empty string.
std::wstring TextOf(HWND w, int id)
{
    wchar_t buffer[512]{};
    GetDlgItemTextW(w, id, buffer, 512);
    return buffer;
}

// BM_CLICK makes the button send its WM_COMMAND to the window as a user's click does, so the
// handler has run when this returns.
void Click(HWND w, int id)
{
    SendMessageW(GetDlgItem(w, id), BM_CLICK, 0, 0);
}

// The value of key in section of an INI text; "<none>" when absent.
std::string IniValue(const std::string& ini, const std::string& section, const std::string& key)
{
    // Looks for the header with its line break, so "[Options]" cannot match a longer section name
    // such as "[OptionsX]".
    std::size_t at = ini.find("[" + section + "]\r\n");
    if (at == std::string::npos)
        return "<none>";
    // The start of the next section header bounds the search; with no later section, end is npos
    // and the loop runs to the end of the text.
    const std::size_t end = ini.find("\r\n[", at + 1);
    for (std::size_t line = ini.find("\r\n", at) + 2; line < ini.size() && line < end;) {
        std::size_t next = ini.find("\r\n", line);
        if (next == std::string::npos)
            next = ini.size();
        const std::string text = ini.substr(line, next - line);
        if (text.rfind(key + "=", 0) == 0)
            return text.substr(key.size() + 1);
        line = next + 2;
    }
    return "<none>";
}

// Selects the list item with this code page (added when missing) as a user's pick does.
void PickCodePage(HWND w, std::uint32_t codePage)
{
    HWND list = GetDlgItem(w, kSettingsCodePageListId);
    LRESULT at = -1;
    // The count is read on each pass, and a later matching item overwrites an earlier one, so the
    // last item carrying codePage is chosen.
    for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i)
        if (std::uint32_t(SendMessageW(list, CB_GETITEMDATA, WPARAM(i), 0)) == codePage)
            at = i;
    if (at < 0) {
        // A missing code page is added with its number as text and the code page as item data,
        // since the window reads the item data, not the text.
        at = SendMessageW(list, CB_ADDSTRING, 0, LPARAM(std::to_wstring(codePage).c_str()));
        SendMessageW(list, CB_SETITEMDATA, WPARAM(at), LPARAM(codePage));
    }
    SendMessageW(list, CB_SETCURSEL, WPARAM(at), 0);
    // CB_SETCURSEL does not notify the parent, so the selection-change notice a user's pick would
    // send is sent by hand.
    SendMessageW(w, WM_COMMAND, MAKEWPARAM(kSettingsCodePageListId, CBN_SELCHANGE), LPARAM(list));
}

// The folder dialog answers with this folder.
void AnswerFolder(const std::wstring& folder)
{
    // The reset puts the system's program and font dialogs back first, so only the folder answer
    // is replaced.
    ResetSettingsDialogs();
    // The lambda captures folder by value, so it stays valid after this call returns.
    gSettingsDialogs.AskFolder = [folder](HWND, const WideText&) { return WideText::FromWide(folder, true); };
}

TEST(SettingsWindow, CaptionsFollowTheProgramCodePage)
{
    const struct {
        std::uint32_t codePage;
        const wchar_t* singleThread;
        const wchar_t* nifLabel;
        const wchar_t* browse;
        const wchar_t* codePageLabel;
        const wchar_t* savePreload;
    } cases[] = {
        {1252, L"Disable multi-threaded search, If you search for the error check.          ***",
         L"NIF File Viewer Program:", L"Browse", L"Current game use [code page] Language:", L"Save pre load list"},
        {936, L"禁用多线程搜索，如果搜索时程序异常退出请勾选此项。", L"NIF 模型查看程序:", L"浏览",
         L"当前游戏 Skyrim 代码页【CP】:", L"保存预加载列表"},
        {950, L"禁用多線程搜索，如果搜索時程式異常退出請勾選此項。", L"NIF 模型查看程式:", L"瀏覽",
         L"遊戲 Skyrim 使用【CP】語言:", L"保存預加載列表"},
    };
    for (const auto& c : cases) {
        // A fresh run for each case, so the window builds its captions from that case's program
        // code page.
        RunningOrvane orvane(Ini({}, c.codePage));
        WithSettingsWindow([&](HWND w) {
            EXPECT_EQ(TextOf(w, kSettingsSingleThreadBoxId), c.singleThread) << c.codePage;
            EXPECT_EQ(TextOf(w, kSettingsNifLabelId), c.nifLabel) << c.codePage;
            EXPECT_EQ(TextOf(w, kSettingsGameFolderBrowseId), c.browse) << c.codePage;
            EXPECT_EQ(TextOf(w, kSettingsCodePageLabelId), c.codePageLabel) << c.codePage;
            EXPECT_EQ(TextOf(w, kSettingsSavePreloadId), c.savePreload) << c.codePage;
            // These two captions are expected to be the same English text under all three code
            // pages.
            EXPECT_EQ(TextOf(w, kSettingsGameFolderLabelId), L"Skyrim Game Path:");
            EXPECT_EQ(TextOf(w, kSettingsArchiveGroupId), L"BSA\\BA2 Load Options");
            wchar_t caption[256]{};
            GetWindowTextW(w, caption, 256);
            // The caption must end with the fixed suffix and hold something before it.
            EXPECT_TRUE(std::wstring(caption).ends_with(L" Related path settings.")) << caption;
            EXPECT_GT(std::wstring(caption).size(), std::wstring(L" Related path settings.").size());
            // While the options window runs, the main window stays disabled.
            EXPECT_FALSE(IsWindowEnabled(gMainWindowHandle));
        });
    }
}

TEST(SettingsWindow, EachSwitchWritesItsKeyAndTheFileIsWrittenAtTheClose)
{
    // Each key starts from the value opposite to its case's "after" value, so one click of each
    // box must flip it.
    RunningOrvane orvane(Ini("[Normally]\r\nUpdateSetPlyaer=0\r\nUpdates-txt=1\r\n"
                             "[View]\r\nSex=0\r\nExportNIF=0\r\nExportDDS=-1\r\n"
                             "[BSAreadSettings]\r\nAutoModBsa=1\r\nAutoModMainBsa=0\r\nNotPreloaded=0\r\n",
                             1252, "NotUseMultiThreaded=0\r\n"));
    // Counted after start-up, so only reloads caused by the window are compared.
    const int reloads = PlaceholderCallCount("LoadPluginList");
    const struct {
        int box;
        const char* section;
        const char* key;
        // ExportNIF and ExportDDS move between 0 and -1, not 0 and 1; Sex moves from 0 to 1 when
        // the male button is clicked.
        const char* after;  // one click from the stored state
    } cases[] = {
        {kSettingsPlayerBoxId, "Normally", "UpdateSetPlyaer", "1"},
        {kSettingsUpdateOnExitBoxId, "Normally", "Updates-txt", "0"},
        {kSettingsSingleThreadBoxId, "Options", "NotUseMultiThreaded", "1"},
        {kSettingsExportNifBoxId, "View", "ExportNIF", "-1"},
        {kSettingsExportDdsBoxId, "View", "ExportDDS", "0"},
        {kSettingsModArchivesBoxId, "BSAreadSettings", "AutoModBsa", "0"},
        {kSettingsMasterArchivesBoxId, "BSAreadSettings", "AutoModMainBsa", "1"},
        {kSettingsNoPreloadBoxId, "BSAreadSettings", "NotPreloaded", "1"},
        {kSettingsMaleId, "View", "Sex", "1"},
    };
    std::string beforeClose;
    WithSettingsWindow([&](HWND w) {
        // Sex=0 shows as the female button checked.
        EXPECT_EQ(SendMessageW(GetDlgItem(w, kSettingsFemaleId), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(SendMessageW(GetDlgItem(w, kSettingsSearchFirstId), BM_GETCHECK, 0, 0), BST_CHECKED);
        for (const auto& c : cases)
            Click(w, c.box);
        // Read while the window is still open, to show that the file is not yet written.
        beforeClose = orvane.SavedIni();
    });
    const std::string ini = orvane.SavedIni();
    for (const auto& c : cases) {
        EXPECT_EQ(IniValue(ini, c.section, c.key), c.after) << c.key;
        // The value read before the close must still be the old one; the file is only written at
        // the close.
        EXPECT_NE(IniValue(beforeClose, c.section, c.key), c.after) << c.key << ": written before the close";
    }
    // The globals change at once with each click, unlike the file.
    EXPECT_EQ(gUpdateSetPlayer, 1);
    EXPECT_FALSE(gUpdateTxtOnExit);
    EXPECT_TRUE(gNotUseMultiThreaded);
    EXPECT_EQ(gExportNifMode, -1);
    EXPECT_EQ(gExportDdsMode, 0);
    EXPECT_EQ(gGenderPreference, 1);
    EXPECT_TRUE(gNotPreloaded);
    // Switches alone change no path, so the plug-in list is not reloaded at the close.
    EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), reloads);  // no path changed
}

TEST(SettingsWindow, PreloadLinesAreJoinedWithoutEmptyNamesAndDefaultRefills)
{
    // "a.bsa\r\n\r\n-b.bsa\r\n" first becomes "a.bsa||-b.bsa|"; the run "||" then becomes one "|".
    // A single trailing "|" is kept.
    EXPECT_EQ(JoinPreloadLines("a.bsa\r\n\r\n-b.bsa\r\n"), "a.bsa|-b.bsa|");
    // A single leading "|" is kept as well: "|a.bsa|||b.bsa" becomes "|a.bsa|b.bsa".
    EXPECT_EQ(JoinPreloadLines("\r\na.bsa\r\n\r\n\r\nb.bsa"), "|a.bsa|b.bsa");

    // An empty stored list for Skyrim, so the box shows the game's own list.
    RunningOrvane orvane(Ini("[BSAreadSettings]\r\nSkyrim=\r\n"));
    std::wstring shown, defaults;
    WithSettingsWindow([&](HWND w) {
        shown = TextOf(w, kSettingsPreloadBoxId);  // the game's own list when none is stored
        SetDlgItemTextW(w, kSettingsPreloadBoxId, L"a.bsa\r\n\r\n-b.bsa\r\n");
        // The save button stores the joined text; here the file receives it at the close.
        Click(w, kSettingsSavePreloadId);
    });
    EXPECT_TRUE(shown.starts_with(L"Skyrim - Meshes.bsa\r\nSkyrim - Textures.bsa\r\n")) << shown;
    EXPECT_EQ(IniValue(orvane.SavedIni(), "BSAreadSettings", "Skyrim"), "a.bsa|-b.bsa|");
    // Index 1 is Skyrim, the current game set by Games=1.
    EXPECT_EQ(gArchiveLists[1], "a.bsa|-b.bsa|");

    WithSettingsWindow([&](HWND w) {
        // The stored "a.bsa|-b.bsa|" is shown split back into lines; its trailing "|" becomes the
        // final line break.
        EXPECT_EQ(TextOf(w, kSettingsPreloadBoxId), L"a.bsa\r\n-b.bsa\r\n");
        // No save click follows, yet the default list is what reaches the file at the close.
        Click(w, kSettingsDefaultPreloadId);
        defaults = TextOf(w, kSettingsPreloadBoxId);
    });
    EXPECT_EQ(defaults, shown);
    EXPECT_EQ(IniValue(orvane.SavedIni(), "BSAreadSettings", "Skyrim"),
              JoinPreloadLines(WideToUtf8(WideText::FromWide(defaults))));
}

TEST(SettingsWindow, DefaultGameFolderComesFromTheRegistryReloadsOnceAndThenDoesNothing)
{
    const wchar_t installed[] = L"C:\\Games\\Skyrim";
    // sizeof includes the terminating null, so the registry value is stored with its terminator.
    RegistryFixtureKey skyrim(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Bethesda Softworks\\Skyrim", L"Installed Path", REG_SZ,
                              installed, sizeof installed);
    // The registry value has no trailing backslash; DefaultPathFor adds one.
    EXPECT_EQ(DefaultPathFor("Skyrim", 0), "C:\\Games\\Skyrim\\");
    // A game with no registry key gives an empty path.
    EXPECT_EQ(DefaultPathFor("NoSuchGame", 0), "");
    EXPECT_TRUE(DefaultPathFor("Skyrim", 2).ends_with("\\My Games\\Skyrim\\"));

    // A stored folder different from the registry one, so the default button makes a real change.
    RunningOrvane orvane(Ini("[PathSkyrim]\r\n1=D:\\Elsewhere\\\r\n"));
    ASSERT_EQ(gGameFolders[1], "D:\\Elsewhere\\");
    const int reloads = PlaceholderCallCount("LoadPluginList");
    std::wstring box;
    WithSettingsWindow([&](HWND w) {
        Click(w, kSettingsGameFolderDefaultId);
        box = TextOf(w, kSettingsGameFolderBoxId);
        // The archives of the game are looked for in the new Data folder before any reload.
        EXPECT_EQ(gArchiveSets[1].DataFolder(), "C:\\Games\\Skyrim\\Data\\");
        // The reload waits for the close.
        EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), reloads);
    });
    EXPECT_EQ(box, L"C:\\Games\\Skyrim\\");
    EXPECT_EQ(gGameFolders[1], "C:\\Games\\Skyrim\\");
    EXPECT_EQ(gDataFolders[1], "C:\\Games\\Skyrim\\Data\\");
    // Once the game folder matches the default, the key is stored empty rather than holding the
    // path.
    EXPECT_EQ(IniValue(orvane.SavedIni(), "PathSkyrim", "1"), "");
    // The reload happens exactly once, at the close.
    EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), reloads + 1);

    // The folder is already the default, so a second click changes nothing and causes no reload.
    WithSettingsWindow([&](HWND w) { Click(w, kSettingsGameFolderDefaultId); });
    EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), reloads + 1);
}

TEST(SettingsWindow, MyGamesBrowseStoresWithoutReloadAndPluginsFolderAsksWhenTheListIsMissing)
{
    RunningOrvane orvane(Ini());
    const int reloads = PlaceholderCallCount("LoadPluginList");
    const std::wstring profile = orvane.Dir().WPath("profile").WStr();
    CreateDirectoryW(profile.c_str(), nullptr);
    AnswerFolder(profile);
    MessageBoxSeen asked;
    WithSettingsWindow([&](HWND w) {
        // The folder dialog answers every browse button with the same folder, here for the My
        // Games folder.
        Click(w, kSettingsMyGamesFolderBrowseId);
        // Queued before the plugins browse, since the missing plugins.txt brings up a question box
        // that must be answered No.
        WhenModal([&] { asked = AnswerMessageBox(IDNO); });
        Click(w, kSettingsPluginsFolderBrowseId);  // no plugins.txt there: No keeps the old one
    });
    ResetSettingsDialogs();
    const std::string ini = orvane.SavedIni();
    // The My Games folder is key 3 and is stored with a trailing backslash; the file text is
    // compared as UTF-8.
    EXPECT_EQ(IniValue(ini, "PathSkyrim", "3"), WideToUtf8(WideText::FromWide(profile + L"\\")));
    // Answering No leaves key 2 unwritten.
    EXPECT_EQ(IniValue(ini, "PathSkyrim", "2"), "<none>");
    EXPECT_EQ(asked.caption, L"The path the lack of necessary file.");
    // Neither the My Games change nor the refused plugins folder reloads the plug-in list.
    EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), reloads);
}

// Types text into a box as keys do: focus, select all, characters.
void TypeInto(HWND box, const std::wstring& text)
{
    SetFocus(box);
    // Selecting everything first lets the backspace below clear the box, as a user's
    // select-and-delete does.
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, WM_CHAR, VK_BACK, 0);
    // Each character goes in as WM_CHAR, so the edit control raises its own change notices as with
    // real keys.
    for (wchar_t c : text)
        SendMessageW(box, WM_CHAR, WPARAM(c), 0);
}

TEST(SettingsWindow, ATypedFolderIsTakenWhenLeftOrAtTheCloseOrRefusedWithAReason)
{
    struct Case {
        const char* name;
        int box;
        std::wstring typed;  // relative to the scratch folder when it starts with '>'
        bool closeInTheBox;  // the window is closed with the focus still in the box
        bool taken;
        const char* key;
        bool slashes;  // typed with "/" for every "\\"
    };
    const Case cases[] = {
        {"game folder, left", kSettingsGameFolderBoxId, L">game", false, true, "1", false},
        {"My Games folder, closed while typing", kSettingsMyGamesFolderBoxId, L">game", true, true, "3", false},
        {"game folder typed with slashes", kSettingsGameFolderBoxId, L">game", false, true, "1", true},
        {"plugins.txt folder typed with slashes, closed", kSettingsPluginsFolderBoxId, L">game", true, true, "2", true},
        {"missing folder", kSettingsGameFolderBoxId, L">nowhere", false, false, "1", false},
        {"missing folder typed with slashes", kSettingsGameFolderBoxId, L">nowhere", false, false, "1", true},
        {"relative folder", kSettingsPluginsFolderBoxId, L"game", true, false, "2", false},
        {"a file, not a folder", kSettingsPluginsFolderBoxId, L">game\\plugins.txt", false, false, "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three keys start at C:\Old\, the value a refusal must leave in place.
        RunningOrvane orvane(Ini("[PathSkyrim]\r\n1=C:\\Old\\\r\n2=C:\\Old\\\r\n3=C:\\Old\\\r\n"));
        // Writing game/plugins.txt also makes the "game" folder, so ">game" exists and holds the
        // list, while ">nowhere" does not.
        orvane.Dir().Write("game/plugins.txt", std::string_view("A.esp\r\n"));
        // typed: as the folder is named; keys: as it is typed.
        const std::wstring typed = c.typed[0] == L'>' ? orvane.Dir().WPath().WStr() + L"\\" + c.typed.substr(1) : c.typed;
        std::wstring keys = typed;
        if (c.slashes)
            std::replace(keys.begin(), keys.end(), L'\\', L'/');
        const int reloads = PlaceholderCallCount("LoadPluginList");
        MessageBoxSeen refused;
        std::wstring boxAfter;
        WithSettingsWindow([&](HWND w) {
            TypeInto(GetDlgItem(w, c.box), keys);
            // The refusal box is answered only in cases expected to be refused; in the other cases
            // no box may appear.
            if (!c.taken)
                WhenModal([&] { refused = AnswerMessageBox(IDOK); });
            // Closing with the focus still in the box must take or refuse the text just as leaving
            // the box does.
            if (c.closeInTheBox) {
                SendMessageW(w, WM_CLOSE, 0, 0);
                return;
            }
            // Moving the focus away is what makes the window take or refuse the typed folder.
            SetFocus(GetDlgItem(w, kSettingsBatchBoxId));  // the user clicks elsewhere
            boxAfter = TextOf(w, c.box);
        });
        const std::string saved = IniValue(orvane.SavedIni(), "PathSkyrim", c.key);
        if (c.taken) {
            // The stored folder gains a trailing backslash.
            EXPECT_EQ(saved, WideToUtf8(WideText::FromWide(typed + L"\\")));
            EXPECT_TRUE(refused.text.empty());
            if (!c.closeInTheBox) {
                EXPECT_EQ(boxAfter, typed + L"\\");
            }
            if (c.box == kSettingsGameFolderBoxId) {
                // A new game folder also sets the Data folder, its own "Data\" subfolder.
                EXPECT_EQ(CodePageToWideBare(gDataFolders[1], 0).WStr(), typed + L"\\Data\\");
                // Only a game folder change reloads, once, at the close.
                EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), reloads + 1);
            }
        } else {
            EXPECT_EQ(saved, "C:\\Old\\");
            // The refusal message names the typed folder and asks for an existing one.
            EXPECT_NE(refused.text.find(typed), std::wstring::npos) << "no reason given";
            EXPECT_NE(refused.text.find(L"existing folder"), std::wstring::npos);
            if (!c.closeInTheBox) {
                // A refused folder puts the old text back into the box.
                EXPECT_EQ(boxAfter, L"C:\\Old\\");
            }
            EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), reloads);
        }
    }
}

TEST(SettingsWindow, AFolderTheSystemCodePageCannotHoldIsRefusedElseItSurvivesARestart)
{
    TempDir scratch;
    const std::wstring folder = scratch.WPath("游戏").WStr();
    CreateDirectoryW(folder.c_str(), nullptr);
    bool fits = false;
    (void)WideToCodePage(WideText::FromWide(folder, true), 0, std::string_view("?"), &fits);
    fits = !fits;

    std::string saved;
    std::string before;
    {
        RunningOrvane orvane(Ini());
        before = gGameFolders[1];
        AnswerFolder(folder);
        MessageBoxSeen refused;
        WithSettingsWindow([&](HWND w) {
            // A refusal box is expected only when the name cannot be held by the system code page.
            if (!fits)
                WhenModal([&] { refused = AnswerMessageBox(IDOK); });
            Click(w, kSettingsGameFolderBrowseId);
        });
        ResetSettingsDialogs();
        saved = orvane.SavedIni();
        if (!fits) {
            EXPECT_NE(refused.text.find(folder), std::wstring::npos) << "no message";
            EXPECT_EQ(gGameFolders[1], before);
            // After a refusal the key is never written, and the global keeps its start-up value.
            EXPECT_EQ(IniValue(saved, "PathSkyrim", "1"), "<none>");
            // Ends the test here; there is nothing to carry into a restart.
            return;
        }
    }
    // The INI holds the folder as UTF-8 with a trailing backslash.
    EXPECT_EQ(IniValue(saved, "PathSkyrim", "1"), WideToUtf8(WideText::FromWide(folder + L"\\")));
    // A new run started from the saved text must read back the same folder.
    RunningOrvane again(saved);
    EXPECT_EQ(CodePageToWideBare(gGameFolders[1], 0).WStr(), folder + L"\\");
}

TEST(SettingsWindow, RefusedCodePagesSayErrorAndKeepTheKeyAGoodOneIsStored)
{
    // 65001 is stored for Skyrim, so the list must open with it selected.
    RunningOrvane orvane(Ini("[CodePage]\r\nSkyrim=65001\r\n"));
    const int reloads = PlaceholderCallCount("LoadPluginList");
    std::vector<std::wstring> captions;
    int listed = 0;
    int fonts = 0;
    WithSettingsWindow([&](HWND w) {
        HWND list = GetDlgItem(w, kSettingsCodePageListId);
        listed = int(SendMessageW(list, CB_GETCOUNT, 0, 0));
        const auto at = SendMessageW(list, CB_GETCURSEL, 0, 0);
        EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, WPARAM(at), 0), 65001);
        fonts = int(SendMessageW(GetDlgItem(w, kSettingsFontListId), CB_GETCOUNT, 0, 0));
        // Each of these is refused with a box, 54321 after being added to the list by
        // PickCodePage.
        for (std::uint32_t cp : {1200u, 1201u, 12000u, 12001u, 54321u}) {
            WhenModal([&] { captions.push_back(AnswerMessageBox(IDOK).caption); });
            PickCodePage(w, cp);
            // A refused pick leaves the game's code page as it was.
            EXPECT_EQ(gGameCodePages[1], 65001u) << cp;
        }
        // An accepted pick, which changes the code page and so reloads once at the close.
        PickCodePage(w, 1252);
    });
    EXPECT_GT(listed, 1);
    EXPECT_GT(fonts, 0);
    EXPECT_EQ(captions, std::vector<std::wstring>(5, L"Error code page!"));
    EXPECT_EQ(gGameCodePages[1], 1252u);
    EXPECT_EQ(IniValue(orvane.SavedIni(), "CodePage", "Skyrim"), "1252");
    EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), reloads + 1);
}

std::vector<std::uint32_t>& VolumesSet()
{
    // A function-local static, so the captureless lambdas placed in gSeams can reach it.
    static std::vector<std::uint32_t> volumes;
    return volumes;
}

void TwoDevicesAndAVolumeRecorder()
{
    VolumesSet().clear();
    // Two devices and a recorder for every volume set, put in place before the run starts.
    gSeams.MusicDeviceCount = [] { return 2; };
    gSeams.MusicDeviceName = [](int device) { return std::string(device == 0 ? "Speakers" : "Headphones"); };
    gSeams.SetMusicVolume = [](std::uint32_t volume, bool) {
        VolumesSet().push_back(volume);
        return 1;
    };
}

TEST(SettingsWindow, TheSliderSetsTheVolumeOnlyWhenMovedAndDevicesComeFromThePlayer)
{
    // The hook is passed to the run so the seams are in place from start-up.
    RunningOrvane orvane(Ini({}, 1252, "MusicOutVolume=30000\r\n"), "run", TwoDevicesAndAVolumeRecorder);
    gMusicDevice = 1;
    // Drops any volume recorded while the run started.
    VolumesSet().clear();
    std::string atCreation;
    std::vector<std::string> afterKeys;
    WithSettingsWindow([&](HWND w) {
        HWND slider = GetDlgItem(w, kSettingsVolumeSliderId);
        // 30000 / 4369 gives 6 with 3786 left over, rounded down; 4369 × 15 = 65535, so the End
        // key gives 65535.
        EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 6);  // 30000 / 4369
        HWND devices = GetDlgItem(w, kSettingsDeviceListId);
        EXPECT_EQ(SendMessageW(devices, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(SendMessageW(devices, CB_GETCURSEL, 0, 0), 1);
        // Opening the window must not set the volume.
        EXPECT_TRUE(VolumesSet().empty());
        SendMessageW(devices, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL does not notify, so the selection notice is sent by hand.
        SendMessageW(w, WM_COMMAND, MAKEWPARAM(kSettingsDeviceListId, CBN_SELCHANGE), LPARAM(devices));
        SetFocus(slider);
        // Home then End, each as a key down and a key up; the volume global is read after each.
        for (WPARAM key : {VK_HOME, VK_END}) {
            SendMessageW(slider, WM_KEYDOWN, key, 0);
            SendMessageW(slider, WM_KEYUP, key, 0);
            afterKeys.push_back(std::to_string(gMusicVolume));
        }
    });
    EXPECT_EQ(afterKeys, (std::vector<std::string>{"0", "65535"}));
    EXPECT_EQ(gMusicDevice, 0);
    ASSERT_FALSE(VolumesSet().empty());
    EXPECT_EQ(VolumesSet().front(), 0u);
    EXPECT_EQ(VolumesSet().back(), 65535u);
    EXPECT_EQ(IniValue(orvane.SavedIni(), "Options", "MusicOutVolume"), "65535");

    // Opened and closed untouched: nothing written, nothing played with.
    VolumesSet().clear();
    // Opened and closed untouched: no volume set and the stored value unchanged.
    WithSettingsWindow([](HWND) {});
    EXPECT_TRUE(VolumesSet().empty());
    EXPECT_EQ(IniValue(orvane.SavedIni(), "Options", "MusicOutVolume"), "65535");
}

TEST(SettingsWindow, TheBatchStemIsTakenWhenLeftUnlessEmptyOrNotAPlainName)
{
    RunningOrvane orvane(Ini("[PathSkyrim]\r\n1=C:\\Games\\Skyrim\\\r\n"));
    MessageBoxSeen refused;
    std::wstring boxAfterRefusal;
    WithSettingsWindow([&](HWND w) {
        HWND box = GetDlgItem(w, kSettingsBatchBoxId);
        const auto leave = [&](const wchar_t* text) {
            SetWindowTextW(box, text);
            // EN_KILLFOCUS is sent by hand, as the box would send it when it loses the focus.
            SendMessageW(w, WM_COMMAND, MAKEWPARAM(kSettingsBatchBoxId, EN_KILLFOCUS), LPARAM(box));
        };
        // An empty stem is ignored and "orv" stays.
        leave(L"");
        EXPECT_EQ(gBatchFileStem, "orv");
        WhenModal([&] { refused = AnswerMessageBox(IDOK); });
        // A path such as "..\x" is refused with a box.
        leave(L"..\\x");
        // After the refusal the box shows the stem kept.
        boxAfterRefusal = TextOf(w, kSettingsBatchBoxId);
        EXPECT_EQ(gBatchFileStem, "orv");
        leave(L"mine");
    });
    EXPECT_FALSE(refused.text.empty());
    EXPECT_EQ(boxAfterRefusal, L"orv");
    EXPECT_EQ(gBatchFileStem, "mine");
    EXPECT_EQ(IniValue(orvane.SavedIni(), "Normally", "Batch-txt"), "mine");
    // The first 28 characters of the menu caption must carry the new stem.
    EXPECT_EQ(MenuItemCaption(kMenuTypeCodeSaveToBatch).WStr().substr(0, 28), L"Save to Batch Code (mine.txt");
}

TEST(SettingsWindow, ANewBatchStemNamesTheSaveItemAfterTheBatchCodeFile)
{
    const struct {
        std::uint32_t codePage;
        std::wstring caption;
    } cases[] = {{1252, L"Save to Batch Code (mine.txt)"},
                 {936, L"保存到混合代码（mine.txt）"},
                 {950, L"保存到混合代碼（mine.txt）"}};
    for (const auto& c : cases) {
        RunningOrvane orvane(Ini({}, c.codePage));
        WithSettingsWindow([&](HWND w) {
            HWND box = GetDlgItem(w, kSettingsBatchBoxId);
            SetWindowTextW(box, L"mine");
            SetFocus(box);
            // The real focus change makes the box give up the focus, which takes the stem.
            SetFocus(GetDlgItem(w, kSettingsNifBoxId));  // the user moves on
        });
        const std::wstring caption = MenuItemCaption(kMenuTypeCodeSaveToBatch).WStr();
        // Only the leading part of the caption is compared, whose text depends on the program code
        // page.
        EXPECT_EQ(caption.substr(0, c.caption.size()), c.caption) << c.codePage;
    }
}

TEST(SettingsWindow, TheLoadedArchivesListOpensModallyOverIt)
{
    RunningOrvane orvane(Ini());
    HWND owner = nullptr;
    bool settingsWaited = false;
    WithSettingsWindow([&](HWND w) {
        // Queued before the click, since the archive list runs modally and the click waits for it.
        WhenModal([&] {
            HWND list = ThreadWindow(kLoadedArchivesWindowClass);
            ASSERT_NE(list, nullptr);
            owner = GetWindow(list, GW_OWNER);
            // While the list is up, the options window must be disabled.
            settingsWaited = !IsWindowEnabled(w);
            SendMessageW(list, WM_CLOSE, 0, 0);
        });
        Click(w, kSettingsViewArchivesId);
        // After the list closes, the options window is enabled again.
        EXPECT_TRUE(IsWindowEnabled(w));
        EXPECT_EQ(owner, w);
    });
    EXPECT_TRUE(settingsWaited);
}

TEST(SettingsWindow, ClosingTheMainWindowUnderItClosesItFirstWithoutAReload)
{
    const wchar_t installed[] = L"C:\\Games\\Skyrim";
    RegistryFixtureKey skyrim(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Bethesda Softworks\\Skyrim", L"Installed Path", REG_SZ,
                              installed, sizeof installed);
    RunningOrvane orvane(Ini("[PathSkyrim]\r\n1=D:\\Elsewhere\\\r\n"));
    const int reloads = PlaceholderCallCount("LoadPluginList");
    WithSettingsWindow([&](HWND w) {
        // The default folder differs from the stored one, so this change would reload at a normal
        // close.
        Click(w, kSettingsGameFolderDefaultId);  // a path change that would reload
        // Closing the main window must first close the options window over it.
        SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(w));
    });
    EXPECT_EQ(gMainWindowHandle, nullptr);
    // No reload happens during shutdown.
    EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), reloads);
    // The path change is still written to the file.
    EXPECT_EQ(IniValue(orvane.SavedIni(), "PathSkyrim", "1"), "");
    // Reset so later tests can start a run.
    gShuttingDown = false;
    MSG quit{};
    // Removes the quit message the main window posted, so it does not end a later message loop.
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // the main window's, left for no loop
}

} // namespace
