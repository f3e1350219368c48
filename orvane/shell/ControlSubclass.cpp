#include "MainForm.h"
#include "MainWindowParts.h"
#include "Seams.h"
#include "core/ui/ListView.h"
#include "core/ui/TreeView.h"
#include "core/ui/WindowCalls.h"

#include <commctrl.h>

namespace {

// Header notifications of a column being resized, in both character sets (-300, -320).
bool IsColumnResize(UINT msg, LPARAM lp)
{
    if (msg != WM_NOTIFY)
        return false;
    const UINT code = reinterpret_cast<const NMHDR*>(lp)->code;
    return code == HDN_ITEMCHANGINGA || code == HDN_ITEMCHANGINGW;
}

// Hides the horizontal bar unless it is hidden already: ShowScrollBar recalculates the
// frame (WM_NCCALCSIZE), and doing so from inside WM_NCCALCSIZE every time never ends.
void HideHorizontalBar(HWND window)
{
    if (GetWindowLongPtrW(window, GWL_STYLE) & WS_HSCROLL)
        ShowScrollBar(window, SB_HORZ, FALSE);
}

// The plug-in list whose last left click gave it the focus; null when that click found it focused.
HWND gListFocusedByClick = nullptr;
// The plug-in list that got the focus back with the front (a window of Orvane's closed, the user
// came back from another program) and has had no click since: the user gave it no focus, so the
// next click is the one that does.
HWND gListFocusBack = nullptr;
bool gListClickRuns = false;

LRESULT PluginListProc(HWND window, UINT msg, WPARAM wp, LPARAM lp, WNDPROC previous, bool restricted)
{
    auto forward = [&] { return previous ? CallWindowProcW(previous, window, msg, wp, lp) : 0; };
    auto place = [&] {
        PlaceListArrowButtons(window, restricted, restricted ? ListViewGetItemCount(window) - 1 : 0);
    };
    switch (msg) {
    case WM_SETFOCUS:
        if (!gListClickRuns)
            gListFocusBack = IsChild(GetAncestor(window, GA_ROOT), reinterpret_cast<HWND>(wp)) ? nullptr : window;
        return forward();
    case WM_LBUTTONDOWN: {
        gListFocusedByClick = GetFocus() == window && gListFocusBack != window ? nullptr : window;
        gListFocusBack = nullptr;
        gListClickRuns = true;
        const LRESULT result = forward();
        gListClickRuns = false;
        return result;
    }
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: {
        LRESULT result = forward();
        place();
        return result;
    }
    case WM_PAINT:
    case WM_NCCALCSIZE:
        HideHorizontalBar(window);
        return forward();
    default:
        if (IsColumnResize(msg, lp)) {
            LRESULT result = forward();
            HideHorizontalBar(window);
            return result;
        }
        return forward();
    }
}

} // namespace

bool PluginListClickGaveFocus(HWND list)
{
    return list && list == gListFocusedByClick;
}

LRESULT CALLBACK MainWindowSubclassProcThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return gSeams.MainWindowProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK LoadOrderListSubclassProcThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return PluginListProc(hwnd, msg, wp, lp, gLoadOrderListPrevProc, true);
}

LRESULT CALLBACK OtherPluginListSubclassProcThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return PluginListProc(hwnd, msg, wp, lp, gOtherPluginListPrevProc, false);
}

LRESULT CALLBACK SharedControlSubclassProcThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    WNDPROC previous = nullptr;
    for (const auto& entry : gSubclassedControls)
        if (entry.window == hwnd) {
            previous = entry.previous;
            break;
        }
    auto forward = [&] { return previous ? CallWindowProcW(previous, hwnd, msg, wp, lp) : 0; };
    if ((hwnd == gResourceTree || hwnd == gNodeInfoTree) && msg == WM_RBUTTONDOWN) {
        // The item under the cursor is selected before the tree's own right-click handling.
        TreeViewHit hit = TreeViewItemFromPoint(hwnd, int(LowWord(std::uint32_t(lp))), int(HighWord(std::uint32_t(lp))),
                                                false);
        TreeViewSelectItem(hwnd, hit.item);
    }
    if (gControlSubclassReady) {
        if (msg == WM_PAINT || msg == WM_NCCALCSIZE) {
            HideHorizontalBar(hwnd);
            return forward();
        }
        if (IsColumnResize(msg, lp)) {
            LRESULT result = forward();
            HideHorizontalBar(hwnd);
            return result;
        }
    }
    return forward();
}

void SubclassMainWindowControls()
{
    auto subclass = [](HWND window, WNDPROC proc) {
        return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    };
    gLoadOrderListPrevProc = subclass(gLoadOrderList, LoadOrderListSubclassProcThunk);
    gOtherPluginListPrevProc = subclass(gOtherPluginList, OtherPluginListSubclassProcThunk);
    gSubclassedControls.clear();
    for (HWND window : {gForm.CodeFileAutoList, gForm.CodeFileOtherList, gForm.RecordList, gForm.TypeRecordList,
                        gForm.ResourceList, gResourceTree, gNodeInfoTree}) {
        WNDPROC previous = subclass(window, SharedControlSubclassProcThunk);
        gSubclassedControls.push_back({previous, window});
    }
    gControlSubclassReady = true;
}
