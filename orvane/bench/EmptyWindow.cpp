// The benchmark's yardstick: a program that shows one empty Win32 window and runs its
// message loop. Built a second time with ORV_ORVANES_LIBRARIES, it also loads the system
// libraries Orvane's window needs, so that their share of Orvane's start can be told apart.
#include <windows.h>

#ifdef ORV_ORVANES_LIBRARIES
#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <uxtheme.h>
#endif

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
#ifdef ORV_ORVANES_LIBRARIES
    // One function of each library taken at run time, so that each is imported and loaded.
    void* volatile used[] = {reinterpret_cast<void*>(&InitCommonControlsEx), reinterpret_cast<void*>(&GetOpenFileNameW),
                             reinterpret_cast<void*>(&acmGetVersion),        reinterpret_cast<void*>(&CoTaskMemFree),
                             reinterpret_cast<void*>(&DragAcceptFiles),      reinterpret_cast<void*>(&PathFileExistsW),
                             reinterpret_cast<void*>(&IsThemeActive),        reinterpret_cast<void*>(&waveOutGetNumDevs)};
    (void)used;
#endif
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"OrvEmptyWindow";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Empty", WS_OVERLAPPEDWINDOW, 50, 50, 650, 635, nullptr,
                                nullptr, instance, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
