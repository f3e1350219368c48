/*
 * Runs a single tool window that lists the .bsa and .ba2 files in a game's Data folder and whether
 * that game's archive set has each one open. Its tabs copy the main window's shown game tabs, and
 * changing tab refills the list for that game. From the row menu, or on a double click, the
 * selected archives are opened into the set, or one archive is handed to an external viewer or
 * Explorer. gWindow is non-null only while the window exists, and every public entry point checks
 * it. Setting gLoadedArchivesTab to -1 forces the next OnTabChanged to refill the list.
 */
#include "LoadedArchivesWindow.h"

#include "AuxWindow.h"
#include "GameTable.h"
#include "MainForm.h"
#include "MainWindowParts.h"
#include "Seams.h"
#include "ShellPictures.h"

#include "core/files/FileInfo.h"
#include "core/files/FileSearch.h"
#include "core/files/PathHelpers.h"
#include "core/files/SystemServices.h"
#include "core/text/CodePage.h"
#include "core/text/CommandLine.h"
#include "core/text/LogColours.h"
#include "core/ui/ImageList.h"
#include "core/ui/ListView.h"
#include "core/ui/ListViewSort.h"
#include "core/ui/RichEdit.h"
#include "core/ui/UiState.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/game/GamePathSet.h"

#include <commctrl.h>

#include <string>
#include <vector>

int gLoadedArchivesGame = 0;
int gLoadedArchivesTab = -1;
int gLoadedArchivesSortColumn = 0;
bool gLoadedArchivesSortDescending = false;

namespace {

constexpr int kColumnName = 0;
constexpr int kColumnLoad = 1;
constexpr int kColumnSize = 2;
constexpr int kColumnPath = 3;
// Holds the raw byte count as decimal text in a column created with width 0; the Size column sorts
// by it.
constexpr int kColumnBytes = 4;

HWND gWindow = nullptr;
// Set while LoadSelected works; its message pumping could otherwise start a second load.
bool gBusy = false;
// Created on the first window and kept for later ones; image i is game i's icon.
ImageList gTabIcons;

HWND Tabs()
{
    return GetDlgItem(gWindow, kArchiveTabsId);
}

HWND List()
{
    return GetDlgItem(gWindow, kArchiveListId);
}

std::u16string Cell(HWND list, int row, int column)
{
    return std::u16string(ListViewGetItemText(list, row, column).View());
}

int TabGame(int tab)
{
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    // -1 when the control has no tab at that index.
    return SendMessageW(Tabs(), TCM_GETITEMW, tab, LPARAM(&item)) ? int(item.lParam) : -1;
}

WideText GameCaption(int game)
{
    const std::string text = ChooseUiText(gGameLongNames[std::size_t(game)], gGameNamesGbk[std::size_t(game)],
                                          gGameNamesBig5[std::size_t(game)]);
    // Code pages 936 and 950 are used only when the program already runs in them; any other
    // setting decodes the chosen text as 1252.
    const std::uint32_t cp = gProgramCodePage == 936 || gProgramCodePage == 950 ? gProgramCodePage : 1252;
    return CodePageToWide(text, cp);
}

// One tab per game the main window shows, in game-table order; each carries its game.
void FillTabs()
{
    HWND tabs = Tabs();
    SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
    // Games whose main-window tab is hidden are skipped. Each insert goes at the current count,
    // which appends.
    for (int game = 0; game < int(gGameLongNames.size()); ++game) {
        if (TabOfGame(game) < 0)
            continue;
        std::wstring caption = GameCaption(game).WStr();
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
        item.pszText = caption.data();
        item.iImage = game;
        item.lParam = game;
        SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), LPARAM(&item));
    }
}

void FitPathColumn()
{
    HWND list = List();
    RECT client{};
    GetClientRect(list, &client);
    int rest = client.right;
    for (int c : {kColumnName, kColumnLoad, kColumnSize})
        rest -= ListViewGetColumnWidth(list, c);
    ListViewSetColumnWidth(list, kColumnPath, std::max(rest, 0));
}

bool IsArchiveName(const std::string& path)
{
    std::string ext = ExtensionAfterDot(path);
    // ASCII lower-casing makes the test case-insensitive: "X.BSA" passes and "readme.txt" does
    // not.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext == "bsa" || ext == "ba2";
}

