/*
 * Runs the real main window inside a RunningOrvane fixture built from a settings text, then checks
 * what creation, the start settings, the game tabs, the menus, the layout, sizing, the view
 * switch, exit, the toolbars and the detail panel leave behind. Tests read the globals and control
 * handles the window code fills, send it the same messages the system would, and count placeholder
 * calls to see which outside work ran. The helpers at the top pump messages, read texts and boxes
 * in parent coordinates, gather menu ids and list controls overlapping the status box. Some tests
 * change shared globals such as gEasyMode, gSplitterRatio or gSeams and set them back before
 * ending.
 */
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/GameTable.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/MainWindow.h"
#include "orvane/shell/MainWindowParts.h"
#include "orvane/shell/OrvaneFixture_test.h"
#include "orvane/shell/Seams.h"
#include "orvane/shell/StartRoutine.h"
#include "core/settings/IniDocument.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/StatusArea.h"
#include "core/ui/Toolbar.h"
#include "core/ui/TreeView.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/game/GamePathSet.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using orvane_fixture::RunningOrvane;
using testing_support::TempDir;

void Pump()
{
    // Drains every message queued for this thread without waiting, so posted sizing, painting and
    // tooltip work has run before the next check reads its result.
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring Text(HWND h)
{
    // Up to 511 characters plus the terminator; longer text is cut, which is enough for the
    // captions and titles compared here.
    wchar_t buffer[512]{};
    GetWindowTextW(h, buffer, 512);
    return buffer;
}

// The caption includes any tab and accelerator text after it, which the caption tests compare too.
std::wstring Caption(int itemId) { return MenuItemCaption(itemId).WStr(); }

std::wstring ButtonText(HWND bar, int command)
{
    // TB_GETBUTTONTEXTW takes the button's command id, not its index, so the callers pass the same
    // numbers the click handlers receive.
    wchar_t buffer[128]{};
    SendMessageW(bar, TB_GETBUTTONTEXTW, command, LPARAM(buffer));
    return buffer;
}

RECT BoxOf(HWND h)
{
    // Converts the screen rectangle into the parent's client coordinates, then reuses the right
    // and bottom fields for width and height; callers wanting edges must add left and top back, as
    // the overlap check does.
    RECT r{};
    GetWindowRect(h, &r);
    // Two POINTs cover both corners of the RECT, so one call maps the whole rectangle.
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};  // x, y, width, height
}

// Checks position and size together on one control; do/while(0) lets the macro stand as one
// statement after an if, and b_.right and b_.bottom here hold width and height.
#define EXPECT_BOX(h, x, y, w, hh)                                                                                     \
    do {                                                                                                               \
        RECT b_ = BoxOf(h);                                                                                            \
        EXPECT_EQ(b_.left, x);                                                                                         \
        EXPECT_EQ(b_.top, y);                                                                                          \
        EXPECT_EQ(b_.right, w);                                                                                        \
        EXPECT_EQ(b_.bottom, hh);                                                                                      \
    } while (0)

TEST(MainWindow, CreationMakesTheControlsToolbarsListsAndSubclassing)
{
    // Code page 1252 gives the English captions that the toolbar and option box texts below are
    // compared against.
    RunningOrvane orvane("[System]\r\nCodePage=1252\r\n");
    HWND main = gMainWindowHandle;
    ASSERT_NE(main, nullptr);
    struct IdCase {
        HWND handle;
        int id;
    };
    // Each handle is paired with the control id it must have been created with; ASSERT_NE stops on
    // a missing handle before GetDlgCtrlID is asked about a null window.
    const IdCase ids[] = {{gToolsToolbar, 10001}, {gGameToolbar, 10002}, {gSaveToolbar, 10003},
                          {gResourceTree, 10201}, {gNodeInfoTree, 10202}, {gOtherPluginList, 10301},
                          {gLoadOrderList, 10302}, {gOptionButtons[0], 10501}, {gOptionButtons[1], 10502},
                          {gOptionButtons[2], 10503}};
    for (const auto& c : ids) {
        ASSERT_NE(c.handle, nullptr) << c.id;
        EXPECT_EQ(GetDlgCtrlID(c.handle), c.id);
    }
    // The two plug-in lists sit inside their panels, not directly on the main window, so their
    // boxes are in the panels' coordinates.
    EXPECT_EQ(GetParent(gOtherPluginList), gForm.OtherPluginPanel);
    EXPECT_EQ(GetParent(gLoadOrderList), gForm.LoadOrderPanel);

    // The button texts keep their padding blanks and are compared exactly, so changing the padding
    // changes what these checks expect.
    EXPECT_EQ(ButtonText(gGameToolbar, 1), L" PlayGame ");
    EXPECT_EQ(ButtonText(gGameToolbar, 2), L" Sponsors ");
    EXPECT_EQ(ButtonText(gToolsToolbar, 3), L"UpdateTXT ");
    EXPECT_EQ(ButtonText(gToolsToolbar, 2), L" Options  ");
    EXPECT_EQ(ButtonText(gToolsToolbar, 1), L" Advanced ");
    EXPECT_EQ(ButtonText(gSaveToolbar, 2), L"Save as...");
    // The save toolbar starts hidden; the batch code page is what shows it, as the later layout
    // and detail panel tests check.
    EXPECT_FALSE(IsWindowVisible(gSaveToolbar));
    EXPECT_EQ(Text(gOptionButtons[1]), L"There are [Player]");

    // Columns: titles and widths before the layout gave the first two theirs.
    const wchar_t* titles[] = {L"Note", L"MOD Name", L"0x", L"Num", L"info"};
    // Reads the title and format of each of the load order list's five columns; only the
    // justification bits of fmt are compared, since fmt can carry other flags.
    for (int c = 0; c < 5; ++c) {
        wchar_t buffer[64]{};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_FMT;
        column.pszText = buffer;
        column.cchTextMax = 64;
        SendMessageW(gLoadOrderList, LVM_GETCOLUMNW, c, LPARAM(&column));
        EXPECT_STREQ(buffer, titles[c]);
        const int formats[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_CENTER};
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, formats[c]) << c;
    }
    // Columns 2 and 4 keep their created widths of 40 and 80; the layout only gives the first two
    // columns what is left.
    EXPECT_EQ(ListViewGetColumnWidth(gOtherPluginList, 2), 40);
    EXPECT_EQ(ListViewGetColumnWidth(gOtherPluginList, 4), 80);

    // The shared subclass procedure: seven windows in their order, each forwarding to its
    // own earlier procedure.
    ASSERT_EQ(gSubclassedControls.size(), 7u);
    const HWND order[] = {gForm.CodeFileAutoList, gForm.CodeFileOtherList, gForm.RecordList, gForm.TypeRecordList,
                          gForm.ResourceList, gResourceTree, gNodeInfoTree};
    // Each entry must keep its window's earlier procedure, since the shared procedure forwards to
    // it; the order matches creation.
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(gSubclassedControls[i].window, order[i]) << i;
        EXPECT_NE(gSubclassedControls[i].previous, nullptr);
    }
    EXPECT_TRUE(gControlSubclassReady);
    EXPECT_NE(gMainWindowPrevProc, nullptr);

    // The game table and path set are filled, the status area shows the version.
    EXPECT_EQ(gGameIds.size(), 5u);
    EXPECT_EQ(gGameTempFolders.size(), 5u);
    EXPECT_EQ(Text(gForm.StatusArea), L"2.1 - 2016/7/21");
    EXPECT_EQ(SendMessageW(gForm.GameTabs, TCM_GETITEMCOUNT, 0, 0), 5);

    // A tab's tool tip names its game in full, in orange.
    EXPECT_EQ(gGameTabTips.Text(2), u"<c=33023>Fallout : New Vegas</c>");
    EXPECT_EQ(testing_support::TabTipText(gForm.GameTabs, gGameTabTips.Tooltip(), 2), L"Fallout : New Vegas");
    EXPECT_TRUE(testing_support::TooltipDrawsColour(gGameTabTips.Tooltip(), RGB(255, 128, 0)));
    EXPECT_EQ(testing_support::TabTipText(gForm.GameTabs, gGameTabTips.Tooltip(), 4), L"The Elder Scrolls IV : Oblivion");
}

