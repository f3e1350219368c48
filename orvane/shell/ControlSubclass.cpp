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

// The edits one arrow button made in a row, and where it stood when each began (screen).
struct ArrowSeries {
    HWND button = nullptr;
    bool repeats = false;  // a move, which the next click makes again; else a take-out or put-in
    std::vector<RECT> spots;
    LONG end = 0;         // message time at the end of the last edit
    LONG quietUntil = 0;  // presses at the spots are dropped until then
};
ArrowSeries gArrowSeries;

// The arrow buttons' own procedures, before ArrowButtonProc.
std::array<std::pair<HWND, WNDPROC>, 4> gArrowButtonProcs{};

// An edit can take the row, and the arrow buttons beside it, from under the pointer: a move
// near the top or bottom, where the list cannot scroll to keep the row in place; a take-out
// or put-in, after which the next plug-in slides into the place. A press at a spot where the
// series' button stood, that reaches a button or the list of the button's frame, was aimed at
// that button. Made before a move ended (it waited while the move ran), it clicks the moving
// button again. Within the double-click time after the edit it is dropped, each one dropped
// renewing that time: a quick series of clicks on the take-out or put-in arrow acts once, and
// never on a plug-in the user did not select. True when the press was taken here.
bool TakeArrowPress(HWND window, WPARAM wp, LPARAM lp)
{
    ArrowSeries& series = gArrowSeries;
    // A click sent as BM_CLICK presses without the button's state: not the user's hand.
    if (!series.button || !(wp & MK_LBUTTON) || GetParent(window) != GetParent(series.button))
        return false;
    if (series.repeats && window == series.button)
        return false;  // the moving arrow takes its own clicks
    POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ClientToScreen(window, &at);
    if (std::none_of(series.spots.begin(), series.spots.end(), [&](const RECT& r) { return PtInRect(&r, at); }))
        return false;
    const LONG time = GetMessageTime();
    if (series.repeats && time - series.end <= 0) {
        SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(series.button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(series.button));
        return true;
    }
    if (time - series.quietUntil < 0) {
        const LONG renewed = time + LONG(GetDoubleClickTime());
        if (renewed - series.quietUntil > 0)
            series.quietUntil = renewed;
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
    if (IsPress(msg) && TakeArrowPress(window, wp, lp))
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
    case WM_SIZE: {
        const LRESULT result = forward();
        // A scroll bar came or went: the columns and the list switch beside the header follow
        // the width it leaves.
        if (IsWindowVisible(window))
            LayoutMainWindow();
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

void ArrowActionBegins(HWND button, bool repeats)
{
    if (gArrowSeries.button != button || gArrowSeries.repeats != repeats) {
        gArrowSeries = {};
        gArrowSeries.button = button;
        gArrowSeries.repeats = repeats;
    }
    RECT r{};
    GetWindowRect(button, &r);
    auto& spots = gArrowSeries.spots;
    if (std::none_of(spots.begin(), spots.end(), [&](const RECT& s) { return EqualRect(&s, &r); }))
        spots.push_back(r);
}

void ArrowActionEnded()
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
