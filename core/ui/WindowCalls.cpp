/*
 * Thin wrappers over window, monitor, clipboard and counter calls, mostly passing the system's
 * result on as a bool or a value. A few add steps of their own. Showing without activation maps
 * the show command, and focus and activation run with thread input attached. Moves fill missing
 * coordinates from the window rectangle. HeldRedraw keeps the windows it holds in one list shared
 * by every object.
 */
#include "WindowCalls.h"

#include "MonitorPlacement.h"
#include "core/text/CodePage.h"

#include <algorithm>
#include <vector>

namespace {

int NoActivateForm(int command)
{
    // Only these three commands change, e.g. SW_SHOW becomes SW_SHOWNA; SW_SHOWMAXIMIZED,
    // SW_RESTORE and the rest pass unchanged.
    switch (command) {
    case SW_SHOWNORMAL: return SW_SHOWNOACTIVATE;
    case SW_SHOWMINIMIZED: return SW_SHOWMINNOACTIVE;
    case SW_SHOW: return SW_SHOWNA;
    default: return command;
    }
}

// Runs fn with this thread's input attached to the window's thread (focus and activation
// work only for windows of the attached input).
template <typename Fn>
void WithInputAttached(HWND window, Fn fn)
{
    DWORD self = GetCurrentThreadId();
    DWORD owner = GetWindowThreadProcessId(window, nullptr);
    // Attaching is skipped for the caller's own thread, and only a successful attach is undone
    // afterwards; a failed attach still runs fn, just unattached.
    bool attached = owner != self && AttachThreadInput(self, owner, TRUE);
    fn();
    if (attached)
        AttachThreadInput(self, owner, FALSE);
}

} // namespace

bool ShowNativeWindow(HWND window, int showCommand, bool noActivate)
{
    return ShowWindow(window, noActivate ? NoActivateForm(showCommand) : showCommand) != FALSE;
}

bool EnableNativeWindow(HWND window, bool enable) { return EnableWindow(window, enable) != FALSE; }
bool IsNativeWindowVisible(HWND window) { return IsWindowVisible(window) != FALSE; }

bool IsShownControl(HWND window)
{
    return window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool PumpPendingMessages(bool input)
{
    // A zero filter takes every queued message; the PM_QS_ flags limit the peek to paint, posted
    // and sent messages, leaving mouse and keyboard input queued.
    const UINT which = input ? 0 : PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | which)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}
bool DestroyNativeWindow(HWND window) { return DestroyWindow(window) != FALSE; }

bool MoveNativeWindow(HWND window, std::optional<int> x, std::optional<int> y, std::optional<int> width,
                      std::optional<int> height, bool repaint)
{
    RECT r{};
    // The rectangle is read only when some value is missing; with only x given, e.g. 10, the
    // window moves to left 10 and keeps its top, width and height.
    if (!x || !y || !width || !height)
        GetWindowRect(window, &r);
    return MoveWindow(window, x.value_or(r.left), y.value_or(r.top), width.value_or(r.right - r.left),
                      height.value_or(r.bottom - r.top), repaint) != FALSE;
}

