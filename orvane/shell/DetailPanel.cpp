/*
 * Switches the record detail panel in and out of the scan log's place and shows the controls of
 * its current page. ShowRecordDetailPanel shows or hides DetailTabs, calls LayoutMainWindow when
 * their visibility changes, and on show drops the TXT tab when no code file row is selected before
 * running OnDetailTabChanged. OnDetailTabChanged fills the Resources or Node Info page through
 * gSeams.FillRecordDetailPanel the first time its built flag is false, then shows that page's
 * controls and hides the rest; the two code pages also bring up the save toolbar. Visibility is
 * read from each control's own flag, not IsWindowVisible.
 */
#include "DetailPanel.h"

#include "MainForm.h"
#include "Seams.h"
#include "core/ui/ListView.h"
#include "core/ui/StatusArea.h"
#include "core/ui/WindowCalls.h"

#include <commctrl.h>

bool gResourcesPageBuilt = false;
bool gNodeInfoPageBuilt = false;
std::uint64_t gDetailPanelHidings = 0;

namespace {

// A null handle is skipped, so callers can pass controls that were never made.
void Show(HWND h, bool shown)
{
    if (h)
        ShowWindow(h, shown ? SW_SHOW : SW_HIDE);
}

// The control's own flag: while the main window's drawing is held (a type tab's fill), every
// child reads as hidden to IsWindowVisible.
bool Visible(HWND h) { return h && IsShownControl(h); }

// MapWindowPoints with a count of two converts both corners of the screen rectangle into the
// parent's client coordinates.
RECT RectInParent(HWND h)
{
    RECT r{};
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool ListHasSelection(HWND list) { return list && ListView_GetSelectedCount(list) > 0; }

// The status box shares its row with the save toolbar and keeps clear of it while it shows.
void ShowSaveToolbar(bool shown)
{
    // Returns early when the toolbar already has the asked state, so the main layout reruns only
    // on a real change.
    if (!gSaveToolbar || Visible(gSaveToolbar) == shown)
        return;
    Show(gSaveToolbar, shown);
    LayoutMainWindow();
}

} // namespace

HWND DetailRecordList()
{
    return Visible(gForm.RecordList) ? gForm.RecordList : gForm.TypeRecordList;
}

void ShowCodeFilePage(bool shown)
{
    HWND tabs = gForm.DetailTabs;
    if (!tabs)
        return;
    int count = TabCtrl_GetItemCount(tabs);
    // Hiding deletes the fourth tab only when it exists; when it was current, Resources becomes
    // current, and no page controls change here.
    if (!shown && count > kPageCodeFile) {
        bool wasCurrent = TabCtrl_GetCurSel(tabs) == kPageCodeFile;
        TabCtrl_DeleteItem(tabs, kPageCodeFile);
        if (wasCurrent)
            TabCtrl_SetCurSel(tabs, kPageResources);
    } else if (shown && count == kPageCodeFile) {
        wchar_t caption[] = L"TXT";
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption;
        SendMessageW(tabs, TCM_INSERTITEMW, kPageCodeFile, LPARAM(&item));
    }
}

void LayoutResourcesPage()
{
    const MainForm& f = gForm;
    if (!f.ResourceList || !f.ScanLogBox || !f.CodeFileAutoList)
        return;
    // The page takes the scan log box's top, width and height but the left edge of
    // CodeFileAutoList.
    const RECT log = RectInParent(f.ScanLogBox);
    const int x = RectInParent(f.CodeFileAutoList).left;
    const int y = int(log.top);
    const int w = int(log.right - log.left);
    const int h = int(log.bottom - log.top);
    const bool tree = gResourceTree && TreeView_GetCount(gResourceTree) > 0;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!tree) {
        SetWindowPos(f.ResourceList, nullptr, x, y, w, h, flags);
        Show(f.ResourceSeparator, false);
        return;
    }
    // With the tree shown, a page 200 high gives the list 100, a 2-pixel separator at y+99 over
    // the list's last row, and the tree the 100 below it.
    const int listHeight = h / 2;
    SetWindowPos(f.ResourceList, nullptr, x, y, w, listHeight, flags);
    if (f.ResourceSeparator) {
        SetWindowPos(f.ResourceSeparator, nullptr, x + 1, y + listHeight - 1, w - 2, 2, flags);
        Show(f.ResourceSeparator, true);
    }
    // Without SWP_NOZORDER the tree is also moved to the top of the z order.
    SetWindowPos(gResourceTree, HWND_TOP, x, y + listHeight, w, h - listHeight, SWP_NOACTIVATE);
    Show(gResourceTree, true);
}

