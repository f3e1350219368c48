/*
 * Asks Windows for folder paths and file details in UTF-16 and converts them to the system code
 * page for callers that use narrow paths. The temporary folder is resolved wide first. Its narrow
 * form is checked by converting it back, and a short path stands in when characters were lost.
 */
#include "FileInfo.h"

#include "core/text/CodePage.h"

#include <shlobj.h>

namespace {

std::string ToCodePage(const wchar_t* text) { return WideToCodePage(WideText::FromWide(text), 0); }

} // namespace

WideText GetTempFolderWide()
{
    wchar_t buffer[MAX_PATH + 2]{};
    DWORD n = GetTempPathW(DWORD(std::size(buffer)), buffer);
    // GetTempPathW returns the length without the terminator, or the size it needs when the buffer
    // is too small, so n >= size means the path did not fit.
    if (n == 0 || n >= std::size(buffer))
        return WideText();
    std::wstring folder(buffer, n);
    if (folder.back() != L'\\')
        folder += L'\\';
    return WideText::FromWide(folder);
}

std::string GetTempFolder()
{
    const WideText wide = GetTempFolderWide();
    if (WideLength(wide) == 0)
        return {};
    std::string folder = WideToCodePage(wide, 0);
    // A folder name the system code page can't hold (a user name in another script) would
    // come back with "?" in it: its short form names the same folder in plain characters.
    if (CodePageToWide(folder, 0) != wide) {
        std::wstring path = wide.WStr();
        // The first call, with no buffer, gives the size including the terminator; the second
        // returns the length without it, so a result below n means it fitted.
        DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
        std::wstring shortPath(n, L'\0');
        if (n > 0 && GetShortPathNameW(path.c_str(), shortPath.data(), n) < n) {
            // Cut at the first zero, since the short path may be shorter than the size reserved
            // for it.
            shortPath.resize(wcslen(shortPath.c_str()));
            const WideText shortWide = WideText::FromWide(shortPath);
            std::string shortFolder = WideToCodePage(shortWide, 0);
            if (CodePageToWide(shortFolder, 0) == shortWide)
                folder = std::move(shortFolder);
        }
    }
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

std::string GetCurrentFolder()
{
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0)
        return {};
    std::wstring buffer(n, L'\0');
    DWORD got = GetCurrentDirectoryW(n, buffer.data());
    // got >= n when the current folder changed to a longer one between the two calls.
    if (got == 0 || got >= n)
        return {};
    buffer.resize(got);
    return ToCodePage(buffer.c_str());
}

std::string GetSpecialFolder(int csidl)
{
    wchar_t buffer[MAX_PATH]{};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE))
        return {};
    return ToCodePage(buffer);
}

std::optional<FileFindInfo> GetFileFindInfoW(const WideText& path)
{
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(WideCutAtNul(path, false).WStr().c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // Only the first match is read, so the search is closed at once.
    FindClose(find);
    FileFindInfo info;
    info.attributes = data.dwFileAttributes;
    // Joins the high and low 32-bit halves, e.g. high 1 and low 5 give 4294967301.
    info.size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.creationTime = data.ftCreationTime;
    info.lastWriteTime = data.ftLastWriteTime;
    info.lastAccessTime = data.ftLastAccessTime;
    return info;
}

std::optional<FileFindInfo> QueryFileInfo(std::string_view path) { return GetFileFindInfoW(CodePageToWide(path, 0)); }
