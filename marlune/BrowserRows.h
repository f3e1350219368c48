// What the archive list shows of a file: its image and the texts of its columns.
#pragma once

#include "gamedata/archive/BsaReader.h"

#include <string>
#include <string_view>

// Image of folder rows and of "..".
inline constexpr int kFolderImage = 10;
// The list image of a file type (0 for unknown types); the extension's case is ignored.
[[nodiscard]] int FileIconForExtension(std::string_view extension);

// Columns 1 to 3 of a file row: offset and size word as stored (flag bits included) in
// upper-case hex without leading zeros, and the name hash's 8 bytes in stored order.
struct FileRowTexts {
    std::string offset;
    std::string size;
    std::string hash;
};
[[nodiscard]] FileRowTexts FileRowTextsOf(const BsaFileRecord& file);
