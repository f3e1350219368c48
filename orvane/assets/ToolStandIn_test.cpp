// Test stand-in for the outside programs (texconv, xWMAEncode, viewers): copied under a
// tool's name, it appends its command line (UTF-8, one line) to the file ORV_TOOL_LOG names,
// then behaves as ORV_TOOL_BEHAVIOUR says: "ok" (default) writes the output the tool would
// write, starting with the format's signature; "fail" exits 1, saying "stand-in: the input
// cannot be read" on its error output; "empty" exits 0 with an empty
// output; "none" exits 0 writing nothing; "hang" starts a hanging child and hangs.
#include <windows.h>
#include <shellapi.h>

#include <cwctype>
#include <string>
#include <vector>

namespace {

std::wstring Env(const wchar_t* name)
{
    wchar_t buffer[1024];
    DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
    return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

void Append(const std::wstring& file, const std::wstring& line)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), utf8.data(), n, nullptr, nullptr);
    utf8 += "\n";
    HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(h, utf8.data(), DWORD(utf8.size()), &written, nullptr);
    CloseHandle(h);
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(c));
    return s;
}

std::string Signature(const std::wstring& extension)
{
    const std::wstring e = Lower(extension);
    if (e == L"png")
        return "\x89PNG\r\n\x1a\n";
    if (e == L"bmp")
        return "BM";
    if (e == L"jpg")
        return "\xFF\xD8\xFF\xE0";
    if (e == L"dds")
        return "DDS ";
    if (e == L"xwm")
        return std::string("RIFF\x10\0\0\0XWMA", 12);
    if (e == L"wav")
        return std::string("RIFF\x10\0\0\0WAVE", 12);
    return "OUT ";
}

void WriteOutput(const std::wstring& path, bool empty)
{
    std::size_t dot = path.find_last_of(L'.');
    std::string bytes = empty ? std::string() : Signature(dot == std::wstring::npos ? L"" : path.substr(dot + 1)) +
                                                    std::string(64, '\x11');
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        ExitProcess(3);
    DWORD written = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

// texconv: -ft F <in> -o <dir> gives <dir>\<stem>.<f>; xWMAEncode: -b N <in> <out>.
std::wstring OutputOf(const std::vector<std::wstring>& a)
{
    if (a.size() >= 6 && a[1] == L"-ft" && a[4] == L"-o") {
        std::wstring in = a[3];
        std::size_t slash = in.find_last_of(L"\\/");
        std::wstring name = slash == std::wstring::npos ? in : in.substr(slash + 1);
        std::size_t dot = name.find_last_of(L'.');
        return a[5] + L"\\" + (dot == std::wstring::npos ? name : name.substr(0, dot)) + L"." + Lower(a[2]);
    }
    if (a.size() >= 5 && a[1] == L"-b")
        return a[4];
    return {};
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring log = Env(L"ORV_TOOL_LOG");
    if (!log.empty())
        Append(log, GetCommandLineW());
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args(argv, argv + count);
    LocalFree(argv);
    const std::wstring behaviour = Env(L"ORV_TOOL_BEHAVIOUR");
    if (behaviour == L"hangchild")
        for (;;)
            Sleep(1000);
    if (behaviour == L"hang") {
        // A child of our own, so a test sees that the children end with the tool.
        SetEnvironmentVariableW(L"ORV_TOOL_BEHAVIOUR", L"hangchild");
        std::wstring line = L"\"" + args[0] + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            if (!log.empty())
                Append(log, L"child " + std::to_wstring(process.dwProcessId));
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        for (;;)
            Sleep(1000);
    }
    if (behaviour == L"fail") {
        const char why[] = "stand-in: the input cannot be read\r\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), why, DWORD(sizeof why - 1), &written, nullptr);
        return 1;
    }
    const std::wstring output = OutputOf(args);
    if (behaviour == L"none" || output.empty())
        return 0;
    WriteOutput(output, behaviour == L"empty");
    return 0;
}