void FillList(int game)
{
    HWND list = List();
    ListViewClear(list);
    // The list is cleared first, so an unknown game or an empty Data folder leaves it empty.
    if (game < 0 || std::size_t(game) >= gDataFolders.size() || gDataFolders[std::size_t(game)].empty())
        return;
    const std::string& data = gDataFolders[std::size_t(game)];
    std::vector<std::string> paths;
    // The stored folder ends in a separator, which is dropped before listing; the non-empty check
    // above keeps size() - 1 in range.
    ListFolderEntries(std::string_view(data).substr(0, data.size() - 1), "*.*", 0, paths);
    for (const std::string& path : paths) {
        if (!IsArchiveName(path))
            continue;
        const std::uint64_t size = FileSize64(CodePageToWide(path, 0).WStr());
        const bool known = std::size_t(game) < gArchiveSets.size();
        const bool open = known && gArchiveSets[std::size_t(game)].FindArchive(path) != 0;
        // A reason is asked for only when the game has an archive set and the archive is not open
        // in it.
        const std::string why = known && !open ? gArchiveSets[std::size_t(game)].NotReadReason(path) : std::string();
        const int row = ListViewInsertItem(list, CodePageToWide(FileNameOfPath(path), 0));
        // Load cell: "YES" when open, else the set's reason, else "NO".
        ListViewSetItemText(list, row, kColumnLoad, open ? W(u"YES") : why.empty() ? W(u"NO") : CodePageToWide(why, 0));
        ListViewSetItemText(list, row, kColumnBytes, Utf8ToWide(std::to_string(size), false));
        ListViewSetItemText(list, row, kColumnSize, CodePageToWide(FormatByteSize(size), 0));
        ListViewSetItemText(list, row, kColumnPath, CodePageToWide(path, 0));
    }
}

// An archive that could not be read says why in its Load cell: the column grows to show it.
void FitLoadColumn()
{
    HWND list = List();
    int width = 50;
    // Recomputed from 50 on every call, so the column shrinks again once no row shows a reason.
    // Only cells other than YES and NO are measured, each with 16 pixels added.
    for (int r = 0; r < ListViewGetItemCount(list); ++r) {
        const std::u16string text = Cell(list, r, kColumnLoad);
        if (text != u"YES" && text != u"NO")
            width = std::max(width, int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                     LPARAM(std::wstring(text.begin(), text.end()).c_str()))) + 16);
    }
    ListViewSetColumnWidth(list, kColumnLoad, width);
}

void Say(const std::u16string& line, COLORREF colour)
{
    // Without the scan log box the line is dropped.
    if (gForm.ScanLogBox)
        RichEditAppendColoured(gForm.ScanLogBox, WideText(line + u"\r\n"), colour, 0);
}

void OnTabChanged()
{
    const int tab = int(SendMessageW(Tabs(), TCM_GETCURSEL, 0, 0));
    // The list is refilled only for a different tab or after gLoadedArchivesTab was reset to -1,
    // so reselecting the shown tab keeps the rows as they are. The path column is fitted either
    // way.
    if (tab != gLoadedArchivesTab || gLoadedArchivesTab == -1) {
        gLoadedArchivesTab = tab;
        gLoadedArchivesGame = TabGame(tab);
        FillList(gLoadedArchivesGame);
        FitLoadColumn();
    }
    FitPathColumn();
}

void OnHeaderClick(int column)
{
    // A repeated click on the same column flips the direction; a new column keeps the current
    // direction.
    if (column == gLoadedArchivesSortColumn)
        gLoadedArchivesSortDescending = !gLoadedArchivesSortDescending;
    else
        gLoadedArchivesSortColumn = column;
    if (column == kColumnSize)
        ListViewSortByColumn(List(), kColumnBytes, kSortWholeNumber, gLoadedArchivesSortDescending);
    else
        ListViewSortByColumn(List(), column, kSortText, gLoadedArchivesSortDescending);
}

