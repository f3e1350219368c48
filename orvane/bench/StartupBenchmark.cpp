// Start-up benchmark (a program, not a test): the time from CreateProcess until the main
// window is shown and answers messages (for Orvane also: its first activation is done, so
// its title names the game), against a program that shows an empty window. Ten runs each,
// alternating, median reported.
// Usage: orvane_startup_bench <Orvane.exe> <empty_window.exe> <scratch folder>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Target {
    std::wstring exe;
    const wchar_t* windowClass;
    bool waitForTitle;
};

bool Ready(HWND window, bool waitForTitle)
{
    if (!IsWindowVisible(window))
        return false;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result))
        return false;
    if (!waitForTitle)
        return true;
    wchar_t title[256]{};
    GetWindowTextW(window, title, 256);
    return std::wstring(title).find(L" - Orvane - ") != std::wstring::npos;
}

double RunOnce(const Target& t, const std::wstring& folder)
{
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring command = L"\"" + t.exe + L"\"";
    auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(t.exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
        return -1;
    HWND window = nullptr;
    for (;;) {
        if (!window) {
            HWND w = FindWindowW(t.windowClass, nullptr);
            DWORD pid = 0;
            if (w)
                GetWindowThreadProcessId(w, &pid);
            if (pid == pi.dwProcessId)
                window = w;
        }
        if (window && Ready(window, t.waitForTitle))
            break;
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
            return -1;
        Sleep(1);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(pi.hProcess, 20000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: orvane_startup_bench <Orvane.exe> <empty_window.exe> <scratch folder>\n");
        return 2;
    }
    const std::wstring folder = argv[3];
    for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    // Orvane runs from the scratch folder with its own settings file.
    const std::wstring orvane = folder + L"\\Orvane.exe";
    if (!CopyFileW(argv[1], orvane.c_str(), FALSE)) {
        std::fprintf(stderr, "cannot copy the program into the scratch folder\n");
        return 1;
    }
    const Target targets[2] = {{orvane, L"ORV", true}, {argv[2], L"OrvEmptyWindow", false}};
    std::vector<double> times[2];
    for (int run = 0; run < 10; ++run)
        for (int t = 0; t < 2; ++t) {
            double ms = RunOnce(targets[t], folder);
            if (ms < 0) {
                std::fprintf(stderr, "run %d of target %d failed\n", run, t);
                return 1;
            }
            times[t].push_back(ms);
        }
    double o = Median(times[0]), e = Median(times[1]);
    std::printf("Orvane shown and ready: median %.1f ms; empty window: median %.1f ms; ratio %.2f\n", o, e, o / e);
    return 0;
}
