// Where an extracted entry may be written: every writer of archive entries (the asset
// locator, the archive browsers, exports) builds its target through JoinInsideFolder, so a
// hostile entry name ("..\..\x.dll", "C:\x", "\x", "a\...\b") never leaves the folder.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// folder + "\" + relative when relative stays inside folder (one leading "\" is dropped);
// nothing for an empty name or one that could leave it. 8-bit texts in the system code page.
[[nodiscard]] std::optional<std::string> JoinInsideFolder(std::string_view folder, std::string_view relative);

// Creates the folders of path (a full path, "\"-separated) and writes the bytes, replacing
// any file there; 1 when written, 0 when the path has fewer than two parts or the write failed.
int WriteFileCreatingFolders(std::string_view path, std::span<const std::uint8_t> bytes);