TEST(MainWindow, EmptySettingsGiveTheDefaults)
{
    // An empty settings text: every value below is the default the start settings choose on a
    // missing key.
    RunningOrvane orvane("");
    EXPECT_EQ(ButtonGetCheck(gOptionButtons[0]), BST_CHECKED);  // the easy view checks it
    EXPECT_EQ(ButtonGetCheck(gOptionButtons[1]), BST_CHECKED);
    EXPECT_EQ(ButtonGetCheck(gOptionButtons[2]), BST_CHECKED);
    EXPECT_EQ(gEasyMode, 1);
    EXPECT_EQ(CheckedRecordAction(), kMenuTryToOpen);
    EXPECT_TRUE(MenuItemChecked(kMenuCodeExcludedUnavailable));
    EXPECT_TRUE(MenuItemChecked(kMenuItemsExcludedUnavailable));
    EXPECT_TRUE(gNotUseMultiThreaded);
    EXPECT_EQ(gBatchFileStem, "orv");
    // 0xFFFF is the full volume used when no volume setting is read.
    EXPECT_EQ(gMusicVolume, 0xFFFFu);
    EXPECT_EQ(gCurrentGame, 0);
    EXPECT_EQ(gCurrentGameId, "Fallout4");
    EXPECT_EQ(gTypeFilter, gDefaultRecordTypes);
    EXPECT_EQ(gTypeCodeCommand, 1u);
    EXPECT_TRUE(MenuItemChecked(kMenuAddFormIdCommand));
    // The plug-in list of the start game loads once during start; later tests count further loads
    // from here.
    EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), 1);
    // No plug-in row is selected until the user picks one.
    EXPECT_EQ(gSelectedPluginRow, -1);
}

TEST(MainWindow, SettingsTable)
{
    struct Case {
        const char* ini;
        int game;
    };
    // Games=7 and Games=-1 lie outside the five games and fall back to game 0; Games=2 is taken as
    // given.
    const Case games[] = {{"[Options]\r\nGames=7\r\n", 0}, {"[Options]\r\nGames=-1\r\n", 0}, {"[Options]\r\nGames=2\r\n", 2}};
    for (const auto& c : games) {
        RunningOrvane orvane(c.ini);
        EXPECT_EQ(gCurrentGame, c.game) << c.ini;
        // Each case builds its own fixture, and the count reads 1 in each, so a fresh run starts
        // its counts over.
        EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), 1) << c.ini;
    }
    {
        RunningOrvane orvane("[Options]\r\nGames=2\r\n");
        std::wstring title = Text(gMainWindowHandle);
        // rfind with position 0 only matches at the start, so this is a starts-with check on the
        // window title.
        EXPECT_EQ(title.rfind(L"Fallout NV - Orvane - ", 0), 0u) << title;
        EXPECT_EQ(gCurrentGameId, "FalloutNV");
    }
    {
        // Site with only two numbers moves the window and keeps the form's width; Menu4=11 lies
        // outside the record actions and falls back to the default, and MusicOutVolume=0 stays 0
        // rather than becoming full volume.
        RunningOrvane orvane("[Window]\r\nSite=30,40\r\n[Options]\r\nMenu4=11\r\nMusicOutVolume=0\r\n");
        RECT r{};
        GetWindowRect(gMainWindowHandle, &r);
        EXPECT_EQ(r.left, 30);
        EXPECT_EQ(r.top, 40);
        EXPECT_EQ(r.right - r.left, 650);  // the form's size stays
        EXPECT_EQ(CheckedRecordAction(), kMenuTryToOpen);
        EXPECT_EQ(gMusicVolume, 0u);  // silence stays silence
    }
    {
        // Changes every option at once: Menu4=3 picks Remove, Menu5=0 clears both excluded items,
        // key 2=0 clears option box 1, EasyMode=0 starts in the advanced view, and Skyrim=0 hides
        // game 1's tab, leaving four.
        RunningOrvane orvane("[Options]\r\nMenu4=3\r\nMenu5=0\r\n1=1\r\n2=0\r\nEasyMode=0\r\nNotUseMultiThreaded=0\r\n"
                             "[GameSupport]\r\nSkyrim=0\r\n[Normally]\r\nBatch-txt=mine\r\n");
        EXPECT_EQ(CheckedRecordAction(), kMenuRemove);
        EXPECT_FALSE(MenuItemChecked(kMenuCodeExcludedUnavailable));
        EXPECT_FALSE(MenuItemChecked(kMenuItemsExcludedUnavailable));
        EXPECT_EQ(ButtonGetCheck(gOptionButtons[1]), BST_UNCHECKED);
        EXPECT_EQ(ButtonGetCheck(gOptionButtons[0]), BST_UNCHECKED);  // the advanced view clears it
        EXPECT_EQ(gEasyMode, 0);
        EXPECT_TRUE(ToolbarIsButtonChecked(gToolsToolbar, 1));
        EXPECT_FALSE(gNotUseMultiThreaded);
        EXPECT_EQ(gBatchFileStem, "mine");
        // A hidden game has no tab item at all, so TabOfGame returns -1 and the item count drops
        // to four.
        EXPECT_EQ(TabOfGame(1), -1);
        EXPECT_EQ(SendMessageW(gForm.GameTabs, TCM_GETITEMCOUNT, 0, 0), 4);
        EXPECT_FALSE(MenuItemChecked(GameSupportItemId(1)));
    }
}

TEST(MainWindow, MusicVolumeSetting)
{
    struct Case {
        const char* text;
        std::uint32_t want;
    };
    // Empty, non-numeric and negative text all give full volume 0xFFFF; 0 and positive numbers
    // such as 4369 pass through unchanged.
    const Case cases[] = {{"", 0xFFFF}, {"abc", 0xFFFF}, {"-5", 0xFFFF}, {"0", 0}, {"4369", 4369}};
    for (const auto& c : cases)
        EXPECT_EQ(MusicVolumeFromSetting(c.text), c.want) << c.text;
}

