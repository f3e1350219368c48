#include "MainForm.h"
#include "MainWindowParts.h"
#include "Seams.h"
#include "core/ui/ListView.h"
#include "core/ui/TreeView.h"
#include "core/ui/WindowCalls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <utility>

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

// The moves one arrow button made in a row, and where it stood when each began (screen).
struct ArrowSeries {
    HWND button = nullptr;
    std::vector<RECT> spots;
    LONG end = 0;         // message time at the end of the last move
    LONG quietUntil = 0;  // presses at the spots on another control are dropped until then
};
ArrowSeries gArrowSeries;

// The arrow buttons' own procedures, before ArrowButtonProc.
std::array<std::pair<HWND, WNDPROC>, 4> gArrowButtonProcs{};

// A move can take the row, and the arrow buttons beside it, from under the pointer (near the
// top or bottom the list cannot scroll to keep it in place). A press at a spot where the
// series' button stood, that reaches another arrow button or the load-order list, was aimed
// at that button: made before the last move ended (it waited while the move ran), it clicks
// the button again; within the double-click time after it, it is dropped, each one dropped
// renewing that time. True when the press was taken here.
bool TakeArrowPress(HWND window, WPARAM wp, LPARAM lp)
{
    ArrowSeries& series = gArrowSeries;
    // A click sent as BM_CLICK presses without the button's state: not the user's hand.
    if (!series.button || window == series.button || !(wp & MK_LBUTTON))
        return false;
    POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ClientToScreen(window, &at);
    if (std::none_of(series.spots.begin(), series.spots.end(), [&](const RECT& r) { return PtInRect(&r, at); }))
        return false;
    const LONG time = GetMessageTime();
    if (time - series.end <= 0) {
        SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(series.button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(series.button));
        return true;
    }
    if (time - series.quietUntil < 0) {
        series.quietUntil = time + LONG(GetDoubleClickTime());
        return true;
    }
    series = {};
    return false;
}

bool IsPress(UINT msg)
{
    return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
}

LRESULT CALLBACK ArrowButtonProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    WNDPROC previous = nullptr;
    for (const auto& [button, proc] : gArrowButtonProcs)
        if (button == window)
            previous = proc;
    if (IsPress(msg) && TakeArrowPress(window, wp, lp))
        return 0;
    return previous ? CallWindowProcW(previous, window, msg, wp, lp) : DefWindowProcW(window, msg, wp, lp);
}

LRESULT PluginListProc(HWND window, UINT msg, WPARAM wp, LPARAM lp, WNDPROC previous, bool restricted)
{
    auto forward = [&] { return previous ? CallWindowProcW(previous, window, msg, wp, lp) : 0; };
    auto place = [&] {
        PlaceListArrowButtons(window, restricted, restricted ? ListViewGetItemCount(window) - 1 : 0);
    };
    if (restricted && IsPress(msg) && TakeArrowPress(window, wp, lp))
        return 0;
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

void ArrowMoveBegins(HWND button)
{
    if (gArrowSeries.button != button) {
        gArrowSeries = {};
        gArrowSeries.button = button;
    }
    RECT r{};
    GetWindowRect(button, &r);
    auto& spots = gArrowSeries.spots;
    if (std::none_of(spots.begin(), spots.end(), [&](const RECT& s) { return EqualRect(&s, &r); }))
        spots.push_back(r);
}

void ArrowMoveEnded()
{
    gArrowSeries.end = LONG(GetTickCount());
    gArrowSeries.quietUntil = gArrowSeries.end + LONG(GetDoubleClickTime());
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
    gArrowSeries = {};
    const HWND arrows[] = {gForm.MoveUpButton, gForm.MoveDownButton, gForm.RemoveFromListButton, gForm.MoveToListButton};
    for (std::size_t i = 0; i < gArrowButtonProcs.size(); ++i)
        gArrowButtonProcs[i] = {arrows[i], arrows[i] ? subclass(arrows[i], ArrowButtonProc) : nullptr};
    gSubclassedControls.clear();
    for (HWND window : {gForm.CodeFileAutoList, gForm.CodeFileOtherList, gForm.RecordList, gForm.TypeRecordList,
                        gForm.ResourceList, gResourceTree, gNodeInfoTree}) {
        WNDPROC previous = subclass(window, SharedControlSubclassProcThunk);
        gSubclassedControls.push_back({previous, window});
    }
    gControlSubclassReady = true;
}
