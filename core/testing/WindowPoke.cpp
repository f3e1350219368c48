// A helper of the screenshot script: clicks a control of another program's window with
// posted mouse messages, as a user would, so a shot can show a menu or a pressed button;
// "hover" puts the pointer there instead, so a shot can show a tool tip.
// Usage: window_poke <window class> <control id> <left|right|hover> <x> <y> [wait seconds]
// The control may sit inside a panel of the window.
#include <windows.h>

#include <cstdlib>
#include <cwchar>

namespace {

struct Search {
    int id;
    HWND found;
};

BOOL CALLBACK MatchId(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    if (GetDlgCtrlID(window) != search->id)
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 6)
        return 2;
    const int waitSeconds = argc > 6 ? _wtoi(argv[6]) : 10;
    HWND main = nullptr;
    for (int i = 0; i < waitSeconds * 10 && !main; ++i) {
        main = FindWindowW(argv[1], nullptr);
        if (!main)
            Sleep(100);
    }
    if (!main)
        return 1;
    Search search{_wtoi(argv[2]), nullptr};
    EnumChildWindows(main, MatchId, reinterpret_cast<LPARAM>(&search));
    HWND control = search.found;
    if (!control)
        return 1;
    const LPARAM at = MAKELPARAM(_wtoi(argv[4]), _wtoi(argv[5]));
    // The pointer goes there first: programs open their pop-up menus where it is.
    POINT p{_wtoi(argv[4]), _wtoi(argv[5])};
    ClientToScreen(control, &p);
    SetCursorPos(p.x, p.y);
    if (std::wcscmp(argv[3], L"hover") == 0) {
        PostMessageW(control, WM_MOUSEMOVE, 0, at);
        return 0;
    }
    const bool right = std::wcscmp(argv[3], L"right") == 0;
    PostMessageW(control, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
    PostMessageW(control, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
    return 0;
}