TEST(GameTabs, ReselectLoadsNothingAndHiddenTabsComeBackInPlace)
{
    RunningOrvane orvane("[Options]\r\nGames=1\r\n");
    EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), 1);
    // Selecting the tab that is already current leaves the count at 1: no second load.
    OnGameTabChanged();  // the same tab again
    EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), 1);

    // The tab index comes from TabOfGame, since hidden tabs shift the later items down; here all
    // five are shown, so game 3 is tab 3.
    SendMessageW(gForm.GameTabs, TCM_SETCURSEL, TabOfGame(3), 0);
    OnGameTabChanged();
    EXPECT_EQ(gCurrentGame, 3);
    EXPECT_EQ(gCurrentGameId, "Fallout3");
    EXPECT_EQ(PlaceholderCallCount("LoadPluginList"), 2);
    // Switching games clears the selected plug-in index text to "--" and stores the new game under
    // Options/Games.
    EXPECT_EQ(gSelectedPluginIndexText, "--");
    EXPECT_EQ(ReadSetting("Options", "Games"), "3");

    // Hiding the current game's tab keeps the game; checking it again puts the tab back
    // between its neighbours.
    ToggleGameSupport(3);
    // The current game's tab can be hidden while the game stays current; the GameSupport key
    // records the hidden game as 0.
    EXPECT_EQ(TabOfGame(3), -1);
    EXPECT_EQ(gCurrentGame, 3);
    EXPECT_EQ(ReadSetting("GameSupport", "Fallout3"), "0");
    ToggleGameSupport(3);
    // The tab comes back at index 3 between its neighbours rather than at the end, and game 4
    // stays at index 4.
    EXPECT_EQ(TabOfGame(3), 3);
    EXPECT_EQ(TabOfGame(4), 4);

    // The last supported game cannot be unchecked.
    for (int g : {0, 1, 2, 3})
        ToggleGameSupport(g);
    EXPECT_EQ(CountSupportedGames(), 1);
    ToggleGameSupport(4);
    EXPECT_EQ(CountSupportedGames(), 1);
    EXPECT_EQ(TabOfGame(4), 0);
}

TEST(GameTabs, TitleShowsTheComputerNameInHex)
{
    // 'P' is byte 0x50 and 'C' is 0x43, giving "5043"; multi-byte input gives two digits per byte,
    // and empty input gives empty text.
    EXPECT_EQ(BytesToHexText("PC"), "5043");
    EXPECT_EQ(BytesToHexText("\xE4\xB8\xAD"), "E4B8AD");
    EXPECT_EQ(BytesToHexText(""), "");
}

TEST(MenuCaptions, ByCodePage)
{
    {
        RunningOrvane orvane("[System]\r\nCodePage=936\r\n");
        // Items are looked up by their English key, so the same lookup gives each code page's
        // caption; the second argument tells apart items sharing one key, as the two differing
        // captions below show.
        EXPECT_EQ(Caption(MenuItemId("Search all selected MOD")), L"\u641C\u7D22\u6240\u6709\u52FE\u9009\u7684MOD\tCtrl + Enter");
        EXPECT_EQ(Caption(MenuItemId("Copy relative path", 1)), L"\u590D\u5236\u76F8\u5F53\u8DEF\u5F84");
        EXPECT_EQ(Caption(MenuItemId("Copy relative path", 2)), L"\u590D\u5236\u76F8\u5BF9\u8DEF\u5F84");
        // Two items with one key may also share one caption, as the two "Show other MOD" items do.
        EXPECT_EQ(Caption(MenuItemId("Show other MOD", 2)), Caption(MenuItemId("Show other MOD", 1)));
        EXPECT_EQ(Caption(MenuItemId("Save to orv.txt")), L"\u4FDD\u5B58\u5230\u9ED8\u8BA4\u7F16\u8F91\uFF08orv.txt\uFF09");
        EXPECT_EQ(ButtonText(gToolsToolbar, 1), L" \u9AD8\u7EA7\u6A21\u5F0F ");
        EXPECT_EQ(ButtonText(gSaveToolbar, 1), L"\u4FDD\u5B58");
    }
    {
        RunningOrvane orvane("[System]\r\nCodePage=950\r\n");
        // Under code page 950 some captions stay English, with the accelerator text still added
        // after the tab.
        EXPECT_EQ(Caption(MenuItemId("Create TXT file")), L"Create TXT file\tInsert");
        EXPECT_EQ(Caption(MenuItemId("Go to NPC")), L"\u8F49\u5230\u89D2\u8272\u6A21\u677F - NPC");
        EXPECT_EQ(Caption(MenuItemId("Player All Added ")), L"\u958B\u982D\u5168\u90E8Player");
    }
    {
        RunningOrvane orvane("[System]\r\nCodePage=1252\r\n");
        // Under code page 1252 the batch file item names the Batch Code rather than the Chinese
        // captions' wording.
        EXPECT_EQ(Caption(MenuItemId("Save to orv.txt")), L"Save to Batch Code (orv.txt)");
        // A left arrow, not the two GBK bytes shown as Latin letters.
        EXPECT_EQ(Caption(MenuItemId("To Not Update List")), L"To Not Update List\t\u2190");
        EXPECT_EQ(Caption(MenuItemId("Search all selected MOD")), L"Search all selected MOD\tCtrl + Enter");
    }
}

// Every item of every menu, with the submenus' items after their submenu's.
void CollectMenuIds(HMENU menu, std::vector<int>& ids)
{
    // Walks items by position; separators are skipped so they add no ids, and each submenu's items
    // follow its own item, depth first.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE;
        // TRUE means the item is found by its position, matching the loop index.
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR)
            continue;
        ids.push_back(int(info.wID));
        if (info.hSubMenu)
            CollectMenuIds(info.hSubMenu, ids);
    }
}

TEST(MenuCommands, RunByIdWhateverTheLanguage)
{
    // The same command id must run its handler whatever language the captions are in, since
    // commands are tied to ids, not texts.
    for (const char* codePage : {"936", "950", "1252"}) {
        SCOPED_TRACE(codePage);
        RunningOrvane orvane(std::string("[System]\r\nCodePage=") + codePage + "\r\n");
        int runs = 0;
        // The lambda counts runs; a WM_COMMAND with the item id is routed to the handler stored
        // for that id.
        SetMenuCommand(kMenuRefreshModList, [&runs] { ++runs; });
        SendMessageW(gMainWindowHandle, WM_COMMAND, kMenuRefreshModList, 0);
        // The list-switch menu's item is the same command.
        EXPECT_EQ(int(GetMenuItemID(MainMenuHandle(MainMenu::ListSwitch), 1)), int(kMenuRefreshModList));
        EXPECT_EQ(runs, 1);
        // RunMenuCommand reports false when no handler is stored for the id.
        EXPECT_FALSE(RunMenuCommand(kMenuMusicExportMp3));  // no handler: nothing runs
        // Cleared before the loop ends, because the stored lambda holds a reference to runs, which
        // goes out of scope with this pass.
        SetMenuCommand(kMenuRefreshModList, nullptr);
    }
}

TEST(MenuCommands, OneIdPerCommand)
{
    RunningOrvane orvane("[System]\r\nCodePage=1252\r\n");
    std::vector<int> all;
    for (int m = 0; m < int(MainMenu::Count); ++m) {
        std::vector<int> ids;
        CollectMenuIds(MainMenuHandle(MainMenu(m)), ids);
        // No item may have id 0, the id every collected item would share if none were assigned.
        for (int id : ids)
            EXPECT_NE(id, 0) << "menu " << m;
        // The list-switch menu is left out because its items reuse the plug-in list menu's ids on
        // purpose.
        if (MainMenu(m) != MainMenu::ListSwitch)  // its four items are the plug-in list menu's
            all.insert(all.end(), ids.begin(), ids.end());
    }
    // After sorting, any shared id sits next to its twin, so adjacent_find returns end only when
    // every id appears once.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "two commands share an id";
}

TEST(MenuCaptions, GbkToBig5)
{
    EXPECT_EQ(GbkToBig5("\xC8\xAB\xB2\xBF"), "\xA5\xFE\xB3\xA1");  // 全部
    // Plain ASCII passes through unchanged; only the multi-byte text is converted.
    EXPECT_EQ(GbkToBig5("ab"), "ab");
}

