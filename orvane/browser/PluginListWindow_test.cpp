// Orvane's real main window: the colours its custom-drawn lists and trees are given, the
// plug-in lists' shortcut keys as a key press delivers them, and their right-click menus.
#include "orvane/shell/OrvaneFixture_test.h"
#include "orvane/browser/RecordLists.h"

#include "core/testing/MenuWatcher.h"
#include "core/ui/RichEdit.h"
#include "core/ui/StatusArea.h"
#include "orvane/browser/TreeItemColours.h"
#include "orvane/shell/MainMenus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

using namespace orvane_fixture;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kOrange = 0x0080FF, kRed = 0x0000FF, kBlack = 0, kGreen = 0x008000;
// Colours a notification arrives with, so a handler that leaves them is seen to.
constexpr COLORREF kInText = 0x123456, kInBack = 0x654321;

struct Drawn {
    LRESULT result;
    COLORREF text, background;
    UINT state;
};

// One custom-draw notification of a list or tree, sent to the main window as the control
// sends it.
template <typename Draw>
Drawn Notify(HWND control, DWORD stage, DWORD_PTR item, int subItem = 0, COLORREF text = kInText,
             COLORREF background = kInBack)
{
    Draw d{};
    d.nmcd.hdr.hwndFrom = control;
    d.nmcd.hdr.idFrom = UINT_PTR(GetDlgCtrlID(control));
    d.nmcd.hdr.code = NM_CUSTOMDRAW;
    d.nmcd.dwDrawStage = stage;
    d.nmcd.dwItemSpec = item;
    d.nmcd.uItemState = CDIS_SELECTED | CDIS_FOCUS;
    d.clrText = text;
    d.clrTextBk = background;
    if constexpr (std::is_same_v<Draw, NMLVCUSTOMDRAW>)
        d.iSubItem = subItem;
    LRESULT r = SendMessageW(gMainWindowHandle, WM_NOTIFY, d.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&d));
    return {r, d.clrText, d.clrTextBk, d.nmcd.uItemState};
}

Drawn NotifyList(HWND list, DWORD stage, int row, int column = 0, COLORREF text = kInText, COLORREF back = kInBack)
{
    return Notify<NMLVCUSTOMDRAW>(list, stage, DWORD_PTR(row), column, text, back);
}

void FillList(HWND list, const std::vector<std::vector<std::u16string>>& rows)
{
    while (ListViewColumnCount(list) < 5)
        ListViewInsertColumn(list, W(u"c"), {.width = 80});
    ListViewClear(list);
    for (const auto& cells : rows) {
        int row = ListViewInsertItem(list, W(cells[0]));
        for (std::size_t c = 1; c < cells.size(); ++c)
            ListViewSetItemText(list, row, int(c), W(cells[c]));
    }
}

RecordRow Row(const char* formId, std::uint32_t flags)
{
    RecordRow r;
    r.type = "BOOK";
    r.formId = formId;
    r.editorId = "Edid";
    r.name = u"A book";
    r.flags = flags;
    return r;
}

// The record list with a flagged row 0 and a flagged, selected row 1 and a plain row 2.
void FillRecordList()
{
    InstallRecordLists();
    ResetRecordLists();
    AppendRecordRows({Row("01000800", 0x4), Row("01000801", 0x4), Row("01000802", 0)});
    SetListViewRowSelected(gForm.RecordList, 1, true);
}

HTREEITEM InsertNode(HWND tree, const wchar_t* text)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

} // namespace

TEST(PluginListDrawing, EachDrawnListGetsItsColoursFromTheMainWindow)
{
    OrvaneWindow window;
    ASSERT_NE(gMainWindowHandle, nullptr);
    FillList(gForm.CodeFileAutoList, {{u"orv.txt"}, {u"other.txt"}});
    FillList(gForm.CodeFileOtherList, {{u"orv.txt", u"default"}, {u"b.txt", u"x"}});
    FillList(gForm.ResourceList, {{u"Model (Female)", u"a.nif", u"", u"", u"Skyrim - Meshes.BSA"},
                                  {u"Model (Male)", u"b.nif", u"", u"", u"Textures.ba2"}});
    FillRecordList();
    for (HWND list : {gForm.CodeFileAutoList, gForm.CodeFileOtherList, gForm.ResourceList})
        SetListViewRowSelected(list, 0, true);

    const DWORD item = CDDS_ITEMPREPAINT, cell = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    struct Case {
        const char* what;
        HWND list;
        DWORD stage;
        int row, column;
        LRESULT result;
        COLORREF text, background;
    } const cases[] = {
        {"auto list", gForm.CodeFileAutoList, CDDS_PREPAINT, 0, 0, CDRF_NOTIFYITEMDRAW, kInText, kInBack},
        {"auto list, selected", gForm.CodeFileAutoList, item, 0, 0, CDRF_DODEFAULT, kWhite, kOrange},
        {"auto list, unselected", gForm.CodeFileAutoList, item, 1, 0, CDRF_DODEFAULT, kInText, kInBack},
        {"other list, selected", gForm.CodeFileOtherList, item, 0, 0, CDRF_NOTIFYSUBITEMDRAW, kWhite, kOrange},
        {"default batch file name, selected", gForm.CodeFileOtherList, cell, 0, 0, CDRF_DODEFAULT, kWhite, kOrange},
        {"other list, unselected", gForm.CodeFileOtherList, item, 1, 0, CDRF_NOTIFYSUBITEMDRAW, kInText, kInBack},
        {"other list, unselected cell", gForm.CodeFileOtherList, cell, 1, 0, CDRF_DODEFAULT, kInText, kInBack},
        {"record list", gForm.RecordList, CDDS_PREPAINT, 0, 0, CDRF_NOTIFYITEMDRAW, kInText, kInBack},
        {"flagged row", gForm.RecordList, item, 0, 0, CDRF_NOTIFYSUBITEMDRAW, kInText, kInBack},
        {"flagged FormID", gForm.RecordList, cell, 0, 1, CDRF_DODEFAULT, kRed, kWhite},
        {"editor id", gForm.RecordList, cell, 0, 2, CDRF_DODEFAULT, kBlack, kWhite},
        {"name keeps the row's colours", gForm.RecordList, cell, 0, 3, CDRF_DODEFAULT, kInText, kInBack},
        {"flagged row, selected", gForm.RecordList, item, 1, 0, CDRF_NOTIFYSUBITEMDRAW, kWhite, kOrange},
        {"flagged FormID, selected", gForm.RecordList, cell, 1, 1, CDRF_DODEFAULT, kWhite, kRed},
        {"editor id, selected", gForm.RecordList, cell, 1, 2, CDRF_DODEFAULT, kWhite, kOrange},
        {"name of the selected row", gForm.RecordList, cell, 1, 3, CDRF_DODEFAULT, kWhite, kOrange},
        {"plain row", gForm.RecordList, item, 2, 0, CDRF_NOTIFYSUBITEMDRAW, kInText, kInBack},
        {"plain FormID", gForm.RecordList, cell, 2, 1, CDRF_DODEFAULT, kInText, kInBack},
        {"resource row, selected", gForm.ResourceList, item, 0, 0, CDRF_NOTIFYSUBITEMDRAW, kWhite, kOrange},
        {"female model, selected", gForm.ResourceList, cell, 0, 0, CDRF_DODEFAULT, kWhite, 0xC080FF},
        {"bsa, selected", gForm.ResourceList, cell, 0, 4, CDRF_DODEFAULT, kWhite, kGreen},
        {"resource row", gForm.ResourceList, item, 1, 0, CDRF_NOTIFYSUBITEMDRAW, kInText, kInBack},
        {"male model", gForm.ResourceList, cell, 1, 0, CDRF_DODEFAULT, 0xC06000, kWhite},
        {"path", gForm.ResourceList, cell, 1, 1, CDRF_DODEFAULT, kBlack, kWhite},
        {"ba2", gForm.ResourceList, cell, 1, 4, CDRF_DODEFAULT, 0xE03058, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A cell arrives with the colours the row's previous cell was given.
        Drawn d = NotifyList(c.list, c.stage, c.row, c.column, c.stage == cell ? kRed : kInText,
                             c.stage == cell ? kWhite : kInBack);
        if (c.stage == cell && c.text == kInText) {
            EXPECT_EQ(d.text, kInText);
            EXPECT_EQ(d.background, kInBack);
        } else {
            EXPECT_EQ(d.text, c.text);
            EXPECT_EQ(d.background, c.background);
        }
        EXPECT_EQ(d.result, c.result);
        if (c.stage != CDDS_PREPAINT) {
            EXPECT_EQ(d.state, 0u);  // no selection drawing of the list's own
        }
    }

    // The plug-in lists are drawn as the system draws them.
    Drawn plain = NotifyList(gLoadOrderList, CDDS_PREPAINT, 0);
    EXPECT_EQ(plain.result, CDRF_DODEFAULT);
    SetListViewRowSelected(gLoadOrderList, 0, true);
    plain = NotifyList(gLoadOrderList, item, 0);
    EXPECT_EQ(plain.text, kInText);
    EXPECT_EQ(plain.state, UINT(CDIS_SELECTED | CDIS_FOCUS));
}

namespace {

using testing_support::ClientPicture;

RECT CellRect(HWND list, int row, int column)
{
    RECT r{};
    r.top = column;
    r.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETSUBITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    return r;
}

} // namespace

TEST(PluginListDrawing, TheRecordListPaintsItsRowsInThoseColours)
{
    OrvaneWindow window;
    ASSERT_NE(gMainWindowHandle, nullptr);
    FillRecordList();
    SetWindowPos(gForm.RecordList, nullptr, 0, 0, 500, 200, SWP_NOMOVE | SWP_NOZORDER);
    for (int c = 0; c < 5; ++c)
        ListViewSetColumnWidth(gForm.RecordList, c, 90);
    ShowWindow(gForm.RecordList, SW_SHOW);
    SetFocus(gLoadOrderList);  // the list's own selection drawing would be grey without the focus

    ClientPicture picture(gForm.RecordList);
    // A cell's far end, where no text reaches, shows its background.
    auto background = [&](int row, int column) {
        RECT r = CellRect(gForm.RecordList, row, column);
        return picture.At(r.right - 3, (r.top + r.bottom) / 2);
    };
    EXPECT_EQ(background(1, 0), kOrange);  // the selected row
    EXPECT_EQ(background(1, 3), kOrange);
    EXPECT_EQ(background(1, 1), kRed);     // its flagged FormID
    EXPECT_EQ(background(0, 1), kWhite);   // an unselected flagged FormID: red text on white
    EXPECT_TRUE(picture.Holds(CellRect(gForm.RecordList, 0, 1), kRed));
    EXPECT_FALSE(picture.Holds(CellRect(gForm.RecordList, 2, 1), kRed));
    EXPECT_TRUE(picture.Holds(CellRect(gForm.RecordList, 1, 3), kWhite));  // white text
}

TEST(PluginListDrawing, TreeNodesTakeTheirOwnColoursAndTheSelectedOneIsWhiteOnIt)
{
    OrvaneWindow window;
    ASSERT_NE(gMainWindowHandle, nullptr);
    struct Tree {
        HWND tree;
        std::vector<HTREEITEM>& items;
        std::vector<TreeItemColours>& colours;
    } const trees[] = {{gResourceTree, gResourceTreeItems, gResourceTreeColours},
                       {gNodeInfoTree, gNodeInfoItems, gNodeInfoColours}};
    for (const Tree& t : trees) {
        HTREEITEM green = InsertNode(t.tree, L"textures\\a.dds");
        HTREEITEM black = InsertNode(t.tree, L"NiNode");
        HTREEITEM loose = InsertNode(t.tree, L"not listed");
        t.items = {green, black};
        t.colours = {{kGreen, kWhite}, {kBlack, kWhite}};
        auto node = [&](HTREEITEM h, DWORD stage = CDDS_ITEMPREPAINT) {
            return Notify<NMTVCUSTOMDRAW>(t.tree, stage, reinterpret_cast<DWORD_PTR>(h));
        };
        EXPECT_EQ(node(nullptr, CDDS_PREPAINT).result, CDRF_NOTIFYITEMDRAW);
        TreeView_SelectItem(t.tree, green);
        Drawn d = node(green);
        EXPECT_EQ(d.result, CDRF_DODEFAULT);
        EXPECT_EQ(d.state, 0u);
        EXPECT_EQ(std::make_pair(d.text, d.background), std::make_pair(kWhite, kGreen));
        d = node(black);
        EXPECT_EQ(std::make_pair(d.text, d.background), std::make_pair(kBlack, kWhite));
        d = node(loose);
        EXPECT_EQ(std::make_pair(d.text, d.background), std::make_pair(kInText, kInBack));
        TreeView_SelectItem(t.tree, black);
        d = node(black);
        EXPECT_EQ(std::make_pair(d.text, d.background), std::make_pair(kWhite, kOrange));
        d = node(green);
        EXPECT_EQ(std::make_pair(d.text, d.background), std::make_pair(kGreen, kWhite));
        t.items.clear();
        t.colours.clear();
    }
}

namespace {

// A key pressed on a control as the system delivers it: the keyboard state holds the
// modifiers, the key messages come through the queue.
void PressKey(HWND control, WORD key, std::initializer_list<int> modifiers = {})
{
    SetFocus(control);
    BYTE state[256]{};
    for (int m : modifiers)
        state[m] = 0x80;
    SetKeyboardState(state);
    PostMessageW(control, WM_KEYDOWN, key, 1);
    PostMessageW(control, WM_KEYUP, key, LPARAM(0xC0000001));
    testing_support::PumpMessages();
    BYTE none[256]{};
    SetKeyboardState(none);
}

std::string Checks(HWND list)
{
    std::string s;
    for (int r = 0; r < ListViewGetItemCount(list); ++r)
        s += ListViewGetCheckState(list, r) == 2 ? "x" : ".";
    return s;
}

using testing_support::ClipboardText;

void SetClipboardToNothing()
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// Counts the scans and windows the plug-in lists start and the backup dialogs they show.
struct ActionCounts {
    int searchAll = 0, customTypes = 0, excluded = 0, dialogs = 0;
    PluginListActions keptActions = gPluginListActions;
    std::function<bool(bool, WideText&)> keptDialog = gPluginsTxtDialog;
    ActionCounts()
    {
        gPluginListActions.SearchAllSelectedMods = [this] { ++searchAll; };
        gPluginListActions.CustomTypes = [this] { ++customTypes; };
        gPluginListActions.CodeExcludedUnavailable = [this] { ++excluded; };
        gPluginsTxtDialog = [this](bool, WideText&) {
            ++dialogs;
            return false;
        };
    }
    ~ActionCounts()
    {
        gPluginListActions = keptActions;
        gPluginsTxtDialog = keptDialog;
    }
    ActionCounts(const ActionCounts&) = delete;
    ActionCounts& operator=(const ActionCounts&) = delete;
};

} // namespace

TEST(PluginListKeys, TheCaptionsShortcutsActOnTheFocusedList)
{
    OrvaneWindow window;
    ASSERT_NE(gMainWindowHandle, nullptr);
    ActionCounts counts;
    ASSERT_EQ(Names(gLoadOrderList), "B.esp,A.esp,Skyrim.esm");
    SetListViewCheckState(gLoadOrderList, 0, true, 2);
    ASSERT_EQ(Checks(gLoadOrderList), "x..");

    PressKey(gLoadOrderList, 'A', {VK_CONTROL});  // "Select All/inverse"
    EXPECT_EQ(Checks(gLoadOrderList), ".xx");
    PressKey(gLoadOrderList, 'A', {VK_CONTROL, VK_SHIFT});  // not Ctrl alone
    PressKey(gLoadOrderList, 'A');
    EXPECT_EQ(Checks(gLoadOrderList), ".xx");
    PressKey(gLoadOrderList, 'R', {VK_CONTROL});  // "Remove all Select"
    EXPECT_EQ(Checks(gLoadOrderList), "...");

    SetListViewRowSelected(gLoadOrderList, 1, true);
    ListViewSetSelectionMark(gLoadOrderList, 1);
    SetClipboardToNothing();
    PressKey(gLoadOrderList, 'C', {VK_CONTROL, VK_MENU});  // AltGr, not Ctrl
    EXPECT_EQ(ClipboardText(), u"");
    PressKey(gLoadOrderList, 'C', {VK_CONTROL});  // "Copy MOD name"
    EXPECT_EQ(ClipboardText(), u"A.esp");
    {
        // While another program holds the clipboard the copy fails, and says so.
        HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr), release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread holder([&] {
            OpenClipboard(nullptr);
            SetEvent(held);
            WaitForSingleObject(release, 10000);
            CloseClipboard();
        });
        WaitForSingleObject(held, 10000);
        PressKey(gLoadOrderList, 'C', {VK_CONTROL});
        SetEvent(release);
        holder.join();
        CloseHandle(held);
        CloseHandle(release);
        EXPECT_NE(WideToUtf8(RichEditGetText(gForm.ScanLogBox)).find("> Copy to the clipboard failed"),
                  std::string::npos);
        EXPECT_EQ(ClipboardText(), u"A.esp");
    }

    PressKey(gLoadOrderList, VK_RETURN, {VK_CONTROL});  // "Search all selected MOD"
    PressKey(gLoadOrderList, 'F', {VK_CONTROL});        // "Custom Types -> "
    EXPECT_EQ(counts.searchAll, 1);
    EXPECT_EQ(counts.customTypes, 1);

    PressKey(gLoadOrderList, 'S', {VK_CONTROL});  // "Show other MOD"
    ASSERT_TRUE(OtherPluginListShown());
    EXPECT_TRUE(IsWindowVisible(gOtherPluginList));
    EXPECT_FALSE(IsWindowVisible(gLoadOrderList));
    PressKey(gOtherPluginList, 'A', {VK_CONTROL});
    EXPECT_EQ(Checks(gOtherPluginList), "x");
    PressKey(gOtherPluginList, 'S', {VK_CONTROL});
    EXPECT_FALSE(OtherPluginListShown());

    // "Refresh MOD List" reads plugins.txt again.
    window.Dir().Write("profile/plugins.txt", "Skyrim.esm\nA.esp\nB.esp\nOther.esp\n");
    PressKey(gLoadOrderList, VK_F5);
    EXPECT_EQ(Names(gLoadOrderList), "Other.esp,B.esp,A.esp,Skyrim.esm");
    EXPECT_EQ(Names(gOtherPluginList), "");

    // No key backed up or restored plugins.txt.
    EXPECT_EQ(counts.dialogs, 0);
    EXPECT_EQ(window.PluginsTxt(), "Skyrim.esm\nA.esp\nB.esp\nOther.esp\n");
}

