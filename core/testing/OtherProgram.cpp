// Another program beside the one a test drives: a top-level window of the class given, filled
// by an edit box (control id 1) that takes the keys typed while the window has the front. The
// window opens in front, at the place given; the program ends when the window is closed.
// Usage: other_program <window class> [x y]
#include <windows.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK OtherProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE:
        MoveWindow(GetDlgItem(window, 1), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocus(GetDlgItem(window, 1));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, msg, wp, lp);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    const int x = argc > 3 ? _wtoi(argv[2]) : 40;
    const int y = argc > 3 ? _wtoi(argv[3]) : 40;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = OtherProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = argv[1];
    if (!RegisterClassExW(&wc))
        return 1;
    HWND window = CreateWindowExW(0, argv[1], L"Another program", WS_OVERLAPPEDWINDOW, x, y, 320, 200, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (!window)
        return 1;
    CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 10, 10, window,
                    reinterpret_cast<HMENU>(INT_PTR(1)), wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