void SetClientSize(int w, int h)
{
    // AdjustWindowRectEx turns the wanted client size into the outer window size using the
    // window's current styles, with no menu bar.
    RECT r{0, 0, w, h};
    AdjustWindowRectEx(&r, DWORD(GetWindowLongPtrW(gMainWindowHandle, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(gMainWindowHandle, GWL_EXSTYLE)));
    SetWindowPos(gMainWindowHandle, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Pumping lets the resize's messages run, so the layout for the new size is done before the
    // caller measures.
    Pump();
}

TEST(Layout, EasyAndAdvancedPlacements)
{
    RunningOrvane orvane("");
    // Calls the easy layout directly with a 600 x 500 client, without resizing the window itself.
    LayoutMainWindowEasy(600, 500);
    // At the narrowest the tab strip ends before the loaded-archives button beside it, which
    // keeps clear of the tools toolbar.
    {
        const RECT tabs = BoxOf(gForm.GameTabs), button = BoxOf(gForm.LoadedArchivesButton);
        EXPECT_EQ(tabs.left, 8);
        EXPECT_EQ(tabs.top, 8);
        EXPECT_EQ(tabs.bottom, 30);  // the height
        // BoxOf keeps width in right, so left plus right is the tab strip's right edge.
        EXPECT_LE(tabs.left + tabs.right, button.left);
        EXPECT_LE(button.left + button.right, BoxOf(gToolsToolbar).left);
    }
    // The panel fills the width less 8 pixels on each side: 600 - 2 * 8 = 584.
    EXPECT_BOX(gForm.LoadOrderPanel, 8, 36, 584, 403);
    EXPECT_EQ(BoxOf(gOptionButtons[1]).left, 8);
    EXPECT_EQ(BoxOf(gOptionButtons[1]).top, 468);
    EXPECT_EQ(BoxOf(gOptionButtons[2]).left, 142);
    EXPECT_EQ(BoxOf(gOptionButtons[2]).top, 468);
    // The game toolbar's 412 + 188 ends at 600, the client's right edge.
    EXPECT_BOX(gGameToolbar, 412, 468, 188, 26);
    // The plug-in list's first two columns share what the others leave, column 0 the odd pixel.
    int rest = GetClientWidth(gLoadOrderList) - 160 - 20;
    EXPECT_EQ(ListViewGetColumnWidth(gLoadOrderList, 1), rest / 2);
    EXPECT_EQ(ListViewGetColumnWidth(gLoadOrderList, 0), rest - rest / 2);

    // The advanced layout is given the mode it belongs to and a shown record list, as after a
    // scan.
    gEasyMode = 0;
    ShowWindow(gForm.RecordList, SW_SHOW);
    LayoutMainWindowAdvanced(1000, 600);
    EXPECT_BOX(gForm.LoadOrderPanel, 8, 36, 492, 130);
    EXPECT_BOX(gForm.RecordList, 8, 174, 492, 365);
    // The two code file lists sit side by side right of the panel: 508 + 238 + 8 = 754, and 754 +
    // 238 = 992, 8 short of 1000.
    EXPECT_BOX(gForm.CodeFileAutoList, 508, 36, 238, 130);
    EXPECT_BOX(gForm.CodeFileOtherList, 754, 36, 238, 130);

    // The splitter keeps the share between 0.2 and 0.8 of the client height.
    SetClientSize(1000, 500);
    const struct {
        int y;
        float ratio;
    } drags[] = {{50, 0.2f}, {450, 0.8f}, {10, 0.2f}, {490, 0.8f}, {150, 0.3f}};
    for (const auto& d : drags) {
        OnSplitterDragged(d.y);
        EXPECT_FLOAT_EQ(gSplitterRatio, d.ratio) << d.y;
    }
    // Set back so later layouts in this run use the ratio they start with.
    gSplitterRatio = 0.3f;

    // Sizing keeps the advanced view 1000 wide and 500 high, moving the dragged edge.
    RECT r{200, 100, 1000, 400};
    // A left-edge drag to 800 x 300 moves the left edge: left = 1000 - 1000 = 0, right stays, and
    // the height grows to 500 from the top, so bottom = 100 + 500.
    KeepMinimumSize(WMSZ_LEFT, r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.bottom, 600);
    gEasyMode = 1;
    RECT e{0, 0, 500, 500};
    // The easy view's minimum is 600 wide, so a right-edge drag puts right at 0 + 600.
    KeepMinimumSize(WMSZ_RIGHT, e);
    EXPECT_EQ(e.right, 600);
}

TEST(MainWindowPlacement, TheWindowStaysInsideTheWorkArea)
{
    // The work area of the primary monitor, where the window opens.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    auto inside = [&](const RECT& r) {
        return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
    };
    // Saved near the right edge in the easy view's size, opened in the advanced view.
    const std::string site = std::to_string(work.right - 700) + "," + std::to_string(work.top + 40) + ",650,600";
    RunningOrvane orvane("[System]\r\nCodePage=1252\r\n[Window]\r\nSite=" + site + "\r\n[Options]\r\nEasyMode=0\r\n");
    RECT r{};
    GetWindowRect(gMainWindowHandle, &r);
    EXPECT_TRUE(inside(r)) << r.left << "," << r.top << "," << r.right << "," << r.bottom << " in " << work.right << ","
                           << work.bottom;
    // The advanced width is 1000 unless the work area is narrower, in which case the window
    // shrinks to fit it.
    EXPECT_EQ(r.right - r.left, std::min<LONG>(1000, work.right - work.left));

    // Easy view, moved right, then advanced again.
    SetViewMode(0);
    SetWindowPos(gMainWindowHandle, nullptr, work.right - 650, work.top, 650, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    SetViewMode(1);
    GetWindowRect(gMainWindowHandle, &r);
    EXPECT_TRUE(inside(r)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;

    // Dragging an edge past the screen stops at the work area's edge.
    RECT drag{r.left, r.top, r.right + 400, r.bottom + 400};
    // WM_SIZING goes through the main window's procedure, which stops the dragged corner at the
    // work area's right and bottom.
    SendMessageW(gMainWindowHandle, WM_SIZING, WMSZ_BOTTOMRIGHT, LPARAM(&drag));
    EXPECT_EQ(drag.right, work.right);
    EXPECT_EQ(drag.bottom, work.bottom);
}

// The tab items of a tab control in its parent's coordinates.
std::vector<RECT> TabItemBoxes(HWND tabs)
{
    std::vector<RECT> boxes;
    // TCM_GETITEMRECT gives each tab in the tab control's coordinates; mapping to the parent makes
    // them comparable with the status box.
    const int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT r{};
        SendMessageW(tabs, TCM_GETITEMRECT, i, LPARAM(&r));
        MapWindowPoints(tabs, GetParent(tabs), reinterpret_cast<POINT*>(&r), 2);
        boxes.push_back(r);
    }
    return boxes;
}

// The shown controls of the main window that overlap the status box, by class and id: a tab
// strip by its tabs (the rest of its row is the status box's), any other by its whole box.
std::vector<std::string> ControlsOverTheStatusBox()
{
    // Turns the width and height from BoxOf back into right and bottom edges for IntersectRect.
    RECT status = BoxOf(gForm.StatusArea);
    status.right += status.left;
    status.bottom += status.top;
    std::vector<std::string> over;
    // Visits only the main window's direct children; controls inside panels are covered by their
    // panel's box.
    for (HWND h = GetWindow(gMainWindowHandle, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h == gForm.StatusArea || !IsWindowVisible(h))
            continue;
        wchar_t className[64]{};
        GetClassNameW(h, className, 64);
        std::vector<RECT> boxes;
        // A tab strip is judged by its tab items, since the empty rest of its row belongs to the
        // status box.
        if (std::wstring(className) == WC_TABCONTROLW) {
            boxes = TabItemBoxes(h);
        } else {
            RECT r = BoxOf(h);
            boxes.push_back({r.left, r.top, r.left + r.right, r.top + r.bottom});
        }
        for (const RECT& box : boxes) {
            RECT overlap{};
            // One overlapping box is enough: break lists each control once, with its class, id and
            // the box that overlapped.
            if (IntersectRect(&overlap, &status, &box)) {
                over.push_back(WideToUtf8(WideText::FromWide(className)) + " " + std::to_string(GetDlgCtrlID(h)) +
                               " at " + std::to_string(box.left) + "," + std::to_string(box.top) + "-" +
                               std::to_string(box.right) + "," + std::to_string(box.bottom));
                break;
            }
        }
    }
    return over;
}

std::string Joined(const std::vector<std::string>& items)
{
    // Each item ends with "; ", so only an empty list joins to the empty string the layout tests
    // expect.
    std::string all;
    for (const std::string& item : items)
        all += item + "; ";
    return all;
}

const char16_t kScanSummary[] = u"CPU:3.4GHz  Memory:21.6 GB  MODs:2  BSAs:0  Measure:877 bytes  Time:0.1s";

TEST(Layout, StatusTextKeepsClearOfEveryShownControl)
{
    RunningOrvane orvane("");
    // After a scan: the record list, the "ALL" tab and a few type tabs, a long summary.
    ShowWindow(gForm.RecordList, SW_SHOW);
    ShowWindow(gForm.RecordTypeTabs, SW_SHOW);
    for (const wchar_t* caption : {L"Books(17)", L"Armor(120)", L"Weapons(48)"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(caption);
        SendMessageW(gForm.RecordTypeTabs, TCM_INSERTITEMW, TabCtrl_GetItemCount(gForm.RecordTypeTabs), LPARAM(&item));
    }
    // Sets the long summary in the same orange as the tab tips, so the box has to find room for
    // text of this length.
    gStatusArea->SetText(false, W(kScanSummary), 33023);
    const struct {
        int easy, w, h;
    } views[] = {{1, 600, 500}, {1, 900, 600}, {0, 1000, 600}, {0, 1400, 800}};
    for (const auto& v : views) {
        gEasyMode = v.easy;
        SetClientSize(v.w, v.h);
        if (v.easy)
            LayoutMainWindowEasy(v.w, v.h);
        else
            LayoutMainWindowAdvanced(v.w, v.h);
        const RECT status = BoxOf(gForm.StatusArea);
        // A positive width shows the box was not squeezed to nothing to keep clear of the
        // controls.
        EXPECT_GT(status.right, 0) << v.easy << " " << v.w;
        EXPECT_EQ(Joined(ControlsOverTheStatusBox()), "") << v.easy << " " << v.w;
        // The text still ends at the box's right edge, inside the client area.
        EXPECT_LE(status.left + status.right, v.w);
    }
    // Set back to the easy view, the start state other tests read.
    gEasyMode = 1;
}

// A page change as a click on the detail tabs reports it to the main window.
void ShowDetailPage(int page)
{
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the notification is sent to the main window by
    // hand, as a click would send it.
    TabCtrl_SetCurSel(gForm.DetailTabs, page);
    NMHDR change{gForm.DetailTabs, UINT_PTR(kDetailTabsId), UINT(TCN_SELCHANGE)};
    SendMessageW(gMainWindowHandle, WM_NOTIFY, kDetailTabsId, LPARAM(&change));
}

TEST(Layout, TheBatchCodePagesSaveToolbarLeavesTheStatusTextWhole)
{
    // The advanced view over the whole 1024 x 768 screen, after a scan, a record picked.
    RunningOrvane orvane("[Options]\r\nEasyMode=0\r\n");
    // Fills a 1024 x 768 screen, where the save toolbar and the status text compete for the bottom
    // row.
    SetWindowPos(gMainWindowHandle, nullptr, 0, 0, 1024, 768, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    ShowWindow(gForm.RecordList, SW_SHOW);
    // Four forms of the summary, longest first; the status area shows the longest one that fits
    // the room it has.
    gStatusArea->SetRightTextChoices({W(kScanSummary), W(u"MODs:2  BSAs:0  Measure:877 bytes  Time:0.1s"),
                                      W(u"MODs:2  BSAs:0  Time:0.1s"), W(u"MODs:2")},
                                     33023);
    ShowRecordDetailPanel(true, false);
    auto rightEdge = [] {
        const RECT b = BoxOf(gForm.StatusArea);
        return b.left + b.right;
    };
    const int before = rightEdge();
    // Batch, resources, batch again checks both directions: the toolbar appearing and the box
    // getting its room back.
    for (int page : {kPageBatchCode, kPageResources, kPageBatchCode}) {
        SCOPED_TRACE(page);
        ShowDetailPage(page);
        const bool batch = page == kPageBatchCode;
        ASSERT_EQ(IsWindowVisible(gSaveToolbar) != FALSE, batch);
        EXPECT_EQ(Joined(ControlsOverTheStatusBox()), "");
        // The summary's form that fits shows whole, its end beside the toolbar.
        EXPECT_GE(gStatusArea->RightTextLeft(), 4);
        EXPECT_EQ(rightEdge() < before, batch) << "the box gets its room back without the toolbar";
    }
}

TEST(Layout, ArrowButtonsFollowTheSelectedRow)
{
    RunningOrvane orvane("");
    SetClientSize(600, 500);
    HWND list = gLoadOrderList;
    // Sixty rows give the list a scroll range, so the wheel check below can move rows.
    for (int i = 0; i < 60; ++i)
        ListViewInsertItem(list, W(u"plugin.esp"));
    HWND up = gForm.MoveUpButton, down = gForm.MoveDownButton, left = gForm.RemoveFromListButton;
    auto visible = [](HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0; };
    auto select = [list](int row) {
        // Clears every selection first, then selects one row and sets the selection mark to it;
        // row -1 leaves no mark.
        SetListViewRowSelected(list, std::nullopt, false);
        if (row >= 0)
            SetListViewRowSelected(list, row, true);
        ListViewSetSelectionMark(list, row);
    };

    select(-1);
    // The last argument is the game's master row, 59 here; with no row selected every arrow button
    // stays hidden.
    PlaceListArrowButtons(list, true, 59);
    EXPECT_FALSE(visible(up) || visible(down) || visible(left));

    select(0);  // the first visible row
    PlaceListArrowButtons(list, true, 59);
    // The first row cannot move up, so only the down and remove buttons are shown.
    EXPECT_FALSE(visible(up));
    EXPECT_TRUE(visible(down));
    EXPECT_TRUE(visible(left));

    select(3);
    PlaceListArrowButtons(list, true, 59);
    EXPECT_TRUE(visible(up));
    // In the frame's client coordinates, where the list sits at (1, 1).
    EXPECT_EQ(BoxOf(up).top, 1 + ListViewRowTop(list, 3) - BoxOf(up).bottom + 1);
    // The remove button sits directly under the up button, its top at the up button's bottom edge.
    EXPECT_EQ(BoxOf(left).top, BoxOf(up).top + BoxOf(up).bottom);

    // The mark on a row that is no longer selected (Ctrl+click took it away): no buttons.
    SetListViewRowSelected(list, 3, false);
    PlaceListArrowButtons(list, true, 59);
    EXPECT_FALSE(visible(up) || visible(down) || visible(left));

    // The master row takes no down button, whatever row the selection mark is on.
    select(59);  // the game's master: no buttons
    PlaceListArrowButtons(list, true, 59);
    EXPECT_FALSE(visible(down));

    // The wheel scrolls the list and the buttons move with the row.
    select(10);
    PlaceListArrowButtons(list, true, 59);
    int before = BoxOf(down).top;
    // One wheel notch down; the check only runs if the list actually scrolled, since the buttons
    // move only then.
    SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
    Pump();
    if (GetScrollPos(list, SB_VERT) > 0) {
        EXPECT_LT(BoxOf(down).top, before);
    }

    // A column made wider than the list shows no horizontal bar.
    ListViewSetColumnWidth(list, 1, 3000);
    SendMessageW(list, WM_PAINT, 0, 0);
    Pump();
    EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL, 0);
}

TEST(Subclass, RightClickOnATreeSelectsTheItem)
{
    RunningOrvane orvane("");
    HWND tree = gResourceTree;
    ShowWindow(tree, SW_SHOW);
    // The tree is shown and sized so its items have boxes that can be hit.
    SetWindowPos(tree, HWND_TOP, 0, 0, 200, 200, SWP_NOACTIVATE);
    TVINSERTSTRUCTW insert{};
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    wchar_t a[] = L"a", b[] = L"b";
    insert.item.pszText = a;
    SendMessageW(tree, TVM_INSERTITEMW, 0, LPARAM(&insert));
    insert.item.pszText = b;
    auto second = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, LPARAM(&insert)));
    RECT r{};
    // TRUE gives the box of the item's text only, so the click point lands on the label.
    TreeViewGetItemRect(tree, second, r, true);
    // The button-up is posted first, so it is already queued when the button-down is handled by
    // the subclassed tree.
    PostMessageW(tree, WM_RBUTTONUP, 0, MAKELPARAM(r.left + 2, r.top + 2));
    SendMessageW(tree, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.left + 2, r.top + 2));
    Pump();
    // The caret item is the tree's selected item, so the right click must have moved the selection
    // to the second item.
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), second);
}

