// A visible top-level window to hold the controls of a UI test, and message pumping.
#pragma once
#ifdef _WIN32
#include "core/ui/NativeWindows.h"
#include "core/ui/UiResources.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace testing_support {

// Runs the messages waiting for this thread (paints, posted notifications).
inline void PumpMessages()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Points at tab i of a tab control as a user would (the cursor over it, one mouse move)
// and waits for the tooltip to show; its text, or empty when none showed in time.
inline std::wstring HoverTabAndReadTip(HWND tabs, HWND tooltip, int tab, int timeoutMs = 4000)
{
    RECT item{};
    if (!SendMessageW(tabs, TCM_GETITEMRECT, tab, LPARAM(&item)))
        return {};
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    POINT screen = at;
    ClientToScreen(tabs, &screen);
    SetCursorPos(screen.x, screen.y);
    // Sent, not posted: the move is handled before the wait looks at the tip.
    SendMessageW(tabs, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    for (DWORD start = GetTickCount(); GetTickCount() - start < DWORD(timeoutMs);) {
        PumpMessages();
        if (IsWindowVisible(tooltip)) {
            PumpMessages();  // its painting
            wchar_t text[256]{};
            GetWindowTextW(tooltip, text, 256);
            return text;
        }
        Sleep(10);
    }
    return {};
}

// Whether any pixel of the window's client area has this colour.
inline bool WindowShowsColour(HWND window, COLORREF colour)
{
    RECT r{};
    GetClientRect(window, &r);
    HDC dc = GetDC(window);
    bool found = false;
    for (int y = 0; y < r.bottom && !found; ++y)
        for (int x = 0; x < r.right && !found; ++x)
            found = GetPixel(dc, x, y) == colour;
    ReleaseDC(window, dc);
    return found;
}

struct ProcessWindowSearch {
    DWORD pid;
    const wchar_t* className;
    HWND found;
};

// A named callback: the 32-bit build cannot pass a lambda as a stdcall procedure.
inline BOOL CALLBACK MatchProcessWindow(HWND h, LPARAM lp)
{
    auto* s = reinterpret_cast<ProcessWindowSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    wchar_t cls[64]{};
    GetClassNameW(h, cls, 64);
    if (owner != s->pid || lstrcmpW(cls, s->className) != 0)
        return TRUE;
    s->found = h;
    return FALSE;
}

// The first top-level window of the process with this class name, or null.
inline HWND FindProcessWindow(DWORD processId, const wchar_t* className)
{
    ProcessWindowSearch search{processId, className, nullptr};
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// This process's environment block with TMP and TEMP set to the folder, for a program
// started by a test that must keep its temporary files in a scratch folder.
inline std::wstring EnvironmentWithTemp(const std::wstring& folder)
{
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* p = strings; *p; p += wcslen(p) + 1)
        if (_wcsnicmp(p, L"TMP=", 4) != 0 && _wcsnicmp(p, L"TEMP=", 5) != 0)
            block += std::wstring(p) + L'\0';
    FreeEnvironmentStringsW(strings);
    block += L"TMP=" + folder + L'\0' + L"TEMP=" + folder + L'\0' + L'\0';
    return block;
}

// Hidden: controls answer their messages all the same, and the display server need not map it.
class TestHostWindow {
public:
    explicit TestHostWindow(int width = 640, int height = 480)
    {
        if (!gDefaultControlFont)
            InitUiResources();
        window_ = CreateTopLevelWindow({.text = W(u"UI test"), .x = 10, .y = 10, .width = width, .height = height,
                                        .hidden = true, .windowProc = HoverTrackingWindowProc});
    }
    HWND Get() const { return window_.Get(); }

private:
    UniqueWindow window_;
};

} // namespace testing_support
#endif
