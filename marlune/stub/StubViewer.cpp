// A stand-in for the viewers Marlune starts (NifSkope, Glimra, WTV): it writes the
// arguments it received, one per line in UTF-8, to a file named after itself + ".args".
#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), DWORD(self.size())));
    std::string text;
    for (int i = 1; arguments && i < count; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, nullptr, 0, nullptr, nullptr);
        std::string line(std::size_t(n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, line.data(), n, nullptr, nullptr);
        text += line + "\n";
    }
    LocalFree(arguments);
    const std::wstring temporary = self + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
    // Renamed when complete, so a reader never sees half the text.
    return MoveFileExW(temporary.c_str(), (self + L".args").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
