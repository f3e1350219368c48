/*
 * Keeps the two virtual record lists over the scan's row store. gAllRecordsView and
 * gTypeRecordsView hold orders of indices into gRecordRows, and the list controls fetch each
 * cell's text through LVN_GETDISPINFOW, which a subclass of the main window answers. A scan
 * listener clears the views when a scan starts and appends rows as they arrive. When the scan
 * finishes, it adds one tab after "ALL" per type count. Changing tabs shows the ALL list, a type
 * list that is filled on first view and cached per tab, or the type-code box when option 1 is
 * checked. The type-code menu's command items are shown by the tab type's mask, and the last
 * choice is remembered across tabs.
 */
#include "orvane/browser/RecordLists.h"

#include "orvane/browser/MenuItemGroup.h"
#include "orvane/browser/RecordTypeTable.h"
#include "orvane/browser/ScanResults.h"
#include "orvane/browser/ScanText.h"

#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/RichEdit.h"
#include "gamedata/game/GamePathSet.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/Seams.h"

#include <commctrl.h>

#include <array>

// The order of every row, kept as indices into gRecordRows; gTypeRecordsView holds the order of
// the current type tab only.
RecordView gAllRecordsView;
RecordView gTypeRecordsView;
// Entry t-1 belongs to tab t: nullopt until the tab is first shown, then the order FillTypeTab
// built, reused on later visits.
std::vector<std::optional<std::vector<std::uint32_t>>> gTypeTabRows;
// 1 for a tab whose rows had no name, so a cached visit hides the Name column again.
std::vector<int> gTypeTabNameHidden;
// Rows of a type tab left out because they carry flag 0x4 while the exclusion menu item is
// checked. Only ClearRecordViews empties this list.
std::vector<std::uint32_t> gHeldBackRows;
// Tooltip texts: entry 0 is the ALL tab, and entry i+1 is the tab of type count i.
std::vector<std::u16string> gTypeTabHints;

