// Record actions on the real main window after a scan of generated plug-ins.
#include "orvane/codegen/RecordActions.h"
#include "orvane/codegen/CodeFiles.h"

#include "orvane/shell/OrvaneFixture_test.h"
#include "orvane/codegen/ConsoleCodeBuilder.h"

#include "core/settings/IniDocument.h"
#include "core/testing/MenuWatcher.h"
#include "core/ui/WindowCalls.h"
#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/TypeFilterWindow.h"
#include "gamedata/testing/PluginWriter.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/FindWindow.h"
#include "orvane/shell/MainMenus.h"

#include <richedit.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace {

using namespace orvane_fixture;
using namespace plugin_writer;

// Builds one WEAP record with a 30-byte DATA block. Only the byte at offset 28 carries the damage,
// so a damage above 255 keeps only its low byte. The value at offset 16 is always 10, so the two
// weapons differ in damage alone.
Bytes Weapon(std::uint32_t id, const std::string& edid, std::uint32_t damage)
{
    Bytes data(30, 0);  // Oblivion's weapon DATA: value at 16, damage at 28
    PatchU32(data, 16, 10);
    data[28] = std::uint8_t(damage);
    return Record(Layout{false}, "WEAP", id, Cat({SubZ("EDID", edid), SubZ("FULL", edid), Sub("DATA", data)}));
}

// Each test gets a fresh ScanWindow over one generated Mod.esp: three ARMO, one SPEL, one NPC_ and
// two WEAP records. Mod.esp is listed with index 05, and the scan is limited to those four types.
// The expected codes show each form id's top byte 01 replaced by that index, so 0x01000800 becomes
// 05000800.
class RecordActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = std::make_unique<ScanWindow>(true);
        InstallScanSeams();
        InstallCodegenSeams();
        Layout l{false};
        Bytes armors;
        // Armor 0 gets flag 0, while Armor 1 and Armor 2 get 0x4. The player-unavailable test
        // shows that the flagged rows are the ones the toggle hides.
        for (std::uint32_t i = 0; i < 3; ++i) {
            Bytes r = Record(l, "ARMO", 0x01000800 + i, ItemData("Armor" + std::to_string(i), "Armor " + std::to_string(i), 5),
                             i == 0 ? 0 : 0x4);
            armors.insert(armors.end(), r.begin(), r.end());
        }
        Bytes spell = Record(l, "SPEL", 0x01000900, Cat({SubZ("EDID", "Flames"), SubZ("FULL", "Flames")}));
        Bytes npc = Record(l, "NPC_", 0x01000A00, Cat({SubZ("EDID", "Lydia"), SubZ("FULL", "Lydia"), Sub("ACBS", Bytes(4, 1))}));
        Bytes weapons = Cat({Weapon(0x01000B00, "Ten", 10), Weapon(0x01000B01, "Nine", 9)});
        HeaderSpec h;
        h.masters = {"Oblivion.esm"};
        w->Put("Mod.esp", Plugin(l, h, {TopGroup(l, "ARMO", armors), TopGroup(l, "SPEL", spell), TopGroup(l, "NPC_", npc),
                                       TopGroup(l, "WEAP", weapons)}));
        w->List({{"Mod.esp", "05"}, {"Oblivion.esm", "00", false}});
        gTypeFilter = "ARMO|SPEL|NPC_|WEAP";
        w->Scan();
        SendMessageW(gOptionButtons[1], BM_SETCHECK, BST_CHECKED, 0);    // There are [Player]
        SendMessageW(gOptionButtons[2], BM_SETCHECK, BST_UNCHECKED, 0);  // Append Item Name
        // Detail page 0 is current at the start. Tests that write into the batch editor switch to
        // page 2 and switch back to 0 at their end.
        TabCtrl_SetCurSel(gForm.DetailTabs, 0);
    }
    void TearDown() override
    {
        // The codes written into the batch editor belong to no game folder here: nothing to ask
        // about at the close.
        gBatchEditorModified = false;
        // The flag must be cleared before the window is destroyed here, since the close is what
        // would ask.
        w.reset();
    }

    // Index -1 applies the state to every row, so all selection and focus go first. The given rows
    // are then selected but not focused. An empty list leaves nothing selected.
    void SelectRows(HWND list, std::initializer_list<int> rows)
    {
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int r : rows)
            ListView_SetItemState(list, r, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Reads cells from the row model gTypeRecordsView, not from the list control. The order
    // therefore follows the model's sorting and filtering.
    std::vector<std::string> TypeColumn(int column)
    {
        std::vector<std::string> out;
        for (int i = 0; i < gTypeRecordsView.Count(); ++i)
            out.push_back(Narrow(gTypeRecordsView.Cell(i, column)));
        return out;
    }

    std::unique_ptr<ScanWindow> w;
};

