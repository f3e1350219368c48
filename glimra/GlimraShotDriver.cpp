// For the screenshot script: starts Glimra.exe with a texture, waits for its window, then
// turns the picture by a right drag and zooms it out with wheel steps, as a user would.
// GlimraShotDriver <Glimra.exe> <texture> <degrees> <wheel steps toward the user>
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK MatchGlimra(HWND h, LPARAM lp)
{
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    wchar_t cls[16]{};
    GetClassNameW(h, cls, 16);
    if (owner == s->pid && lstrcmpW(cls, L"Glimra") == 0) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CloseMenus(HWND h, LPARAM)
{
    wchar_t cls[16]{};
    GetClassNameW(h, cls, 16);
    if (lstrcmpW(cls, L"#32768") == 0 && IsWindowVisible(h))
        PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
    return TRUE;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 5)
        return 2;
    std::wstring cmd = L"\"" + std::wstring(argv[1]) + L"\" \"" + argv[2] + L"\"";
    int degrees = _wtoi(argv[3]);
    int steps = _wtoi(argv[4]);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(argv[1], cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 3;
    Search s{pi.dwProcessId, nullptr};
    for (int i = 0; i < 200 && !s.found; ++i) {
        Sleep(50);
        EnumWindows(MatchGlimra, reinterpret_cast<LPARAM>(&s));
    }
    if (!s.found)
        return 4;
    Sleep(1500);
    if (degrees != 0) {
        const int x = 100, y = 100;
        PostMessageW(s.found, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
        PostMessageW(s.found, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(x + degrees * 2, y));
        PostMessageW(s.found, WM_RBUTTONUP, 0, MAKELPARAM(x + degrees * 2, y));
        // Letting go of the right button opens the pop-up menu: close it again.
        for (int i = 0; i < 20; ++i) {
            Sleep(100);
            EnumWindows(CloseMenus, 0);
        }
    }
    for (int i = 0; i < steps; ++i)
        PostMessageW(s.found, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    LocalFree(argv);
    return 0;
}
