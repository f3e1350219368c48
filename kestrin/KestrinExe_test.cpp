// Kestrin.exe started as Orvane starts it: the archive as one quoted argument.
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Starts the built executable as its own process with the archive path as its only argument and
// waits for the caption to show that path. It then checks that exactly one folder appeared in the
// private temp folder while the archive is open. Finally it closes the window and expects exit
// code 0 and an empty temp folder.
TEST(KestrinExe, QuotedPathWithBlanksAndChineseOpensAndCloseLeavesNoWorkFolder)
{
    testing_support::TempDir dir;
    const fs::path archive = dir.Path() / L"My Games 中文" / L"档案 1.ba2";
    fs::create_directories(archive.parent_path());
    const auto bytes = WriteBa2General({{"a\\x.txt", {1, 2, 3}}}).bytes;
    {
        // The stream lives in its own block, so the file is flushed and closed before the child
        // process opens it.
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const fs::path temp = dir.Path() / "temp";
    fs::create_directories(temp);
    const std::wstring path = archive.wstring();
    const std::wstring exe = testing_support::HostPath(ORV_KESTRIN_EXE).wstring();
    std::wstring commandLine = L"\"" + exe + L"\" \"" + path + L"\"";
    std::wstring environment = testing_support::EnvironmentWithTemp(temp.wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so a writable buffer is passed, never a
    // literal; the environment is wide text, hence CREATE_UNICODE_ENVIRONMENT.
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                               environment.data(), nullptr, &startup, &process));
    HWND window = nullptr;
    std::wstring caption;
    // Up to a minute: a program starts that slowly on a loaded or emulated machine.
    testing_support::PumpUntil(
        [&] {
            window = testing_support::FindProcessWindow(process.dwProcessId, L"Kestrin_Ruvan_1.2");
            wchar_t text[1024] = {};
            if (window)
                GetWindowTextW(window, text, 1024);
            // With no window yet, text stays empty, so the check keeps failing and the caption
            // never holds stale text.
            caption = text;
            return caption == L"Kestrin - " + path;
        },
        60000);
    EXPECT_EQ(caption, L"Kestrin - " + path);
    int workFolders = 0;
    for (const auto& e : fs::directory_iterator(temp))
        workFolders += e.is_directory();
    EXPECT_EQ(workFolders, 1);
    if (window)
        PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    // Starts at 1 so that a failed GetExitCodeProcess cannot pass as a clean exit.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_TRUE(fs::is_empty(temp));
}

} // namespace
