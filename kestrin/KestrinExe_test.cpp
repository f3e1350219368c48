// Kestrin.exe started as Orvane starts it: the archive as one quoted argument.
#include "core/testing/TestSupport.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Found {
    DWORD process = 0;
    HWND window = nullptr;
};

BOOL CALLBACK FindKestrin(HWND window, LPARAM lp)
{
    auto* found = reinterpret_cast<Found*>(lp);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == found->process && std::wstring(name) == L"Kestrin_Ruvan_1.2") {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// This process's environment with TMP and TEMP pointing at folder.
std::wstring EnvironmentWithTemp(const std::wstring& folder)
{
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* p = strings; *p; p += wcslen(p) + 1) {
        const std::wstring entry(p);
        if (_wcsnicmp(p, L"TMP=", 4) != 0 && _wcsnicmp(p, L"TEMP=", 5) != 0)
            block += entry + L'\0';
    }
    FreeEnvironmentStringsW(strings);
    block += L"TMP=" + folder + L'\0' + L"TEMP=" + folder + L'\0' + L'\0';
    return block;
}

TEST(KestrinExe, QuotedPathWithBlanksAndChineseOpensAndCloseLeavesNoWorkFolder)
{
    testing_support::TempDir dir;
    const fs::path archive = dir.Path() / L"My Games 中文" / L"档案 1.ba2";
    fs::create_directories(archive.parent_path());
    const auto bytes = WriteBa2General({{"a\\x.txt", {1, 2, 3}}}).bytes;
    {
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const fs::path temp = dir.Path() / "temp";
    fs::create_directories(temp);
    const std::wstring path = archive.wstring();
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring exe = (fs::path(self).parent_path() / L"Kestrin.exe").wstring();
    std::wstring commandLine = L"\"" + exe + L"\" \"" + path + L"\"";
    std::wstring environment = EnvironmentWithTemp(temp.wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                               environment.data(), nullptr, &startup, &process));
    Found found{process.dwProcessId};
    std::wstring caption;
    for (int i = 0; i < 200 && caption != L"Kestrin - " + path; ++i) {
        Sleep(50);
        found.window = nullptr;
        EnumWindows(FindKestrin, reinterpret_cast<LPARAM>(&found));
        wchar_t text[1024] = {};
        if (found.window)
            GetWindowTextW(found.window, text, 1024);
        caption = text;
    }
    EXPECT_EQ(caption, L"Kestrin - " + path);
    int workFolders = 0;
    for (const auto& e : fs::directory_iterator(temp))
        workFolders += e.is_directory();
    EXPECT_EQ(workFolders, 1);
    if (found.window)
        PostMessageW(found.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_TRUE(fs::is_empty(temp));
}

} // namespace