namespace {

// width is used in RecordList and typeListWidth in TypeRecordList; a width of 0 keeps a column
// hidden until code widens it.
struct ColumnSpec {
    const char16_t* title;
    int width;
    int typeListWidth;
    int format;
};

constexpr std::array<ColumnSpec, kRecordColumnCount> kColumns = {{
    {u"Type", 40, 40, LVCFMT_LEFT},
    {u"FormID", 60, 60, LVCFMT_LEFT},
    {u"EDID", 100, 100, LVCFMT_LEFT},
    {u"Name", 180, 180, LVCFMT_LEFT},
    {u"English", 100, 60, LVCFMT_LEFT},
    {u"Info1", 54, 0, LVCFMT_CENTER},
    {u"Info2", 54, 0, LVCFMT_CENTER},
    {u"Flags", 0, 0, LVCFMT_LEFT},
    {u"Num", 0, 0, LVCFMT_CENTER},
    {u"Cache", 0, 0, LVCFMT_CENTER},
}};

// Titles, widths and alignment of Info1 and Info2 per type tab; other types show "-" at width 0.
struct InfoColumns {
    const char* type;
    const char16_t* info1[3];
    int info1Width;
    const char16_t* info2[3];
    int info2Width;
    int info2Format;
};

constexpr InfoColumns kInfoColumns[] = {
    {"ARMO", {u"Value", u"价值", u"Value"}, 54, {u"Biped", u"部位", u"Biped"}, 72, LVCFMT_LEFT},
    {"ARMA", {u"-", u"-", u"-"}, 0, {u"Biped", u"部位", u"Biped"}, 72, LVCFMT_LEFT},
    {"WEAP", {u"Value", u"价值", u"Value"}, 54, {u"Attack", u"攻击", u"Attack"}, 54, LVCFMT_RIGHT},
    {"NPC_", {u"-", u"-", u"-"}, 0, {u"Gender", u"性别", u"Gender"}, 54, LVCFMT_RIGHT},
    {"ACHR", {u"NPC", u"NPC", u"NPC"}, 60, {u"Gender", u"性别", u"Gender"}, 54, LVCFMT_RIGHT},
};

// Clicking the sorted column again flips ascending; clicking another column keeps the current
// direction.
struct SortState {
    int column = 0;
    bool ascending = false;
};
SortState gSortAll;
SortState gSortType;
// InstallRecordLists runs once per main window; a new main window handle installs the columns and
// subclass again.
HWND gInstalledOn = nullptr;  // the main window whose lists are set up

// The twelve command items of TypeCodeBox's menu in table order, with their bits.
struct CommandItem {
    int id;
    std::uint32_t bit;
};
// The eleven bits 0x1 to 0x400 together make 0x7FF, and with 0x10000000 they form the mask
// 0x100007FF that ShowTypeCommandMenus gives the ALL tab.
constexpr CommandItem kCommandItems[] = {
    {kMenuAddFormIdCommand, 0x1},     {kMenuEquipFormIdCommand, 0x2}, {kMenuRemoveFormIdCommand, 0x4},
    {kMenuPlaceatmeCommand, 0x8},     {kMenuSetAVCommand, 0x10},      {kMenuSetACCommand, 0x20},
    {kMenuModPcSCommand, 0x40},       {kMenuModPcACommand, 0x80},     {kMenuForceAVCommand, 0x100},
    {kMenuMoveToCommand, 0x200},      {kMenuSetEssentialCommand, 0x400},
    {kMenuPridCommand, 0x10000000},
};

MenuItemGroup gCommandItems;
// The command chosen last in TypeCodeBox's menu: a tab whose type allows it generates it, so
// a tab that moved the command to one of its own does not keep it moved for the others.
std::uint32_t gChosenTypeCommand = 0x1;

void CheckTypeCommandItems()
{
    // Puts a check mark on each item whose bit is set in gTypeCodeCommand and clears the others.
    HMENU menu = MainMenuHandle(MainMenu::TypeCode);
    for (const CommandItem& item : kCommandItems)
        CheckMenuItem(menu, UINT(item.id), MF_BYCOMMAND | ((item.bit & gTypeCodeCommand) != 0 ? MF_CHECKED : MF_UNCHECKED));
}
MenuItemGroup gGoToNpcItem;

// "Go to NPC" of the record menu: only the placed actors' tab has a base NPC to go to.
void ShowGoToNpcItem(bool shown)
{
    HMENU menu = MainMenuHandle(MainMenu::Record);
    if (!menu)
        return;
    // The item is captured on the first call for this menu; later calls only show or hide it.
    if (!gGoToNpcItem.Captured(menu))
        gGoToNpcItem.Capture(menu, {kMenuGoToNpc});
    gGoToNpcItem.Show({shown});
}

// A FormID is read and copied by eye, so its column holds eight of the widest hex digit of
// the list's font and a cell's margins.
void FitFormIdColumn(HWND list)
{
    // Example: if "BBBBBBBB" is the widest string at 56 pixels, the column needs at least 72. The
    // column is only widened, never narrowed.
    constexpr int kCellMargins = 16;
    if (!list)
        return;
    int widest = 0;
    for (wchar_t digit : std::wstring_view(L"0123456789ABCDEF")) {
        std::wstring eight(8, digit);
        widest = std::max(widest, int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, LPARAM(eight.c_str()))));
    }
    if (ListViewGetColumnWidth(list, kColFormId) < widest + kCellMargins)
        ListViewSetColumnWidth(list, kColFormId, widest + kCellMargins);
}

void SetColumn(HWND list, int column, const std::u16string& title, int width, std::optional<int> format = {})
{
    // Copies element by element; each char16_t becomes a 16-bit wchar_t, as on Windows.
    std::wstring text(title.begin(), title.end());
    LVCOLUMNW c{};
    // The alignment is sent only when a format is given, so calls without one leave the column's
    // alignment as it is.
    c.mask = LVCF_TEXT | LVCF_WIDTH | (format ? LVCF_FMT : 0);
    c.pszText = text.data();
    c.cx = width;
    c.fmt = format.value_or(0);
    SendMessageW(list, LVM_SETCOLUMNW, WPARAM(column), LPARAM(&c));
}