TEST_F(RecordActions, AddOnThreeTypeRowsPutsOneGroupOnTheClipboardInListOrder)
{
    // Turns off the exclusion first so that all three ARMO rows are present, whatever the saved
    // menu state was.
    if (MenuItemChecked(kMenuCodeExcludedUnavailable))
        TogglePlayerUnavailable();
    ShowTypeTab("ARMO");
    ASSERT_EQ(gTypeRecordsView.Count(), 3);
    SelectRows(gForm.TypeRecordList, {0, 1, 2});
    OnRecordActionMenu(kCmdAdd);
    // One "#Mod.esp" header line comes first. Then comes one additem line per row in list order,
    // each ending in CRLF, with amount 1 because each row is chosen once.
    EXPECT_EQ(ClipboardUtf8(), "#Mod.esp\r\nplayer.additem 05000800 1\r\nplayer.additem 05000801 1\r\n"
                               "player.additem 05000802 1\r\n");
    EXPECT_EQ(CheckedRecordAction(), kMenuAdd);

    // Held by another program: a red line, and nothing stale rides on the next copy.
    std::atomic<bool> release{false}, held{false};
    // Opens the clipboard from another thread and keeps it open until release is set. The main
    // thread waits for held, so the copy below meets a clipboard that is surely taken.
    std::thread holder([&] {
        if (OpenClipboard(nullptr)) {
            held = true;
            while (!release)
                Sleep(5);
            CloseClipboard();
        }
    });
    while (!held)
        Sleep(5);
    SelectRows(gForm.TypeRecordList, {1});
    OnRecordActionMenu(kCmdAdd);
    // Release comes only after the action has returned, so the header's retry period runs out
    // while the clipboard is still held.
    release = true;
    holder.join();
    EXPECT_NE(LogText().find("Copy to the clipboard failed"), std::string::npos);
    SelectRows(gForm.TypeRecordList, {2});
    OnRecordActionMenu(kCmdRemove);
    // Only the removeitem line is there, so the failed Add of row 1 left nothing behind that the
    // next copy picks up.
    EXPECT_EQ(ClipboardUtf8(), "#Mod.esp\r\nplayer.removeitem 05000802 1\r\n");
}

TEST_F(RecordActions, CtrlFInARecordListOpensTheFindWindowOnce)
{
    BYTE keys[256]{};
    GetKeyboardState(keys);
    // Ctrl is marked down in this thread's keyboard state while the notifications are sent. It is
    // cleared again afterwards so that no later test sees it held.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    // Sends three Ctrl+F key-downs: two to RecordList and one to TypeRecordList. The checks below
    // expect a single find window, the same one ThreadWindow finds by its class.
    for (HWND list : {gForm.RecordList, gForm.RecordList, gForm.TypeRecordList}) {
        NMLVKEYDOWN key{};
        key.hdr = {list, UINT_PTR(GetDlgCtrlID(list)), UINT(LVN_KEYDOWN)};
        key.wVKey = 'F';
        SendMessageW(gMainWindowHandle, WM_NOTIFY, key.hdr.idFrom, LPARAM(&key));
    }
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    HWND find = FindContentWindowHandle();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(GetWindow(find, GW_OWNER), gMainWindowHandle);
    EXPECT_EQ(ThreadWindow(L"ORV_FIND"), find);
    DestroyWindow(find);
}