// "BSA Loaded": the selected paths and the game are taken before the first archive opens, so
// a re-sort or another tab meanwhile changes nothing; it stops when a window closes.
void LoadSelected()
{
    if (gBusy)
        return;
    // A scan opens archives of the same set on its worker: one of them at a time.
    if (gSeams.ScanActive()) {
        Say(ChooseUiText16(u"> BSA Loaded : a search is running; no archive was opened. Try again when it has ended.",
                           u"> BSA Loaded：正在搜索，未打开任何 BSA/BA2 文件。请在搜索结束后重试。",
                           u"> BSA Loaded：正在搜尋，未開啟任何 BSA/BA2 檔案。請在搜尋結束後重試。"),
            kLogOrange);
        return;
    }
    HWND list = List();
    // Taken once: the loop keeps loading into this game even when another tab is chosen.
    const int game = gLoadedArchivesGame;
    if (game < 0 || std::size_t(game) >= gArchiveSets.size())
        return;
    std::vector<std::u16string> paths;
    // Starts at -1 and walks every selected row in list order.
    for (int r = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); r >= 0;
         r = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(r), LVNI_SELECTED)))
        paths.push_back(Cell(list, r, kColumnPath));
    gBusy = true;
    for (const std::u16string& path : paths) {
        // Destroying the window clears gWindow, which ends the loop at the next archive.
        if (!gWindow || gShuttingDown)
            break;
        ArchiveStatus status;
        const bool opened = gArchiveSets[std::size_t(game)].OpenArchive(WideToCodePage(WideText(path), 0), &status) != 0;
        // e.bsa, an empty file, does not open; its reason "not read: not a BSA archive (file too
        // short)" goes to the log and then to its row.
        const std::string why = opened ? std::string() : gArchiveSets[std::size_t(game)].NotReadReason(
                                                             WideToCodePage(WideText(path), 0));
        if (!opened) {
            const std::u16string name = path.substr(path.find_last_of(u'\\') + 1);
            Say(u"> BSA Loaded : " + name + u" NO ! " +
                    std::u16string(CodePageToWide(why.empty() ? status.message : why, 0).View()),
                kLogRed);
            // With no reason from the set, only the log line is written and the row is not
            // changed.
            if (why.empty())
                continue;
        }
        // The handle is fetched again because the pump at the end of each pass runs other
        // messages.
        list = List();
        // Rows are matched by path, not by index, since a sort during the pump may have moved
        // them. Only the list of the game being loaded is touched.
        if (gLoadedArchivesGame == game) {
            for (int r = 0; r < ListViewGetItemCount(list); ++r)
                if (Cell(list, r, kColumnPath) == path) {
                    ListViewSetItemText(list, r, kColumnLoad, opened ? W(u"YES") : CodePageToWide(why, 0));
                    SendMessageW(list, LVM_REDRAWITEMS, r, r);
                }
            if (!opened) {
                FitLoadColumn();
                FitPathColumn();
            }
        }
        // Keeps the window responsive between archives; this is why gBusy and the closing checks
        // above are needed.
        PumpPendingMessages();
    }
    gBusy = false;
}

void OpenInViewer()
{
    HWND list = List();
    // The focused row wins, then the first selected one; with neither, nothing starts.
    int row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    if (row < 0)
        row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (row < 0)
        return;
    const WideText path(Cell(list, row, kColumnPath));
    const std::string name = WideToUtf8(path);
    // The extension keeps its case, so "X.BSA" gives "BSA".
    const std::string kind = ExtensionAfterDot(name.substr(name.find_last_of('\\') + 1));
    WideText tool;
    std::string program;
    std::string line;
    if (gSeams.FindExternalTool(kind, &tool)) {
        program = WideToUtf8(tool);
        // Both parts are quoted, so paths with spaces reach the tool as one argument each.
        line = QuoteCommandLineArgument(program) + " " + QuoteCommandLineArgument(name);
    } else {
        // By its full path: a program named explorer in the current folder is not started.
        wchar_t windows[MAX_PATH]{};
        GetWindowsDirectoryW(windows, MAX_PATH);
        program = WideToUtf8(WideText::FromWide(windows)) + "\\explorer.exe";
        line = QuoteCommandLineArgument(program) + " /select," + QuoteCommandLineArgument(name);
    }
    // A function pointer, so it can be replaced as a whole.
    gStartDetachedProcess(Utf8ToWide(program, false).WStr(), Utf8ToWide(line, false).WStr());
}

void ShowMenu()
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kArchiveMenuLoadId, L"BSA Loaded");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kArchiveMenuViewerId, L"Marlune");
    POINT p{};
    GetCursorPos(&p);
    // TPM_RETURNCMD returns the chosen id instead of posting a command, and 0 when the menu is
    // dismissed, which matches neither branch below. The menu is destroyed before the command
    // runs.
    const int command = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, p.x, p.y, 0, gWindow, nullptr));
    DestroyMenu(menu);
    if (command == kArchiveMenuLoadId)
        LoadSelected();
    else if (command == kArchiveMenuViewerId)
        OpenInViewer();
}

LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw)
{
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return CDRF_DODEFAULT;
    const int row = int(draw.nmcd.dwItemSpec);
    const bool yes = Cell(draw.nmcd.hdr.hwndFrom, row, kColumnLoad) == u"YES";
    const bool selected = (ListView_GetItemState(draw.nmcd.hdr.hwndFrom, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    // Open rows are green, or white on green when selected. Other rows are grey, or black on light
    // grey when selected.
    draw.clrText = yes ? (selected ? RGB(255, 255, 255) : RGB(0, 128, 0)) : (selected ? RGB(0, 0, 0) : RGB(128, 128, 128));
    draw.clrTextBk = yes ? (selected ? RGB(0, 128, 0) : RGB(255, 255, 255)) : (selected ? RGB(236, 236, 236) : RGB(255, 255, 255));
    draw.nmcd.uItemState = 0;  // the system's selection colours would cover ours
    return CDRF_DODEFAULT;
}

void DrawTab(const DRAWITEMSTRUCT& item)
{
    const int game = TabGame(int(item.itemID));
    RECT r = item.rcItem;
    FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (game >= 0)
        ImageList_Draw(gTabIcons.Handle(), game, item.hDC, r.left + 4, (r.top + r.bottom) / 2 - 8, ILD_TRANSPARENT);
    wchar_t text[128]{};
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = text;
    tab.cchTextMax = 128;
    // The caption is read back from the item because the control leaves drawing to this code.
    SendMessageW(Tabs(), TCM_GETITEMW, item.itemID, LPARAM(&tab));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, RGB(0, 128, 0));
    // The text starts 24 pixels in, clear of the icon.
    r.left += 24;
    DrawTextW(item.hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

void Layout()
{
    RECT client{};
    GetClientRect(gWindow, &client);
    // The long game names take more than one row of tabs: the list starts below the last row.
    MoveWindow(Tabs(), 8, 8, client.right - 16, 23, TRUE);
    RECT item{};
    const int rows = int(SendMessageW(Tabs(), TCM_GETROWCOUNT, 0, 0));
    // Example: two rows of 20-pixel tabs give 43; one row, or a failed rect query, keeps 23.
    const int tabsHeight = SendMessageW(Tabs(), TCM_GETITEMRECT, 0, LPARAM(&item)) && rows > 1
                               ? rows * int(item.bottom - item.top) + 3
                               : 23;
    MoveWindow(Tabs(), 8, 8, client.right - 16, tabsHeight, TRUE);
    // 8-pixel margins on each side; the list's top follows the tab height.
    MoveWindow(List(), 8, 7 + tabsHeight, client.right - 16, client.bottom - 15 - tabsHeight, TRUE);
    FitPathColumn();
}

void OnCreated(HWND window)
{
    gWindow = window;
    if (gTabIcons.ImageCount() <= 0) {
        gTabIcons.Create(16, 16);
        // Five icons in game order, matching the iImage each tab gets from its game index.
        for (int game = 0; game < 5; ++game)
            gTabIcons.AddIcon(GameTabIconPicture(game));
    }
    HWND tabs = AddControl(window, WC_TABCONTROLW, W(u""), TCS_OWNERDRAWFIXED | TCS_MULTILINE | WS_CLIPSIBLINGS, 8, 8, 550, 23,
                           kArchiveTabsId);
    SendMessageW(tabs, TCM_SETIMAGELIST, 0, LPARAM(gTabIcons.Handle()));
    HWND list = AddControl(window, WC_LISTVIEWW, W(u""), LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, 8, 30, 550, 400,
                           kArchiveListId, WS_EX_CLIENTEDGE);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    const struct {
        const char16_t* title;
        int width;
        int format;
    } columns[] = {{u"BSA", 140, LVCFMT_LEFT}, {u"Load", 50, LVCFMT_CENTER}, {u"Size", 80, LVCFMT_RIGHT},
                   {u"File Path", 200, LVCFMT_LEFT}, {u"-", 0, LVCFMT_RIGHT}};
    for (const auto& c : columns)
        ListViewInsertColumn(list, W(c.title), {.width = c.width, .format = c.format});
    FillTabs();
    const int mainTab = int(SendMessageW(gForm.GameTabs, TCM_GETCURSEL, 0, 0));
    const int game = mainTab >= 0 ? GameOfTab(mainTab) : -1;
    // Selects this window's tab for the main window's current game. With no match nothing is
    // selected, and OnTabChanged then gets -1 and leaves the list empty.
    for (int t = 0; t < int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)); ++t)
        if (TabGame(t) == game)
            SendMessageW(tabs, TCM_SETCURSEL, t, 0);
    gLoadedArchivesGame = game;
    // -1 forces OnTabChanged to fill the list.
    gLoadedArchivesTab = -1;
    if (HFONT font = UiFontHandle()) {
        SendMessageW(tabs, WM_SETFONT, WPARAM(font), FALSE);
        SendMessageW(list, WM_SETFONT, WPARAM(font), FALSE);
    }
    OnTabChanged();
    SetWindowTextW(window, L"BSA\\BA2 Loaded list");
    CentreOnWindow(window, gMainWindowHandle);
    Layout();
}

LRESULT CALLBACK LoadedArchivesWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        OnCreated(window);
        return 0;
    case WM_SIZE:
        // Ignored until OnCreated has stored the window handle.
        if (gWindow)
            Layout();
        return 0;
    case WM_DRAWITEM:
        if (wp == WPARAM(kArchiveTabsId)) {
            DrawTab(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        }
        break;
    case WM_NOTIFY: {
        auto& n = *reinterpret_cast<NMHDR*>(lp);
        if (n.idFrom == UINT_PTR(kArchiveTabsId) && n.code == TCN_SELCHANGE) {
            OnTabChanged();
            return 0;
        }
        if (n.idFrom != UINT_PTR(kArchiveListId))
            break;
        switch (n.code) {
        case NM_CUSTOMDRAW:
            return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lp));
        case LVN_COLUMNCLICK:
            OnHeaderClick(reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem);
            return 0;
        case NM_DBLCLK:
            LoadSelected();
            return 0;
        case NM_RCLICK:
            ShowMenu();
            return 1;  // one pop-up per right click (no window menu where the pointer stands)
        case LVN_KEYDOWN:
            if (reinterpret_cast<const NMLVKEYDOWN*>(lp)->wVKey == 'A' && GetKeyState(VK_CONTROL) < 0)
                ListView_SetItemState(n.hwndFrom, -1, LVIS_SELECTED, LVIS_SELECTED);
            break;
        default:
            break;
        }
        break;
    }
    case WM_DESTROY:
        // Cleared so that the Show functions create a fresh window and a running LoadSelected
        // stops.
        gWindow = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wp, lp);
}

