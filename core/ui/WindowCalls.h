// Window calls by handle: one system call each, results passed on unchanged unless stated.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

// Screen pixels, built from the window rectangle.
struct WindowBounds {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

// With noActivate, the showing commands become their no-activate forms.
bool ShowNativeWindow(HWND window, int showCommand, bool noActivate = false);
bool EnableNativeWindow(HWND window, bool enable);
[[nodiscard]] bool IsNativeWindowVisible(HWND window);
// Whether the window itself is shown (its WS_VISIBLE style), whatever its parents are: the
// layouts and commands ask this of the main window's controls, shown or not.
[[nodiscard]] bool IsShownControl(HWND window);
// Runs the thread's pending messages. A WM_QUIT met is posted again and ends the pumping
// (false), so the message loop that owns it still ends the program. Without input, mouse and
// keyboard messages wait for the message loop: a handler that only lets the window repaint
// runs no click inside itself.
bool PumpPendingMessages(bool input = true);
bool DestroyNativeWindow(HWND window);
// Missing coordinates come from the current window rectangle.
bool MoveNativeWindow(HWND window, std::optional<int> x, std::optional<int> y, std::optional<int> width,
                      std::optional<int> height, bool repaint = true);
[[nodiscard]] WindowBounds GetNativeWindowBounds(HWND window);
[[nodiscard]] RECT GetWindowRectCopy(HWND window);
[[nodiscard]] RECT GetClientRectCopy(HWND window);
[[nodiscard]] int GetClientWidth(HWND window);
[[nodiscard]] int GetWindowHeight(HWND window);
// insertAfter null puts the window on top; its place and size stay.
bool SetWindowZOrder(HWND window, HWND insertAfter, bool noActivate, bool noRedraw);
// kFirstDesktopChild as the parent means the first child of the "ProgMan" window.
inline const HWND kFirstDesktopChild = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
HWND ReparentWindow(HWND window, HWND newParent);
// With change, sets or clears WS_CLIPSIBLINGS and WS_CLIPCHILDREN; true when either is set now.
bool SetClipStyles(HWND window, bool set, bool change);
[[nodiscard]] constexpr std::uint32_t ClearBits(std::uint32_t a, std::uint32_t b) { return a & ~b; }
[[nodiscard]] int ButtonGetCheck(HWND button);
void ButtonSetCheck(HWND button, int state);
// SetFocus with the window's thread input attached; true when the focus moved.
bool ForceFocus(HWND window);
bool BringWindowToFront(HWND window);
// Moves the window inside its monitor's work area; with shrink, first cuts it to that size.
bool FitWindowToMonitor(HWND window, bool shrink);
[[nodiscard]] HMONITOR MonitorOfWindow(HWND window, DWORD flags = MONITOR_DEFAULTTONEAREST);
struct MonitorRects {
    bool ok = false;
    RECT monitor{};
    RECT work{};
};
[[nodiscard]] MonitorRects GetMonitorRects(HMONITOR monitor);
[[nodiscard]] WideText GetControlTextWide(HWND window);
bool SetControlTextWide(HWND window, const WideText& text);
// The same texts in the system code page.
[[nodiscard]] std::string GetControlTextAnsi(HWND window);
bool SetControlTextAnsi(HWND window, std::string_view text);
// Puts the text on the clipboard as CF_UNICODETEXT ending in one zero unit, the clipboard
// opened by the owner; tries again for a moment while another program holds it. False
// when the clipboard could not be had or did not take the text.
bool PutTextOnClipboard(HWND owner, std::u16string_view text);
[[nodiscard]] DWORD GetWindowProcessId(HWND window);
[[nodiscard]] std::int64_t ReadPerformanceCounter();
[[nodiscard]] constexpr std::uint32_t HighWord(std::uint32_t v) { return (v >> 16) & 0xFFFF; }
[[nodiscard]] constexpr std::uint32_t LowWord(std::uint32_t v) { return v & 0xFFFF; }

// A block of the process heap, freed when the object goes.
class ProcessHeapBlock {
public:
    ProcessHeapBlock(std::size_t bytes, bool zero) : p_(HeapAlloc(GetProcessHeap(), zero ? HEAP_ZERO_MEMORY : 0, bytes)) {}
    ProcessHeapBlock(const ProcessHeapBlock&) = delete;
    ProcessHeapBlock& operator=(const ProcessHeapBlock&) = delete;
    ~ProcessHeapBlock()
    {
        if (p_)
            HeapFree(GetProcessHeap(), 0, p_);
    }
    void* Get() const { return p_; }

private:
    void* p_;
};
// Holds a window's drawing off while many changes are made to it (WM_SETREDRAW); the
// window draws once, whole, when the object goes. Inside another hold of the same window it
// does nothing: the outer one lasts.
class HeldRedraw {
public:
    explicit HeldRedraw(HWND window) : window_(window)
    {
        // A hidden window draws nothing, and letting its drawing go again would show it.
        if (window_ && (!(GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE) || Holds(window_)))
            window_ = nullptr;
        if (!window_)
            return;
        SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
        NoteHeld(window_, true);
    }
    HeldRedraw(const HeldRedraw&) = delete;
    HeldRedraw& operator=(const HeldRedraw&) = delete;
    ~HeldRedraw()
    {
        if (!window_)
            return;
        NoteHeld(window_, false);
        if (!IsWindow(window_))
            return;
        SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(window_, nullptr, TRUE);
    }
    // Whether a HeldRedraw holds the window now: code that holds a window's drawing around
    // each of its own changes leaves it alone then, so the outer hold lasts.
    [[nodiscard]] static bool Holds(HWND window);

private:
    static void NoteHeld(HWND window, bool held);
    HWND window_;
};
#endif
