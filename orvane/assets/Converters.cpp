#include "orvane/assets/Converters.h"

#include "core/text/CodePage.h"
#include "orvane/assets/AssetDialogs.h"
#include "orvane/assets/OutsideTools.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <random>

namespace {

std::wstring Plain(const WideText& t) { return WideCutAtNul(t, true).WStr(); }

// A scratch name in the target's folder that keeps its extension (tools read the kind from it).
std::wstring BesideName(const std::wstring& target)
{
    std::size_t slash = target.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    static std::mt19937 random{std::random_device{}()};
    return folder + L"~orv" + std::to_wstring(random() % 1000000) + L"_" + name;
}

std::uintmax_t FileSize(const std::wstring& path)
{
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(path), error);
    return error ? 0 : size;
}

} // namespace

bool IsRiffOfForm(const WideText& file, const char* form)
{
    HANDLE h = CreateFileW(Plain(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    char head[12] = {};
    DWORD read = 0;
    BOOL ok = ReadFile(h, head, 12, &read, nullptr);
    CloseHandle(h);
    return ok && read == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, form, 4) == 0;
}

bool EncodeXwma(const WideText& input, const WideText& output, std::wstring* reason)
{
    WideText tool = FindExternalTool("xwm");
    if (tool.IsEmptyStorage()) {
        gAssetDialogs.Message(
            MultiByteToWideText("\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD xWMAEncode.exe \xA3\xA1\xC7\xEB\xBD\xAB\xB8\xC3\xB9\xA4"
                                "\xBE\xDF\xB7\xC5\xB5\xBD\xB1\xBE\xB3\xCC\xD0\xF2\xCD\xAC\xC4\xBF\xC2\xBC\xA1\xA3\r\n\r\n"
                                "Did not find xWMAEncode.exe! Please put the tools of the program in the same directory.",
                                936),
            MB_OK, MultiByteToWideText("File not found!", 936));
        if (reason)
            *reason = L"xWMAEncode.exe was not found";
        return false;
    }
    const std::wstring target = Plain(output);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
    const std::wstring scratch = BesideName(target);
    const WideText scratchText = WideText::FromWide(scratch, true);
    ToolRun run = RunToolHidden(tool, {W(u"-b"), W(u"96000"), input, scratchText});
    std::wstring why = run.reason;
    bool good = run.Succeeded() && FileSize(scratch) > 0 &&
                (IsRiffOfForm(scratchText, "XWMA") || IsRiffOfForm(scratchText, "WAVE"));
    if (run.Succeeded() && !good)
        why = FileSize(scratch) == 0 ? L"the encoder wrote nothing" : L"the encoder wrote no RIFF sound";
    if (good && !MoveFileExW(scratch.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        why = SystemErrorText(GetLastError());
        good = false;
    }
    if (!good) {
        DeleteFileW(scratch.c_str());
        if (reason)
            *reason = why;
    }
    return good;
}