HWND Create(HWND owner)
{
    if (!RegisterAuxWindowClass(kLoadedArchivesWindowClass, LoadedArchivesWindowProc))
        return nullptr;
    // Created at 0,0; OnCreated centres it over the main window. Returns nullptr when the class
    // cannot be registered.
    return CreateWindowExW(0, kLoadedArchivesWindowClass, L"BSA Loaded", WS_OVERLAPPEDWINDOW, 0, 0, 574, 480, owner,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

} // namespace

void ShowLoadedArchivesWindow()
{
    // Only one window at a time: an open one is brought forward instead.
    if (gWindow) {
        BringWindowToFront(gWindow);
        return;
    }
    if (HWND window = Create(gMainWindowHandle))
        ShowWindow(window, SW_SHOW);
}

void ShowLoadedArchivesWindowModal(HWND owner)
{
    if (gWindow) {
        BringWindowToFront(gWindow);
        return;
    }
    if (HWND window = Create(owner))
        RunModalWindow(window, owner);
}

HWND LoadedArchivesWindowHandle()
{
    return gWindow;
}

void LoadSelectedArchives()
{
    if (gWindow)
        LoadSelected();
}

void OpenArchiveInViewer()
{
    if (gWindow)
        OpenInViewer();
}

bool LoadedArchivesBusy()
{
    return gBusy;
}

void SyncLoadedArchivesTabs()
{
    if (!gWindow)
        return;
    const int game = gLoadedArchivesGame;
    FillTabs();
    // The previously shown game's tab is selected again if it is still there; otherwise the first
    // tab is used.
    int tab = 0;
    for (int t = 0; t < int(SendMessageW(Tabs(), TCM_GETITEMCOUNT, 0, 0)); ++t)
        if (TabGame(t) == game)
            tab = t;
    SendMessageW(Tabs(), TCM_SETCURSEL, tab, 0);
    // Forces a refill, since tab indices may now mean other games.
    gLoadedArchivesTab = -1;
    OnTabChanged();
}

std::uint64_t FileSize64(const std::wstring& path)
{
    WIN32_FIND_DATAW data{};
    // Reads the size from the directory entry without opening the file.
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(find);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return 0;
    // Example: high 1 and low 5 give 4294967301.
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