TEST_F(RecordActions, CtrlFInTheScanLogOpensTheTypeFilterWindow)
{
    // The later install wins, so the code generator's members replace the browser's in the seam
    // table.
    InstallBrowserSeams();  // as the program does, the code generator's seams over the browser's
    InstallCodegenSeams();
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    MSGFILTER filter{};
    filter.nmhdr = {gForm.ScanLogBox, UINT_PTR(GetDlgCtrlID(gForm.ScanLogBox)), UINT(EN_MSGFILTER)};
    filter.msg = WM_KEYDOWN;
    filter.wParam = 'F';
    // For EN_MSGFILTER, a nonzero result tells the rich edit to drop the key, so Ctrl+F is
    // swallowed and not typed into the log.
    const LRESULT swallowed = SendMessageW(gMainWindowHandle, WM_NOTIFY, filter.nmhdr.idFrom, LPARAM(&filter));
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_NE(swallowed, 0);
    ASSERT_NE(gTypeFilterWindow, nullptr);
    EXPECT_EQ(GetWindow(gTypeFilterWindow, GW_OWNER), gMainWindowHandle);
    SendMessageW(gTypeFilterWindow, WM_CLOSE, 0, 0);
    // Pumps the close through before the main window's enabled state is checked.
    Pump();
    EXPECT_TRUE(IsWindowEnabled(gMainWindowHandle));
}

TEST_F(RecordActions, DoubleClickFallsBackToTheFirstAllowedCommand)
{
    ShowTypeTab("NPC_");
    // Add is checked, but NPC_ takes no Add. The double click must therefore fall back to
    // Placeatme, which then becomes the checked command.
    CheckRecordAction(kMenuAdd);
    SelectRows(gForm.TypeRecordList, {0});
    // The row is focused as well as selected before the double click is sent.
    ListView_SetItemState(gForm.TypeRecordList, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    NMHDR hdr{gForm.TypeRecordList, UINT_PTR(kTypeRecordListId), UINT(NM_DBLCLK)};
    ASSERT_TRUE(gSeams.OnRecordListEvent(gForm.TypeRecordList, &hdr));
    EXPECT_EQ(CheckedRecordAction(), kMenuPlaceatme);
    EXPECT_EQ(ClipboardUtf8(), "#Mod.esp\r\nplayer.placeatme 05000A00 1\r\n");
    // Once a command the type allows is checked, it is used as it stands, with no fallback.
    CheckRecordAction(kMenuSetEssential);
    gSeams.OnRecordListEvent(gForm.TypeRecordList, &hdr);
    EXPECT_EQ(ClipboardUtf8(), "#Mod.esp\r\nplayer.setessential 05000A00 1\r\n");
}

TEST_F(RecordActions, EditorRaisesARepeatedAmountAndLeavesSpellsAlone)
{
    ShowWindow(gForm.DetailTabs, SW_SHOWNA);
    TabCtrl_SetCurSel(gForm.DetailTabs, 2);
    // Page 2 is the batch editor. It is cleared so that the expected text holds only this test's
    // codes.
    SetWindowTextW(gForm.BatchCodeEditor, L"");
    ShowTypeTab("ARMO");
    SelectRows(gForm.TypeRecordList, {0});
    OnRecordActionMenu(kCmdAdd);
    OnRecordActionMenu(kCmdAdd);
    ShowTypeTab("SPEL");
    SelectRows(gForm.TypeRecordList, {0});
    OnRecordActionMenu(kCmdAdd);
    OnRecordActionMenu(kCmdAdd);
    // The repeated armor Add raises its amount to 2 in place, while the repeated spell is written
    // once. New codes go under the header, so the spell, written later, sits above the armor.
    EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "\n#Mod.esp\nplayer.addspell 05000900 left\nplayer.additem 05000800 2\n");
    TabCtrl_SetCurSel(gForm.DetailTabs, 0);
}

TEST_F(RecordActions, SortsByTheRowModel)
{
    ShowTypeTab("WEAP");
    // The cells are compared as numbers. Descending gives "10" before "9", where a text sort would
    // have put "9" first. The second click flips the order to ascending.
    OnRecordListHeaderClick(gForm.TypeRecordList, kColInfo2);  // first click: descending
    EXPECT_EQ(TypeColumn(kColInfo2), (std::vector<std::string>{"10", "9"}));
    OnRecordListHeaderClick(gForm.TypeRecordList, kColInfo2);
    EXPECT_EQ(TypeColumn(kColInfo2), (std::vector<std::string>{"9", "10"}));
}