TEST(ViewMode, AdvancedWidensANarrowWindowAndIsSavedAtExit)
{
    // A 700-wide window in the easy view, where tools buttons 2 and 3 start hidden.
    RunningOrvane orvane("[Window]\r\nSite=10,10,700,560\r\n");
    auto hidden = [](int command) {
        return (SendMessageW(gToolsToolbar, TB_GETSTATE, command, 0) & TBSTATE_HIDDEN) != 0;
    };
    EXPECT_TRUE(hidden(2));
    EXPECT_TRUE(hidden(3));
    // The check state is set first, because the click handler reads the button's state to pick the
    // view.
    SendMessageW(gToolsToolbar, TB_CHECKBUTTON, 1, TRUE);
    OnToolsToolbarClick(gToolsToolbar, 1);
    RECT r{};
    GetWindowRect(gMainWindowHandle, &r);
    EXPECT_EQ(r.right - r.left, 1000);
    EXPECT_FALSE(hidden(2));
    EXPECT_FALSE(hidden(3));
    EXPECT_EQ(ButtonGetCheck(gOptionButtons[0]), BST_UNCHECKED);
    // The music placeholder runs once at start and once for this switch.
    EXPECT_EQ(PlaceholderCallCount("MusicSetViewMode"), 2);  // start, then the switch

    // A maximized window keeps its size.
    SendMessageW(gToolsToolbar, TB_CHECKBUTTON, 1, FALSE);
    OnToolsToolbarClick(gToolsToolbar, 1);
    // After switching back to the easy view the window is maximized, and its width is taken before
    // switching to the advanced view again.
    ShowWindow(gMainWindowHandle, SW_MAXIMIZE);
    Pump();
    GetWindowRect(gMainWindowHandle, &r);
    SendMessageW(gToolsToolbar, TB_CHECKBUTTON, 1, TRUE);
    OnToolsToolbarClick(gToolsToolbar, 1);
    RECT after{};
    GetWindowRect(gMainWindowHandle, &after);
    EXPECT_EQ(after.right - after.left, r.right - r.left);
    ShowWindow(gMainWindowHandle, SW_RESTORE);
    Pump();
    // Closing writes the settings, so SavedIni reads what exit stored.
    orvane.Close();
    EXPECT_NE(orvane.SavedIni().find("EasyMode=0"), std::string::npos);
}

