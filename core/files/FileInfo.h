// The system's folders (temporary, current, special) and a file's attributes, size and times.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Ends in "\"; empty when the system gives none. In the system code page; when the folder's
// name does not fit in it, its short (8.3) form where the system has one.
[[nodiscard]] std::string GetTempFolder();
// The same folder in UTF-16, whatever characters it holds.
[[nodiscard]] WideText GetTempFolderWide();
[[nodiscard]] std::string GetCurrentFolder();
// The folder of a CSIDL number (not created); empty when the system has none.
[[nodiscard]] std::string GetSpecialFolder(int csidl);

struct FileFindInfo {
    DWORD attributes = 0;
    std::uint64_t size = 0;
    FILETIME creationTime{};
    FILETIME lastWriteTime{};
    FILETIME lastAccessTime{};
};
// The first entry the path (wildcards allowed) finds, file or folder; nothing when none.
[[nodiscard]] std::optional<FileFindInfo> QueryFileInfo(std::string_view path);  // system code page
[[nodiscard]] std::optional<FileFindInfo> GetFileFindInfoW(const WideText& path);
#endif