TEST_F(RecordActions, PlayerUnavailableRowsGoAndComeBackInReverse)
{
    if (MenuItemChecked(kMenuCodeExcludedUnavailable))
        TogglePlayerUnavailable();
    ShowTypeTab("ARMO");
    ASSERT_EQ(gTypeRecordsView.Count(), 3);
    // With the toggle on, the two 0x4-flagged rows go, and the state is saved as Options/Menu5 =
    // 1.
    TogglePlayerUnavailable();
    EXPECT_TRUE(MenuItemChecked(kMenuItemsExcludedUnavailable));
    EXPECT_EQ(TypeColumn(kColFormId), (std::vector<std::string>{"05000800"}));
    EXPECT_EQ(ReadSetting("Options", "Menu5", ""), "1");
    TogglePlayerUnavailable();
    // The rows come back after the kept row in reverse order (0802, then 0801), and the setting
    // returns to 0.
    EXPECT_EQ(TypeColumn(kColFormId), (std::vector<std::string>{"05000800", "05000802", "05000801"}));
    EXPECT_EQ(ReadSetting("Options", "Menu5", ""), "0");
}

TEST_F(RecordActions, CodeViewOfATypeTab)
{
    // Option button 0 turns on the type tab's code view. It is unchecked again at the end so that
    // later tests start without it.
    SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_CHECKED, 0);
    gTypeCodeCommand = kCmdAdd;
    ShowTypeTab("NPC_");
    // Opening a type whose command list lacks the current command switches gTypeCodeCommand to one
    // it allows. Its code line ends in a space before the newline.
    EXPECT_EQ(gTypeCodeCommand, kCmdPlaceatme);  // NPC_ takes no Add
    EXPECT_EQ(WindowText(gForm.TypeCodeBox), "#Mod.esp\nplayer.placeatme 05000A00 1 \n");
    SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);
}

} // namespace

TEST_F(RecordActions, SelectingARowFillsTheShownPageAndShowsThePanel)
{
    struct Fill {
        HWND list;
        bool nodeInfo, resources;
    };
    std::vector<Fill> fills;
    // Replaces the panel filler with a recorder of which list and which pages each fill asked for.
    gSeams.FillRecordDetailPanel = [&](HWND list, bool nodeInfo, bool resources) {
        fills.push_back({list, nodeInfo, resources});
    };
    ShowTypeTab("ARMO");
    SelectRows(gForm.TypeRecordList, {});
    // Starts from no selection and a hidden panel, so the selection below has to show the panel
    // again.
    ShowRecordDetailPanel(false, false);
    fills.clear();
    TabCtrl_SetCurSel(gForm.DetailTabs, 1);
    SelectRows(gForm.TypeRecordList, {0});
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].list, gForm.TypeRecordList);
    EXPECT_TRUE(fills[0].nodeInfo);
    EXPECT_FALSE(fills[0].resources);
    EXPECT_TRUE(IsWindowVisible(gForm.DetailTabs));
    // Selecting a row shows the detail tabs in place of the scan log.
    EXPECT_FALSE(IsWindowVisible(gForm.ScanLogBox));
    // The resources page was not current: it is filled on the first switch to it.
    fills.clear();
    TabCtrl_SetCurSel(gForm.DetailTabs, 0);
    // TabCtrl_SetCurSel sends no TCN_SELCHANGE, so the change handler is called by hand. Calling
    // it a second time fills nothing, because page 0 is filled only once per selection.
    OnDetailTabChanged();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_TRUE(fills[0].resources);
    OnDetailTabChanged();
    EXPECT_EQ(fills.size(), 1u);
}

TEST_F(RecordActions, TryToOpenRunsWhenTheRecordHasResourcesAndOpeningIsAllowed)
{
    int opened = 0;
    // Counts resource opens in place of really opening a file.
    gSeams.TryOpenRecordResource = [&] { ++opened; };
    ShowTypeTab("SPEL");
    SelectRows(gForm.TypeRecordList, {0});
    CheckRecordAction(kMenuTryToOpen);
    const std::uint32_t noCommands = 0;
    ListView_DeleteAllItems(gForm.ResourceList);
    // With mask 0, no command is allowed, so only Try to open could run. With no resource rows, it
    // does not, and the result is 0.
    EXPECT_EQ(RunRecordAction(noCommands, false, false), 0);  // no resources
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 50;
    ListView_InsertColumn(gForm.ResourceList, 0, &column);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    wchar_t text[] = L"MODL";
    item.pszText = text;
    // Gives the resource list one row, which is enough for the record to count as having
    // resources.
    ListView_InsertItem(gForm.ResourceList, &item);
    EXPECT_EQ(RunRecordAction(noCommands, false, true), 0);  // the find window's no-open
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(RunRecordAction(noCommands, false, false), 1);
    EXPECT_EQ(opened, 1);
    CheckRecordAction(kMenuAdd);
    // Even with Add checked, anyCommand lets Try to open run on a zero mask, and that counts as an
    // action.
    EXPECT_EQ(RunRecordAction(noCommands, true, false), 1);  // any command: opening counts too
    EXPECT_EQ(opened, 2);
    ListView_DeleteAllItems(gForm.ResourceList);
}