namespace {

using testing_support::MenuWatcher;

// A click on a row that is not selected yet would select it, and the summary that follows
// lets waiting messages run, the button's release among them, before the list looks for it;
// so the tests select the row first, as after a left click.
using testing_support::RightClick;
using testing_support::RowPoint;

std::string Joined(const std::vector<std::string>& items)
{
    return MenuWatcher::Joined(items);
}

} // namespace

TEST(PluginListMenus, ARightClickBelowTheRowsOffersTheListSwitchAndOnARowThePluginMenu)
{
    OrvaneWindow window;
    ASSERT_NE(gMainWindowHandle, nullptr);
    ActionCounts counts;
    ASSERT_EQ(ListViewGetSelectionMark(gLoadOrderList), -1);
    ShowWindow(gForm.MoveUpButton, SW_SHOW);
    RECT client{};
    GetClientRect(gLoadOrderList, &client);
    {
        MenuWatcher menu({VK_DOWN, VK_RETURN});  // the first item: "Show other MOD"
        ASSERT_TRUE(menu.Show([&] { RightClick(gLoadOrderList, {20, client.bottom - 4}); }));
        ASSERT_EQ(menu.shown, 1);
        EXPECT_EQ(Joined(menu.items), "Show other MOD\tCtrl + S|Refresh MOD List\tF5|Backup MOD List (Plugins.txt)|"
                                      "Recovery MOD List (Plugins.txt)");
    }
    EXPECT_FALSE(IsWindowVisible(gForm.MoveUpButton));  // the arrow buttons go with the switch menu
    ASSERT_TRUE(OtherPluginListShown());
    ToggleOtherPluginList();

    SetClipboardToNothing();
    {
        MenuWatcher menu({VK_UP, VK_RETURN});  // the last item: "Copy MOD name"
        ASSERT_TRUE(menu.Show([] {
            SetListViewRowSelected(gLoadOrderList, 1, true);
            RightClick(gLoadOrderList, RowPoint(gLoadOrderList, 1));
        }));
        ASSERT_EQ(menu.shown, 1);
        EXPECT_EQ(Joined(menu.items),
                  "Search all selected MOD\tCtrl + Enter|Search equip info|Export Equip And Spell Codes ...|-|"
                  "Custom Types -> \tCtrl + F|Code excluded player unavailable|-|ESP <- -> ESM|"
                  "Backup MOD List (Plugins.txt)|Recovery MOD List (Plugins.txt)|-|Show other MOD\tCtrl + S|"
                  "Select All/inverse\tCtrl + A|Remove all Select\tCtrl + R|Refresh MOD List\tF5|-|"
                  "Open file directory|Copy MOD name\tCtrl + C");
    }
    EXPECT_EQ(ListViewGetSelectionMark(gLoadOrderList), 1);
    EXPECT_EQ(ClipboardText(), u"A.esp");

    {
        MenuWatcher menu({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});  // "Code excluded player unavailable"
        ASSERT_TRUE(menu.Show([] { RightClick(gLoadOrderList, RowPoint(gLoadOrderList, 1)); }));
        EXPECT_EQ(menu.shown, 1);
    }
    EXPECT_EQ(counts.excluded, 1);

    {
        MenuWatcher menu({});  // closed without a choice
        ASSERT_TRUE(menu.Show([] {
            SetListViewRowSelected(gLoadOrderList, 0, true);
            RightClick(gLoadOrderList, RowPoint(gLoadOrderList, 0));
        }));
        EXPECT_EQ(menu.shown, 1);
    }
    EXPECT_EQ(ClipboardText(), u"A.esp");
    EXPECT_EQ(counts.excluded, 1);
    EXPECT_EQ(counts.dialogs, 0);
}

