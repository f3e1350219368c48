#include "FileInfo.h"

#include "core/text/CodePage.h"

#include <shlobj.h>

namespace {

std::string ToCodePage(const wchar_t* text) { return WideToCodePage(WideText::FromWide(text), 0); }

} // namespace

std::string GetTempFolder()
{
    wchar_t buffer[MAX_PATH + 2]{};
    DWORD n = GetTempPathW(DWORD(std::size(buffer)), buffer);
    if (n == 0 || n >= std::size(buffer))
        return {};
    std::string folder = ToCodePage(buffer);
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
    FindClose(find);
    FileFindInfo info;
    info.attributes = data.dwFileAttributes;
    info.size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.creationTime = data.ftCreationTime;
    info.lastWriteTime = data.ftLastWriteTime;
    info.lastAccessTime = data.ftLastAccessTime;
    return info;
}

std::optional<FileFindInfo> QueryFileInfo(std::string_view path) { return GetFileFindInfoW(CodePageToWide(path, 0)); }
