// Where an extracted entry may be written: every writer of archive entries (the asset
// locator, the archive browsers, exports) builds its target through JoinInsideFolder, so a
// hostile entry name ("..\..\x.dll", "C:\x", "\x", "a\...\b") never leaves the folder.
#pragma once

#include "core/text/WideText.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

// folder + "\" + relative when relative stays inside folder (one leading "\" is dropped);
// nothing for an empty folder (the name would become rooted or relative to the current
// folder), an empty name or one that could leave it. Entry names are joined in UTF-16
// (ArchiveNameToWide), so a name in any code page is kept whole; the 8-bit form takes
// system-code-page texts.
[[nodiscard]] std::optional<WideText> JoinInsideFolder(const WideText& folder, const WideText& relative);
[[nodiscard]] std::optional<std::string> JoinInsideFolder(std::string_view folder, std::string_view relative);

// Creates the folders of path (a full path, "\"-separated) and writes the bytes, replacing
// any file there; 1 when written, 0 when the path has fewer than two parts or the write failed.
int WriteFileCreatingFolders(const WideText& path, std::span<const std::uint8_t> bytes);
int WriteFileCreatingFolders(std::string_view path, std::span<const std::uint8_t> bytes);

// The targets of one export. Two entries can come to the same path (names that differ only
// in case or separators, or a name stored twice): the first is written, the second must be
// reported rather than silently replace it.
class ExportTargets {
public:
    // True the first time a path is claimed; ASCII case and "/" against "\" are ignored, as
    // the file system does.
    bool Claim(const WideText& target);

private:
    std::unordered_set<std::u16string> claimed_;
};
