// The main window's messages: the form's own events and the shell's part of the main
// window procedure (toolbars, option boxes, sizing).
#include "MainWindow.h"

#include "AuxWindow.h"
#include "DetailPanel.h"
#include "GameTable.h"
#include "LoadedArchivesWindow.h"
#include "MainMenus.h"
#include "MainWindowParts.h"
#include "Seams.h"
#include "core/ui/ModalWindow.h"
#include "core/ui/StatusArea.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/game/GamePathSet.h"

#include <commctrl.h>

namespace {

// Posted after the window is first shown, for a window that the system shows unactivated.
constexpr UINT kFirstActivationMessage = WM_APP + 0x21;

// Reset on each WM_CREATE, so a recreated window gets its first activation again.
bool gFirstActivationDone = false;

void RunFirstActivation()
{
    // Several activations and OpenMainWindow's own post can each queue the message. Only the first
    // one that arrives runs the handler.
    if (gFirstActivationDone)
        return;
    gFirstActivationDone = true;
    OnMainWindowFirstActivated();
}

// The form's own events; the subclass chain in front of it routes toolbars and lists.
LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        gFirstActivationDone = false;
        OnMainWindowCreated(hwnd);
        // A window of Orvane's own that closes, or another program left, gives the keys back to
        // the control that had them; Find and the loaded-archives window stay above it.
        KeepFocusAcrossActivation(hwnd);
        KeepOwnedWindowsAbove(hwnd);
        return 0;
    case WM_ACTIVATE:
        // The handler is posted rather than called, so it runs after activation has finished and
        // not inside WM_ACTIVATE.
        if (LOWORD(wp) != WA_INACTIVE)
            PostMessageW(hwnd, kFirstActivationMessage, 0, 0);
        break;
    case kFirstActivationMessage:
        RunFirstActivation();
        return 0;
    case WM_SIZE:
        if (wp != SIZE_MINIMIZED)
            LayoutMainWindow();
        return 0;
    case WM_TIMER:
        if (wp == kMusicAnimationTimerId)
            gSeams.OnMusicAnimationTimer();
        // The music timer drives the animation, and WM_TIMER is answered here for every timer id.
        return 0;  // the idle timer does nothing
    case WM_NOTIFY: {
        const auto& n = *reinterpret_cast<const NMHDR*>(lp);
        if (n.hwndFrom == gForm.DetailTabs && n.code == TCN_SELCHANGE) {
            OnDetailTabChanged();
            return 0;
        }
        if (n.hwndFrom == gForm.GameTabs) {
            if (n.code == TCN_SELCHANGE)
                OnGameTabChanged();
            else if (n.code == NM_RCLICK)
                OnGameTabRightClick();
            return 0;
        }
        break;
    }
    case WM_COMMAND:
        // Scans the game support items for a menu command (HIWORD 0). The id check against 0 keeps
        // an item without an id from matching a command 0.
        for (int g = 0; g < kGameCount; ++g)
            if (HIWORD(wp) == 0 && LOWORD(wp) == GameSupportItemId(g) && GameSupportItemId(g) != 0) {
                ToggleGameSupport(g);
                return 0;
            }
        break;
    case WM_CLOSE:
        // A modal window over this one goes first, told the program is ending.
        CloseModalWindows();
        break;
    case WM_DESTROY:
        // The settings are saved and the workers stop here while the child windows still exist.
        // The timers are killed and the globals cleared only after that.
        OnMainWindowDestroyed();
        KillTimer(hwnd, kIdleTimerId);
        KillTimer(hwnd, kMusicAnimationTimerId);
        // Only the raw pointer is cleared here. The status area object is released later, on
        // WM_NCDESTROY, after its window is gone.
        gStatusArea = nullptr;
        gMainWindowHandle = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message the window receives. The owned status area and the
        // menus are freed only after every child has been destroyed.
        ReleaseMainWindowCreations();
        DestroyMainMenus();
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool RegisterMainWindowClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FormProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainWindowClass;
    // An existing class is accepted, so the window can be opened a second time in the same
    // process.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

// Handles the shell's messages first. Anything unhandled goes to the procedure that was replaced
// when the window was subclassed, which is FormProc once OnMainWindowCreated has swapped them, or
// to DefWindowProcW before that.
LRESULT ShellMainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_NOTIFY: {
        const auto& n = *reinterpret_cast<const NMHDR*>(lp);
        using Handler = void (*)(HWND, int);
        struct Route {
            HWND bar;
            Handler click;
        };
        const Route routes[] = {{gToolsToolbar, OnToolsToolbarClick},
                                {gGameToolbar, OnGameToolbarClick},
                                {gSaveToolbar, OnSaveToolbarClick}};
        // Finds the toolbar that sent the notification. A toolbar that does not exist yet (a null
        // handle) is skipped, so a null sender never matches it.
        for (const auto& r : routes) {
            if (!r.bar || n.hwndFrom != r.bar)
                continue;
            if (n.code == NM_CLICK) {
                // dwItemSpec holds the clicked button's command id. A click beside the buttons
                // gives -1, which is swallowed without a handler.
                int command = int(reinterpret_cast<const NMMOUSE*>(lp)->dwItemSpec);
                if (command != -1)
                    r.click(n.hwndFrom, command);
                return 0;
            }
            if (n.code == TBN_DROPDOWN)
                return TBDDRET_DEFAULT;  // no button has a drop-down arrow
        }
        break;
    }
    case WM_COMMAND: {
        int id = LOWORD(wp);
        // An lParam of 0 with notification code 0 marks a menu command. A command with no
        // registered handler falls through to FormProc, which handles the game support items.
        if (!lp && HIWORD(wp) == 0 && RunMenuCommand(id))
            return 0;
        // Controls with ids 10501..10599 are the option check boxes, passed on with a 1-based
        // number. For example, id 10502 gives number 2.
        if (lp && id >= 10501 && id <= 10599) {
            OnOptionCheckBoxClick(reinterpret_cast<HWND>(lp), id - 10500);
            return 0;
        }
        if (lp && id == kLoadedArchivesButtonId && HIWORD(wp) == BN_CLICKED) {
            ShowLoadedArchivesWindow();
            return 0;
        }
        break;
    }
    case WM_SIZING: {
        RECT& rect = *reinterpret_cast<RECT*>(lp);
        // The minimum size is enforced first, and the box is then kept inside the nearest
        // monitor's work area. If the monitor rectangles cannot be read, only the minimum is
        // applied.
        KeepMinimumSize(wp, rect);
        if (MonitorRects m = GetMonitorRects(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST)); m.ok)
            KeepInsideWorkArea(rect, m.work);
        return TRUE;
    }
    default:
        break;
    }
    return gMainWindowPrevProc ? CallWindowProcW(gMainWindowPrevProc, hwnd, msg, wp, lp)
                               : DefWindowProcW(hwnd, msg, wp, lp);
}

bool OpenMainWindow()
{
    if (!RegisterMainWindowClass())
        return false;
    // The position and size here are only the first box. ApplyStartSettingsPart2 replaces them
    // with the saved "Site" during creation.
    HWND hwnd = CreateWindowExW(0, kMainWindowClass, L"TESV Skyim - Orvane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                50, 50, 650, 635, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        return false;
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    // Covers the case where the window is shown without being activated and so never receives a
    // WM_ACTIVATE.
    PostMessageW(hwnd, kFirstActivationMessage, 0, 0);
    return true;
}
