// Why a path given to Marlune is not opened, in the language of the system's code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class PathProblem { Missing, Folder };

// The message for path: Simplified Chinese under code page 936, Traditional under 950,
// English otherwise.
[[nodiscard]] std::u16string PathProblemText(PathProblem problem, std::u16string_view path, std::uint32_t codePage);

// The message for a second argument that names no file or folder of the archive.
[[nodiscard]] std::u16string EntryMissingText(std::u16string_view entry, std::uint32_t codePage);