namespace {

// The colour of each of the editor's first length characters (it moves the selection).
std::vector<COLORREF> CharacterColours(HWND edit, int length)
{
    std::vector<COLORREF> colours;
    for (int i = 0; i < length; ++i) {
        // Selects one character at a time and reads the selection's format. Auto colour is
        // reported as 0, so 0 stands for the plain colour whether it was set as auto or as black.
        SendMessageW(edit, EM_SETSEL, WPARAM(i), LPARAM(i + 1));
        CHARFORMAT2W format{};
        format.cbSize = sizeof(format);
        format.dwMask = CFM_COLOR;
        SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
        colours.push_back((format.dwEffects & CFE_AUTOCOLOR) ? 0 : format.crTextColor);
    }
    return colours;
}

// Each character's colour in the batch code editor, and its text.
std::pair<std::string, std::vector<COLORREF>> EditorColours()
{
    HWND edit = gForm.BatchCodeEditor;
    // Pairs the editor's text with one colour per character, so that text and colouring can be
    // compared step by step.
    return {WindowText(edit), CharacterColours(edit, GetWindowTextLengthW(edit))};
}

} // namespace

// A find pass holds the editor's drawing over its one-code batches and recolours only what
// the batch before coloured: the text and colours come out as without the hold.
TEST_F(RecordActions, OneCodeBatchesUnderAHeldEditorColourAsWithout)
{
    ShowWindow(gForm.DetailTabs, SW_SHOWNA);
    TabCtrl_SetCurSel(gForm.DetailTabs, 2);
    // Repeats of ARMO rows 0 and 2 raise amounts, while the SPEL step writes a spell code between
    // them. Row 0 of ARMO is added at steps 0 and 2.
    const std::pair<const char*, int> steps[] = {{"ARMO", 0}, {"ARMO", 1}, {"ARMO", 0}, {"SPEL", 0}, {"ARMO", 2}, {"ARMO", 2}};
    std::vector<std::pair<std::string, std::vector<COLORREF>>> plain, held;
    for (bool hold : {false, true}) {
        // A code already there, its amount raised by the batch that meets it.
        SetWindowTextW(gForm.BatchCodeEditor, L"#Old.esp\r\nplayer.additem 05000800 4\r\n");
        // When hold is set, the editor's drawing stays held for the whole pass. The optional ends
        // with the loop body, so drawing resumes before the second pass resets the text.
        std::optional<HeldRedraw> drawing;
        if (hold)
            drawing.emplace(gForm.BatchCodeEditor);
        for (const auto& [type, row] : steps) {
            ShowTypeTab(type);
            SelectRows(gForm.TypeRecordList, {row});
            OnRecordActionMenu(kCmdAdd);
            (hold ? held : plain).push_back(EditorColours());
        }
    }
    ASSERT_EQ(plain.size(), held.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(held[i].first, plain[i].first) << "step " << i;
        EXPECT_EQ(held[i].second, plain[i].second) << "step " << i;
    }
    // The old code's amount of 4 is raised by the two ARMO row 0 steps to 6.
    EXPECT_NE(plain.back().first.find("player.additem 05000800 6"), std::string::npos) << plain.back().first;
    // The last code is coloured, the ones before it are plain again.
    EXPECT_NE(std::count(plain.back().second.begin(), plain.back().second.end(), COLORREF(0)),
              std::ptrdiff_t(plain.back().second.size()));
    TabCtrl_SetCurSel(gForm.DetailTabs, 0);
}