WindowBounds GetNativeWindowBounds(HWND window)
{
    RECT r = GetWindowRectCopy(window);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

RECT GetWindowRectCopy(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT GetClientRectCopy(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

int GetClientWidth(HWND window)
{
    RECT r = GetClientRectCopy(window);
    return r.right - r.left;
}

int GetWindowHeight(HWND window)
{
    RECT r = GetWindowRectCopy(window);
    return r.bottom - r.top;
}

bool SetWindowZOrder(HWND window, HWND insertAfter, bool noActivate, bool noRedraw)
{
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | (noRedraw ? SWP_NOREDRAW : 0) | (noActivate ? SWP_NOACTIVATE : 0);
    return SetWindowPos(window, insertAfter, 0, 0, 0, 0, flags) != FALSE;
}

HWND ReparentWindow(HWND window, HWND newParent)
{
    if (newParent == kFirstDesktopChild)
        newParent = GetWindow(FindWindowW(L"ProgMan", L""), GW_CHILD);
    return SetParent(window, newParent);
}

bool SetClipStyles(HWND window, bool set, bool change)
{
    constexpr LONG_PTR kClip = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    if (change) {
        // The result comes from the style value just written, or just read when change is false,
        // so with change false the call only queries.
        style = set ? (style | kClip) : (style & ~kClip);
        SetWindowLongPtrW(window, GWL_STYLE, style);
    }
    return (style & kClip) != 0;
}

int ButtonGetCheck(HWND button) { return int(SendMessageW(button, BM_GETCHECK, 0, 0)); }
void ButtonSetCheck(HWND button, int state) { SendMessageW(button, BM_SETCHECK, WPARAM(state), 0); }

bool ForceFocus(HWND window)
{
    HWND before = nullptr;
    WithInputAttached(window, [&] { before = SetFocus(window); });
    // SetFocus returns the previous focus; when the window already had the focus, that equals
    // GetFocus and the result is false.
    return before != GetFocus();
}

bool BringWindowToFront(HWND window)
{
    WithInputAttached(window, [&] { SetActiveWindow(window); });
    // Activation is tried under attached input, but the result reported is only that of
    // SetForegroundWindow, called after detaching.
    return SetForegroundWindow(window) != FALSE;
}

bool FitWindowToMonitor(HWND window, bool shrink)
{
    MonitorRects m = GetMonitorRects(MonitorOfWindow(window));
    const RECT placed = PlaceRectInside(GetWindowRectCopy(window), m.work, shrink);
    return MoveWindow(window, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                      TRUE) != FALSE;
}

HMONITOR MonitorOfWindow(HWND window, DWORD flags) { return MonitorFromWindow(window, flags); }

MonitorRects GetMonitorRects(HMONITOR monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    MonitorRects r;
    r.ok = GetMonitorInfoW(monitor, &info) != FALSE;
    if (r.ok) {
        r.monitor = info.rcMonitor;
        r.work = info.rcWork;
    }
    return r;
}

WideText GetControlTextWide(HWND window)
{
    int length = GetWindowTextLengthW(window);
    // One unit more for the terminating NUL that GetWindowTextW writes; the text kept is cut to
    // the count it reports copying, not to the earlier length.
    std::vector<wchar_t> buffer(std::size_t(std::max(length, 0)) + 1);
    int got = GetWindowTextW(window, buffer.data(), int(buffer.size()));
    return WideText::FromWide(std::wstring_view(buffer.data(), std::size_t(std::max(got, 0))));
}

bool SetControlTextWide(HWND window, const WideText& text)
{
    return SetWindowTextW(window, text.WStr().c_str()) != FALSE;
}

std::string GetControlTextAnsi(HWND window) { return WideToCodePage(GetControlTextWide(window), 0); }

namespace {
std::vector<HWND>& HeldWindows()
{
    // One list for the process, shared by every HeldRedraw; a window is in it at most once,
    // because the constructor skips windows already held.
    static std::vector<HWND> held;
    return held;
}
} // namespace

bool HeldRedraw::Holds(HWND window)
{
    const std::vector<HWND>& held = HeldWindows();
    return std::find(held.begin(), held.end(), window) != held.end();
}

void HeldRedraw::NoteHeld(HWND window, bool held)
{
    std::vector<HWND>& all = HeldWindows();
    if (held)
        all.push_back(window);
    else if (auto at = std::find(all.begin(), all.end(), window); at != all.end())
        all.erase(at);
}

bool PutTextOnClipboard(HWND owner, std::u16string_view text)
{
    bool opened = false;
    // At most 20 tries, sleeping 15 ms after each failed one, so about 300 ms in all before giving
    // up.
    for (int attempt = 0; attempt < 20 && !(opened = OpenClipboard(owner)); ++attempt)
        Sleep(15);
    if (!opened)
        return false;
    bool done = false;
    // Zero-filled with one unit more than the text, so the copied text ends in the zero unit that
    // CF_UNICODETEXT needs.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (text.size() + 1) * sizeof(char16_t));
    if (void* p = block ? GlobalLock(block) : nullptr) {
        std::copy(text.begin(), text.end(), static_cast<char16_t*>(p));
        GlobalUnlock(block);
        // The clipboard is emptied only once the block is filled, so a failed allocation leaves
        // the old contents in place.
        EmptyClipboard();
        // On success the clipboard owns the block, which must then not be freed here.
        done = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if (!done && block)
        GlobalFree(block);  // the clipboard did not take it
    CloseClipboard();
    return done;
}

bool SetControlTextAnsi(HWND window, std::string_view text)
{
    return SetControlTextWide(window, CodePageToWide(text, 0));
}

DWORD GetWindowProcessId(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

std::int64_t ReadPerformanceCounter()
{
    LARGE_INTEGER v{};
    QueryPerformanceCounter(&v);
    return v.QuadPart;
}