TEST(Exit, SavesTheStateAndRemovesTheWorkFolders)
{
    RunningOrvane orvane("[Options]\r\nMenu4=4\r\n");
    SetWindowPos(gMainWindowHandle, nullptr, 21, 22, 640, 530, SWP_NOZORDER | SWP_NOACTIVATE);
    // Changes the record action after start, so the saved Menu4 shows exit writes the current
    // choice, 2, not the 4 it read.
    CheckRecordAction(kMenuEquip);
    // A work folder with a linked folder inside: the link goes, its target stays.
    TempDir outside;
    outside.Write("keep.txt", std::string_view("keep"));
    const std::wstring work = CodePageToWideBare(gGameTempFolders[0], 0).WStr();
    CreateDirectoryW(work.c_str(), nullptr);
    std::ofstream(std::filesystem::path(work) / "x.dds") << "x";
    // Creating the link can fail; then only the removal of the work folder is checked, not what
    // happened behind the link.
    const bool linked = CreateSymbolicLinkW((work + L"\\link").c_str(), outside.Path().wstring().c_str(),
                                            SYMBOLIC_LINK_FLAG_DIRECTORY) != 0;
    orvane.Close();
    std::string ini = orvane.SavedIni();
    // The saved file starts with the UTF-8 byte order mark EF BB BF.
    EXPECT_EQ(ini.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(ini.find("Ver=2.1 - 2016/7/21"), std::string::npos);
    EXPECT_NE(ini.find("Site=21,22,640,530"), std::string::npos);
    EXPECT_NE(ini.find("Menu4=2"), std::string::npos);
    EXPECT_EQ(GetFileAttributesW(work.c_str()), INVALID_FILE_ATTRIBUTES);
    if (linked) {
        EXPECT_TRUE(std::filesystem::exists(outside.Path() / "keep.txt"));
    }
    // Exit stops any scan and waits for it, and updates the automatic code files, each once.
    EXPECT_EQ(PlaceholderCallCount("StopScanAndWait"), 1);
    EXPECT_EQ(PlaceholderCallCount("UpdateAutoCodeFiles"), 1);
}

BOOL CALLBACK FindDialogBox(HWND h, LPARAM out)
{
    wchar_t cls[16]{};
    GetClassNameW(h, cls, 16);
    // "#32770" is the system's dialog class, so the first dialog on the thread is taken; FALSE
    // ends the enumeration there.
    if (std::wstring(cls) == L"#32770") {
        *reinterpret_cast<HWND*>(out) = h;
        return FALSE;
    }
    return TRUE;
}

TEST(Exit, ASettingsFileWithAnyLineEndsIsReadAndWrittenBackInItsOwnForm)
{
    for (std::string_view end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : end == "\r" ? "CR" : "CRLF");
        // e is the line ending under test, built into every line of the settings text.
        const std::string e(end);
        RunningOrvane orvane("[Options]" + e + "Games=2" + e + "EasyMode=0" + e + "[Normally]" + e + "Batch-txt=mine" + e);
        EXPECT_EQ(gCurrentGameId, "FalloutNV");
        EXPECT_EQ(gEasyMode, 0);
        EXPECT_EQ(gBatchFileStem, "mine");
        orvane.Close();
        const std::string ini = orvane.SavedIni();
        EXPECT_EQ(ini.rfind("\xEF\xBB\xBF", 0), 0u);
        // Each section appears once, whether it came from the file or was added at exit.
        for (std::string_view section : {"[Options]", "[Normally]", "[Window]"}) {
            const auto first = ini.find(section);
            EXPECT_NE(first, std::string::npos) << section;
            EXPECT_EQ(ini.find(section, first + 1), std::string::npos) << section << " twice";
        }
        EXPECT_NE(ini.find("[Options]" + e + "Games=2" + e), std::string::npos);
        // Every line ends the way the file's did.
        std::string other = ini;
        // Removes every copy of the file's own ending; if any CR or LF remains, a line was written
        // with a different ending.
        for (std::size_t at = 0; (at = other.find(e, at)) != std::string::npos;)
            other.replace(at, e.size(), "");
        EXPECT_EQ(other.find_first_of("\r\n"), std::string::npos);
    }
}