void AddColumns(HWND list, bool typeList)
{
    // Skips a list that already has columns, so installing again does not add a second set.
    if (!list || ListViewColumnCount(list) > 0)
        return;
    for (int c = 0; c < kRecordColumnCount; ++c) {
        ListViewColumnOptions o;
        o.width = typeList ? kColumns[std::size_t(c)].typeListWidth : kColumns[std::size_t(c)].width;
        o.format = kColumns[std::size_t(c)].format;
        ListViewInsertColumn(list, W(kColumns[std::size_t(c)].title), o);
    }
}

void FillDisplayInfo(NMLVDISPINFOW& info)
{
    RecordView* view = ViewOf(info.hdr.hwndFrom);
    // Requests from an unknown list, for other fields, or for rows outside the view are left
    // unanswered.
    if (!view || (info.item.mask & LVIF_TEXT) == 0 || info.item.iItem < 0 || info.item.iItem >= view->Count())
        return;
    std::u16string text = view->Cell(info.item.iItem, info.item.iSubItem);
    // A buffer of zero length has no room even for the terminator.
    if (info.item.cchTextMax <= 0)
        return;
    // Truncates to the buffer less one for the terminator. Example: a 300-character cell with
    // cchTextMax 260 gives 259 characters and then 0.
    std::size_t n = std::min<std::size_t>(text.size(), std::size_t(info.item.cchTextMax - 1));
    for (std::size_t i = 0; i < n; ++i)
        info.item.pszText[i] = wchar_t(text[i]);
    info.item.pszText[n] = 0;
}

