// The main window's creation: the form's controls, toolbars, plug-in lists, option boxes,
// the settings at start and the language.
#include "MainWindow.h"

#include "AuxWindow.h"
#include "FindWindow.h"
#include "GameTable.h"
#include "MainMenus.h"
#include "MainWindowParts.h"
#include "Seams.h"
#include "ShellPictures.h"
#include "StartRoutine.h"
#include "core/files/Registry.h"
#include "core/text/CodePage.h"
#include "core/ui/FileDialog.h"
#include "core/ui/FileDrop.h"
#include "core/ui/ImageList.h"
#include "core/ui/ListView.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/RichEdit.h"
#include "core/ui/StatusArea.h"
#include "core/ui/Toolbar.h"
#include "core/ui/UiResources.h"
#include "core/ui/UiState.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/game/GamePathSet.h"

#include <commctrl.h>
#include <richedit.h>

#include <memory>

namespace {

// Owns the status area for the window's lifetime. gStatusArea is the raw pointer that other code
// uses, and it is cleared on WM_DESTROY, before this owner is reset on WM_NCDESTROY.
std::unique_ptr<StatusArea> gStatusAreaWindow;
ImageList gGameTabIcons;

// Converts UTF-16 design text to code page 936 bytes, the form that the UI text choosers take for
// the Chinese caption.
std::string Gbk(std::u16string_view text) { return WideToCodePage(W(text), 936); }

// ---- controls of the form ----

enum class ControlKind { Tabs, List, RichEdit, Frame, Line, Button, Splitter, Progress, Status, Picture };

// One row per form control. member is the gForm field that receives the handle, and kind selects
// the window class and styles.
struct ControlSpec {
    HWND MainForm::*member;
    int id;
    ControlKind kind;
    const char16_t* caption;
    bool visible;
    int width;   // the design size, kept where the layout sets only the position
    int height;
    int parentId;  // 0: the main window; else the frame of that id
};

// Rows are created in this order. Both frames come first because ParentOf reads their handles from
// gForm when later rows name them as parents. A width and height of 0 leave a control empty-sized
// until the layout places it.
const ControlSpec kControls[] = {
    {&MainForm::OtherPluginPanel, kOtherPluginPanelId, ControlKind::Frame, u"", false, 100, 100, 0},
    {&MainForm::LoadOrderPanel, kLoadOrderPanelId, ControlKind::Frame, u"", true, 100, 100, 0},
    {&MainForm::GameTabs, kGameTabsId, ControlKind::Tabs, u"", true, 100, 30, 0},
    {&MainForm::RecordTypeTabs, kRecordTypeTabsId, ControlKind::Tabs, u"", false, 100, 30, 0},
    {&MainForm::DetailTabs, kDetailTabsId, ControlKind::Tabs, u"", true, 100, 30, 0},
    {&MainForm::RecordList, kRecordListId, ControlKind::List, u"", false, 100, 100, 0},
    {&MainForm::TypeRecordList, kTypeRecordListId, ControlKind::List, u"", false, 100, 100, 0},
    {&MainForm::CodeFileAutoList, kCodeFileAutoListId, ControlKind::List, u"", true, 100, 100, 0},
    {&MainForm::CodeFileOtherList, kCodeFileOtherListId, ControlKind::List, u"", true, 100, 100, 0},
    {&MainForm::ResourceList, kResourceListId, ControlKind::List, u"", false, 100, 100, 0},
    {&MainForm::RowHeightReferenceList, kRowHeightReferenceListId, ControlKind::List, u"", false, 100, 100, 0},
    {&MainForm::ScanLogBox, kScanLogBoxId, ControlKind::RichEdit, u"", true, 100, 100, 0},
    {&MainForm::TypeCodeBox, kTypeCodeBoxId, ControlKind::RichEdit, u"", false, 100, 100, 0},
    {&MainForm::BatchCodeEditor, kBatchCodeEditorId, ControlKind::RichEdit, u"", false, 100, 100, 0},
    {&MainForm::SecondCodeBox, kSecondCodeBoxId, ControlKind::RichEdit, u"", false, 100, 100, 0},
    {&MainForm::FrameLineBottom, kFrameLineBottomId, ControlKind::Line, u"", true, 1, 1, 0},
    {&MainForm::FrameLineLeft, kFrameLineLeftId, ControlKind::Line, u"", true, 1, 1, 0},
    {&MainForm::FrameLineRight, kFrameLineRightId, ControlKind::Line, u"", true, 1, 1, 0},
    {&MainForm::PageButton, kPageButtonId, ControlKind::Button, u"\u00BB", true, 18, 18, 0},
    {&MainForm::CodeFileSplitter, kCodeFileSplitterId, ControlKind::Splitter, u"", true, 8, 8, 0},
    {&MainForm::ResourceSeparator, kResourceSeparatorId, ControlKind::Line, u"", false, 2, 2, 0},
    {&MainForm::ScanProgressBar, kScanProgressBarId, ControlKind::Progress, u"", false, 100, 4, 0},
    {&MainForm::StatusArea, kStatusAreaId, ControlKind::Status, u"", false, 100, 22, 0},
    {&MainForm::MusicNoteArea, kMusicNoteAreaId, ControlKind::Picture, u"\u266A", true, 20, 20, 0},
    {&MainForm::MusicCanvas1, kMusicCanvas1Id, ControlKind::Picture, u"", true, 60, 20, 0},
    {&MainForm::MusicCanvas2, kMusicCanvas2Id, ControlKind::Picture, u"", true, 60, 20, 0},
    {&MainForm::MoveUpButton, kMoveUpButtonId, ControlKind::Button, u"\u2191", false, 16, 16, kLoadOrderPanelId},
    {&MainForm::MoveDownButton, kMoveDownButtonId, ControlKind::Button, u"\u2193", false, 16, 16, kLoadOrderPanelId},
    {&MainForm::RemoveFromListButton, kRemoveFromListButtonId, ControlKind::Button, u"\u2190", false, 16, 16,
     kLoadOrderPanelId},
    {&MainForm::MoveToListButton, kMoveToListButtonId, ControlKind::Button, u"\u2192", false, 16, 16,
     kOtherPluginPanelId},
    {&MainForm::LoadedArchivesButton, kLoadedArchivesButtonId, ControlKind::Button, u"BSA", true, 0, 0, 0},
    {&MainForm::MusicButton, kMusicButtonId, ControlKind::Button, u"\u266B", true, 0, 0, 0},
};

// A frame box passes its children's notifications and commands on to the main window,
// which handles them as if the children were its own.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_CONTEXTMENU:
        // A frame with no parent swallows the message and returns 0.
        if (HWND parent = GetParent(hwnd))
            return SendMessageW(parent, msg, wp, lp);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// The 8 x 8 handle between the code file lists and the panel below: dragging it sets the
// share of the height that the upper lists get.
LRESULT CALLBACK SplitterProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
        // Capturing the mouse keeps move and release messages arriving even when the cursor leaves
        // the 8-pixel handle.
        SetCapture(hwnd);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) {
            // The coordinates are cast through short so that a drag above or left of the handle
            // gives negative values rather than large ones. They are then mapped into the parent's
            // client space, which is what OnSplitterDragged receives.
            POINT p{short(LOWORD(lp)), short(HIWORD(lp))};
            MapWindowPoints(hwnd, GetParent(hwnd), &p, 1);
            // On release the capture is dropped before the final position is reported. Both moves
            // and the release report the y position.
            if (msg == WM_LBUTTONUP)
                ReleaseCapture();
            OnSplitterDragged(p.y);
        }
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
        return TRUE;
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// Only the two plug-in panels act as parents. Any other parentId, including 0, gives the main
// window.
HWND ParentOf(HWND main, int parentId)
{
    if (parentId == kOtherPluginPanelId)
        return gForm.OtherPluginPanel;
    if (parentId == kLoadOrderPanelId)
        return gForm.LoadOrderPanel;
    return main;
}