// A code written under its plug-in's header line: the code orange, its name and line end in
// the plain colour, the caret behind the line, the code of the batch before plain again.
TEST_F(RecordActions, ACodeUnderItsHeaderIsOrangeUpToItsName)
{
    ShowWindow(gForm.DetailTabs, SW_SHOWNA);
    TabCtrl_SetCurSel(gForm.DetailTabs, 2);
    HWND edit = gForm.BatchCodeEditor;
    SetWindowTextW(edit, L"");
    ShowTypeTab("ARMO");
    for (int row : {0, 1}) {
        SelectRows(gForm.TypeRecordList, {row});
        OnRecordActionMenu(kCmdAdd);
    }
    // The length is counted precisely, in characters of code page 1200 (UTF-16), to size the
    // buffer for EM_GETTEXTRANGE. The extra unit holds its terminating zero, which is cut off
    // again below.
    GETTEXTLENGTHEX how{GTL_PRECISE | GTL_NUMCHARS, 1200};
    const int length = int(SendMessageW(edit, EM_GETTEXTLENGTHEX, WPARAM(&how), 0));
    std::wstring text(std::size_t(length) + 1, L'\0');
    TEXTRANGEW range{{0, length}, text.data()};
    SendMessageW(edit, EM_GETTEXTRANGE, 0, LPARAM(&range));
    text.resize(std::size_t(length));
    CHARRANGE caret{};
    SendMessageW(edit, EM_EXGETSEL, 0, LPARAM(&caret));
    const std::vector<COLORREF> colours = CharacterColours(edit, length);
    // Lines: "", "#file", the second code (written under the header), the first code.
    std::vector<std::size_t> starts{0};
    // The rich edit text ends each paragraph with a lone \r, so each \r starts a new line.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == L'\r')
            starts.push_back(i + 1);
    ASSERT_GE(starts.size(), 4u) << WideToUtf8(WideText::FromWide(text));
    const std::size_t second = starts[2], first = starts[3];
    ASSERT_EQ(text.compare(second, 15, L"player.additem "), 0) << WideToUtf8(WideText::FromWide(text));
    const std::size_t lineEnd = text.find(L'\r', second);
    // The code ends where a "   ;" remark starts, or at the line end when no remark follows. With
    // Append Item Name unchecked in SetUp, the line end is the expected case.
    const std::size_t codeEnd = std::min(text.find(L"   ;", second), lineEnd);
    // The caret is collapsed just past the second code's \r, at the start of the next line.
    EXPECT_EQ(caret.cpMin, LONG(lineEnd + 1));
    EXPECT_EQ(caret.cpMax, LONG(lineEnd + 1));
    // Runs through the \r itself, so the line end must be in the plain colour too.
    for (std::size_t i = second; i <= lineEnd; ++i)
        EXPECT_EQ(colours[i], i < codeEnd ? kLogOrange : COLORREF(0)) << "at " << i - second;
    // The first code, written by the batch before, must be plain again. The min guards against a
    // last line with no \r.
    for (std::size_t i = first; i < std::min(text.find(L'\r', first), text.size()); ++i)
        EXPECT_EQ(colours[i], COLORREF(0)) << "first code at " << i - first;
    TabCtrl_SetCurSel(gForm.DetailTabs, 0);
}

namespace {

// The record menu as a right click on a row of the type's tab leaves it: "-" for a separator,
// else the item's id.
std::vector<int> RecordMenuAfterRightClick(const std::string& type)
{
    ShowTypeTab(type);
    HWND list = gForm.TypeRecordList;
    // Selects and focuses row 0 alone, so the menu is built for that row.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The menu pops up in a modal loop. EndMenu is queued for that loop so the right click returns
    // without a choice.
    WhenModal([] { EndMenu(); });
    NMHDR hdr{list, UINT_PTR(kTypeRecordListId), UINT(NM_RCLICK)};
    gSeams.OnRecordListEvent(list, &hdr);
    HMENU menu = MainMenuHandle(MainMenu::Record);
    std::vector<int> items;
    for (int p = 0; p < GetMenuItemCount(menu); ++p) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID;
        GetMenuItemInfoW(menu, UINT(p), TRUE, &info);
        // Reads items by position. A separator is stored as -1, any other item as its id.
        items.push_back((info.fType & MFT_SEPARATOR) ? -1 : int(info.wID));
    }
    return items;
}

} // namespace