// List notifications go to the parent, so the main window is subclassed (id 2) to answer the
// record lists' notifications here.
LRESULT CALLBACK MainNotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR)
{
    if (msg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        bool recordList = hdr->hwndFrom == gForm.RecordList || hdr->hwndFrom == gForm.TypeRecordList;
        if (recordList && hdr->code == LVN_GETDISPINFOW) {
            FillDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(lp));
            return 0;
        }
        // -1 reports no match, so typing in the owner-data list does not move to a row.
        if (recordList && hdr->code == LVN_ODFINDITEMW)
            return -1;
        if (recordList && hdr->code == LVN_COLUMNCLICK) {
            OnRecordListHeaderClick(hdr->hwndFrom, reinterpret_cast<NMLISTVIEW*>(lp)->iSubItem);
            return 0;
        }
        if (recordList && (hdr->code == NM_DBLCLK || hdr->code == NM_RCLICK || hdr->code == LVN_KEYDOWN ||
                           hdr->code == LVN_ITEMCHANGED)) {
            // Events are ignored while a scan runs. Otherwise a seam that returns true has handled
            // the event.
            if (!ScanActive() && gSeams.OnRecordListEvent && gSeams.OnRecordListEvent(hdr->hwndFrom, hdr))
                return hdr->code == NM_RCLICK ? 1 : 0;  // one pop-up per right click
        }
        // Tab changes during a scan are still consumed, but they switch nothing until
        // OnRecordTypeTabChanged runs after the scan.
        if (hdr->hwndFrom == gForm.RecordTypeTabs && hdr->code == TCN_SELCHANGE) {
            if (!ScanActive())
                OnRecordTypeTabChanged();
            return 0;
        }
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

const InfoColumns* InfoColumnsOf(std::string_view type)
{
    for (const InfoColumns& c : kInfoColumns)
        if (type == c.type)
            return &c;
    return nullptr;
}

int ColumnWidth(HWND list, int c)
{
    return ListViewGetColumnWidth(list, c);
}

// Sets the Info titles for the type, then gives Name the remaining client width. Example: with a
// client width of 600 and column widths 40+60+100+60+54+72 = 386, Name gets 214; a negative result
// becomes 0.
void SetTypeColumns(HWND list, std::string_view type)
{
    const InfoColumns* info = InfoColumnsOf(type);
    if (info) {
        SetColumn(list, kColInfo1, ChooseUiText16(info->info1[0], info->info1[1], info->info1[2]), info->info1Width);
        SetColumn(list, kColInfo2, ChooseUiText16(info->info2[0], info->info2[1], info->info2[2]), info->info2Width,
                  info->info2Format);
    } else {
        SetColumn(list, kColInfo1, u"-", 0);
        SetColumn(list, kColInfo2, u"-", 0);
    }
    RECT client{};
    GetClientRect(list, &client);
    int rest = client.right;
    for (int c : {kColType, kColFormId, kColEditorId, kColEnglish, kColInfo1, kColInfo2})
        rest -= ColumnWidth(list, c);
    ListViewSetColumnWidth(list, kColName, std::max(rest, 0));
}

bool Visible(HWND h)
{
    return h && IsWindowVisible(h);
}

// SW_SHOWNA shows the chosen control without activating it, and the other two controls are hidden.
void ShowOnly(HWND shown)
{
    for (HWND h : {gForm.RecordList, gForm.TypeRecordList, gForm.TypeCodeBox})
        if (h)
            ShowWindow(h, h == shown ? SW_SHOWNA : SW_HIDE);
}

// n counts from 1 into gOptionButtons; a button that does not exist counts as unchecked.
bool OptionChecked(int n)
{
    return gOptionButtons[std::size_t(n - 1)] && SendMessageW(gOptionButtons[std::size_t(n - 1)], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void ShowTypeCode(std::string_view type)
{
    // The menus go first: ShowTypeCommandMenus may change gTypeCodeCommand to a command the type
    // allows, and that value is then passed to BuildCodesForType.
    ShowTypeCommandMenus(type);
    if (gSeams.BuildCodesForType && gForm.TypeCodeBox) {
        WideText text = gSeams.BuildCodesForType(type, gTypeCodeCommand, OptionChecked(2), OptionChecked(3),
                                                 MenuItemChecked(kMenuCodeExcludedUnavailable), ScanNameCodePage());
        RichEditSetText(gForm.TypeCodeBox, text);
    }
    ShowOnly(gForm.TypeCodeBox);
}

void FillTypeTab(int t, std::string_view type)
{
    HWND list = gForm.TypeRecordList;
    auto& slot = gTypeTabRows[std::size_t(t - 1)];
    // A cached tab reuses its order without walking the rows again. The English column width is
    // not set again on this path.
    if (slot) {
        gTypeRecordsView.SetOrder(*slot);
        RefreshRecordList(list);
        if (gTypeTabNameHidden[std::size_t(t - 1)])
            ListViewSetColumnWidth(list, kColName, 0);
        return;
    }
    bool exclude = MenuItemChecked(kMenuCodeExcludedUnavailable);
    std::vector<std::uint32_t> order;
    bool anyName = false;
    bool anyEnglish = false;
    // Walks the ALL list's current order, so a new tab starts in whatever sort the ALL list has.
    for (std::uint32_t n : gAllRecordsView.Order()) {
        const RecordRow& row = gRecordRows[n];
        if (row.type != type)
            continue;
        if (exclude && (row.flags & 0x4) != 0) {
            gHeldBackRows.push_back(n);
            continue;
        }
        order.push_back(n);
        anyName = anyName || !row.name.empty();
        anyEnglish = anyEnglish || !row.english.empty();
    }
    gTypeRecordsView.SetOrder(order);
    slot = std::move(order);
    RefreshRecordList(list);
    // The Name column is hidden when no row has a name, and the hidden state is remembered for
    // cached visits.
    if (!anyName) {
        ListViewSetColumnWidth(list, kColName, 0);
        gTypeTabNameHidden[std::size_t(t - 1)] = 1;
    }
    // English is hidden when no row has it; otherwise it is made at least 100 wide.
    if (!anyEnglish)
        ListViewSetColumnWidth(list, kColEnglish, 0);
    else if (ColumnWidth(list, kColEnglish) < 100)
        ListViewSetColumnWidth(list, kColEnglish, 100);
    // A tab with a single row selects and focuses that row, so the record tools have a current row
    // at once.
    if (gTypeRecordsView.Count() == 1) {
        ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetSelectionMark(list, 0);
    }
}

// Every row, tab, stored tab and held-back row gone; the row store is the scan's.
void ClearRecordViews()
{
    gAllRecordsView.Clear();
    gTypeRecordsView.Clear();
    gHeldBackRows.clear();
    gTypeTabRows.clear();
    gTypeTabNameHidden.clear();
    // One empty hint stays for the ALL tab, which is never deleted.
    gTypeTabHints.assign(1, u"");
    for (HWND list : {gForm.RecordList, gForm.TypeRecordList})
        if (list) {
            ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
            RefreshRecordList(list);
        }
    // Deletes from index 1 until only the ALL tab is left.
    if (gForm.RecordTypeTabs)
        while (TabCtrl_GetItemCount(gForm.RecordTypeTabs) > 1)
            TabCtrl_DeleteItem(gForm.RecordTypeTabs, 1);
}

// Rows from first to the end of gRecordRows join RecordList.
void ShowAddedRows(std::uint32_t first)
{
    // New rows are appended to the ALL order in store order. The item-count flags keep the scroll
    // position and avoid repainting the whole list while a scan adds rows.
    for (auto n = first; n < gRecordRows.size(); ++n)
        gAllRecordsView.Append(n);
    if (gForm.RecordList)
        ListView_SetItemCountEx(gForm.RecordList, gAllRecordsView.Count(), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
}

} // namespace

void InstallRecordLists()
{
    if (!gMainWindowHandle || gInstalledOn == gMainWindowHandle)
        return;
    gInstalledOn = gMainWindowHandle;
    // gChosenTypeCommand starts from the value the new window's settings put in gTypeCodeCommand.
    gChosenTypeCommand = gTypeCodeCommand;  // as the new window's settings left it
    AddColumns(gForm.RecordList, false);
    AddColumns(gForm.TypeRecordList, true);
    SetWindowSubclass(gMainWindowHandle, MainNotifyProc, 2, 0);
    gRecordTypeTabTips.SetTextSource([](int tab) {
        return std::size_t(tab) < gTypeTabHints.size() ? gTypeTabHints[std::size_t(tab)] : std::u16string();
    });
    // The ALL tab is added only to an empty tab control, so a second install does not add a second
    // one.
    if (gForm.RecordTypeTabs && TabCtrl_GetItemCount(gForm.RecordTypeTabs) == 0) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        wchar_t all[] = L"ALL";
        item.pszText = all;
        TabCtrl_InsertItem(gForm.RecordTypeTabs, 0, &item);
    }
}

std::uint32_t ScanNameCodePage()
{
    // Uses the scan's code page when it is set and valid. Otherwise it uses the current game's
    // entry in gGameCodePages, or 0 when there is no current game or it is out of range.
    if (gScanCodePage != 0 && IsValidCodePage(gScanCodePage))
        return gScanCodePage;
    return gCurrentGame >= 0 && std::size_t(gCurrentGame) < gGameCodePages.size() ? gGameCodePages[std::size_t(gCurrentGame)] : 0;
}

HWND VisibleRecordList()
{
    // RecordList is checked first; normally only one of the two lists is shown at a time.
    if (Visible(gForm.RecordList))
        return gForm.RecordList;
    if (Visible(gForm.TypeRecordList))
        return gForm.TypeRecordList;
    return nullptr;
}

RecordView* ViewOf(HWND list)
{
    if (list && list == gForm.RecordList)
        return &gAllRecordsView;
    if (list && list == gForm.TypeRecordList)
        return &gTypeRecordsView;
    return nullptr;
}

void RefreshRecordList(HWND list)
{
    RecordView* view = ViewOf(list);
    if (!view)
        return;
    ListView_SetItemCountEx(list, view->Count(), LVSICF_NOSCROLL);
    InvalidateRect(list, nullptr, FALSE);
}

void ResetRecordLists(RecordRowStore* previousRows)
{
    // Views are cleared before the store moves, so no view is left with indices into rows that are
    // gone.
    ClearRecordViews();
    RecordRowStore old = std::move(gRecordRows);
    // clear leaves the global store empty, whatever state the move left it in.
    gRecordRows.clear();
    if (previousRows)
        *previousRows = std::move(old);
}

void AppendRecordRows(std::vector<RecordRow> rows)
{
    // The index of the first new row, taken before appending, so exactly the new rows join the ALL
    // list.
    auto first = std::uint32_t(gRecordRows.size());
    gRecordRows.Append(std::move(rows));
    ShowAddedRows(first);
}

void InstallRecordListSeams()
{
    gSeams.OnRecordTypeTabChanged = OnRecordTypeTabChanged;
    // The row model answers without a message per cell (the find window walks whole lists).
    gSeams.RecordListCell = [](HWND list, int row, int column) {
        const RecordView* view = ViewOf(list);
        // Unknown lists and rows outside the view fall back to the text the control reports.
        if (!view || row < 0 || row >= view->Count())
            return std::u16string(ListViewGetItemText(list, row, column).View());
        return view->Cell(row, column);
    };
    for (const CommandItem& item : kCommandItems)
        SetMenuCommand(item.id, [bit = item.bit] { SetTypeCommandChoice(bit, false); });
    ScanListener listener;
    // At the start of a scan, the lists and tabs are hidden and every view is cleared.
    // InstallRecordLists runs first in case the main window is new.
    listener.started = [] {
        InstallRecordLists();
        for (HWND h : {gForm.RecordList, gForm.TypeRecordList, gForm.TypeCodeBox, gForm.RecordTypeTabs})
            if (h)
                ShowWindow(h, SW_HIDE);
        ClearRecordViews();
    };
    listener.rowsAdded = [](std::uint32_t first, std::uint32_t) { ShowAddedRows(first); };
    // At the end of a scan, the tabs are built from the type counts, and the tab-change handler
    // then shows the selected tab.
    listener.finished = [](const std::vector<TypeCount>& counts) {
        ShowRecordTypeTabs(counts);
        if (gForm.RecordTypeTabs) {
            ShowWindow(gForm.RecordTypeTabs, SW_SHOWNA);
            OnRecordTypeTabChanged();
        }
    };
    SetScanListener(std::move(listener));
}

void ShowRecordTypeTabs(const std::vector<TypeCount>& counts)
{
    HWND tabs = gForm.RecordTypeTabs;
    // Every tab's cache and hidden-name mark is reset, so each tab is built again from the new
    // rows when first shown.
    gTypeTabRows.assign(counts.size(), std::nullopt);
    gTypeTabNameHidden.assign(counts.size(), 0);
    gTypeTabHints.assign(1, AllTabHint(gAllRecordsView.Count()));
    for (std::size_t i = 0; i < counts.size(); ++i) {
        std::u16string caption = TypeTabCaption(counts[i]);
        std::wstring text(caption.begin(), caption.end());
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        if (tabs)
            TabCtrl_InsertItem(tabs, int(i + 1), &item);
        gTypeTabHints.push_back(TypeTabHint(counts[i]));
    }
}

std::string CurrentTabType()
{
    int t = gForm.RecordTypeTabs ? TabCtrl_GetCurSel(gForm.RecordTypeTabs) : 0;
    // The ALL tab, no selection (-1), or an index beyond gTypeCounts gives an empty type.
    if (t <= 0 || std::size_t(t) > gTypeCounts.size())
        return {};
    return gTypeCounts[std::size_t(t - 1)].first;
}

void OnRecordTypeTabChanged()
{
    if (!Visible(gForm.RecordTypeTabs) || ScanActive())
        return;
    // Clears the ALL list's selection so a stale current row does not carry into the new tab.
    if (gForm.RecordList)
        ListView_SetItemState(gForm.RecordList, -1, 0, LVIS_SELECTED);
    ShowGoToNpcItem(false);
    for (HWND list : {gForm.RecordList, gForm.TypeRecordList})
        FitFormIdColumn(list);
    // TabCtrl_GetCurSel returns -1 with no selection; that case and an index beyond the counts
    // both fall back to ALL.
    int t = std::max(0, TabCtrl_GetCurSel(gForm.RecordTypeTabs));
    if (std::size_t(t) > gTypeCounts.size())
        t = 0;
    std::string type = t == 0 ? std::string() : gTypeCounts[std::size_t(t - 1)].first;
    if (OptionChecked(1)) {
        ShowTypeCode(type);
    } else if (t == 0) {
        ShowOnly(gForm.RecordList);
    } else {
        HWND list = gForm.TypeRecordList;
        SetTypeColumns(list, type);
        ShowGoToNpcItem(type == "ACHR");
        // Redraw is off while the list is refilled and resized, so it is not painted half-built;
        // the full redraw afterwards repaints every child.
        SendMessageW(gMainWindowHandle, WM_SETREDRAW, FALSE, 0);
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        FillTypeTab(t, type);
        SendMessageW(gMainWindowHandle, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(gMainWindowHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        ShowOnly(list);
    }
    LayoutMainWindow();
    // Focus goes to the first visible control among the code box and the two lists.
    for (HWND h : {gForm.TypeCodeBox, gForm.RecordList, gForm.TypeRecordList})
        if (Visible(h)) {
            SetFocus(h);
            break;
        }
}

void ShowTypeCommandMenus(std::string_view type)
{
    HMENU menu = MainMenuHandle(MainMenu::TypeCode);
    if (!menu)
        return;
    // The ALL tab shows all twelve commands. A type's mask comes from the seam, and no seam means
    // no commands.
    std::uint32_t mask = type.empty() ? 0x100007FF
                                      : (gSeams.CommandMaskOfType ? gSeams.CommandMaskOfType(type) : 0);
    if (!gCommandItems.Captured(menu)) {
        std::vector<int> ids;
        for (const CommandItem& item : kCommandItems)
            ids.push_back(item.id);
        gCommandItems.Capture(menu, ids);
    }
    std::vector<bool> shown;
    for (const CommandItem& item : kCommandItems)
        shown.push_back((mask & item.bit) != 0);
    gCommandItems.Show(shown);
    // The remembered choice wins when the tab allows it. Otherwise the current command is kept if
    // allowed, or else the first allowed item is used (0x1 if none). Example: chosen and current
    // 0x40 with a mask of 0x6 gives 0x2.
    if ((mask & gChosenTypeCommand) != 0) {
        gTypeCodeCommand = gChosenTypeCommand;
    } else if ((mask & gTypeCodeCommand) == 0) {
        gTypeCodeCommand = 0x1;
        for (const CommandItem& item : kCommandItems)
            if ((mask & item.bit) != 0) {
                gTypeCodeCommand = item.bit;
                break;
            }
    }
    CheckTypeCommandItems();
}

void SetTypeCommandChoice(std::uint32_t bit, bool noRefresh)
{
    const std::uint32_t old = gTypeCodeCommand;
    gChosenTypeCommand = bit;
    gTypeCodeCommand = bit;
    CheckTypeCommandItems();
    // The tab is refreshed only when the command actually changed and the caller did not ask to
    // skip the refresh.
    if (bit != old && !noRefresh)
        OnRecordTypeTabChanged();
}

void OnRecordListHeaderClick(HWND list, int column)
{
    RecordView* view = ViewOf(list);
    if (!view)
        return;
    SortState& s = list == gForm.TypeRecordList ? gSortType : gSortAll;
    if (column == s.column)
        s.ascending = !s.ascending;
    else
        s.column = column;
    // Selections in both lists are cleared, since sorting moves rows and a stale selection would
    // point at another record.
    for (HWND h : {gForm.RecordList, gForm.TypeRecordList})
        if (h)
            ListView_SetItemState(h, -1, 0, LVIS_SELECTED);
    // Num and Cache always sort as numbers. On a type tab, Info1 sorts as a number except for
    // ACHR, and Info2 only for WEAP.
    bool numeric = column == kColNum || column == kColCache;
    if (list == gForm.TypeRecordList) {
        std::string type = CurrentTabType();
        numeric = numeric || (column == kColInfo1 && type != "ACHR") || (column == kColInfo2 && type == "WEAP");
    }
    view->Sort(column, s.ascending, numeric);
    RefreshRecordList(list);
}