void ShowRecordDetailPanel(bool show, bool showSecondCodeBox)
{
    const MainForm& f = gForm;
    // Read before the Show call, so the layout runs only when the tabs' visibility really changes.
    const bool tabsWereShown = Visible(f.DetailTabs);
    Show(f.DetailTabs, show);
    // The status box shares its row with the tabs and keeps clear of the tabs shown.
    if (tabsWereShown != show)
        LayoutMainWindow();
    if (show) {
        // The TXT tab goes before the page change runs, so a panel left on that page comes back on
        // Resources.
        if (!ListHasSelection(f.CodeFileAutoList) && !ListHasSelection(f.CodeFileOtherList))
            ShowCodeFilePage(false);
        OnDetailTabChanged();
        Show(f.ScanLogBox, false);
        ShowStatusText({}, 0, true);
        return;
    }
    ++gDetailPanelHidings;
    Show(f.SecondCodeBox, showSecondCodeBox);
    Show(f.ScanLogBox, !showSecondCodeBox);
    // SW_SHOWNA shows the status area without activating it.
    if (f.StatusArea)
        ShowWindow(f.StatusArea, SW_SHOWNA);
    for (HWND h : {f.BatchCodeEditor, f.ResourceList, f.ResourceSeparator, gResourceTree, gNodeInfoTree})
        Show(h, false);
}

void OnDetailTabChanged()
{
    const MainForm& f = gForm;
    if (!Visible(f.DetailTabs))
        return;
    switch (TabCtrl_GetCurSel(f.DetailTabs)) {
    case kPageResources:
        if (!gResourcesPageBuilt) {
            gResourcesPageBuilt = true;
            gSeams.FillRecordDetailPanel(DetailRecordList(), false, true);
        }
        LayoutResourcesPage();
        Show(f.ResourceList, true);
        Show(gNodeInfoTree, false);
        break;
    case kPageNodeInfo:
        if (!gNodeInfoPageBuilt) {
            gNodeInfoPageBuilt = true;
            gSeams.FillRecordDetailPanel(DetailRecordList(), true, false);
        }
        Show(gNodeInfoTree, true);
        for (HWND h : {f.ResourceList, f.ResourceSeparator, gResourceTree})
            Show(h, false);
        break;
    case kPageBatchCode:
    case kPageCodeFile: {
        // Both code pages share this branch; the current tab picks BatchCodeEditor or
        // SecondCodeBox.
        const bool batch = TabCtrl_GetCurSel(f.DetailTabs) == kPageBatchCode;
        Show(f.BatchCodeEditor, batch);
        Show(f.SecondCodeBox, !batch);
        for (HWND h : {f.ResourceList, f.ResourceSeparator, gResourceTree, gNodeInfoTree})
            Show(h, false);
        ShowSaveToolbar(true);
        // Returns before the code boxes are hidden below, which would undo what this page just
        // showed.
        return;
    }
    default:
        // Any other index, such as -1 with no tab selected, leaves every control as it was.
        return;
    }
    // Only the Resources and Node Info pages reach here: both code boxes and the save toolbar go.
    for (HWND h : {f.BatchCodeEditor, f.SecondCodeBox})
        Show(h, false);
    ShowSaveToolbar(false);
}