TEST(Exit, KeysAndValuesWrittenWithBlanksAroundTheEqualsSignAreReadAndKeptOnce)
{
    // As people write the file by hand.
    RunningOrvane orvane("; mine\r\n[Options]\r\nGames = 2\r\n\tEasyMode\t=\t0 \r\n"
                         "[PathFalloutNV]\r\n1 = C:\\Play\\NV\\\r\n[Normally]\r\nBatch-txt = mine\r\n");
    EXPECT_EQ(gCurrentGameId, "FalloutNV");
    EXPECT_EQ(gEasyMode, 0);
    EXPECT_EQ(gGameFolders[2], "C:\\Play\\NV\\");
    EXPECT_EQ(gBatchFileStem, "mine");
    SendMessageW(gForm.GameTabs, TCM_SETCURSEL, TabOfGame(1), 0);
    OnGameTabChanged();
    ASSERT_EQ(gCurrentGameId, "Skyrim");
    orvane.Close();
    const std::string ini = orvane.SavedIni();
    // The keys' own lines changed in place: no second Games or EasyMode line.
    EXPECT_EQ(ini.rfind("\xEF\xBB\xBF; mine\r\n[Options]\r\nGames = 1\r\n\tEasyMode\t=\t0\r\n", 0), 0u) << ini;
    // Each key appears only once, so the changed values did not add a second line.
    for (std::string_view key : {"Games", "EasyMode"}) {
        const auto first = ini.find(key);
        EXPECT_EQ(ini.find(key, first + 1), std::string::npos) << key << " twice:\n" << ini;
    }
    EXPECT_NE(ini.find("[PathFalloutNV]\r\n1 = C:\\Play\\NV\\\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Normally]\r\nBatch-txt = mine\r\n"), std::string::npos) << ini;
}

TEST(Exit, PridKeepsMenu4AndAReadOnlySettingsFileIsReported)
{
    RunningOrvane orvane("[Options]\r\nMenu4=4\r\n[Normally]\r\nUpdates-txt=0\r\n");
    CheckRecordAction(kMenuPrid);
    const std::wstring path = WideConcat(orvane.Folder(), W(u"\\Orvane.ini")).WStr();
    // A read-only settings file; closing shows a message box on this thread, which blocks here
    // until someone answers it.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> done{false};
    std::wstring reported;
    // The watcher polls up to 400 times 25 ms, about ten seconds, records the box's text, then
    // answers it so Close can return.
    std::thread watcher([&] {
        for (int i = 0; i < 400 && !done; ++i) {
            HWND box = nullptr;
            EnumThreadWindows(thread, FindDialogBox, LPARAM(&box));
            if (box) {
                wchar_t text[1024]{};
                GetDlgItemTextW(box, 0xFFFF, text, 1024);
                reported = text;
                // Posted rather than sent, so the watcher never waits on the blocked main thread.
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            Sleep(25);
        }
    });
    orvane.Close();
    done = true;
    watcher.join();
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::string ini = orvane.SavedIni();
    // No box appeared within the wait: the file was replaced, so the saved state must hold
    // Menu4=4.
    if (reported.empty()) {
        // The system let the read-only file be replaced: then the state is saved.
        EXPECT_NE(ini.find("Menu4=4"), std::string::npos);
    } else {
        // The reported text must name the settings file's path.
        EXPECT_NE(reported.find(path), std::wstring::npos) << std::string(reported.begin(), reported.end());
        EXPECT_EQ(ini, "[Options]\r\nMenu4=4\r\n[Normally]\r\nUpdates-txt=0\r\n");  // whole, as it was
    }
    EXPECT_EQ(PlaceholderCallCount("UpdateAutoCodeFiles"), 0);
}

// Stems with parent steps, subfolders, a drive or a forward slash are refused; a plain stem gives
// the name "orv.txt".
TEST(SaveToolbar, BatchFileStemMustStayInTheGameFolder)
{
    RunningOrvane orvane("");
    gGameFolders[0] = "C:\\Games\\Fallout 4\\";
    WideText name;
    EXPECT_TRUE(BatchFileNameInsideGameFolder("orv", &name));
    EXPECT_EQ(name.WStr(), L"orv.txt");
    for (const char* stem : {"..\\..\\evil", "sub\\x", "C:\\x", "../x"})
        EXPECT_FALSE(BatchFileNameInsideGameFolder(stem, nullptr)) << stem;

    ShowWindow(gForm.BatchCodeEditor, SW_SHOW);
    gBatchFileStem = "..\\outside";
    // With the editor shown, Save with a stem outside the game folder writes nothing; with "orv"
    // it saves once.
    OnSaveToolbarClick(gSaveToolbar, 1);
    EXPECT_EQ(PlaceholderCallCount("SaveCodeBox"), 0);
    gBatchFileStem = "orv";
    OnSaveToolbarClick(gSaveToolbar, 1);
    EXPECT_EQ(PlaceholderCallCount("SaveCodeBox"), 1);
}

TEST(GameToolbar, PlayGameStartsTheLoaderElseTheGame)
{
    RunningOrvane orvane("");
    TempDir game;
    const std::filesystem::path stub = testing_support::HostPath(ORV_STUB_GAME_EXE);
    std::filesystem::copy_file(stub, game.Path() / "f4se_loader.exe");
    std::filesystem::copy_file(stub, game.Path() / "Fallout4.exe");
    // The game folder as code page text with a trailing backslash, the form the path code expects.
    gGameFolders[0] = WideToCodePage(game.WPath(), 0) + "\\";
    ASSERT_EQ(gCurrentGame, 0);
    // A new wine process can take many seconds to start on a busy machine: the waits end on
    // the event (the stub's mark, the stub's end), their limits only stop a hung run.
    auto ranSoon = [&](const char* name) {
        // Waits up to 60 seconds for the stub's mark file, pumping meanwhile; it returns as soon
        // as the file exists.
        return testing_support::PumpUntil([&] { return std::filesystem::exists(game.Path() / name); }, 60000);
    };
    // A program still running cannot be deleted: removing it waits for the stub's end.
    auto removeOnceEnded = [&](const char* name) {
        // A running program cannot be deleted, so removal succeeding also shows the stub has
        // ended.
        return testing_support::PumpUntil(
            [&] {
                std::error_code error;
                return std::filesystem::remove(game.Path() / name, error) ||
                       !std::filesystem::exists(game.Path() / name);
            },
            60000);
    };
    OnGameToolbarClick(gGameToolbar, 1);
    // With the loader present it starts and the game program does not.
    EXPECT_TRUE(ranSoon("f4se_loader.exe.ran"));
    EXPECT_FALSE(std::filesystem::exists(game.Path() / "Fallout4.exe.ran"));

    ASSERT_TRUE(removeOnceEnded("f4se_loader.exe"));
    OnGameToolbarClick(gGameToolbar, 1);
    EXPECT_TRUE(ranSoon("Fallout4.exe.ran"));

    // Neither there: nothing happens, nothing is shown.
    ASSERT_TRUE(removeOnceEnded("Fallout4.exe"));
    std::filesystem::remove(game.Path() / "Fallout4.exe.ran");
    // Neither program present: the click starts nothing, and 300 ms later no mark file has
    // appeared.
    OnGameToolbarClick(gGameToolbar, 1);
    Sleep(300);
    EXPECT_FALSE(std::filesystem::exists(game.Path() / "Fallout4.exe.ran"));
}

TEST(MainWindowProc, RoutesToolbarClicksOptionBoxesAndSizing)
{
    RunningOrvane orvane("");
    // Builds the NM_CLICK a toolbar sends, with the button's command in dwItemSpec, and sends it
    // to the main window.
    auto click = [](HWND bar, int command) {
        NMMOUSE n{};
        n.hdr.hwndFrom = bar;
        n.hdr.idFrom = UINT_PTR(GetDlgCtrlID(bar));
        n.hdr.code = NM_CLICK;
        n.dwItemSpec = DWORD_PTR(command);
        SendMessageW(gMainWindowHandle, WM_NOTIFY, n.hdr.idFrom, LPARAM(&n));
    };
    // Command -1 is a click outside every button: nothing runs.
    click(gToolsToolbar, -1);  // outside every button
    EXPECT_EQ(PlaceholderCallCount("UpdateAutoCodeFiles"), 0);
    click(gToolsToolbar, 3);
    EXPECT_EQ(PlaceholderCallCount("UpdateAutoCodeFiles"), 1);

    // "There are [Player]" rebuilds the shown tab's codes with the boxes' states.
    struct Seen {
        std::string type;
        bool player = true;
        int calls = 0;
    } seen;
    // The seam records each call's type and player flag and counts calls, returning a fixed code
    // text.
    gSeams.BuildCodesForType = [&](std::string_view type, std::uint32_t, bool player, bool, bool, std::uint32_t) {
        seen = {std::string(type), player, seen.calls + 1};
        return W(u"player.additem 00000F 1");
    };
    ShowWindow(gForm.TypeCodeBox, SW_SHOW);
    SendMessageW(gForm.RecordTypeTabs, TCM_SETCURSEL, 0, 0);
    ButtonSetCheck(gOptionButtons[1], BST_UNCHECKED);
    // The option box's id 10502 in the low word and BN_CLICKED in the high word, as the box itself
    // sends it.
    SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(10502, BN_CLICKED), LPARAM(gOptionButtons[1]));
    EXPECT_EQ(seen.calls, 1);
    // Tab 0 is "ALL", which passes an empty type so every type is built.
    EXPECT_EQ(seen.type, "");  // "ALL": every type
    EXPECT_FALSE(seen.player);
    EXPECT_EQ(ReadSetting("Options", "2"), "0");
    // Puts the real seams back so later tests call the real code.
    ResetSeams();

    RECT r{100, 100, 300, 200};
    // A 200 x 100 drag is raised to the easy view's 600 x 500 minimum.
    SendMessageW(gMainWindowHandle, WM_SIZING, WMSZ_BOTTOMRIGHT, LPARAM(&r));
    EXPECT_EQ(r.right - r.left, 600);
    EXPECT_EQ(r.bottom - r.top, 500);
}

} // namespace