TEST(RecordMenu, ATypeWithoutCommandsLeavesNoTwoSeparatorsTogether)
{
    ScanWindow w(true);
    InstallScanSeams();
    InstallCodegenSeams();
    Layout l{false};
    HeaderSpec h;
    h.masters = {"Oblivion.esm"};
    w.Put("Mod.esp", Plugin(l, h, {TopGroup(l, "ARMO", Record(l, "ARMO", 0x01000800, ItemData("Helm", "Helm", 5))),
                                   TopGroup(l, "ENCH", Record(l, "ENCH", 0x01000900, SubZ("EDID", "Fire")))}));
    w.List({{"Mod.esp", "05"}, {"Oblivion.esm", "00", false}});
    gTypeFilter = "ARMO|ENCH";
    w.Scan();
    // Puts the default filter back right after the scan so the narrowed filter does not outlive
    // this test.
    gTypeFilter = gDefaultRecordTypes;
    // ENCH allows no command at all, which is the case where the separators around the command
    // block could end up next to each other.
    ASSERT_EQ(gConsoleCodeBuilder.CommandMaskOfType("ENCH"), 0u);
    const struct {
        const char* type;
        std::vector<int> commands;  // shown between the separators around them
    } cases[] = {
        {"ENCH", {}},
        {"ARMO", {kMenuAdd, kMenuEquip, kMenuRemove, kMenuPlaceatme}},
        {"ENCH", {}},  // out again after a type that had them
    };
    for (const auto& c : cases) {
        const std::vector<int> items = RecordMenuAfterRightClick(c.type);
        ASSERT_FALSE(items.empty()) << c.type;
        for (std::size_t i = 1; i < items.size(); ++i)
            EXPECT_FALSE(items[i] == -1 && items[i - 1] == -1) << c.type << " at " << i;
        const auto tryToOpen = std::find(items.begin(), items.end(), kMenuTryToOpen);
        ASSERT_NE(tryToOpen, items.end()) << c.type;
        std::vector<int> commands;
        // The commands are the items from two past Try to open, skipping the separator there, up
        // to the next separator or the PRID item.
        for (auto it = tryToOpen + 2; it != items.end() && *it != -1 && *it != kMenuPridAfterCode; ++it)
            commands.push_back(*it);
        EXPECT_EQ(commands, c.commands) << c.type;
        EXPECT_EQ(*(tryToOpen + 1), -1) << c.type;
    }
}

// A right click on a row of each list with a menu of its own opens that menu and nothing
// else: the list is told the click was handled, so it asks for no context menu where the
// pointer stands once the menu closes (on the caption, the window menu opened after it).
TEST(RecordMenu, ARightClickOnEachListOpensItsOwnMenuAlone)
{
    ScanWindow w(true);
    InstallScanSeams();
    InstallCodegenSeams();
    Layout l{false};
    HeaderSpec h;
    h.masters = {"Oblivion.esm"};
    w.Put("Mod.esp", Plugin(l, h, {TopGroup(l, "ARMO", Record(l, "ARMO", 0x01000800, ItemData("Helm", "Helm", 5)))}));
    w.List({{"Mod.esp", "05"}, {"Oblivion.esm", "00", false}});
    w.Scan();
    ShowTypeTab("ARMO");
    // One code file in the game folder, named in AutoUpdateTXT, gives the updated-files list a row
    // to click.
    w.Dir().Write("Game/a.txt", "");
    WriteSetting("AutoUpdateTXT", "Oblivion", "a.txt,");
    FillCodeFileLists();
    const struct {
        const char* what;
        HWND list;
        MainMenu menu;
    } cases[] = {
        {"all records", gForm.RecordList, MainMenu::Record},
        {"the type's records", gForm.TypeRecordList, MainMenu::Record},
        {"code files updated", gForm.CodeFileAutoList, MainMenu::CodeFileAuto},
        {"other code files", gForm.CodeFileOtherList, MainMenu::CodeFileOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(ListViewGetItemCount(c.list), 0);
        testing_support::FocusRow(c.list, 0);
        // An empty choice list makes the watcher close the menu without picking anything.
        testing_support::MenuWatcher menu({});  // closed without a choice
        EXPECT_TRUE(menu.Show([&] { testing_support::RightClick(c.list, testing_support::RowPoint(c.list, 0)); }));
        // The only menu that opened holds exactly the items of that list's own main menu, so no
        // second menu followed the click.
        EXPECT_EQ(menu.items, testing_support::MenuWatcher::ItemsOf(MainMenuHandle(c.menu)));
    }
}
