// For the screenshot script: starts Glimra.exe with a texture, waits for its window, then
// turns the picture by a right drag and zooms it out with wheel steps, as a user would.
// GlimraShotDriver <Glimra.exe> <texture> <degrees> <wheel steps toward the user>
#include "core/testing/UiTestSupport.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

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
    HWND glimra = nullptr;
    for (int i = 0; i < 200 && !glimra; ++i) {
        Sleep(50);
        glimra = testing_support::FindProcessWindow(pi.dwProcessId, L"Glimra");
    }
    if (!glimra)
        return 4;
    Sleep(1500);
    if (degrees != 0) {
        const int x = 100, y = 100;
        PostMessageW(glimra, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
        PostMessageW(glimra, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(x + degrees * 2, y));
        // A drag, not a click: letting go opens no menu.
        PostMessageW(glimra, WM_RBUTTONUP, 0, MAKELPARAM(x + degrees * 2, y));
    }
    for (int i = 0; i < steps; ++i)
        PostMessageW(glimra, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    LocalFree(argv);
    return 0;
}