HWND CreatePlainChild(const wchar_t* cls, HWND parent, int id, DWORD style, DWORD exStyle, const ControlSpec& c)
{
    std::wstring caption = W(c.caption).WStr();
    // A child window's menu slot carries its control id. The control is created at 0,0 with its
    // design size, and the layout moves it later.
    HWND h = CreateWindowExW(exStyle, cls, caption.c_str(), WS_CHILD | style | (c.visible ? WS_VISIBLE : 0), 0, 0,
                             c.width, c.height, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                             GetModuleHandleW(nullptr), nullptr);
    // Each plain child gets the default control font; the FALSE means it is not redrawn yet.
    if (h)
        SendMessageW(h, WM_SETFONT, WPARAM(gDefaultControlFont), FALSE);
    return h;
}

void RegisterHelperClasses()
{
    // Registered again at each window creation, before the first OrvFrame or OrvSplitter row is
    // created.
    RegisterWindowClass(W(u"OrvFrame"), FrameProc, nullptr, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    RegisterWindowClass(W(u"OrvSplitter"), SplitterProc, nullptr, LoadCursorW(nullptr, IDC_SIZENS),
                        reinterpret_cast<HBRUSH>(COLOR_BTNSHADOW + 1));
}

void CreateFormControls(HWND main)
{
    RegisterHelperClasses();
    for (const auto& c : kControls) {
        HWND parent = ParentOf(main, c.parentId);
        HWND h = nullptr;
        switch (c.kind) {
        case ControlKind::Tabs:
            h = CreatePlainChild(WC_TABCONTROLW, parent, c.id, WS_CLIPSIBLINGS, 0, c);  // tips: TabTips
            break;
        case ControlKind::List: {
            ListViewCreateOptions o;
            o.width = c.width;
            o.height = c.height;
            o.hidden = !c.visible;
            // The lists share their image lists, so destroying a list does not destroy images
            // owned elsewhere.
            o.style = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS;
            // The record lists are virtual: the browser's row model answers for their cells.
            if (c.id == kRecordListId || c.id == kTypeRecordListId)
                o.style |= LVS_OWNERDATA;
            o.listExStyle = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP;
            h = CreateListView(parent, c.id, o);
            break;
        }
        case ControlKind::RichEdit:
            // The type code box starts read-only, as its unchecked "Make can be edited" shows.
            h = CreateRichEdit(parent, c.id, 0, 0, c.width, c.height,
                               ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL | (c.id == kTypeCodeBoxId ? ES_READONLY : 0));
            // CreateRichEdit takes no visibility flag, so hidden rows are hidden after creation.
            if (h && !c.visible)
                ShowWindow(h, SW_HIDE);
            break;
        case ControlKind::Frame:
            h = CreatePlainChild(L"OrvFrame", parent, c.id, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CLIENTEDGE, c);
            break;
        case ControlKind::Line:
            h = CreatePlainChild(L"STATIC", parent, c.id, SS_ETCHEDFRAME, 0, c);
            break;
        case ControlKind::Button:
            h = CreatePlainChild(L"BUTTON", parent, c.id, BS_PUSHBUTTON | BS_FLAT, 0, c);
            break;
        case ControlKind::Splitter:
            h = CreatePlainChild(L"OrvSplitter", parent, c.id, 0, 0, c);
            break;
        case ControlKind::Progress:
            h = CreatePlainChild(PROGRESS_CLASSW, parent, c.id, PBS_SMOOTH, 0, c);
            break;
        case ControlKind::Status:
            // The status area is created hidden. gStatusArea is set only if creation succeeds, and
            // StartAnimations shows the window.
            gStatusAreaWindow = std::make_unique<StatusArea>();
            if (gStatusAreaWindow->Create(parent, c.id, 0, 0, c.width, c.height)) {
                h = gStatusAreaWindow->Handle();
                ShowWindow(h, SW_HIDE);
                gStatusArea = gStatusAreaWindow.get();
            }
            break;
        case ControlKind::Picture:
            h = CreatePlainChild(L"STATIC", parent, c.id, SS_CENTER | SS_NOTIFY, 0, c);
            break;
        }
        // A control that failed to create leaves a null handle in its gForm field.
        gForm.*(c.member) = h;
    }
    // The detail panel's pages; tab 0 of the record-type tabs is every record.
    const char16_t* pages[] = {u"Resources", u"Node Info", u"Batch Code", u"TXT"};
    // The fourth page, "TXT", keeps its English title in every language, because ApplyLanguage
    // renames only the first three.
    for (int i = 0; i < 4; ++i) {
        std::wstring t = W(pages[i]).WStr();
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = t.data();
        SendMessageW(gForm.DetailTabs, TCM_INSERTITEMW, i, LPARAM(&item));
    }
    std::wstring all = L"ALL";
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = all.data();
    SendMessageW(gForm.RecordTypeTabs, TCM_INSERTITEMW, 0, LPARAM(&item));

    // A game tab's tip: the game's long name in the UI language, in orange.
    gGameTabTips.Attach(gForm.GameTabs);
    gGameTabTips.SetTextSource([](int tab) {
        // Tabs of hidden games are not in the tab control, so the index is mapped back to a game.
        // An unmapped tab gets an empty tip.
        const int game = GameOfTab(tab);
        if (game < 0)
            return std::u16string();
        std::string name = ChooseUiText(gGameLongNames[size_t(game)], gGameNamesGbk[size_t(game)], gGameNamesBig5[size_t(game)]);
        // The game name is encoded in the UI's code page, which is 936 or 950 for the Chinese UIs
        // and 1252 otherwise. It is decoded with that same code page.
        std::uint32_t cp = gProgramCodePage == 936 || gProgramCodePage == 950 ? gProgramCodePage : 1252;
        std::u16string tip = CodePageToWideBare(WrapInMarkup(name, 33023, false, false, false, false), cp).Str();
        return tip;
    });
    // The record-type tabs' tips come from the scan (the browser sets their text source).
    gRecordTypeTabTips.Attach(gForm.RecordTypeTabs);
}

// ---- toolbars ----

struct ToolbarButtonSpec {
    // The command id the toolbar reports on a click. The click handlers in ShellMainWindowProc
    // dispatch on this value.
    int command;
    const char16_t* english;
    const char16_t* chinese;
    BYTE style;
    int image;
};
struct ToolbarSpec {
    HWND* handle;
    int id;
    int width, height;
    WORD buttonWidth, buttonHeight;
    bool mixed;  // image-only buttons whose caption is the tool tip
    // A fixed array of three; only the first buttonCount entries are used. An unused slot is left
    // value-initialized.
    ToolbarButtonSpec buttons[3];
    int buttonCount;
};

// In the tools toolbar, command 1 is the "Advanced" check button that ApplyStartSettingsPart3
// checks when easy mode is off. The save toolbar's buttons show images, with their caption as a
// tool tip.
const ToolbarSpec kToolbars[] = {
    {&gGameToolbar, kGameToolbarId, 250, 22, 90, 20, false,
     {{1, u" PlayGame ", u"启动游戏", BTNS_SHOWTEXT, 0}, {2, u" Sponsors ", u"支持作者", BTNS_SHOWTEXT, 8}, {}}, 2},
    {&gToolsToolbar, kToolsToolbarId, 250, 22, 90, 20, false,
     {{3, u"UpdateTXT ", u" 更新 TXT ", BTNS_SHOWTEXT, 11},
      {2, u" Options  ", u" 设置选项 ", BTNS_SHOWTEXT, 10},
      {1, u" Advanced ", u" 高级模式 ", BTNS_SHOWTEXT | BTNS_CHECK, 9}},
     3},
    {&gSaveToolbar, kSaveToolbarId, 250, 24, 22, 22, true,
     {{1, u"Save", u"保存", 0, 13}, {2, u"Save as...", u"另存为...", 0, 14}, {}}, 2},
};

void CreateToolbars(HWND main)
{
    for (const auto& t : kToolbars) {
        ToolbarOptions o;
        o.toolbarStyle = TBSTYLE_TOOLTIPS | TBSTYLE_LIST | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT;
        o.commonStyle = CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_ADJUSTABLE | CCS_NORESIZE;
        o.toolbarExStyle = TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_DOUBLEBUFFER | (t.mixed ? TBSTYLE_EX_MIXEDBUTTONS : 0);
        o.width = t.width;
        o.height = t.height;
        // Toolbars are created before the game tabs are filled and before ApplyStartSettingsPart3,
        // which sets the game toolbar's image and the tools toolbar's check state.
        HWND bar = CreateToolbar(main, t.id, t.buttonWidth, t.buttonHeight, o);
        *t.handle = bar;
        ToolbarSetImageList(bar, gToolbarIcons.Handle());
        for (int i = 0; i < t.buttonCount; ++i) {
            const auto& b = t.buttons[i];
            // The English caption is encoded in code page 1252 and the Chinese one in 936, so
            // ChooseUiTextWide can return either in the form the UI needs.
            WideText caption = ChooseUiTextWide(WideToCodePage(W(b.english), 1252), Gbk(b.chinese));
            ToolbarButton button;
            button.image = b.image;
            button.text = caption;
            if (t.mixed)
                button.tooltip = caption;
            ToolbarInsertButton(bar, b.command, b.style, button);
        }
        ToolbarSetButtonSize(bar, t.buttonWidth, t.buttonHeight, false);
        // Raises each toolbar to the top of the z-order so controls placed beneath it do not cover
        // it.
        SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The save toolbar is hidden at start.
    ShowWindow(gSaveToolbar, SW_HIDE);
}

// ---- plug-in lists ----

void CreatePluginLists()
{
    struct ListSpec {
        HWND* handle;
        int id;
        HWND frame;
    };
    // Each plug-in list is created on the main window and then moved into its frame.
    const ListSpec lists[] = {{&gOtherPluginList, kOtherPluginListId, gForm.OtherPluginPanel},
                              {&gLoadOrderList, kLoadOrderListId, gForm.LoadOrderPanel}};
    const int widths[5] = {0, 0, 40, 40, 80};
    const int formats[5] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_CENTER};
    for (const auto& l : lists) {
        HWND list = CreateListView(gMainWindowHandle, l.id, {});
        ReparentWindow(list, l.frame);
        // Sits at 1,1 inside the frame, just inside its client edge.
        SetWindowPos(list, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        *l.handle = list;
        for (int c = 0; c < 5; ++c) {
            ListViewColumnOptions o;
            o.width = widths[c];
            o.format = formats[c];
            ListViewInsertColumn(list, ChooseUiTextWide(gColumnTitlesEnglish[size_t(c)], gColumnTitlesChinese[size_t(c)]),
                                 o);
        }
        // The frame is given clipping styles after the list is inside it.
        SetClipStyles(l.frame, true, true);
    }
    // Exactly one plug-in list is shown: the load order at start.
    ShowWindow(gOtherPluginList, SW_HIDE);
    // The code file lists show their file name first. The whole order goes in at once: a
    // list told the order of one column moves its header but may keep drawing the cells
    // where the columns were.
    for (HWND list : {gForm.CodeFileAutoList, gForm.CodeFileOtherList}) {
        ListViewInsertColumn(list, W(u"Title"), {});
        ListViewInsertColumn(list, W(u"File"), {});
        // The display order puts "File" (column 1) before "Title" (column 0). Both positions are
        // sent in one message.
        int order[2] = {1, 0};
        SendMessageW(list, LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order));
    }
    // The reference list needs rows to measure; the record and resource lists get their
    // columns from the browser.
    for (int i = 0; i < 3; ++i)
        ListViewInsertItem(gForm.RowHeightReferenceList, W(u"x"));
    // Three rows of "x" in one column give the list something from which to measure row height.
    ListViewInsertColumn(gForm.RowHeightReferenceList, W(u"x"), {});
}

void CreateOptionBoxes(HWND main)
{
    struct Box {
        const char16_t* english;
        const char16_t* chinese;
    };
    const Box boxes[3] = {{u"Show code text", u"显示代码文本框"},
                          {u"There are [Player]", u"命令前带有Player"},
                          {u"Append Item Name", u"命令后追加名称"}};
    for (int i = 0; i < 3; ++i) {
        ButtonOptions o;
        o.x = 0;
        o.y = 0;
        o.width = 0;
        // The check boxes start with zero size; the layout gives them their box.
        o.height = 0;
        o.baseStyle = BS_AUTOCHECKBOX | BS_NOTIFY;
        o.horizontalAlign = 1;
        o.verticalAlign = 0;
        o.flat = true;
        o.caption = ChooseUiTextWide(WideToCodePage(W(boxes[i].english), 1252), Gbk(boxes[i].chinese));
        // Ids run consecutively from kOptionButtonFirstId. These handles are what
        // ApplyStartSettingsPart1 checks from "Options/1".."3".
        gOptionButtons[size_t(i)] = CreateButton(main, kOptionButtonFirstId + i, o);
    }
}

void CreateTrees(HWND main)
{
    gResourceTree = CreateTreeView(main, kResourceTreeId, {});
    gNodeInfoTree = CreateTreeView(main, kNodeInfoTreeId, {});
    ShowWindow(gResourceTree, SW_HIDE);
    ShowWindow(gNodeInfoTree, SW_HIDE);
}

void FillGameTabs()
{
    // The toolbar's first pictures are the games' (GameTabIconPicture): copied at once, not
    // drawn again.
    gGameTabIcons = gToolbarIcons.Duplicate();
    SendMessageW(gForm.GameTabs, TCM_SETIMAGELIST, 0, LPARAM(gGameTabIcons.Handle()));
    // Every game's tab is shown at first. ApplyStartSettingsPart3 later hides the tabs of games
    // whose support is off.
    SendMessageW(gForm.GameTabs, TCM_DELETEALLITEMS, 0, 0);
    for (int g = 0; g < kGameCount; ++g)
        ShowGameTab(g, true);
}

void PrepareMainWindowData()
{
    // The share of height given to the code file lists before the splitter is dragged.
    gSplitterRatio = 0.3f;
    gCpuMhz = 0;
    // The registry value is assembled from its first four bytes, least significant byte first. For
    // example, bytes 10 0B 00 00 give 0x0B10, which is 2832. Any other value type or a shorter
    // value leaves 0.
    if (auto v = RegistryReadValue(4, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz"))
        if (v->type == REG_DWORD && v->data.size() >= 4)
            gCpuMhz = std::uint32_t(v->data[0]) | std::uint32_t(v->data[1]) << 8 | std::uint32_t(v->data[2]) << 16 |
                      std::uint32_t(v->data[3]) << 24;
    // The record list's column order starts as the identity 0..9.
    for (int i = 0; i < 10; ++i)
        gRecordListColumns[size_t(i)] = i;
    gSeams.BuildRecordTypeTable();
    gSeams.BuildInsertCommandTable();
    gSeams.BuildBodySlotTables();
    // The filter strings pair a label with a pattern, separated by "|", in the same format as the
    // music dialog's filter.
    gFileDialogs[2].Setup(W(u"导出文件NIF DDS 等"), W(u"DATA|*.data"), 1, {}, {}, W(u"data"), 0);
    gFileDialogs[3].Setup(W(u"Game Music"),
                          W(u"Game Music (WAV XWM MP3 OGG)|*.wav;*.xwm;*.mp3;*.ogg|All files|*.*"), 1, {}, {},
                          W(u"data"), 0);
}

// Clears what a previous main window left behind, so that a second creation does not reuse stale
// handles or old subclass procedures.
void ResetMainWindowState()
{
    gForm = {};
    gSubclassedControls.clear();
    gControlSubclassReady = false;
    gMainWindowPrevProc = gLoadOrderListPrevProc = gOtherPluginListPrevProc = nullptr;
    gSuppressGameTabEvents = false;
    // -1 marks the game as unknown until ApplyStartSettingsPart3 sets it from the selected tab.
    gCurrentGame = -1;
    gCurrentGameId.clear();
    gShuttingDown = false;
}

void StartAnimations()
{
    // A 32 ms timer drives the music animation; FormProc forwards its ticks.
    SetTimer(gMainWindowHandle, kMusicAnimationTimerId, 32, nullptr);
    if (gStatusArea) {
        // The left slot shows the program version, and the right slot is cleared.
        gStatusArea->SetText(false, CodePageToWideBare(gProgramVersion, 0), 33023);
        gStatusArea->SetText(true, {}, 0);
        ShowWindow(gStatusArea->Handle(), SW_SHOW);
    }
    // Set before ApplyStartSettingsPart3 selects the saved game's tab.
    gSuppressGameTabEvents = true;
}

void ApplyLanguage()
{
    auto setTab = [](HWND tabs, int index, const WideText& text) {
        std::wstring t = text.WStr();
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = t.data();
        SendMessageW(tabs, TCM_SETITEMW, index, LPARAM(&item));
    };
    // Each of the two Chinese branches applies only when the Unicode UI is on as well. Every other
    // case keeps the English captions.
    if (gUnicodeUi && gProgramCodePage == 936) {
        ApplyGbkMenuCaptions();
        setTab(gForm.RecordTypeTabs, 0, W(u"全部"));
        const char16_t* pages[] = {u"资源列表", u"节点信息", u"默认编辑"};
        for (int i = 0; i < 3; ++i)
            setTab(gForm.DetailTabs, i, W(pages[i]));
    } else if (gUnicodeUi && gProgramCodePage == 950) {
        ApplyBig5MenuCaptions();
        // The Traditional titles pass through Big5 as the program stores them.
        const char16_t* titles[] = {u"全部", u"資源列表", u"節點信息", u"默認編輯"};
        for (int i = 0; i < 4; ++i) {
            // Each title is encoded as 936 bytes, converted to Big5 bytes and decoded as code page
            // 950. A character that Big5 lacks cuts the title short at that point.
            WideText big5 = CodePageToWideBare(GbkToBig5(Gbk(titles[i])), 950);
            // Index 0 renames the record-type tab "ALL". Indexes 1..3 rename the first three
            // detail pages.
            setTab(i == 0 ? gForm.RecordTypeTabs : gForm.DetailTabs, i == 0 ? 0 : i - 1, big5);
        }
        // The 950 and English branches set the face to SimSun. The 936 branch leaves the face as
        // it was, and ApplyMainWindowFonts does nothing while the face is empty.
        gUiFont.face = W(u"SimSun");
    } else {
        ApplyEnglishMenuCaptions();
        gUiFont.face = W(u"SimSun");
    }
}

void OnFilesDroppedOnMainWindow(int count, int index, const WideText& path, const WideText& extension)
{
    gSeams.OnFilesDropped(count, index, path, extension);
}

} // namespace

void OnMainWindowCreated(HWND hwnd)
{
    ResetMainWindowState();
    gMainWindowHandle = hwnd;                                  // 1
    // The record-find handler can be set only once the menus exist, which is why SetMenuCommand
    // comes after this call.
    BuildMainMenus();  // before the tables: the insert-command table captions its menu
    PrepareMainWindowData();                                   // 2
    // The icon list is released before being recreated, so a second window creation does not add
    // the pictures twice.
    gToolbarIcons.Release();                                   // 3
    gToolbarIcons.Create(16, 16);
    AddToolbarPictures(gToolbarIcons);
    SetMenuCommand(kMenuRecordFind, OpenFindContentWindow);
    CreateFormControls(hwnd);
    CreateToolbars(hwnd);                                      // 4
    CreateTrees(hwnd);                                         // 5
    CreatePluginLists();                                       // 7
    SizeSideButtons();                                         // 8
    // From here the subclass procedure sees messages first. The value returned is FormProc, which
    // ShellMainWindowProc falls back to.
    gMainWindowPrevProc = reinterpret_cast<WNDPROC>(           // 9
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MainWindowSubclassProcThunk)));
    FillGameTable();                                           // 10
    FillGamePathSet();                                         // 10, 12
    FillGameTabs();                                            // 11
    CreateOptionBoxes(hwnd);                                   // 13
    // Part1 runs after CreateOptionBoxes, because it sets the option boxes' check state.
    ApplyStartSettingsPart1();
    SubclassMainWindowControls();                              // 14
    // Part2 runs after the menus and the subclass procedure exist. It positions the window and
    // checks menu items.
    ApplyStartSettingsPart2();                                 // 15
    StartAnimations();                                         // 16
    // Part3 needs the game tabs filled and the toolbars created. It hides the tabs of unsupported
    // games and selects the saved one.
    ApplyStartSettingsPart3();                                 // 17
    gSeams.WriteRunningLog("\xB3\xCC\xD0\xF2\xB3\xF5\xCA\xBC\xBB\xAF\xCD\xEA\xB3\xC9......."); // 18
    ApplyLanguage();                                           // 19
    // The shortcut texts are appended after the language has set the final captions.
    AppendShortcutTexts();                                     // 20
    // The fonts are applied last among the visual steps, using the face that ApplyLanguage chose.
    ApplyMainWindowFonts();
    SetTimer(hwnd, kIdleTimerId, 200, nullptr);                // 21
    // Files dropped on the window are accepted only once everything above is ready.
    RegisterFileDrop(hwnd, OnFilesDroppedOnMainWindow);        // 22
}
void ApplyMainWindowFonts()
{
    // An empty face means no language branch chose one, and the controls keep their default font.
    if (gUiFont.face.WStr().empty())
        return;
    // Holds the font the controls currently use. It is replaced only after every control has been
    // switched to the new font.
    static UniqueFont font;
    const LOGFONTW lf = UiLogFont();
    const std::wstring face = gUiFont.face.WStr();
    UniqueFont made(CreateFontIndirectW(&lf));
    if (!made)
        return;
    for (HWND h : {gForm.CodeFileAutoList, gForm.CodeFileOtherList, gForm.RecordList, gForm.TypeRecordList,
                   gForm.ResourceList, gForm.RowHeightReferenceList, gForm.GameTabs, gForm.RecordTypeTabs,
                   gForm.DetailTabs, gForm.LoadedArchivesButton})
        if (h)
            SendMessageW(h, WM_SETFONT, WPARAM(made.Get()), TRUE);
    // The font object must outlive the controls that use it; the old one goes after.
    font = std::move(made);
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_FACE | CFM_SIZE;
    // The rich edit height is in twentieths of a point. For example, 9 points gives 180.
    format.yHeight = gUiFont.sizePoints * 20;
    // The face is truncated to fit the LOGFONT face buffer. The zero-initialized structure
    // supplies the terminating null.
    face.copy(format.szFaceName, std::min<size_t>(face.size(), LF_FACESIZE - 1));
    for (HWND box : {gForm.ScanLogBox, gForm.TypeCodeBox, gForm.BatchCodeEditor, gForm.SecondCodeBox})
        if (box)
            SendMessageW(box, EM_SETCHARFORMAT, SCF_ALL, LPARAM(&format));
    // The side buttons are sized again, since their size follows the font just set.
    SizeSideButtons();
}

// Frees the status area object after its window is gone. FormProc calls this on WM_NCDESTROY.
void ReleaseMainWindowCreations() { gStatusAreaWindow.reset(); }
