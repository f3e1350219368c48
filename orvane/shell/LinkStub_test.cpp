// The tests' stand-in for a browser or an archive viewer: appends its command line's
// arguments (one line) to the file that ORV_LINK_LOG names, then waits ORV_LINK_WAIT_MS, or
// less when the event that ORV_LINK_HOLD names is set first (a browser that runs until the test
// lets it end).
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int)
{
    wchar_t log[MAX_PATH]{};
    if (GetEnvironmentVariableW(L"ORV_LINK_LOG", log, MAX_PATH)) {
        HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            std::wstring line = std::wstring(arguments) + L"\n";
            int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr);
            std::string utf8(std::size_t(n), '\0');
            WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), utf8.data(), n, nullptr, nullptr);
            DWORD written = 0;
            WriteFile(file, utf8.data(), DWORD(utf8.size()), &written, nullptr);
            CloseHandle(file);
        }
    }
    wchar_t wait[32]{};
    if (GetEnvironmentVariableW(L"ORV_LINK_WAIT_MS", wait, 32)) {
        wchar_t hold[128]{};
        HANDLE released = GetEnvironmentVariableW(L"ORV_LINK_HOLD", hold, 128)
                              ? CreateEventW(nullptr, TRUE, FALSE, hold)
                              : nullptr;
        if (released) {
            WaitForSingleObject(released, DWORD(_wtoi(wait)));
            CloseHandle(released);
        } else {
            Sleep(DWORD(_wtoi(wait)));
        }
    }
    return 0;
}
