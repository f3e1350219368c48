// Start-up benchmark (a program, not a test): the time from CreateProcess until the main
// window is shown and answers messages (for Orvane also: its first activation is done, so
// its title names the game), against a program that shows an empty window. Ten runs each
// (ORV_BENCH_RUNS), alternating, min and median reported with the load average.
// Usage: orvane_startup_bench <Orvane.exe> <empty_window.exe> <scratch folder> [<another Orvane.exe> ...]
// Each further Orvane (another build, to compare) runs in the same turns from a scratch
// folder of its own, and gets a row of its own.
#include "core/testing/LoadAverage.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Target {
    std::wstring exe;
    const wchar_t* windowClass;
    bool waitForTitle;
    std::wstring folder;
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

double RunOnce(const Target& t)
{
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring command = L"\"" + t.exe + L"\"";
    auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(t.exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, t.folder.c_str(), &si, &pi))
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
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

void MakeFolders(const std::wstring& folder)
{
    for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: orvane_startup_bench <Orvane.exe> <empty_window.exe> <scratch folder> "
                             "[<another Orvane.exe> ...]\n");
        return 2;
    }
    const int runs = std::getenv("ORV_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("ORV_BENCH_RUNS"))) : 10;
    const std::wstring folder = argv[3];
    std::vector<Target> targets;
    std::vector<std::wstring> names;
    // Each Orvane runs from a scratch folder of its own with its own settings file.
    for (int i = 0; i < argc - 3; ++i) {
        const wchar_t* exe = i == 0 ? argv[1] : argv[3 + i];
        const std::wstring own = i == 0 ? folder : folder + L"\\" + std::to_wstring(i + 1);
        MakeFolders(own);
        const std::wstring copy = own + L"\\Orvane.exe";
        if (!CopyFileW(exe, copy.c_str(), FALSE)) {
            std::fprintf(stderr, "cannot copy %ls into the scratch folder\n", exe);
            return 1;
        }
        targets.push_back({copy, L"ORV", true, own});
        names.push_back(i == 0 ? L"Orvane" : L"Orvane " + std::to_wstring(i + 1) + L" (" + exe + L")");
    }
    targets.push_back({argv[2], L"OrvEmptyWindow", false, folder});
    names.push_back(L"empty window");
    std::vector<std::vector<double>> times(targets.size());
    for (int run = 0; run < runs; ++run)
        for (std::size_t t = 0; t < targets.size(); ++t) {
            const double ms = RunOnce(targets[t]);
            if (ms < 0) {
                std::fprintf(stderr, "run %d of %ls failed\n", run, names[t].c_str());
                return 1;
            }
            times[t].push_back(ms);
        }
    const std::vector<double>& empty = times.back();
    std::printf("%d runs each, in turns; %s\n", runs, bench_support::LoadAverageText().c_str());
    for (std::size_t t = 0; t < targets.size(); ++t) {
        std::printf("%ls: min %.1f ms, median %.1f ms", names[t].c_str(), Min(times[t]), Median(times[t]));
        if (t + 1 < targets.size())
            std::printf("; ratio to the empty window %.2f (min) / %.2f (median)", Min(times[t]) / Min(empty),
                        Median(times[t]) / Median(empty));
        std::printf("\n");
    }
    return 0;
}
