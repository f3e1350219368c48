#include "MainWindow.h"

#include "Seams.h"

// Filled in by the window's creation; until then the shell's handlers do nothing.
HMENU MenuOfItem(int) { return nullptr; }
bool MenuItemChecked(int) { return false; }
void SetMenuItemChecked(int, bool) {}
int CheckedRecordAction() { return kMenuTryToOpen; }
void CheckRecordAction(int) {}
void LayoutMainWindow() {}
void PlaceListArrowButtons(HWND, bool, int) {}
void OnGameTabChanged() {}
void SetViewMode(int) {}
void OnOptionCheckBoxClick(HWND, int) {}
void OnToolsToolbarClick(HWND, int) {}
void OnGameToolbarClick(HWND, int) {}
void OnSaveToolbarClick(HWND, int) {}
void ApplyMainWindowFonts() {}
bool SaveMainWindowState() { return true; }
LRESULT ShellMainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return gMainWindowPrevProc ? CallWindowProcW(gMainWindowPrevProc, hwnd, msg, wp, lp)
                               : DefWindowProcW(hwnd, msg, wp, lp);
}

namespace {

void OnMainWindowCreated(HWND hwnd) { gMainWindowHandle = hwnd; }

void OnMainWindowDestroyed()
{
    gMainWindowHandle = nullptr;
    PostQuitMessage(0);
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        OnMainWindowCreated(hwnd);
        return 0;
    case WM_DESTROY:
        OnMainWindowDestroyed();
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

bool RegisterMainWindowClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainWindowClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

bool OpenMainWindow()
{
    if (!RegisterMainWindowClass())
        return false;
    HWND hwnd = CreateWindowExW(0, kMainWindowClass, L"TESV Skyim - Orvane", WS_OVERLAPPEDWINDOW, 50, 50, 650, 635,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        return false;
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return true;
}

int RunMessageLoop()
{
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}