namespace {

namespace fs = std::filesystem;

// Orvane's main window over scratch games: files written under the scratch folder first,
// the settings made from its path (with "\" at the end), then the given game's tab shown.
class GameWindow : public RunningOrvane {
public:
    using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
    GameWindow(const Files& files, const std::function<std::string(const std::string& base)>& ini, int game)
        : RunningOrvane(Deferred{})
    {
        for (const auto& [path, bytes] : files)
            dir_.Write(path, bytes);
        Start(ini(Base()), "run", InstallBrowserSeams);
        ShowGame(game);
    }
    ~GameWindow()
    {
        if (!gMainWindowHandle)
            return;
        Close();
        gShuttingDown = false;
    }
    std::string Base() const { return PathTextOf(dir_.Path()) + "\\"; }
    // A click on the game's tab.
    void ShowGame(int game)
    {
        if (gMainWindowHandle && gCurrentGame != game) {
            SendMessageW(gForm.GameTabs, TCM_SETCURSEL, WPARAM(game), 0);
            OnGameTabChanged();
        }
    }
    void Write(const std::string& path, std::span<const std::uint8_t> bytes) const { dir_.Write(path, bytes); }
    void Write(const std::string& path, std::string_view text) const { dir_.Write(path, text); }
    std::string Read(const std::string& path) const
    {
        auto bytes = testing_support::ReadAll(dir_.Path() / path);
        return {bytes.begin(), bytes.end()};
    }
    // Closes Orvane (settings saved) and starts it again over the same folders.
    void Restart(const std::function<std::string(const std::string& base)>& ini, int game)
    {
        Close();
        gShuttingDown = false;
        Start(ini(Base()), "run", InstallBrowserSeams);
        ShowGame(game);
    }
    // Empties the game's Data folder.
    void ClearData(const std::string& game) const
    {
        fs::remove_all(dir_.Path() / game / "Data");
        fs::create_directories(dir_.Path() / game / "Data");
    }
};

// A click on an arrow button beside a row of the load-order list, as after selecting it (in
// view: the buttons stand only beside a row the user sees).
void ClickArrow(HWND button, int row)
{
    ListViewEnsureVisible(gLoadOrderList, row, false);
    ListViewSetSelectionMark(gLoadOrderList, row);
    SetListViewRowSelected(gLoadOrderList, row, true);
    Pump();
    ASSERT_TRUE(IsWindowVisible(button));
    SendMessageW(button, BM_CLICK, 0, 0);
    Pump();
}

std::vector<std::uint8_t> TextBytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::string SkyrimIni(const std::string& base)
{
    return "[System]\r\nCodePage=1252\r\n[Options]\r\nGames=1\r\nEasyMode=0\r\n[PathSkyrim]\r\n1=" + base + "game\\\r\n2=" +
           base + "profile\\\r\n";
}

std::string Column(HWND list, int column)
{
    std::string s;
    for (int r = 0; r < ListViewGetItemCount(list); ++r)
        s += (r ? "," : "") + Cell(list, r, column);
    return s;
}

// The rows selected, top first.
std::string SelectedRows(HWND list)
{
    std::string s;
    for (int r = 0; r < ListViewGetItemCount(list); ++r)
        if (ListView_GetItemState(list, r, LVIS_SELECTED))
            s += (s.empty() ? "" : ",") + std::to_string(r);
    return s;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The message boxes of the load-order commands answered with OK, for one scope.
struct AnswerOk {
    std::function<int(const WideText&, UINT, const WideText&)> kept = gLoadOrderMessage;
    std::vector<std::string> asked;
    AnswerOk()
    {
        gLoadOrderMessage = [this](const WideText& text, UINT, const WideText&) {
            asked.push_back(WideToUtf8(text));
            return 0;
        };
    }
    ~AnswerOk() { gLoadOrderMessage = kept; }
    AnswerOk(const AnswerOk&) = delete;
    AnswerOk& operator=(const AnswerOk&) = delete;
};

void WaitForScan()
{
    testing_support::PumpUntil([] { return !ScanActive(); }, 60000);
    ASSERT_FALSE(ScanActive());
}

// Every cell of the scan's records, "|"-joined.
std::string RecordCells()
{
    std::string s;
    for (int i = 0; i < gAllRecordsView.Count(); ++i)
        for (int c = 0; c < 5; ++c)
            s += Narrow(gAllRecordsView.Cell(i, c)) + "|";
    return s;
}

} // namespace

// Masters that the game does not load (not active, or not in Data) keep their rows and
// their "Must" mark but take no index; an active master listed after its dependant loads
// and is no missing master, though the game loads an .esp master after a plain dependant.
TEST(LoadOrderInMainWindow, MastersThatCannotLoadTakeNoIndexAndLaterListedOnesAreNotMissing)
{
    GameWindow window({{"game/Data/A.esp", Plugin({})}, {"profile/plugins.txt", {}}}, SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    struct File {
        std::string name;
        std::vector<std::string> masters;
        std::uint32_t flags = 0;
    };
    struct Case {
        const char* what;
        std::string pluginsTxt;
        std::vector<File> data;
        std::string rows, index, info;  // top row first
        std::string missing;            // the one "Missing master file" line, or none
    } cases[] = {
        {"an inactive master", "Skyrim.esm\nA.esp\nB.esp\n", {{"A.esp", {"M.esm"}}, {"M.esm", {}, 1}, {"B.esp", {}}},
         "B.esp,A.esp,M.esm,Skyrim.esm", "02,01,--,00", ",,Must,[ALL]", "> Missing master file : A.esp -> M.esm"},
        {"a master not in Data", "A.esp\nB.esp\n", {{"A.esp", {"X.esm"}}, {"B.esp", {}}}, "B.esp,A.esp,X.esm,Skyrim.esm",
         "02,01,--,00", ",,Must,[ALL]", "> Missing master file : A.esp -> X.esm"},
        {"a master listed after its dependant", "ItemsMod.esp\nMasterC.esm\n",
         {{"ItemsMod.esp", {"MasterC.esm"}}, {"MasterC.esm", {}, 1}}, "ItemsMod.esp,MasterC.esm,Skyrim.esm", "02,01,00",
         ",,[ALL]", ""},
        {"an .esp master listed after its dependant", "A.esp\nB.esp\n", {{"A.esp", {"B.esp"}}, {"B.esp", {}}},
         "B.esp,A.esp,Skyrim.esm", "02,01,00", ",,[ALL]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.ClearData("game");
        for (const File& f : c.data)
            window.Write("game/Data/" + f.name, Plugin(f.masters, f.flags));
        window.Write("profile/plugins.txt", c.pluginsTxt);
        PressKey(gLoadOrderList, VK_F5);  // "Refresh MOD List"
        EXPECT_EQ(Names(gLoadOrderList), c.rows);
        EXPECT_EQ(Column(gLoadOrderList, 2), c.index);
        EXPECT_EQ(Column(gLoadOrderList, 4), c.info);
        const std::string log = LogText();
        EXPECT_EQ(Count(log, "> Missing master file : "), c.missing.empty() ? 0u : 1u) << log;
        if (!c.missing.empty()) {
            EXPECT_NE(log.find(c.missing), std::string::npos) << log;
        }
    }
}

// The game pulls a master that loads later up to just before its dependant only when the
// dependant is a master file; the plug-ins in between show by their indexes where it went.
TEST(LoadOrderInMainWindow, ALaterMasterMovesUpOnlyBeforeAMasterFile)
{
    GameWindow window({{"game/SkyrimSE.exe", {}}, {"game/Data/A.esp", Plugin({})}, {"profile/plugins.txt", {}}},
                      SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    struct Case {
        const char* what;
        std::string pluginsTxt;
        std::vector<std::pair<std::string, std::vector<std::string>>> data;  // name, masters
        std::string rows, index;                                              // top row first
        std::string late;  // the line saying a master loads after its dependant, or none
    } cases[] = {
        {"an .esm before its later .esm master: moved", "*D.esm\n*P.esm\n*Q.esp\n*M.esm\n",
         {{"D.esm", {"M.esm"}}, {"P.esm", {}}, {"Q.esp", {}}, {"M.esm", {}}}, "Q.esp,P.esm,D.esm,M.esm,Skyrim.esm",
         "04,03,02,01,00", ""},
        {"an .esm before its later .esp master: moved", "*D.esm\n*P.esm\n*Q.esp\n*M.esp\n",
         {{"D.esm", {"M.esp"}}, {"P.esm", {}}, {"Q.esp", {}}, {"M.esp", {}}}, "Q.esp,P.esm,D.esm,M.esp,Skyrim.esm",
         "04,03,02,01,00", ""},
        {"an .esp before its later .esm master: not moved", "*D.esp\n*P.esm\n*M.esm\n*Q.esp\n",
         {{"D.esp", {"M.esm"}}, {"P.esm", {}}, {"M.esm", {}}, {"Q.esp", {}}}, "Q.esp,D.esp,M.esm,P.esm,Skyrim.esm",
         "04,03,02,01,00", ""},
        {"an .esp before its later .esp master: not moved", "*D.esp\n*P.esp\n*M.esp\n",
         {{"D.esp", {"M.esp"}}, {"P.esp", {}}, {"M.esp", {}}}, "M.esp,P.esp,D.esp,Skyrim.esm", "03,02,01,00",
         "> Master loads after the plug-in that needs it : D.esp -> M.esp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.ClearData("game");
        for (const auto& [name, masters] : c.data)
            window.Write("game/Data/" + name, Plugin(masters));
        window.Write("profile/plugins.txt", c.pluginsTxt);
        PressKey(gLoadOrderList, VK_F5);  // "Refresh MOD List"
        EXPECT_EQ(Names(gLoadOrderList), c.rows);
        EXPECT_EQ(Column(gLoadOrderList, 2), c.index);
        const std::string log = LogText();
        EXPECT_EQ(Count(log, "> Master loads after"), c.late.empty() ? 0u : 1u) << log;
        if (!c.late.empty()) {
            EXPECT_NE(log.find(c.late + "\n"), std::string::npos) << log;
        }
        EXPECT_EQ(Count(log, "> Missing master file"), 0u) << log;
    }
}

// The line that a master loads after its dependant, and the one saying why a click changes
// nothing, are in the UI language, whatever the system code page.
TEST(LoadOrderInMainWindow, LoadOrderLinesAreInTheUiLanguage)
{
    struct Case {
        const char* codePage;
        const char* line;
        const char* unchanged;  // after a click on the down arrow beside D.esp, just above the game master
    } cases[] = {
        {"1252", "> Master loads after the plug-in that needs it : D.esp -> M.esp\n",
         "> Load order unchanged : D.esp loads first after the game's own masters already\n"},
        {"936", "> 前置插件在需要它的插件之后加载 : D.esp -> M.esp\n", "> 加载顺序未改变 : D.esp 已紧随游戏自带的主文件之后加载\n"},
        {"950", "> 前置插件在需要它的插件之後載入 : D.esp -> M.esp\n", "> 載入順序未改變 : D.esp 已緊隨遊戲自帶的主檔案之後載入\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        auto ini = [&](const std::string& base) {
            std::string text = SkyrimIni(base);
            return text.replace(text.find("1252"), 4, c.codePage);
        };
        GameWindow window({{"game/SkyrimSE.exe", {}},
                           {"game/Data/D.esp", Plugin({"M.esp"})},
                           {"game/Data/M.esp", Plugin({})},
                           {"profile/plugins.txt", TextBytes("*D.esp\n*M.esp\n")}},
                          ini, 1);
        ASSERT_NE(gMainWindowHandle, nullptr);
        ASSERT_EQ(Names(gLoadOrderList), "M.esp,D.esp,Skyrim.esm");
        EXPECT_NE(LogText().find(c.line), std::string::npos) << LogText();
        ClickArrow(gForm.MoveDownButton, 1);
        EXPECT_NE(LogText().find(c.unchanged), std::string::npos) << LogText();
        EXPECT_EQ(window.Read("profile/plugins.txt"), "*D.esp\n*M.esp\n");
    }
}

// A game master missing from Data is logged at load as a missing master is (label in black,
// file name in red), in the UI language; with the file there, nothing is said.
TEST(LoadOrderInMainWindow, AGameMasterMissingFromDataIsLoggedAtLoadInTheUiLanguage)
{
    struct Case {
        const char* codePage;
        std::u16string label;
    } cases[] = {
        {"1252", u"> Missing game master file : "},
        {"936", u"> 缺少游戏主文件 : "},
        {"950", u"> 缺少遊戲主檔案 : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        auto ini = [&](const std::string& base) {
            std::string text = SkyrimIni(base);
            return text.replace(text.find("1252"), 4, c.codePage);
        };
        GameWindow window({{"game/SkyrimSE.exe", {}}, {"game/Data/A.esp", Plugin({})}, {"profile/plugins.txt", TextBytes("*A.esp\n")}},
                          ini, 1);
        ASSERT_NE(gMainWindowHandle, nullptr);
        ASSERT_EQ(Names(gLoadOrderList), "A.esp,Skyrim.esm");
        const std::string label = Narrow(c.label), log = LogText();
        EXPECT_EQ(Count(log, label + "Skyrim.esm\n"), 1u) << log;
        EXPECT_EQ(log.find("Skyrim.esm"), log.find(label) + label.size()) << log;
        EXPECT_EQ(LogColourAt(std::wstring(c.label.begin(), c.label.end())), kBlack);
        EXPECT_EQ(LogColourAt(L"Skyrim.esm"), kRed);
        EXPECT_LT(log.find(label), log.find("> MOD finished loading.")) << log;

        window.Write("game/Data/Skyrim.esm", Plugin({}, 1));
        PressKey(gLoadOrderList, VK_F5);
        EXPECT_EQ(LogText().find(label), std::string::npos) << LogText();
    }
}

// 953 full plug-ins in Skyrim SE: the last 700 have no index, and one log line says so.
TEST(LoadOrderInMainWindow, PluginsPastTheLastIndexAreLoggedOnce)
{
    GameWindow::Files files{{"game/SkyrimSE.exe", {}}};
    std::string text;
    for (int i = 1; i <= 953; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%04d.esp", i);
        files.push_back({std::string("game/Data/") + name, Plugin({})});
        text += std::string("*") + name + "\r\n";
    }
    files.push_back({"profile/plugins.txt", TextBytes(text)});
    GameWindow window(files, SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    ASSERT_EQ(ListViewGetItemCount(gLoadOrderList), 954);
    EXPECT_EQ(Cell(gLoadOrderList, 954 - 254, 2), "FD");
    EXPECT_EQ(Cell(gLoadOrderList, 954 - 255, 1), "P0254.esp");
    EXPECT_EQ(Cell(gLoadOrderList, 954 - 255, 2), "--");
    const std::string log = LogText();
    EXPECT_EQ(Count(log, "> No load-order index : "), 1u);
    EXPECT_NE(log.find("> No load-order index : 700 plug-ins, the first : P0254.esp -> the game loads no plug-in past FD"),
              std::string::npos)
        << log;
}

// "ESP <- -> ESM" rebuilds the lists: the plug-in loads with the masters now, keeps the
// selection, and a scan after it gives its records the new index.
TEST(LoadOrderInMainWindow, TheMasterFlagRebuildsTheListsAndAScanTakesTheNewIndex)
{
    using namespace plugin_writer;
    const Layout l{};
    HeaderSpec spec;
    spec.masters = {"Skyrim.esm"};
    const Bytes book = Record(l, "BOOK", 0x01000801, ItemData("WBook", "A book", 5));
    GameWindow window({{"game/SkyrimSE.exe", {}},
                       {"game/Data/M.esm", Plugin({}, 1)},
                       {"game/Data/A.esp", Plugin({})},
                       {"game/Data/B.esp", Plugin({})},
                       {"game/Data/W.esp", plugin_writer::Plugin(l, spec, {TopGroup(l, "BOOK", book)})},
                       {"profile/plugins.txt", TextBytes("*M.esm\n*A.esp\n*W.esp\n*B.esp\n")}},
                      SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    ASSERT_EQ(Names(gLoadOrderList), "B.esp,W.esp,A.esp,M.esm,Skyrim.esm");
    ASSERT_EQ(Column(gLoadOrderList, 2), "04,03,02,01,00");
    const auto time = fs::last_write_time(window.Dir().Path() / "game" / "Data" / "W.esp");
    {
        AnswerOk ok;
        MenuWatcher menu({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});  // "ESP <- -> ESM"
        ASSERT_TRUE(menu.Show([] {
            ListViewSetSelectionMark(gLoadOrderList, 1);
            SetListViewRowSelected(gLoadOrderList, 1, true);
            RightClick(gLoadOrderList, RowPoint(gLoadOrderList, 1));
        }));
        ASSERT_EQ(menu.shown, 1);
        ASSERT_EQ(ok.asked.size(), 1u);
    }
    EXPECT_EQ(window.Read("game/Data/W.esp")[8] & 1, 1);
    EXPECT_EQ(fs::last_write_time(window.Dir().Path() / "game" / "Data" / "W.esp"), time);
    EXPECT_EQ(Names(gLoadOrderList), "B.esp,A.esp,W.esp,M.esm,Skyrim.esm");
    EXPECT_EQ(Column(gLoadOrderList, 2), "04,03,02,01,00");
    EXPECT_EQ(ListViewGetSelectionMark(gLoadOrderList), 2);
    EXPECT_EQ(SelectedRows(gLoadOrderList), "2");
    EXPECT_NE(LogText().find("> Type : Master [ESM]"), std::string::npos) << LogText();

    {
        MenuWatcher menu({VK_DOWN, VK_DOWN, VK_RETURN});  // "Search equip info" of the selected row
        ASSERT_TRUE(menu.Show([] { RightClick(gLoadOrderList, RowPoint(gLoadOrderList, 2)); }));
        ASSERT_EQ(menu.shown, 1);
    }
    WaitForScan();
    ASSERT_EQ(gAllRecordsView.Count(), 1);
    // W's own index in the file is 01; it loads at 02 now and loaded at 03 before.
    EXPECT_NE(RecordCells().find("|02000801|"), std::string::npos) << RecordCells();
}

// After a move the moved plug-in stays selected: a second move (a click, then the space
// key on the button) moves it again, and "Num" and the summary are its own.
TEST(LoadOrderInMainWindow, AMovedPluginStaysSelectedAndMovesAgain)
{
    auto authored = [](const char* author) {
        plugin_writer::HeaderSpec spec;
        spec.author = author;
        return plugin_writer::Plugin(plugin_writer::Layout{}, spec, {});
    };
    GameWindow window({{"game/Data/A.esp", authored("Author A")},
                       {"game/Data/B.esp", authored("Author B")},
                       {"game/Data/C.esp", authored("Author C")},
                       {"profile/plugins.txt", TextBytes("A.esp\nB.esp\nC.esp\n")}},
                      SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    ASSERT_EQ(Names(gLoadOrderList), "C.esp,B.esp,A.esp,Skyrim.esm");
    ListViewSetSelectionMark(gLoadOrderList, 2);
    SetListViewRowSelected(gLoadOrderList, 2, true);
    Pump();
    ASSERT_TRUE(IsWindowVisible(gForm.MoveUpButton));
    SendMessageW(gForm.MoveUpButton, BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(Names(gLoadOrderList), "C.esp,A.esp,B.esp,Skyrim.esm");
    EXPECT_EQ(Column(gLoadOrderList, 2), "03,02,01,00");
    EXPECT_EQ(Column(gLoadOrderList, 3), "3,2,1,0");
    EXPECT_EQ(ListViewGetSelectionMark(gLoadOrderList), 1);
    EXPECT_EQ(SelectedRows(gLoadOrderList), "1");
    EXPECT_NE(LogText().find("> Created By : Author A"), std::string::npos) << LogText();
    EXPECT_TRUE(IsWindowVisible(gForm.MoveUpButton));

    PressKey(gForm.MoveUpButton, VK_SPACE);
    EXPECT_EQ(Names(gLoadOrderList), "A.esp,C.esp,B.esp,Skyrim.esm");
    EXPECT_EQ(SelectedRows(gLoadOrderList), "0");
    // The first edition's file without the game master stays so, with its line ends.
    EXPECT_EQ(window.Read("profile/plugins.txt"), "B.esp\nC.esp\nA.esp\n");

    SendMessageW(gForm.MoveDownButton, BM_CLICK, 0, 0);
    SendMessageW(gForm.MoveDownButton, BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(Names(gLoadOrderList), "C.esp,B.esp,A.esp,Skyrim.esm");
    EXPECT_EQ(SelectedRows(gLoadOrderList), "2");
    EXPECT_EQ(Column(gLoadOrderList, 3), "3,2,1,0");
    EXPECT_NE(LogText().find("> Created By : Author A"), std::string::npos) << LogText();
}

// A tab whose game is not found shows empty lists, whatever plugins.txt says; a folder of
// another game (its program there, not this game's) is not this game's.
TEST(LoadOrderInMainWindow, ATabWithNoGameFolderShowsEmptyLists)
{
    GameWindow window({{"skyrim/TESV.exe", {}},
                       {"skyrim/Data/Skyrim.esm", Plugin({}, 1)},
                       {"skyrim/Data/A.esp", Plugin({})},
                       {"nogame/readme.txt", {}},
                       {"profile/plugins.txt", TextBytes("*A.esp\n")}},
                      [](const std::string& base) {
                          return "[System]\r\nCodePage=1252\r\n[Options]\r\nGames=0\r\nEasyMode=0\r\n[PathFallout4]\r\n1=" +
                                 base + "nogame\\\r\n2=" + base + "profile\\\r\n[PathFallout3]\r\n1=" + base +
                                 "skyrim\\\r\n2=" + base + "profile\\\r\n[PathSkyrim]\r\n1=" + base + "skyrim\\\r\n2=" +
                                 base + "profile\\\r\n";
                      },
                      0);
    ASSERT_NE(gMainWindowHandle, nullptr);
    struct Case {
        int game;
        const char* rows;
        const char* others;
    } cases[] = {
        {0, "", ""},                   // Fallout 4: no Data folder
        {3, "", ""},                   // Fallout 3 pointed at Skyrim's folder
        {1, "A.esp,Skyrim.esm", ""},   // Skyrim there
        {0, "", ""},                   // and back: nothing of Skyrim stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        window.ShowGame(c.game);
        ASSERT_EQ(gCurrentGame, c.game);
        EXPECT_EQ(Names(gLoadOrderList), c.rows);
        EXPECT_EQ(Names(gOtherPluginList), c.others);
        if (!*c.rows) {
            EXPECT_NE(LogText().find("-> Not found, set the game's folder in Orvane.ini: [Path" + gCurrentGameId + "] 1="),
                      std::string::npos)
                << LogText();
        }
        // The status line says so while the game is not found, and no longer once it is.
        EXPECT_EQ(Narrow(gStatusArea->Text(true).Str()), *c.rows ? "" : "Game folder not found: set it in Advanced > Options");
    }
}

// The figures of a scan beside the detail tabs belong to the game scanned: a tab with no
// game shows only why, with the version beside it, and the scanned tab shows its own again.
TEST(LoadOrderInMainWindow, EachTabShowsOnlyTheFiguresOfItsOwnScan)
{
    GameWindow window({{"skyrim/TESV.exe", {}},
                       {"skyrim/Data/Skyrim.esm", Plugin({}, 1)},
                       {"skyrim/Data/A.esp", Plugin({})},
                       {"profile/plugins.txt", TextBytes("*A.esp\n")}},
                      [](const std::string& base) {
                          return "[System]\r\nCodePage=1252\r\n[Options]\r\nGames=1\r\nEasyMode=0\r\n[PathSkyrim]\r\n1=" +
                                 base + "skyrim\\\r\n2=" + base + "profile\\\r\n";
                      },
                      1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    ASSERT_EQ(Names(gLoadOrderList), "A.esp,Skyrim.esm");
    const std::string version = Narrow(gStatusArea->Text(false).Str());
    ASSERT_EQ(version, "2.1 - 2016/7/21");
    SetListViewCheckState(gLoadOrderList, RowOf(gLoadOrderList, "A.esp"), true, 2);
    ASSERT_TRUE(StartScan(ScanRequestFromLists(true)));
    WaitForScan();
    const std::string skyrimFigures = Narrow(gStatusArea->Text(false).Str());
    EXPECT_NE(skyrimFigures.find("MODs:1"), std::string::npos) << skyrimFigures;
    struct Case {
        int game;
        const char* left;
        std::string right;
    } const cases[] = {
        {0, "Game folder not found: set it in Advanced > Options", version},  // Fallout 4: no folder set
        {1, "", skyrimFigures},
        {4, "Game folder not found: set it in Advanced > Options", version},  // Oblivion: none either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        window.ShowGame(c.game);
        ASSERT_EQ(gCurrentGame, c.game);
        EXPECT_EQ(Narrow(gStatusArea->Text(true).Str()), c.left);
        EXPECT_EQ(Narrow(gStatusArea->Text(false).Str()), c.right);
        if (*c.left) {
            EXPECT_EQ(WindowText(gForm.StatusArea).find("MODs:"), std::string::npos) << WindowText(gForm.StatusArea);
        }
    }
}

// How wide the status area draws a text.
int StatusTextWidth(const WideText& text)
{
    HDC dc = GetDC(gForm.StatusArea);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(gForm.StatusArea, WM_GETFONT, 0, 0)));
    const std::wstring wide = text.WStr();
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(gForm.StatusArea, dc);
    return size.cx;
}

std::u16string ToolbarButtonText(HWND bar, int command)
{
    wchar_t buffer[128]{};
    SendMessageW(bar, TB_GETBUTTONTEXTW, WPARAM(command), LPARAM(buffer));
    return WideText::FromWide(buffer).Str();
}

// The first start is in the easy view, which has no log and no Options button: with no game
// found the status line says why the list is empty, in the UI language, naming the buttons
// that lead to the setting as the tools toolbar captions them.
TEST(LoadOrderInMainWindow, AFirstStartWithNoGameSaysWhyOnTheStatusLine)
{
    struct Case {
        const char* codePage;
        std::u16string_view text;
    };
    const Case cases[] = {
        {"1252", u"Game folder not found: set it in Advanced > Options"},
        {"936", u"未找到游戏目录：请在“高级模式”>“设置选项”中设置"},
        {"950", u"未找到遊戲目錄：請在「高級模式」>「設置選項」中設置"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        RunningOrvane orvane("[System]\r\nCodePage=" + std::string(c.codePage) + "\r\n", "run", InstallBrowserSeams);
        ASSERT_NE(gMainWindowHandle, nullptr);
        EXPECT_EQ(gEasyMode, 1);
        EXPECT_EQ(ListViewGetItemCount(gLoadOrderList), 0);
        EXPECT_EQ(gStatusArea->Text(true).Str(), c.text);
        EXPECT_EQ(gStatusArea->Colour(true), kRed);
        // Shown whole, clear of the version at the right and of every control beside it.
        EXPECT_TRUE(IsWindowVisible(gForm.StatusArea));
        EXPECT_LT(4 + StatusTextWidth(gStatusArea->Text(true)), gStatusArea->RightTextLeft());
        if (std::string(c.codePage) == "936") {
            for (int command : {1, 2}) {
                std::u16string caption = ToolbarButtonText(gToolsToolbar, command);
                caption.erase(0, caption.find_first_not_of(u' '));
                caption.erase(caption.find_last_not_of(u' ') + 1);
                EXPECT_NE(c.text.find(caption), std::u16string_view::npos) << command;
            }
        }
    }
}

namespace {

// The games' ids by tab, known before Orvane's start fills its game table.
constexpr const char* kGameIdsByTab[] = {"Fallout4", "Skyrim", "FalloutNV", "Fallout3", "Oblivion"};

// Settings naming a scratch game folder and plugins.txt folder for each game given, the
// first of them the tab shown first.
std::function<std::string(const std::string&)> GamesIni(std::vector<int> games, const char* codePage = "1252")
{
    return [games, codePage](const std::string& base) {
        std::string ini = std::string("[System]\r\nCodePage=") + codePage + "\r\n[Options]\r\nGames=" +
                          std::to_string(games.front()) + "\r\nEasyMode=0\r\n";
        for (int g : games) {
            const std::string id = kGameIdsByTab[g];
            ini += "[Path" + id + "]\r\n1=" + base + id + "\\\r\n2=" + base + id + "\\profile\\\r\n";
        }
        return ini;
    };
}

std::size_t CarriageReturns(const std::string& text)
{
    return std::size_t(std::count(text.begin(), text.end(), '\r'));
}

// The lines of a text (LF ends, any CR kept), sorted.
std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

void SetWriteTime(const fs::path& file, std::chrono::hours age)
{
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

} // namespace

// Oblivion, New Vegas and Fallout 3 load by file time with the same master rules as the
// list: the log says the times disagree only when they give another order than the one shown,
// in the UI language.
TEST(LoadOrderInMainWindow, FileTimeGamesSayTheTimesDisagreeOnlyWhenTheyGiveAnotherOrder)
{
    struct Case {
        int game;
        const char* codePage;
        const char* line;
    } cases[] = {
        {4, "1252",
         "> The game loads plug-ins by file time (masters first): their times do not follow plugins.txt; no file time "
         "was changed.\n"},
        {2, "936", "> 游戏按文件时间加载插件（前置插件在先）：其时间与 plugins.txt 的顺序不符；未改动任何文件时间。\n"},
        {3, "950", "> 遊戲按檔案時間載入插件（前置插件在先）：其時間與 plugins.txt 的順序不符；未改動任何檔案時間。\n"},
    };
    for (const Case& c : cases) {
        const std::string id = kGameIdsByTab[c.game];
        SCOPED_TRACE(id);
        // D.esm needs M.esm, which plugins.txt lists after it: the list moves it up.
        GameWindow window({{id + "/Data/D.esm", Plugin({"M.esm"}, 1)},
                           {id + "/Data/X.esm", Plugin({}, 1)},
                           {id + "/Data/M.esm", Plugin({}, 1)},
                           {id + "/Data/A.esp", Plugin({})},
                           {id + "/Data/B.esp", Plugin({})},
                           {id + "/profile/plugins.txt", TextBytes("D.esm\r\nX.esm\r\nM.esm\r\nA.esp\r\nB.esp\r\n")}},
                          GamesIni({c.game}, c.codePage), c.game);
        ASSERT_NE(gMainWindowHandle, nullptr);
        const fs::path data = window.Dir().Path() / id / "Data";
        struct Times {
            const char* what;
            std::vector<const char*> oldestFirst;
            bool said;
        } times[] = {
            {"one hour apart in plugins.txt's order", {"D.esm", "X.esm", "M.esm", "A.esp", "B.esp"}, false},
            {"in the order shown", {"M.esm", "D.esm", "X.esm", "A.esp", "B.esp"}, false},
            {"two plug-ins the other way round", {"D.esm", "X.esm", "M.esm", "B.esp", "A.esp"}, true},
            {"a master older than the one moved up", {"X.esm", "D.esm", "M.esm", "A.esp", "B.esp"}, true},
        };
        for (const Times& t : times) {
            SCOPED_TRACE(t.what);
            for (std::size_t i = 0; i < t.oldestFirst.size(); ++i)
                SetWriteTime(data / t.oldestFirst[i], std::chrono::hours(10 - int(i)));
            PressKey(gLoadOrderList, VK_F5);  // "Refresh MOD List"
            EXPECT_EQ(Names(gLoadOrderList), "B.esp,A.esp,X.esm,D.esm,M.esm," + GameMasterName(id));
            const std::string log = LogText();
            EXPECT_EQ(Count(log, c.line), t.said ? 1u : 0u) << log;
            EXPECT_NE(log.find("> MOD finished loading."), std::string::npos) << log;
        }
    }
}

// An edit rewrites plugins.txt with the line ends it had, and without a last line end when
// it had none, also after edits that took every plug-in out left nothing to tell them by
// (the first edition keeps no line for a plug-in taken out).
TEST(LoadOrderInMainWindow, AnEditKeepsThePluginsTxtLineEnds)
{
    GameWindow window({{"Skyrim/SkyrimSE.exe", {}},
                       {"Skyrim/Data/A.esp", Plugin({})},
                       {"Skyrim/Data/B.esp", Plugin({})},
                       {"Skyrim/Data/C.esp", Plugin({})},
                       {"Skyrim/profile/plugins.txt", {}},
                       {"Oblivion/Data/A.esp", Plugin({})},
                       {"Oblivion/Data/B.esp", Plugin({})},
                       {"Oblivion/Data/C.esp", Plugin({})},
                       {"Oblivion/profile/plugins.txt", {}}},
                      GamesIni({1, 4}), 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    // Puts the other plug-in back into the load order, as its row and arrow button do.
    auto putBack = [](const char* name) {
        PressKey(gLoadOrderList, 'S', {VK_CONTROL});  // "Show other MOD"
        const int row = RowOf(gOtherPluginList, name);
        ListViewSetSelectionMark(gOtherPluginList, row);
        SetListViewRowSelected(gOtherPluginList, row, true);
        Pump();
        SendMessageW(gForm.MoveToListButton, BM_CLICK, 0, 0);
        Pump();
        PressKey(gOtherPluginList, 'S', {VK_CONTROL});
    };
    struct Case {
        const char* what;
        int game;
        const char* program;  // Skyrim: the edition
        std::string file, afterMove, afterRemove;
        std::string putBack;  // once every plug-in was taken out, A.esp put back
    } cases[] = {
        {"LF", 1, "SkyrimSE.exe", "*A.esp\n*B.esp\n*C.esp\n", "*A.esp\n*C.esp\n*B.esp\n", "*A.esp\n*C.esp\nB.esp\n",
         "*A.esp\nC.esp\nB.esp\n"},
        {"CR LF", 1, "SkyrimSE.exe", "*A.esp\r\n*B.esp\r\n*C.esp\r\n", "*A.esp\r\n*C.esp\r\n*B.esp\r\n",
         "*A.esp\r\n*C.esp\r\nB.esp\r\n", "*A.esp\r\nC.esp\r\nB.esp\r\n"},
        {"no last line end", 1, "SkyrimSE.exe", "*A.esp\n*B.esp\n*C.esp", "*A.esp\n*C.esp\n*B.esp",
         "*A.esp\n*C.esp\nB.esp", "*A.esp\nC.esp\nB.esp"},
        {"LF, first edition", 1, "TESV.exe", "A.esp\nB.esp\nC.esp\n", "A.esp\nC.esp\nB.esp\n", "A.esp\nC.esp\n",
         "A.esp\n"},
        {"no last line end, first edition", 1, "TESV.exe", "A.esp\nB.esp\nC.esp", "A.esp\nC.esp\nB.esp",
         "A.esp\nC.esp", "A.esp"},
        {"LF, Oblivion", 4, nullptr, "Oblivion.esm\nA.esp\nB.esp\nC.esp\n", "Oblivion.esm\nA.esp\nC.esp\nB.esp\n",
         "Oblivion.esm\nA.esp\nC.esp\n", "Oblivion.esm\nA.esp\n"},
        {"no last line end, Oblivion", 4, nullptr, "Oblivion.esm\nA.esp\nB.esp\nC.esp",
         "Oblivion.esm\nA.esp\nC.esp\nB.esp", "Oblivion.esm\nA.esp\nC.esp", "Oblivion.esm\nA.esp"},
        {"none yet: the games' CR LF", 4, nullptr, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.ShowGame(c.game);
        if (c.program) {
            fs::remove(window.Dir().Path() / "Skyrim" / "SkyrimSE.exe");
            fs::remove(window.Dir().Path() / "Skyrim" / "TESV.exe");
            window.Write(std::string("Skyrim/") + c.program, std::string_view());
        }
        const std::string txt = gCurrentGameId + "/profile/plugins.txt";
        if (c.file.empty()) {
            fs::remove(window.Dir().Path() / txt);
            PressKey(gLoadOrderList, VK_F5);
            putBack("A.esp");
            putBack("B.esp");
            EXPECT_EQ(window.Read(txt), "Oblivion.esm\r\nA.esp\r\nB.esp\r\n");
            continue;
        }
        window.Write(txt, c.file);
        PressKey(gLoadOrderList, VK_F5);
        ASSERT_EQ(Names(gLoadOrderList), "C.esp,B.esp,A.esp," + GameMasterName(gCurrentGameId));
        ClickArrow(gForm.MoveUpButton, 1);  // B after C
        EXPECT_EQ(window.Read(txt), c.afterMove);
        ClickArrow(gForm.RemoveFromListButton, 0);  // B out
        EXPECT_EQ(window.Read(txt), c.afterRemove);
        while (ListViewGetItemCount(gLoadOrderList) > 1)
            ClickArrow(gForm.RemoveFromListButton, 0);
        putBack("A.esp");
        EXPECT_EQ(window.Read(txt), c.putBack);
        EXPECT_EQ(Names(gLoadOrderList), "A.esp," + GameMasterName(gCurrentGameId));
    }
}

namespace {

// The real Skyrim SE list of 1,024 lines (LF ends) and a stub plug-in in Data for each of
// its 967 active lines (with inactive: for its other 57 lines too), with the masters given
// (name -> its masters).
std::string RealSkyrimSeList()
{
    auto bytes = testing_support::ReadAll(testing_support::RealDataDir() / "loadorders/sse-1024-lines-plugins.txt");
    return {bytes.begin(), bytes.end()};
}

GameWindow::Files RealSkyrimSeFiles(const std::map<std::string, std::vector<std::string>>& masters = {},
                                    bool inactive = false)
{
    const std::string list = RealSkyrimSeList();
    GameWindow::Files files{{"game/SkyrimSE.exe", {}}, {"profile/plugins.txt", TextBytes(list)}};
    for (const std::string& line : SortedLines(list))
        if (line.starts_with("*") || (inactive && !line.empty() && !line.starts_with("#"))) {
            const std::string name = line.starts_with("*") ? line.substr(1) : line;
            auto named = masters.find(name);
            files.push_back({"game/Data/" + name, Plugin(named == masters.end() ? std::vector<std::string>{} : named->second)});
        }
    return files;
}

} // namespace

TEST(LoadOrderInMainWindow, TheRealLfListKeepsItsLineEndsAndSizeThroughAMoveAndATakeOut)
{
    ORV_REQUIRE_REALDATA("loadorders/sse-1024-lines-plugins.txt");
    const std::string original = RealSkyrimSeList();
    ASSERT_EQ(original.size(), 30408u);
    ASSERT_EQ(CarriageReturns(original), 0u);
    GameWindow window(RealSkyrimSeFiles(), SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    ASSERT_EQ(ListViewGetItemCount(gLoadOrderList), 968);  // 967 "*" lines and the game master
    const std::string top = Cell(gLoadOrderList, 0, 1), second = Cell(gLoadOrderList, 1, 1);

    ClickArrow(gForm.MoveUpButton, 1);
    std::string now = window.Read("profile/plugins.txt");
    EXPECT_EQ(now.size(), 30408u);
    EXPECT_EQ(CarriageReturns(now), 0u);
    EXPECT_EQ(SortedLines(now), SortedLines(original));
    EXPECT_TRUE(now.ends_with("\n*" + second + "\n")) << now.substr(now.size() - 200);
    EXPECT_NE(now.find("\n*" + top + "\n*" + second + "\n"), std::string::npos);

    ClickArrow(gForm.RemoveFromListButton, 0);  // the one moved, now unticked
    now = window.Read("profile/plugins.txt");
    EXPECT_EQ(now.size(), 30407u);
    EXPECT_EQ(CarriageReturns(now), 0u);
    EXPECT_NE(now.find("\n" + second + "\n"), std::string::npos);
}

// The real list with a master link it has in the game (BSHeartland.esm needs BSAssets.esm,
// the line before it): after each move every row and index is what a refresh shows. Up on
// Campfire.esm, which no plug-in needs, swaps two indexes; up on BSAssets.esm changes none,
// the game loading it before its dependant whatever the file says, and the log says so.
TEST(LoadOrderInMainWindow, TheRealListShowsTheGamesOrderRightAfterEveryMove)
{
    ORV_REQUIRE_REALDATA("loadorders/sse-1024-lines-plugins.txt");
    GameWindow window(RealSkyrimSeFiles({{"BSHeartland.esm", {"BSAssets.esm"}}}), SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    ASSERT_EQ(ListViewGetItemCount(gLoadOrderList), 968);
    auto shown = [] { return Names(gLoadOrderList) + "|" + Column(gLoadOrderList, 2); };
    struct Case {
        const char* moved;
        const char* above;  // the row above it, which it passes in the file
        bool followed;
    } cases[] = {{"Campfire.esm", "Falskaar.esm", true}, {"BSAssets.esm", "BSHeartland.esm", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        const int row = RowOf(gLoadOrderList, c.moved);
        ASSERT_EQ(Cell(gLoadOrderList, row - 1, 1), c.above);
        const std::string before = shown(), index = Cell(gLoadOrderList, row, 2), aboveIndex = Cell(gLoadOrderList, row - 1, 2);
        ClickArrow(gForm.MoveUpButton, row);
        EXPECT_NE(window.Read("profile/plugins.txt").find("\n*" + std::string(c.above) + "\n*" + c.moved + "\n"),
                  std::string::npos);
        const int now = RowOf(gLoadOrderList, c.moved);
        EXPECT_EQ(now, c.followed ? row - 1 : row);
        EXPECT_EQ(Cell(gLoadOrderList, now, 2), c.followed ? aboveIndex : index);
        EXPECT_EQ(ListViewGetSelectionMark(gLoadOrderList), now);
        if (!c.followed) {
            EXPECT_EQ(shown(), before);
        }
        EXPECT_EQ(Count(LogText(), "> Master loads before the master file that needs it, not where plugins.txt lists it : "
                                   "BSHeartland.esm -> BSAssets.esm\n"),
                  c.followed ? 0u : 1u)
            << LogText();
        const std::string moved = shown();
        PressKey(gLoadOrderList, VK_F5);
        EXPECT_EQ(shown(), moved);
    }
}

// The first edition (TESV.exe) and the Special Edition load Skyrim.esm and Update.esm by
// themselves: a move writes neither where the file had none, keeps those it had in place,
// and never puts the game master after another plug-in.
TEST(LoadOrderInMainWindow, ASkyrimMoveWritesNoLineTheFileDidNotHave)
{
    GameWindow window({{"game/TESV.exe", {}},
                       {"game/Data/Skyrim.esm", Plugin({}, 1)},
                       {"game/Data/Update.esm", Plugin({"Skyrim.esm"}, 1)},
                       {"game/Data/A.esp", Plugin({})},
                       {"game/Data/B.esp", Plugin({})},
                       {"profile/plugins.txt", {}}},
                      SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    struct Case {
        const char* program;
        std::string file, afterMove;
    } cases[] = {
        {"TESV.exe", "Update.esm\r\nA.esp\r\nB.esp\r\n", "Update.esm\r\nB.esp\r\nA.esp\r\n"},
        {"TESV.exe", "A.esp\r\nB.esp\r\n", "B.esp\r\nA.esp\r\n"},
        {"TESV.exe", "Skyrim.esm\r\nA.esp\r\nB.esp\r\n", "Skyrim.esm\r\nB.esp\r\nA.esp\r\n"},
        {"TESV.exe", "Skyrim.esm\r\nUpdate.esm\r\nA.esp\r\nB.esp\r\n", "Skyrim.esm\r\nUpdate.esm\r\nB.esp\r\nA.esp\r\n"},
        {"TESV.exe", "Update.esm\r\nSkyrim.esm\r\nA.esp\r\nB.esp\r\n", "Skyrim.esm\r\nUpdate.esm\r\nB.esp\r\nA.esp\r\n"},
        {"TESV.exe", "A.esp\r\nUpdate.esm\r\nB.esp\r\n", "B.esp\r\nA.esp\r\nUpdate.esm\r\n"},
        {"SkyrimSE.exe", "*Update.esm\r\n*A.esp\r\n*B.esp\r\n", "*Update.esm\r\n*B.esp\r\n*A.esp\r\n"},
        {"SkyrimSE.exe", "*A.esp\r\n*B.esp\r\n", "*B.esp\r\n*A.esp\r\n"},
        {"SkyrimSE.exe", "*Skyrim.esm\r\n*Update.esm\r\n*A.esp\r\n*B.esp\r\n",
         "*Skyrim.esm\r\n*Update.esm\r\n*B.esp\r\n*A.esp\r\n"},
        {"SkyrimSE.exe", "*Update.esm\r\n*Skyrim.esm\r\n*A.esp\r\n*B.esp\r\n",
         "*Skyrim.esm\r\n*Update.esm\r\n*B.esp\r\n*A.esp\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.file);
        fs::remove(window.Dir().Path() / "game" / "TESV.exe");
        fs::remove(window.Dir().Path() / "game" / "SkyrimSE.exe");
        window.Write(std::string("game/") + c.program, std::string_view());
        window.Write("profile/plugins.txt", c.file);
        PressKey(gLoadOrderList, VK_F5);
        ASSERT_EQ(Names(gLoadOrderList), "B.esp,A.esp,Update.esm,Skyrim.esm");
        ClickArrow(gForm.MoveUpButton, 1);
        EXPECT_EQ(Names(gLoadOrderList), "A.esp,B.esp,Update.esm,Skyrim.esm");
        EXPECT_EQ(window.Read("profile/plugins.txt"), c.afterMove);
    }
}

// A move is shown as the game loads the file it wrote, as a refresh shows it: a master moved
// past the master file that needs it (or that one moved before its master) stays just
// before it, and the log says so with the load's own line. The check marks and the selection
// go with the plug-ins, and a scan right after the move gives their records the game's index.
TEST(LoadOrderInMainWindow, AMoveTheGameDoesNotFollowShowsTheGamesOrderAtOnce)
{
    using namespace plugin_writer;
    const Layout l{};
    auto master = [&](std::vector<std::string> masters, std::uint32_t book) {
        HeaderSpec spec;
        spec.flags = 1;
        spec.masters = std::move(masters);
        return plugin_writer::Plugin(l, spec, {TopGroup(l, "BOOK", Record(l, "BOOK", book, ItemData("Book", "A book", 5)))});
    };
    const std::string start = "*Blank.esm\n*Blank - Different.esm\n*Blank - Master Dependent.esm\n*Blank.esp\n";
    GameWindow window({{"game/SkyrimSE.exe", {}},
                       {"game/Data/Skyrim.esm", Plugin({}, 1)},
                       {"game/Data/Update.esm", Plugin({}, 1)},
                       {"game/Data/Dawnguard.esm", Plugin({}, 1)},
                       {"game/Data/Blank.esm", master({"Skyrim.esm"}, 0x01000CF0)},
                       {"game/Data/Blank - Different.esm", master({"Skyrim.esm"}, 0x01000CE0)},
                       {"game/Data/Blank - Master Dependent.esm", master({"Skyrim.esm", "Blank.esm"}, 0x02000CEA)},
                       {"game/Data/Blank.esp", Plugin({})},
                       {"profile/plugins.txt", TextBytes(start)}},
                      SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    const std::string pulled = "> Master loads before the master file that needs it, not where plugins.txt lists it : "
                               "Blank - Master Dependent.esm -> Blank.esm\n";
    struct Case {
        const char* what;
        const char* moved;
        HWND button;
        std::string file;                // after the second press
        std::string rows;                // top row first; "0x" reads 06 down to 00 throughout
        std::string blankId, dependantId;  // the records' FormIDs in a scan
    } cases[] = {
        {"the master up past its dependant", "Blank.esm", gForm.MoveUpButton,
         "*Blank - Different.esm\n*Blank - Master Dependent.esm\n*Blank.esm\n*Blank.esp\n",
         "Blank.esp,Blank - Master Dependent.esm,Blank.esm,Blank - Different.esm,Dawnguard.esm,Update.esm,Skyrim.esm",
         "04000CF0", "05000CEA"},
        {"the dependant down past its master", "Blank - Master Dependent.esm", gForm.MoveDownButton,
         "*Blank - Master Dependent.esm\n*Blank.esm\n*Blank - Different.esm\n*Blank.esp\n",
         "Blank.esp,Blank - Different.esm,Blank - Master Dependent.esm,Blank.esm,Dawnguard.esm,Update.esm,Skyrim.esm",
         "03000CF0", "04000CEA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.Write("profile/plugins.txt", start);
        PressKey(gLoadOrderList, VK_F5);
        ASSERT_EQ(Names(gLoadOrderList),
                  "Blank.esp,Blank - Master Dependent.esm,Blank - Different.esm,Blank.esm,Dawnguard.esm,Update.esm,Skyrim.esm");
        ASSERT_EQ(Column(gLoadOrderList, 2), "06,05,04,03,02,01,00");
        SetListViewCheckState(gLoadOrderList, 1, true, 2);
        SetListViewCheckState(gLoadOrderList, 3, true, 2);
        ClickArrow(c.button, RowOf(gLoadOrderList, c.moved));  // followed: past Blank - Different.esm
        for (int press = 2; press <= 3; ++press) {
            SCOPED_TRACE(press);
            SendMessageW(c.button, BM_CLICK, 0, 0);  // the moved plug-in is still selected
            Pump();
            EXPECT_EQ(window.Read("profile/plugins.txt"), c.file);
            EXPECT_EQ(Names(gLoadOrderList), c.rows);
            EXPECT_EQ(Column(gLoadOrderList, 2), "06,05,04,03,02,01,00");
            ASSERT_EQ(SelectedRows(gLoadOrderList), std::to_string(ListViewGetSelectionMark(gLoadOrderList)));
            EXPECT_EQ(Cell(gLoadOrderList, ListViewGetSelectionMark(gLoadOrderList), 1), c.moved);
            EXPECT_EQ(Checks(gLoadOrderList), c.moved == std::string("Blank.esm") ? ".xx...." : "..xx...");
            EXPECT_EQ(Count(LogText(), pulled), 1u) << LogText();
        }
        const std::string rows = Names(gLoadOrderList), index = Column(gLoadOrderList, 2);
        PressKey(gLoadOrderList, VK_RETURN, {VK_CONTROL});  // "Search all selected MOD": the two checked
        WaitForScan();
        EXPECT_NE(RecordCells().find("|" + c.blankId + "|"), std::string::npos) << RecordCells();
        EXPECT_NE(RecordCells().find("|" + c.dependantId + "|"), std::string::npos) << RecordCells();
        PressKey(gLoadOrderList, VK_F5);  // a refresh shows the same, and logs the same line
        EXPECT_EQ(Names(gLoadOrderList), rows);
        EXPECT_EQ(Column(gLoadOrderList, 2), index);
        EXPECT_EQ(Count(LogText(), pulled), 1u) << LogText();
    }
}

namespace {

// The load-order row beside the middle of each arrow button as the user sees them: up,
// take-out, down; "-" for a hidden button.
std::string ArrowRows()
{
    auto rowOf = [](HWND button) -> std::string {
        if (!IsWindowVisible(button))
            return "-";
        RECT b{};
        GetWindowRect(button, &b);
        POINT middle{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        ScreenToClient(gLoadOrderList, &middle);
        for (int r = 0, n = ListViewGetItemCount(gLoadOrderList); r < n; ++r) {
            RECT row{};
            ListView_GetItemRect(gLoadOrderList, r, &row, LVIR_BOUNDS);
            if (middle.y >= row.top && middle.y < row.bottom)
                return std::to_string(r);
        }
        return "?";
    };
    return rowOf(gForm.MoveUpButton) + "," + rowOf(gForm.RemoveFromListButton) + "," + rowOf(gForm.MoveDownButton);
}

// Whether each shown arrow button shows on the screen the face it draws, where its frame does
// not cut it off: a moved window keeps the pixels of its old place until it draws again.
bool ArrowsShowTheirOwnFaces()
{
    for (HWND button : {gForm.MoveUpButton, gForm.RemoveFromListButton, gForm.MoveDownButton}) {
        if (!IsWindowVisible(button))
            continue;
        UpdateWindow(button);
        const testing_support::ClientPicture own(button);
        testing_support::Picture seen(own.Width(), own.Height());
        HDC screen = GetDC(button);
        BitBlt(seen.Dc(), 0, 0, own.Width(), own.Height(), screen, 0, 0, SRCCOPY);
        ReleaseDC(button, screen);
        GdiFlush();
        RECT shown{0, 0, own.Width(), own.Height()}, frame{};
        GetClientRect(GetParent(button), &frame);
        MapWindowPoints(GetParent(button), button, reinterpret_cast<POINT*>(&frame), 2);
        IntersectRect(&shown, &shown, &frame);
        for (int y = shown.top; y < shown.bottom; ++y)
            for (int x = shown.left; x < shown.right; ++x)
                if (own.At(x, y) != seen.At(x, y))
                    return false;
    }
    return true;
}

// The rows area of a list on the screen: its client area below the header.
RECT RowsArea(HWND list)
{
    RECT area{};
    GetClientRect(list, &area);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&area), 2);
    RECT header{};
    if (HWND h = ListView_GetHeader(list); h && IsWindowVisible(h) && GetWindowRect(h, &header))
        area.top = std::max(area.top, header.bottom);
    return area;
}

RECT ScreenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Whether a point of the screen shows the control in front of its siblings (windows of other
// programs on the display aside).
bool InFrontAt(HWND control, POINT at)
{
    HWND parent = GetParent(control);
    ScreenToClient(parent, &at);
    return ChildWindowFromPointEx(parent, at, CWP_SKIPINVISIBLE) == control;
}

// Whether a button beside a list's header lies within the list's client width (clear of its
// scroll bar) and in front there.
testing::AssertionResult StandsInsideTheListsWidth(HWND button, HWND list)
{
    const RECT area = RowsArea(list), r = ScreenRect(button);
    if (r.left < area.left || r.right > area.right)
        return testing::AssertionFailure() << "x " << r.left << "-" << r.right << " outside the list's client area "
                                           << area.left << "-" << area.right;
    for (POINT corner : {POINT{r.left, r.top}, POINT{r.right - 1, r.bottom - 1}})
        if (!InFrontAt(button, corner))
            return testing::AssertionFailure() << "covered at " << corner.x << "," << corner.y;
    return testing::AssertionSuccess();
}

// Whether each arrow button shown lies whole inside the shown list's rows area and in front
// there, so that a click anywhere on it reaches it.
bool ShownArrowsWholeInside()
{
    const RECT area = RowsArea(OtherPluginListShown() ? gOtherPluginList : gLoadOrderList);
    for (HWND button : {gForm.MoveUpButton, gForm.RemoveFromListButton, gForm.MoveDownButton, gForm.MoveToListButton}) {
        if (!IsWindowVisible(button))
            continue;
        RECT r{}, inside{};
        GetWindowRect(button, &r);
        IntersectRect(&inside, &r, &area);
        if (!EqualRect(&inside, &r))
            return false;
        for (POINT corner : {POINT{r.left, r.top}, POINT{r.right - 1, r.top}, POINT{r.left, r.bottom - 1},
                             POINT{r.right - 1, r.bottom - 1}})
            if (!InFrontAt(button, corner))
                return false;
    }
    return true;
}

// Whether the buttons stand beside row r of the load-order list, each whole inside the list:
// take-out on it, up on the row above and down on the row below. Where the view leaves no
// room above the row (it is the first in view) up stands on the row itself, and so does down
// below the last whole row in view (below the one before it a pixel or two decide); the top
// row has no up arrow. While the row's remark is being edited the take-out arrow is hidden.
testing::AssertionResult ArrowsBeside(int r, bool takeOutHidden = false)
{
    const int first = ListView_GetTopIndex(gLoadOrderList);
    const int last = first + ListView_GetCountPerPage(gLoadOrderList) - 1;
    const std::string up = r == 0 ? "-" : std::to_string(r > first ? r - 1 : r);
    const std::string on = takeOutHidden ? "-" : std::to_string(r);
    std::vector<std::string> expected;
    for (int down : {r + 1, r})
        if ((down == r + 1 && r + 1 <= last) || (down == r && r + 1 >= last))
            expected.push_back(up + "," + on + "," + std::to_string(down));
    const std::string seen = ArrowRows();
    if (std::find(expected.begin(), expected.end(), seen) == expected.end())
        return testing::AssertionFailure() << "the buttons stand beside rows " << seen << ", not beside row " << r
                                           << " (first in view " << first << ", last " << last << ")";
    if (!ShownArrowsWholeInside())
        return testing::AssertionFailure() << "a button beside row " << r << " is cut off or covered";
    return testing::AssertionSuccess();
}

// A Skyrim SE game of n plug-ins P00.esp .. whose authors are their names, the first active
// of them in plugins.txt (all by default), the others in the list of plug-ins not loaded.
GameWindow::Files NumberedPlugins(int n, int active = -1)
{
    GameWindow::Files files{{"game/SkyrimSE.exe", {}}};
    std::string list;
    for (int i = 0; i < n; ++i) {
        const std::string name = (i < 10 ? "P0" : "P") + std::to_string(i) + ".esp";
        plugin_writer::HeaderSpec spec;
        spec.author = name;
        files.push_back({"game/Data/" + name, plugin_writer::Plugin(plugin_writer::Layout{}, spec, {})});
        if (active < 0 || i < active)
            list += "*" + name + "\n";
    }
    files.push_back({"profile/plugins.txt", TextBytes(list)});
    return files;
}

// Blank.esm with two plug-ins needing it (a master file and a plain one), and plug-ins that
// give a load its own notices: a master missing from Data, a master listed after its .esp
// dependant.
GameWindow::Files BlankGame(const std::string& pluginsTxt)
{
    return {{"game/SkyrimSE.exe", {}},
            {"game/Data/Skyrim.esm", Plugin({}, 1)},
            {"game/Data/Blank.esm", Plugin({"Skyrim.esm"}, 1)},
            {"game/Data/Blank - Different.esm", Plugin({"Skyrim.esm"}, 1)},
            {"game/Data/Blank - Master Dependent.esm", Plugin({"Skyrim.esm", "Blank.esm"}, 1)},
            {"game/Data/Blank - Master Dependent.esp", Plugin({"Blank.esm"})},
            {"game/Data/Blank.esp", Plugin({})},
            {"game/Data/Needs X.esp", Plugin({"X.esm"})},
            {"game/Data/D.esp", Plugin({"M.esp"})},
            {"game/Data/M.esp", Plugin({})},
            {"profile/plugins.txt", TextBytes(pluginsTxt)}};
}

// The lines of the log that a load or an edit wrote, the plug-in summary's left out.
std::vector<std::string> NoticeLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end - at);
        at = end == std::string::npos ? log.size() : end + 1;
        if (!line.starts_with("> "))
            continue;
        bool summary = false;
        for (const char* label : {"> Size : ", "> Type : ", "> Created By : ", "> Summary : ", "> Parent Masters : "})
            summary = summary || line.starts_with(label);
        if (!summary)
            lines.push_back(line);
    }
    return lines;
}

} // namespace

// The arrow buttons and the summary follow every change of selection, made by a click on a
// row or by the Down key, also where the key scrolls the list: the list tells of the new
// selection before it moves its mark there. Each button shows its own arrow where it stands.
// The list switch stands where it will stay from the start, left of the list's scroll bar.
TEST(LoadOrderRealMouse, TheArrowButtonsAndTheSummaryFollowEachClickAndKey)
{
    GameWindow window(NumberedPlugins(60), SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    ASSERT_EQ(ListViewGetItemCount(gLoadOrderList), 61);
    const RECT page = ScreenRect(gForm.PageButton);
    EXPECT_TRUE(StandsInsideTheListsWidth(gForm.PageButton, gLoadOrderList));
    auto shows = [](int row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ListViewGetSelectionMark(gLoadOrderList), row);
        EXPECT_TRUE(ArrowsBeside(row));
        EXPECT_TRUE(ArrowsShowTheirOwnFaces());
        EXPECT_NE(LogText().find("> Created By : " + Cell(gLoadOrderList, row, 1)), std::string::npos) << LogText();
    };
    for (int row : {5, 2, 6, 4}) {
        ClickRow(gLoadOrderList, row);
        shows(row);
    }
    for (int row : {5, 6}) {
        PressKey(gLoadOrderList, VK_DOWN);
        shows(row);
    }
    // The last whole row in view: Down scrolls the list by a row.
    const int last = ListView_GetTopIndex(gLoadOrderList) + ListView_GetCountPerPage(gLoadOrderList) - 1;
    ClickRow(gLoadOrderList, last);
    shows(last);
    PressKey(gLoadOrderList, VK_DOWN);
    EXPECT_GT(ListView_GetTopIndex(gLoadOrderList), 0);
    shows(last + 1);
    LayoutMainWindow();
    const RECT now = ScreenRect(gForm.PageButton);
    EXPECT_TRUE(EqualRect(&now, &page)) << now.left << "-" << now.right << " was " << page.left << "-" << page.right;
}

namespace {

// Left clicks as the mouse makes them at a point of the screen, gapMs apart, by a thread of
// their own while this one runs its messages, as a user clicks on while the program works
// (gapMs 0: all made before this thread handles the first); then this thread's messages run
// until every click was handled and a double-click time more. False when the point was not
// on the window given (another window in front of it).
bool MouseClicksAt(HWND window, POINT at, int clicks, int gapMs, const std::vector<WORD>& held = {})
{
    SetForegroundWindow(gMainWindowHandle);
    WaitAndPump(100);
    if (WindowFromPoint(at) != window)
        return false;
    // Keys held (Shift, Ctrl) go down on the keyboard before each click and up after it.
    std::vector<INPUT> click = testing_support::ClickInputs(at, held);
    const UINT n = UINT(click.size());
    if (gapMs == 0) {
        // All of them wait in the queue before the first is handled, as clicks made while the
        // program is busy do.
        for (int i = 0; i < clicks; ++i)
            SendInput(n, click.data(), sizeof(INPUT));
    } else {
        std::atomic<bool> done = false;
        std::thread clicker([&] {
            for (int i = 0; i < clicks; ++i) {
                if (i)
                    Sleep(DWORD(gapMs));
                SendInput(n, click.data(), sizeof(INPUT));
            }
            done = true;
        });
        while (!done) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Pump();
        }
        clicker.join();
    }
    do
        WaitAndPump(GetDoubleClickTime() + 200);
    while (HIWORD(GetQueueStatus(QS_MOUSEBUTTON)));
    return true;
}

POINT MiddleOf(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The load-order list without one plug-in, comma-joined.
std::string NamesWithout(const std::string& name)
{
    std::string s;
    for (int r = 0; r < ListViewGetItemCount(gLoadOrderList); ++r)
        if (Cell(gLoadOrderList, r, 1) != name)
            s += Cell(gLoadOrderList, r, 1) + ",";
    return s;
}

} // namespace

// The real list of 1,024 lines, FISS.esp low in it: clicks on an arrow, quick ones made while
// the moves before them still run, and slow ones, all at one spot, move it once each. The list
// scrolls to keep the moved row where it was, so the buttons stay under the pointer; never does
// a click take the plug-in out or reach another button.
TEST(LoadOrderRealMouse, ClicksOnAnArrowAtOneSpotMoveThePluginOnceEach)
{
    ORV_REQUIRE_REALDATA("loadorders/sse-1024-lines-plugins.txt");
    GameWindow window(RealSkyrimSeFiles(), SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    const std::string fiss = "FISS.esp";
    int row = RowOf(gLoadOrderList, fiss);
    ASSERT_GT(row, 900);
    ListViewEnsureVisible(gLoadOrderList, row + 5, false);
    ClickRow(gLoadOrderList, row);
    ASSERT_TRUE(ArrowsBeside(row));
    struct Case {
        HWND button;
        int step;  // -1 up, +1 down
        int clicks, gapMs;
    } cases[] = {{gForm.MoveUpButton, -1, 3, 150},
                 {gForm.MoveUpButton, -1, 4, 300},
                 {gForm.MoveUpButton, -1, 5, 600},
                 {gForm.MoveUpButton, -1, 3, 1500},
                 {gForm.MoveDownButton, +1, 3, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clicks) + " clicks " + std::to_string(c.gapMs) + " ms apart, step " +
                     std::to_string(c.step));
        const POINT spot = MiddleOf(c.button);
        const std::string others = NamesWithout(fiss);
        const int to = row + c.step * c.clicks;
        // The plug-in that loads just before it once it moved, in plugins.txt.
        const std::string before = Cell(gLoadOrderList, c.step < 0 ? to : to + 1, 1);
        ASSERT_TRUE(MouseClicksAt(c.button, spot, c.clicks, c.gapMs)) << "the arrow is not in front";
        EXPECT_EQ(RowOf(gOtherPluginList, fiss), -1);
        EXPECT_NE(window.Read("profile/plugins.txt").find("\n*" + before + "\n*" + fiss + "\n"), std::string::npos)
            << before;
        EXPECT_EQ(RowOf(gLoadOrderList, fiss), to);
        EXPECT_EQ(NamesWithout(fiss), others);
        row = RowOf(gLoadOrderList, fiss);
        EXPECT_EQ(SelectedRows(gLoadOrderList), std::to_string(row));
        EXPECT_TRUE(ArrowsBeside(row));
        EXPECT_EQ(WindowFromPoint(spot), c.button);
    }
}

// Where the list cannot scroll to keep the moved row in place (a list that fits, the top of a
// long one), the buttons move with the row: quick clicks at the up arrow's spot never take
// the plug-in out, select another row or act as another button; each moves it up once or is
// dropped, and once it is the top row nothing moves. Presses made before the move before them
// ended reach the button that stands at the spot then, and each is one more move up: the moves
// equal the clicks.
TEST(LoadOrderRealMouse, QuickClicksWhereTheButtonsMoveNeverTakeThePluginOut)
{
    struct Case {
        const char* what;
        int plugins;
        int row;
        int clicks, gapMs;
        int moves;  // -1: at least one
    } cases[] = {{"ten rows", 9, 5, 5, 150, -1},
                 {"the top of a long list", 120, 3, 5, 150, -1},
                 {"ten rows, presses made while the moves run", 9, 5, 3, 0, 3},
                 {"the top of a long list, presses made while the moves run", 120, 3, 3, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameWindow window(NumberedPlugins(c.plugins), SkyrimIni, 1);
        ASSERT_NE(gMainWindowHandle, nullptr);
        ListViewEnsureVisible(gLoadOrderList, 0, false);
        ClickRow(gLoadOrderList, c.row);
        const std::string moved = Cell(gLoadOrderList, c.row, 1), others = NamesWithout(moved);
        ASSERT_TRUE(ArrowsBeside(c.row));
        ASSERT_TRUE(MouseClicksAt(gForm.MoveUpButton, MiddleOf(gForm.MoveUpButton), c.clicks, c.gapMs));
        const int row = RowOf(gLoadOrderList, moved);
        EXPECT_EQ(RowOf(gOtherPluginList, moved), -1);
        EXPECT_NE(window.Read("profile/plugins.txt").find("*" + moved + "\n"), std::string::npos);
        EXPECT_GE(row, 0);
        if (c.moves < 0) {
            EXPECT_LT(row, c.row);
        } else {
            EXPECT_EQ(row, c.row - c.moves);
        }
        EXPECT_EQ(NamesWithout(moved), others);
        EXPECT_EQ(SelectedRows(gLoadOrderList), std::to_string(row));
        EXPECT_FALSE(ScanActive());
    }
}

namespace {

// The row of a list under a point of the screen, or -1.
int RowUnder(HWND list, POINT at)
{
    LVHITTESTINFO hit{};
    hit.pt = at;
    ScreenToClient(list, &hit.pt);
    return int(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// The plug-ins plugins.txt makes the game load: the lines marked "*" where the file marks
// them (starred), else every line but blank and comment ones.
std::set<std::string> LoadedNames(const std::string& text, bool starred)
{
    std::set<std::string> names;
    for (std::string line : SortedLines(text)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (starred ? line.starts_with("*") : !line.empty() && !line.starts_with("#"))
            names.insert(starred ? line.substr(1) : line);
    }
    return names;
}

// Skyrim (the first edition) with the ten test plug-ins in Data, seven of them in plugins.txt
// (CR LF ends, no marks).
GameWindow::Files SevenOfTheTenTestPlugins()
{
    GameWindow::Files files{{"game/TESV.exe", {}}, {"game/Data/Skyrim.esm", Plugin({}, 1)}};
    for (const auto& entry : fs::directory_iterator(testing_support::RealDataDir() / "testing-plugins/Skyrim/Data")) {
        const std::string name = PathTextOf(entry.path().filename());
        if (name.ends_with(".esp") || name.ends_with(".esm"))
            files.push_back({"game/Data/" + name, testing_support::ReadAll(entry.path())});
    }
    files.push_back({"profile/plugins.txt",
                     TextBytes("Blank.esm\r\nBlank - Different.esm\r\nBlank - Master Dependent.esm\r\n"
                               "Blank - Different Master Dependent.esm\r\nBlank.esp\r\nBlank - Master Dependent.esp\r\n"
                               "Blank - Plugin Dependent.esp\r\n")});
    return files;
}

} // namespace

// Quick clicks at one spot on the put-back arrow (the list of plug-ins not loaded shown with
// the list switch, its first row clicked) or the take-out arrow act once: plugins.txt gains
// or loses the plug-in selected and no other. No row is selected after the edit and no arrow
// stands anywhere; the presses that follow at the spot within the double-click time, which
// reach the row that slid into the place, are dropped. A click after that time does what is
// under the pointer: it selects that row, with its arrow at the spot, and a click on the arrow
// then edits it.
TEST(LoadOrderRealMouse, QuickClicksOnThePutBackOrTakeOutArrowActOnce)
{
    ORV_REQUIRE_REALDATA("testing-plugins/Skyrim/Data");
    ORV_REQUIRE_REALDATA("loadorders/sse-1024-lines-plugins.txt");
    struct Case {
        const char* what;
        bool real;     // the 1,024-line list, else seven of the ten test plug-ins
        bool putBack;  // else take out
        int row, gapMs;
    } cases[] = {{"put back, seven of the ten test plug-ins", false, true, 0, 150},
                 {"put back, the real list", true, true, 0, 250},
                 {"take out, seven of the ten test plug-ins", false, false, 2, 200},
                 {"take out, the real list", true, false, 5, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameWindow window(c.real ? RealSkyrimSeFiles({}, true) : SevenOfTheTenTestPlugins(), SkyrimIni, 1);
        ASSERT_NE(gMainWindowHandle, nullptr);
        auto loaded = [&] { return LoadedNames(window.Read("profile/plugins.txt"), c.real); };
        HWND list = gLoadOrderList, button = gForm.RemoveFromListButton;
        if (c.putBack) {
            // The list switch stands where it stays, beside the header clear of the scroll bar.
            ASSERT_TRUE(StandsInsideTheListsWidth(gForm.PageButton, gLoadOrderList));
            ASSERT_TRUE(MouseClicksAt(gForm.PageButton, MiddleOf(gForm.PageButton), 1, 0));
            ASSERT_TRUE(OtherPluginListShown());
            list = gOtherPluginList;
            button = gForm.MoveToListButton;
        }
        ClickRow(list, c.row);
        ASSERT_EQ(SelectedRows(list), std::to_string(c.row));
        ASSERT_TRUE(IsWindowVisible(button));
        ASSERT_TRUE(ShownArrowsWholeInside());
        const std::string name = Cell(list, c.row, 1);
        std::set<std::string> expected = loaded();
        ASSERT_EQ(expected.contains(name), !c.putBack) << name;
        if (c.putBack)
            expected.insert(name);
        else
            expected.erase(name);
        const POINT spot = MiddleOf(button);
        ASSERT_TRUE(MouseClicksAt(button, spot, 3, c.gapMs)) << "the arrow is not in front";
        EXPECT_EQ(loaded(), expected);
        EXPECT_GE(RowOf(c.putBack ? gLoadOrderList : gOtherPluginList, name), 0) << name;
        EXPECT_EQ(ListViewGetSelectionMark(list), -1);
        EXPECT_EQ(SelectedRows(list), "");
        for (HWND arrow : {gForm.MoveUpButton, gForm.RemoveFromListButton, gForm.MoveDownButton, gForm.MoveToListButton})
            EXPECT_FALSE(IsWindowVisible(arrow));

        const int next = RowUnder(list, spot);
        ASSERT_GE(next, 0);
        const std::string nextName = Cell(list, next, 1);
        ASSERT_EQ(expected.contains(nextName), !c.putBack) << nextName;
        ASSERT_TRUE(MouseClicksAt(list, spot, 1, 0));
        EXPECT_EQ(loaded(), expected);
        EXPECT_EQ(SelectedRows(list), std::to_string(next));
        EXPECT_EQ(WindowFromPoint(spot), button);
        ASSERT_TRUE(MouseClicksAt(button, spot, 1, 0));
        if (c.putBack)
            expected.insert(nextName);
        else
            expected.erase(nextName);
        EXPECT_EQ(loaded(), expected);
    }
}

// The arrows of a row at an edge of the view stand whole inside the list, where a click
// reaches them: PageDown selects the last whole row in view, which leaves no room for the
// down arrow below it, and PageUp the first row in view, which leaves none for the up arrow
// above it. A click on either moves the plug-in, and the list scrolls a row so that the row
// and its arrows stay where they were.
TEST(LoadOrderRealMouse, TheArrowsOfARowAtAnEdgeOfTheViewStandWholeInsideTheList)
{
    ORV_REQUIRE_REALDATA("loadorders/sse-1024-lines-plugins.txt");
    GameWindow window(RealSkyrimSeFiles(), SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    ListViewEnsureVisible(gLoadOrderList, 500, false);
    ClickRow(gLoadOrderList, ListView_GetTopIndex(gLoadOrderList) + 2);
    struct Case {
        const char* what;
        WORD key;
        HWND button;
        int step;  // -1 up, +1 down
    } cases[] = {{"PageDown: the last whole row in view", VK_NEXT, gForm.MoveDownButton, +1},
                 {"PageUp: the first row in view", VK_PRIOR, gForm.MoveUpButton, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int first = ListView_GetTopIndex(gLoadOrderList);
        const int edge = c.step > 0 ? first + ListView_GetCountPerPage(gLoadOrderList) - 1 : first;
        ASSERT_TRUE(PressKeys(gLoadOrderList, {c.key}, [&] { return ListViewGetSelectionMark(gLoadOrderList) == edge; }));
        ASSERT_EQ(ListView_GetTopIndex(gLoadOrderList), first);
        EXPECT_TRUE(IsWindowVisible(gForm.MoveUpButton));
        EXPECT_TRUE(IsWindowVisible(gForm.MoveDownButton));
        EXPECT_TRUE(ArrowsBeside(edge));
        const std::string name = Cell(gLoadOrderList, edge, 1), passed = Cell(gLoadOrderList, edge + c.step, 1);
        const std::string others = NamesWithout(name);
        const POINT spot = MiddleOf(c.button);
        ASSERT_TRUE(MouseClicksAt(c.button, spot, 1, 0));
        EXPECT_EQ(RowOf(gLoadOrderList, name), edge + c.step);
        EXPECT_EQ(NamesWithout(name), others);
        EXPECT_EQ(SelectedRows(gLoadOrderList), std::to_string(edge + c.step));
        // Down: it loads before the plug-in it passed now; up: after it.
        const std::string file = window.Read("profile/plugins.txt");
        EXPECT_EQ(file.find("\n*" + name + "\n") < file.find("\n*" + passed + "\n"), c.step > 0);
        EXPECT_EQ(RowUnder(gLoadOrderList, MiddleOf(gForm.RemoveFromListButton)), edge + c.step);
        EXPECT_TRUE(ArrowsBeside(edge + c.step));
        EXPECT_EQ(WindowFromPoint(spot), c.button);
    }
}

namespace {

// The middle of a row's name cell on the screen: clear of the remark, which a click on a
// selected row would open for editing.
POINT NameCellMiddle(HWND list, int row)
{
    RECT cell{};
    ListView_GetSubItemRect(list, row, 1, LVIR_BOUNDS, &cell);
    POINT middle{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    ClientToScreen(list, &middle);
    return middle;
}

// Where the arrows stand as the user sees them: beside row r of the list shown, each whole
// inside it (the load order's three, or the other list's put-back arrow), or none shown. While
// a remark is being edited the take-out and put-back arrows are hidden.
testing::AssertionResult ArrowsShownBeside(HWND list, int r)
{
    const bool editing = ListView_GetEditControl(list) != nullptr;
    if (r < 0 || (editing && list == gOtherPluginList)) {
        for (HWND b : {gForm.MoveUpButton, gForm.RemoveFromListButton, gForm.MoveDownButton, gForm.MoveToListButton})
            if (IsWindowVisible(b))
                return testing::AssertionFailure() << "an arrow stands beside row " << RowUnder(list, MiddleOf(b));
        return testing::AssertionSuccess();
    }
    if (list == gLoadOrderList)
        return ArrowsBeside(r, editing);
    if (!IsWindowVisible(gForm.MoveToListButton))
        return testing::AssertionFailure() << "no put-back arrow beside row " << r;
    const int beside = RowUnder(list, MiddleOf(gForm.MoveToListButton));
    if (beside != r || !ShownArrowsWholeInside())
        return testing::AssertionFailure() << "the put-back arrow stands beside row " << beside << ", not " << r;
    return testing::AssertionSuccess();
}

} // namespace

// After every change of selection made with the mouse or the keys, Shift and Ctrl held on the
// keyboard, the arrows stand beside the selected row the user picked last, and the summary
// names it: also where a plain click in a Shift range or a Ctrl+click takes rows away and none
// becomes selected. Where several rows are selected they stand beside the first one picked;
// where none is, there are none, also once the window is laid out again. A plain click on a
// row of the range lands on a selected row, so the list opens its remark's editor a moment
// later (Escape closes it before the next step).
TEST(LoadOrderRealMouse, TheArrowsAndTheSummaryFollowTheSelectedRowAfterShiftAndCtrl)
{
    GameWindow window(NumberedPlugins(24, 12), SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    ASSERT_EQ(ListViewGetItemCount(gLoadOrderList), 13);
    ASSERT_EQ(ListViewGetItemCount(gOtherPluginList), 12);
    struct Step {
        int row;                  // clicked, or -1: the keys pressed on the list
        std::vector<WORD> keys;   // held with the click, or pressed
        std::string selected;     // rows selected afterwards
        int arrows;               // the row the arrows stand beside, -1 none
        bool edits = false;       // a plain click on a selected row: its remark's editor opens
    };
    struct Case {
        const char* what;
        bool other;  // the list of plug-ins not loaded
        std::vector<Step> steps;
    } cases[] = {
        {"a Shift range, then a plain click inside it", false,
         {{3, {}, "3", 3}, {6, {VK_SHIFT}, "3,4,5,6", 3}, {5, {}, "5", 5, true}}},
        {"a Shift range, then a plain click outside it", false,
         {{3, {}, "3", 3}, {6, {VK_SHIFT}, "3,4,5,6", 3}, {8, {}, "8", 8}}},
        {"Ctrl+click away the only row", false, {{4, {}, "4", 4}, {4, {VK_CONTROL}, "", -1}}},
        {"Ctrl+click away one of a range of two", false,
         {{3, {}, "3", 3}, {4, {VK_SHIFT}, "3,4", 3}, {3, {VK_CONTROL}, "4", 4}}},
        {"Shift+Down twice, then a plain click in the range", false,
         {{2, {}, "2", 2}, {-1, {VK_SHIFT, VK_DOWN}, "2,3", 2}, {-1, {VK_SHIFT, VK_DOWN}, "2,3,4", 2}, {3, {}, "3", 3, true}}},
        {"the other list: a Shift range, then a plain click inside it", true,
         {{2, {}, "2", 2}, {5, {VK_SHIFT}, "2,3,4,5", 2}, {4, {}, "4", 4, true}}},
        {"the other list: Ctrl+click away the first of a range of two", true,
         {{7, {}, "7", 7}, {8, {VK_SHIFT}, "7,8", 7}, {7, {VK_CONTROL}, "8", 8}}},
        {"the other list: Ctrl+click away the only row", true, {{6, {}, "6", 6}, {6, {VK_CONTROL}, "", -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (OtherPluginListShown() != c.other) {
            ASSERT_TRUE(MouseClicksAt(gForm.PageButton, MiddleOf(gForm.PageButton), 1, 0));
        }
        ASSERT_EQ(OtherPluginListShown(), c.other);
        HWND list = c.other ? gOtherPluginList : gLoadOrderList;
        for (const Step& step : c.steps) {
            const std::string what = (step.row < 0 ? "keys" : "a click on row " + std::to_string(step.row)) + " giving " +
                                     step.selected;
            SCOPED_TRACE(what);
            if (step.row < 0) {
                ASSERT_TRUE(PressKeys(list, {step.keys[0], step.keys[1]},
                                      [&] { return SelectedRows(list) == step.selected; }));
            } else {
                ASSERT_TRUE(MouseClicksAt(list, NameCellMiddle(list, step.row), 1, 0, step.keys))
                    << "the row is not in front";
                if (step.edits) {
                    EXPECT_TRUE(testing_support::PumpUntil([&] { return ListView_GetEditControl(list) != nullptr; }, 5000));
                }
            }
            EXPECT_EQ(SelectedRows(list), step.selected);
            EXPECT_TRUE(ArrowsShownBeside(list, step.arrows));
            if (step.arrows >= 0 && step.selected.find(',') == std::string::npos) {
                EXPECT_EQ(ListViewGetSelectionMark(list), step.arrows);
                EXPECT_NE(LogText().find("> Created By : " + Cell(list, step.arrows, 1)), std::string::npos)
                    << LogText();
            }
            if (step.edits) {
                ASSERT_TRUE(PressKeys(ListView_GetEditControl(list), {VK_ESCAPE},
                                      [&] { return ListView_GetEditControl(list) == nullptr; }));
            }
        }
        // A layout, as after a resize, places them where they were, or nowhere.
        LayoutMainWindow();
        EXPECT_TRUE(ArrowsShownBeside(list, c.steps.back().arrows));
    }
}

// A master taken out while plug-ins need it is a "Must" row of the load order, and it stays
// in the other list after a refresh and after a restart too, so that "->" can put it back.
// The log names each plug-in that needs it.
TEST(LoadOrderInMainWindow, ANeededMasterTakenOutCanBePutBackAfterARefreshOrARestart)
{
    const std::string start = "*Blank.esm\n*Blank - Master Dependent.esm\n*Blank - Master Dependent.esp\n*Blank.esp\n";
    GameWindow window(BlankGame(start), SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    const std::string rows = "Blank.esp,Blank - Master Dependent.esp,Blank - Master Dependent.esm,Blank.esm,Skyrim.esm";
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "a restart" : "a refresh");
        window.Write("profile/plugins.txt", start);
        PressKey(gLoadOrderList, VK_F5);
        ASSERT_EQ(Names(gLoadOrderList), rows);
        ClickArrow(gForm.RemoveFromListButton, RowOf(gLoadOrderList, "Blank.esm"));
        ASSERT_EQ(window.Read("profile/plugins.txt"),
                  "Blank.esm\n*Blank - Master Dependent.esm\n*Blank - Master Dependent.esp\n*Blank.esp\n");
        const std::vector<std::string> told = NoticeLines(LogText());
        EXPECT_EQ(told, (std::vector<std::string>{"> Missing master file : Blank - Master Dependent.esm -> Blank.esm",
                                                  "> Missing master file : Blank - Master Dependent.esp -> Blank.esm"}))
            << LogText();

        if (restart)
            window.Restart(SkyrimIni, 1);
        else
            PressKey(gLoadOrderList, VK_F5);
        ASSERT_NE(gMainWindowHandle, nullptr);
        EXPECT_EQ(Names(gLoadOrderList), rows);
        EXPECT_EQ(Column(gLoadOrderList, 2), "03,02,01,--,00");
        EXPECT_EQ(Column(gLoadOrderList, 4), ",,,Must,[ALL]");
        EXPECT_EQ(Names(gOtherPluginList), "Blank - Different.esm,Blank.esm,D.esp,M.esp,Needs X.esp");

        ASSERT_TRUE(orvane_fixture::ClickWhereSeen(gForm.PageButton));  // "»": the other list
        ASSERT_TRUE(OtherPluginListShown());
        const int other = RowOf(gOtherPluginList, "Blank.esm");
        ListViewSetSelectionMark(gOtherPluginList, other);
        SetListViewRowSelected(gOtherPluginList, other, true);
        Pump();
        ASSERT_TRUE(orvane_fixture::ClickWhereSeen(gForm.MoveToListButton));  // "->"
        Pump();
        // Back as the last master; the game loads it before the master file that needs it.
        EXPECT_EQ(window.Read("profile/plugins.txt"),
                  "*Blank - Master Dependent.esm\n*Blank.esm\n*Blank - Master Dependent.esp\n*Blank.esp\n");
        EXPECT_EQ(Names(gLoadOrderList), rows);
        EXPECT_EQ(Column(gLoadOrderList, 2), "04,03,02,01,00");
        EXPECT_EQ(Names(gOtherPluginList), "Blank - Different.esm,D.esp,M.esp,Needs X.esp");
        ASSERT_TRUE(orvane_fixture::ClickWhereSeen(gForm.PageButton));  // "«": the load order again
        ASSERT_FALSE(OtherPluginListShown());
    }
}

// The log after each edit holds the notices that edit brought about, or that name the
// plug-in edited, each on a line of its own after the plug-in summary: never the load's
// other notices again, nor an earlier edit's. A click that cannot change the order writes
// nothing and says why.
TEST(LoadOrderInMainWindow, AnEditLogsItsOwnNoticesEachOnALineOfItsOwn)
{
    const std::string start = "*Blank.esm\n*Blank - Different.esm\n*Blank - Master Dependent.esm\n*Needs X.esp\n*D.esp\n"
                              "*M.esp\n*Blank.esp\n";
    GameWindow window(BlankGame(start), SkyrimIni, 1);
    ASSERT_NE(gMainWindowHandle, nullptr);
    ASSERT_EQ(Names(gLoadOrderList), "Blank.esp,M.esp,D.esp,Needs X.esp,X.esm,Blank - Master Dependent.esm,"
                                     "Blank - Different.esm,Blank.esm,Skyrim.esm");
    const std::vector<std::string> atLoad = NoticeLines(LogText());
    ASSERT_NE(std::find(atLoad.begin(), atLoad.end(), "> Missing master file : Needs X.esp -> X.esm"), atLoad.end());
    ASSERT_NE(std::find(atLoad.begin(), atLoad.end(), "> Master loads after the plug-in that needs it : D.esp -> M.esp"),
              atLoad.end());
    const std::string pulled = "> Master loads before the master file that needs it, not where plugins.txt lists it : "
                               "Blank - Master Dependent.esm -> Blank.esm";
    struct Case {
        const char* what;
        const char* plugin;
        HWND button;
        std::vector<std::string> told;
        bool written = true;
    } cases[] = {
        {"a move the game follows", "Blank.esp", gForm.MoveDownButton, {}},
        {"a master moved past a master file: followed", "Blank.esm", gForm.MoveUpButton, {}},
        {"a move the game does not follow", "Blank.esm", gForm.MoveUpButton, {pulled}},
        {"the same move again, which cannot change the order", "Blank.esm", gForm.MoveUpButton,
         {"> Load order unchanged : Blank - Master Dependent.esm needs Blank.esm, so the game loads Blank.esm before "
          "it, whatever plugins.txt lists"},
         false},
        {"an unrelated move after it", "Blank.esp", gForm.MoveUpButton, {}},
        {"a plug-in whose master is missing from Data", "Needs X.esp", gForm.MoveUpButton,
         {"> Missing master file : Needs X.esp -> X.esm"}},
        {"an unrelated move after that", "Blank.esp", gForm.MoveDownButton, {}},
        {"a plain plug-in down past the masters", "D.esp", gForm.MoveDownButton,
         {"> Load order unchanged : D.esp is not a master file and Blank - Master Dependent.esm is: master files load "
          "before every other plug-in"},
         false},
        {"a plug-in down past its missing master's row", "Needs X.esp", gForm.MoveDownButton,
         {"> Missing master file : Needs X.esp -> X.esm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int row = RowOf(gLoadOrderList, c.plugin);
        ListViewSetSelectionMark(gLoadOrderList, row);
        SetListViewRowSelected(gLoadOrderList, row, true);
        Pump();
        ASSERT_TRUE(IsWindowVisible(c.button));
        const std::string before = window.Read("profile/plugins.txt");
        const auto time = fs::last_write_time(window.Dir().Path() / "profile" / "plugins.txt");
        const bool summarised = LogText().find("> Parent Masters : ") != std::string::npos;
        ASSERT_TRUE(summarised) << LogText();
        ScanLogSet(W(u""));
        SendMessageW(c.button, BM_CLICK, 0, 0);
        Pump();
        const std::string log = LogText();
        EXPECT_EQ(NoticeLines(log), c.told) << log;
        // Each starts a line: none trails the summary's masters or their 19 blanks.
        for (const std::string& line : c.told)
            EXPECT_TRUE(log.starts_with(line + "\n") || log.find("\n" + line + "\n") != std::string::npos) << log;
        EXPECT_EQ(log.find(": >"), std::string::npos) << log;
        EXPECT_EQ(log.find(std::string(19, ' ') + ">"), std::string::npos) << log;
        EXPECT_EQ(window.Read("profile/plugins.txt") != before, c.written);
        if (!c.written) {
            EXPECT_EQ(fs::last_write_time(window.Dir().Path() / "profile" / "plugins.txt"), time);
        }
    }
}

