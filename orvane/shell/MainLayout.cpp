#include "MainForm.h"
#include "MainWindowParts.h"
#include "core/ui/ListView.h"
#include "core/ui/StatusArea.h"
#include "core/ui/Toolbar.h"
#include "core/ui/WindowCalls.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct Box {
    int x, y, w, h;
};

Box BoxOf(HWND h)
{
    RECT r{};
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

int Left(HWND h) { return BoxOf(h).x; }
int Top(HWND h) { return BoxOf(h).y; }
int Width(HWND h) { return BoxOf(h).w; }
int Height(HWND h) { return BoxOf(h).h; }
int Bottom(HWND h) { return Top(h) + Height(h); }

// Coordinates are worked out in floating point and cut toward zero when applied; a
// placement without width or height keeps what the control has.
void Place(HWND h, double x, double y, std::optional<double> w = std::nullopt, std::optional<double> hh = std::nullopt)
{
    if (!h)
        return;
    Box b = BoxOf(h);
    int width = w ? int(std::trunc(*w)) : b.w;
    int height = hh ? int(std::trunc(*hh)) : b.h;
    SetWindowPos(h, nullptr, int(std::trunc(x)), int(std::trunc(y)), width < 0 ? 0 : width, height < 0 ? 0 : height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

int ClientWidth(HWND h)
{
    RECT r{};
    GetClientRect(h, &r);
    return r.right;
}

int ClientHeight(HWND h)
{
    RECT r{};
    GetClientRect(h, &r);
    return r.bottom;
}

bool Visible(HWND h) { return IsShownControl(h); }

int ColumnWidth(HWND list, int c) { return ListViewGetColumnWidth(list, c); }
void SetColumnWidth(HWND list, int c, double w) { ListViewSetColumnWidth(list, c, int(std::trunc(w))); }

int ColumnsWidthExcept(HWND list, std::initializer_list<int> columns)
{
    int sum = 0;
    for (int c : columns)
        sum += ColumnWidth(list, c);
    return sum;
}

void StretchRecordColumn(HWND list)
{
    SetColumnWidth(list, 3, ClientWidth(list) - ColumnsWidthExcept(list, {0, 1, 2, 4, 5, 6}));
}

void SplitTwoColumns(HWND list)
{
    int half = ClientWidth(list) / 2;
    SetColumnWidth(list, 0, half);
    SetColumnWidth(list, 1, ClientWidth(list) - ColumnWidth(list, 0));
}

// The status box shares its row with a tab strip (the record-type tabs in the easy view,
// the detail tabs in the advanced view) and its text is right-aligned: it keeps to the
// right of the strip's last tab, so a long summary never runs over the tabs.
void KeepStatusRightOfTabs(HWND status, HWND tabs)
{
    if (!status || !Visible(tabs))
        return;
    const int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    if (count <= 0)
        return;
    RECT row{};
    for (int i = 0; i < count; ++i) {
        RECT item{};
        if (SendMessageW(tabs, TCM_GETITEMRECT, i, LPARAM(&item)))
            UnionRect(&row, &row, &item);
    }
    // Tabs beyond the strip's width scroll behind arrows at its right end.
    row.right = std::min<LONG>(row.right, ClientWidth(tabs));
    MapWindowPoints(tabs, GetParent(status), reinterpret_cast<POINT*>(&row), 2);
    const Box s = BoxOf(status);
    if (row.bottom <= s.y || row.top >= s.y + s.h || row.right <= s.x || row.left >= s.x + s.w)
        return;
    const int left = int(row.right) + 8;
    const int right = s.x + s.w;
    Place(status, left, s.y, std::max(right - left, 0));
}

// The loaded-archives button stands right after the last game tab, on the tab row. The row
// ends at the tools toolbar (easy view) or at the middle (advanced view); tabs that would
// run under the button make the strip narrower, so they scroll behind its arrows instead.
void PlaceArchivesButtonBesideGameTabs(bool easy, double W)
{
    HWND button = gForm.LoadedArchivesButton;
    HWND tabs = gForm.GameTabs;
    if (!button || !tabs)
        return;
    RECT row{0, 2, 0, 24};
    const int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT item{};
        if (SendMessageW(tabs, TCM_GETITEMRECT, i, LPARAM(&item)))
            UnionRect(&row, &row, &item);
    }
    const int width = 40;
    const Box t = BoxOf(tabs);
    const double rowEnd = easy ? (gToolsToolbar ? Left(gToolsToolbar) : W - 98) - 4 : W / 2;
    const double limit = rowEnd - width;  // the button's leftmost place
    if (t.x + row.right + 4 > limit)
        Place(tabs, t.x, t.y, std::max(limit - 4 - t.x, 0.0), t.h);
    const double x = std::min<double>(t.x + row.right + 4, limit);
    Place(button, x, t.y + row.top, width, row.bottom - row.top);
    SetWindowPos(button, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool gLayingOut = false;

void LayoutMainWindowAs(bool easy, int w, int h)
{
    // Placing a list can show or hide its scroll bar, which asks for a layout (the list's
    // width changed): this one reads the width after the placement.
    if (gLayingOut)
        return;
    gLayingOut = true;
    struct Done {
        ~Done() { gLayingOut = false; }
    } done;
    const double W = w, H = h, E = H - 40;
    const double ratio = gSplitterRatio;  // a 32-bit float, as the figures depend on it
    MainForm& f = gForm;
    (void)H;
    Place(f.GameTabs, 8, 8, easy ? W - 16 : W / 2 - 8, 30);

    const bool otherShown = Visible(gOtherPluginList);
    HWND B = otherShown ? f.OtherPluginPanel : f.LoadOrderPanel;
    HWND L = otherShown ? gOtherPluginList : gLoadOrderList;
    const bool R = Visible(f.TypeCodeBox) || Visible(f.RecordList) || Visible(f.TypeRecordList);
    double BH = R ? E * ratio - 38 : (easy ? E - 57 : E - 38);
    Place(B, 8, 36, easy ? W - 16 : W / 2 - 8, BH);
    Place(L, 1, 1, ClientWidth(B) - 2, ClientHeight(B) - 2);
    {
        int rest = ClientWidth(L) - ColumnsWidthExcept(L, {2, 3, 4}) - 20;
        int col1 = rest / 2;
        SetColumnWidth(L, 1, col1);
        SetColumnWidth(L, 0, rest - col1);
    }
    const Box b = BoxOf(B);
    Place(f.FrameLineBottom, 8, b.y + b.h - 1, b.w, 1);
    Place(f.FrameLineLeft, 8, b.y, 1, b.h);
    Place(f.FrameLineRight, b.w + 7, b.y, 1, b.h);
    Place(f.PageButton, ClientWidth(L) + 9 - Width(f.PageButton),
          Top(f.LoadOrderPanel) + ListViewRowTop(f.RowHeightReferenceList, 0) + 1);
    // It sits on the list's header, inside the frame box's area: above the box, or the box
    // would take its clicks.
    if (f.PageButton)
        SetWindowPos(f.PageButton, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    const double D = b.y + b.h + 8;
    const double F = E * (1 - ratio) - 26;
    const double RW = easy ? W - 16 : W / 2 - 8;
    Place(f.RecordList, 8, D, RW, F);
    StretchRecordColumn(f.RecordList);
    Place(f.TypeRecordList, 8, D, RW, F);
    {
        HWND t = f.TypeRecordList;
        if (ColumnWidth(t, 3) > 1) {
            if (ColumnWidth(t, 2) - ClientWidth(t) / 2.0 > 1e-7)
                SetColumnWidth(t, 2, 100);
            StretchRecordColumn(t);
        } else if (ColumnWidth(t, 4) < 3) {
            SetColumnWidth(t, 2, ClientWidth(t) - ColumnsWidthExcept(t, {0, 1, 3, 4, 5, 6}));
        } else {
            SetColumnWidth(t, 4, ClientWidth(t) - ColumnsWidthExcept(t, {0, 1, 2, 3, 5, 6}));
        }
    }
    if (easy)
        Place(f.TypeCodeBox, 8, D, W - 16, Height(f.RecordList));
    else
        Place(f.TypeCodeBox, 8, D, W / 2 - 8, F);
    Place(f.RecordTypeTabs, 8, easy ? Bottom(f.RecordList) - 1 : D + F - 1, RW, 30);

    if (easy) {
        Place(f.CodeFileAutoList, W + 8, b.y, 0, 0);
    } else {
        Place(f.CodeFileAutoList, b.w + 16, b.y, (W - b.w - 32) / 2, E * ratio - 38);
        SplitTwoColumns(f.CodeFileAutoList);
    }
    Place(f.CodeFileSplitter, Left(f.CodeFileAutoList) - 8, Bottom(f.CodeFileAutoList), 8, 8);
    if (easy) {
        Place(f.CodeFileOtherList, W + 8, b.y, 0, 0);
    } else {
        Place(f.CodeFileOtherList, Left(f.CodeFileAutoList) + Width(f.CodeFileAutoList) + 8, b.y,
              (W - b.w - 32) / 2, Height(f.CodeFileAutoList));
        SplitTwoColumns(f.CodeFileOtherList);
    }

    const double T = Bottom(f.CodeFileOtherList);
    if (easy)
        Place(f.ScanLogBox, W + 8, T + 8, 0, E - T - 30);
    else
        Place(f.ScanLogBox, W / 2 + 8, T + 8, W / 2 - 16, E - T - 29);
    const Box P = BoxOf(f.ScanLogBox);
    for (HWND same : {f.BatchCodeEditor, f.SecondCodeBox, gNodeInfoTree})
        Place(same, P.x, P.y, P.w, P.h);

    const int resourceLeft = Left(f.CodeFileAutoList);
    if (!easy || Visible(gResourceTree)) {
        Place(f.ResourceList, resourceLeft, P.y, P.w, P.h / 2.0);
        const Box rl = BoxOf(f.ResourceList);
        Place(f.ResourceSeparator, rl.x + 1, rl.y + rl.h - 1, rl.w - 2, 2);
        Place(gResourceTree, resourceLeft, rl.y + rl.h, rl.w, P.h - rl.h);
    }
    if (!easy || !Visible(gResourceTree))
        Place(f.ResourceList, resourceLeft, P.y, P.w, P.h);
    SetColumnWidth(f.ResourceList, 3, ClientWidth(f.ResourceList) - ColumnsWidthExcept(f.ResourceList, {0, 1, 2, 4}));

    if (easy)
        Place(f.ScanProgressBar, 8, P.y + P.h, W - 16);
    else
        Place(f.ScanProgressBar, P.x, P.y + P.h, P.w);
    if (easy)
        Place(f.StatusArea, 8, P.y + P.h + 4, W - 16);
    else
        Place(f.StatusArea, P.x, P.y + P.h + 4, P.w);

    const int K = 22 * ToolbarButtonCount(gSaveToolbar);
    Place(f.DetailTabs, P.x, P.y + P.h - 1, P.w - K - 12, 30);
    Place(gSaveToolbar, W - 12 - K, P.y + P.h + 1, K + 12, 24);
    KeepStatusRightOfTabs(f.StatusArea, f.RecordTypeTabs);
    KeepStatusRightOfTabs(f.StatusArea, f.DetailTabs);
    // The save toolbar is transparent: the status text (the open file's name) would show
    // through it, between its buttons, instead of beside them.
    if (f.StatusArea && Visible(gSaveToolbar)) {
        const Box s = BoxOf(f.StatusArea);
        const int right = Left(gSaveToolbar) - 4;
        if (s.x + s.w > right)
            Place(f.StatusArea, s.x, s.y, std::max(right - s.x, 0));
    }
    if (f.StatusArea)
        InvalidateRect(f.StatusArea, nullptr, TRUE);  // the right text keeps to the right edge

    for (int i = 2; i <= 3; ++i)
        Place(gOptionButtons[size_t(i - 1)], (i - 2) * 134 + 8, E + 8, 133, 26);

    const int M = ToolbarButtonCount(gToolsToolbar);
    if (easy)
        Place(gToolsToolbar, W - 98, 8, 98, 26);
    else
        Place(gToolsToolbar, W - 8 - 90.0 * M, 8, 90.0 * M + 8, 26);
    const int G = ToolbarButtonCount(gGameToolbar);
    Place(gGameToolbar, W - 8 - 90.0 * G, E + 8, 90.0 * G + 8, 26);
    for (HWND bar : {gToolsToolbar, gGameToolbar})
        if (bar)
            ToolbarSetButtonSize(bar, 90, 26, false);
    PlaceArchivesButtonBesideGameTabs(easy, W);

    Place(f.MusicNoteArea, P.x, easy ? 8 : 12);
    Place(f.MusicCanvas1, Left(f.MusicNoteArea) + 24, Top(f.MusicNoteArea) - 2);
    Place(f.MusicCanvas2, Left(f.MusicCanvas1), Top(f.MusicCanvas1));

    if (Visible(f.OtherPluginPanel))
        PlaceListArrowButtons(gOtherPluginList, false, 0);
    else
        PlaceListArrowButtons(gLoadOrderList, true, ListViewGetItemCount(gLoadOrderList) - 1);
}

} // namespace

void LayoutMainWindowEasy(int w, int h) { LayoutMainWindowAs(true, w, h); }
void LayoutMainWindowAdvanced(int w, int h) { LayoutMainWindowAs(false, w, h); }

void LayoutMainWindow()
{
    if (!gMainWindowHandle || !gForm.GameTabs)
        return;  // sized while the controls are still being made
    RECT r{};
    GetClientRect(gMainWindowHandle, &r);
    if (gEasyMode)
        LayoutMainWindowEasy(r.right, r.bottom);
    else
        LayoutMainWindowAdvanced(r.right, r.bottom);
}

void OnSplitterDragged(int y)
{
    RECT r{};
    GetClientRect(gMainWindowHandle, &r);
    if (r.bottom <= 0)
        return;
    gSplitterRatio = float(y) / float(r.bottom);
    if (0.2f - gSplitterRatio > 1e-7f)
        gSplitterRatio = 0.2f;
    if (gSplitterRatio - 0.8f > 1e-7f)
        gSplitterRatio = 0.8f;
    LayoutMainWindowAdvanced(r.right, r.bottom);
}

namespace {

// The list's rows area (its client area below the header) in its frame's coordinates, where
// the arrow buttons stand.
RECT RowsAreaInFrame(HWND list)
{
    RECT area{};
    GetClientRect(list, &area);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT head{};
    if (header && IsWindowVisible(header) && GetWindowRect(header, &head)) {
        MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&head), 2);
        area.top = std::max(area.top, head.bottom);
    }
    MapWindowPoints(list, GetParent(list), reinterpret_cast<POINT*>(&area), 2);
    return area;
}

} // namespace

void PlaceListArrowButtons(HWND list, bool restricted, int excludedRow)
{
    MainForm& f = gForm;
    HWND buttons[] = {f.MoveUpButton, f.MoveDownButton, f.RemoveFromListButton, f.MoveToListButton};
    if (!list)
        return;
    auto show = [](HWND b, bool on) {
        if (b)
            ShowWindow(b, on ? SW_SHOW : SW_HIDE);
    };
    const int sel = ListViewGetSelectionMark(list);
    // The buttons stand only beside a selected row that is whole in view, and each whole inside
    // the rows area: one cut by the list's edge, or standing over the header or beside another
    // row, would take a click meant for the list, or act on a row the user does not see. The
    // mark stays on a row that Ctrl+click took away: no buttons beside it.
    const RECT area = RowsAreaInFrame(list);
    RECT row{};
    const bool rowShown = sel >= 0 && !(restricted && sel == excludedRow) &&
                          ListView_GetItemState(list, sel, LVIS_SELECTED) &&
                          ListView_GetItemRect(list, sel, &row, LVIR_BOUNDS);
    if (rowShown)
        MapWindowPoints(list, GetParent(list), reinterpret_cast<POINT*>(&row), 2);
    const int x = ListViewGetColumnWidth(list, 0) + 5 - Width(f.MoveUpButton);
    if (!rowShown || row.top < area.top || row.bottom > area.bottom || x < area.left ||
        x + Width(f.MoveUpButton) > area.right) {
        for (HWND b : buttons)
            show(b, false);
        return;
    }
    // Up stands above the row, take-out and put-in on it, down below it (U: the list's top edge
    // in its frame, where the buttons live). Where the view leaves no room above or below the
    // row, that arrow stands on the row, left of the take-out arrow.
    const int U = Top(list);
    const int upHeight = Height(f.MoveUpButton), onHeight = Height(f.RemoveFromListButton);
    const int on = std::min<int>(U + ListViewRowTop(list, sel) + 1, area.bottom - onHeight);
    Place(f.RemoveFromListButton, x, on);
    Place(f.MoveToListButton, x, on);
    int besideX = x;
    auto placeAside = [&](HWND b, int y) {
        if (y >= area.top && y + Height(b) <= area.bottom) {
            Place(b, x, y);
            return true;
        }
        besideX -= Width(b);
        Place(b, besideX, on);
        return besideX >= area.left;
    };
    // The top row loads last already: no up arrow.
    show(f.MoveUpButton, sel > 0 && placeAside(f.MoveUpButton, on - upHeight));
    show(f.MoveDownButton, placeAside(f.MoveDownButton, on + onHeight));
    // The buttons sit above the list in the frame. A moved button keeps the pixels of its old
    // place, where another one may stand now (an up arrow drawn on the down button): each draws
    // its own face again.
    for (HWND b : buttons) {
        SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (b)  // a null window would invalidate every window of the desktop
            InvalidateRect(b, nullptr, TRUE);
    }
    show(f.RemoveFromListButton, true);
    show(f.MoveToListButton, true);
}

void SizeSideButtons()
{
    const int rowHeight = ListViewRowTop(gForm.RowHeightReferenceList, 1) - ListViewRowTop(gForm.RowHeightReferenceList, 0);
    if (rowHeight <= 0)
        return;
    for (HWND b : {gForm.PageButton, gForm.MoveToListButton, gForm.RemoveFromListButton, gForm.MoveDownButton,
                   gForm.MoveUpButton})
        if (b)
            SetWindowPos(b, nullptr, 0, 0, Width(b), rowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void KeepMinimumSize(WPARAM edge, RECT& rect)
{
    const int minWidth = gEasyMode ? 600 : 1000;
    const int minHeight = 500;
    if (rect.right - rect.left < minWidth) {
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
            rect.left = rect.right - minWidth;
        else
            rect.right = rect.left + minWidth;
    }
    if (rect.bottom - rect.top < minHeight) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
            rect.top = rect.bottom - minHeight;
        else
            rect.bottom = rect.top + minHeight;
    }
}

void KeepInsideWorkArea(RECT& rect, const RECT& work)
{
    rect.left = std::max(rect.left, work.left);
    rect.top = std::max(rect.top, work.top);
    rect.right = std::min(rect.right, work.right);
    rect.bottom = std::min(rect.bottom, work.bottom);
}