TEST(DetailPanel, ShowsInPlaceOfTheLogAndFillsEachDataPageOnce)
{
    RunningOrvane orvane("");
    struct Fill {
        HWND list;
        bool nodeInfo, resources;
    };
    std::vector<Fill> fills;
    // Records each fill's list and page flags instead of filling anything.
    gSeams.FillRecordDetailPanel = [&](HWND list, bool nodeInfo, bool resources) {
        fills.push_back({list, nodeInfo, resources});
    };
    ShowWindow(gForm.TypeRecordList, SW_SHOW);
    ShowWindow(gForm.RecordList, SW_HIDE);
    TabCtrl_SetCurSel(gForm.DetailTabs, 0);
    // Both pages marked unbuilt, so the first show fills its page.
    gResourcesPageBuilt = false;
    gNodeInfoPageBuilt = false;

    ShowRecordDetailPanel(true, false);
    EXPECT_TRUE(IsWindowVisible(gForm.DetailTabs));
    EXPECT_FALSE(IsWindowVisible(gForm.ScanLogBox));
    EXPECT_TRUE(IsWindowVisible(gForm.ResourceList));
    // Three pages while no code file is open; ShowCodeFilePage adds the fourth at the end.
    EXPECT_EQ(TabCtrl_GetItemCount(gForm.DetailTabs), 3);  // no code file open: no code file page
    ASSERT_EQ(fills.size(), 1u);
    // The record list is hidden, so the fill takes the type record list that is shown.
    EXPECT_EQ(fills[0].list, gForm.TypeRecordList);
    EXPECT_TRUE(fills[0].resources);
    EXPECT_FALSE(fills[0].nodeInfo);

    // The page change comes to the main window from the tab control.
    TabCtrl_SetCurSel(gForm.DetailTabs, 1);
    NMHDR change{gForm.DetailTabs, UINT_PTR(kDetailTabsId), UINT(TCN_SELCHANGE)};
    SendMessageW(gMainWindowHandle, WM_NOTIFY, kDetailTabsId, LPARAM(&change));
    EXPECT_TRUE(IsWindowVisible(gNodeInfoTree));
    EXPECT_FALSE(IsWindowVisible(gForm.ResourceList));
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_TRUE(fills[1].nodeInfo);
    // Back to page 0, then to the batch code page: both data pages were already filled, so no new
    // fill runs.
    TabCtrl_SetCurSel(gForm.DetailTabs, 0);
    OnDetailTabChanged();
    TabCtrl_SetCurSel(gForm.DetailTabs, 2);
    OnDetailTabChanged();
    EXPECT_TRUE(IsWindowVisible(gForm.BatchCodeEditor));
    EXPECT_TRUE(IsWindowVisible(gSaveToolbar));
    EXPECT_FALSE(IsWindowVisible(gForm.ResourceList));
    EXPECT_EQ(fills.size(), 2u);  // both data pages were filled for this selection

    // The second code box takes the detail panel's place, hiding the log and the editor too.
    ShowRecordDetailPanel(false, true);
    EXPECT_FALSE(IsWindowVisible(gForm.DetailTabs));
    EXPECT_TRUE(IsWindowVisible(gForm.SecondCodeBox));
    EXPECT_FALSE(IsWindowVisible(gForm.ScanLogBox));
    EXPECT_FALSE(IsWindowVisible(gForm.BatchCodeEditor));
    ShowRecordDetailPanel(false, false);
    EXPECT_TRUE(IsWindowVisible(gForm.ScanLogBox));
    EXPECT_FALSE(IsWindowVisible(gForm.SecondCodeBox));
    // With the panel hidden, a page change fills nothing.
    OnDetailTabChanged();  // the hidden panel fills nothing
    EXPECT_EQ(fills.size(), 2u);
    ShowCodeFilePage(true);
    EXPECT_EQ(TabCtrl_GetItemCount(gForm.DetailTabs), 4);
}
