// Windows path texts ("\" separators) held as 8-bit text in the system code page: file
// name, extension and parent folder, and the platform path a file-system call needs.
// Nothing here normalises case, forward slashes or doubled separators.
#pragma once

#include "core/text/WideText.h"

#include <filesystem>
#include <string>
#include <string_view>

// The text after the last "\"; the whole path when it has none.
[[nodiscard]] std::string FileNameOfPath(std::string_view path);
// The text after the last "." (which may lie in a folder name); empty when there is no dot.
[[nodiscard]] std::string ExtensionAfterDot(std::string_view path);
// The path up to and including its last ".", then the new extension; without a dot the
// extension is appended as it is.
[[nodiscard]] std::string ReplaceExtension(std::string_view path, std::string_view extension);
// The text before the last "."; empty when there is no dot.
[[nodiscard]] std::string StripExtension(std::string_view path);
// Trailing "\" removed, then the text before the last "\"; empty when none is left.
[[nodiscard]] std::string ParentFolder(std::string_view path);

// Windows paths compare without regard to case (ASCII letters folded).
[[nodiscard]] bool PathTextEqual(std::u16string_view a, std::u16string_view b);

// The platform path of a Windows path. On Windows the 8-bit form is read in the system
// code page; the host build (tests only) reads it as UTF-8 and takes "\" for "/".
[[nodiscard]] std::filesystem::path FsPathOf(std::string_view path);
[[nodiscard]] std::filesystem::path FsPathOf(const WideText& path);
// The inverse of FsPathOf for the 8-bit form.
[[nodiscard]] std::string PathTextOf(const std::filesystem::path& path);
// The "\\?\" form of an absolute path ("\\?\C:\...", "\\?\UNC\server\..."), which the
// W file functions open past MAX_PATH; "/" becomes "\". A relative path, one already in a
// "\\?\" or "\\.\" form, or one with "." or ".." parts (which the prefix would stop the
// system from resolving) comes back as it is.
[[nodiscard]] WideText LongPathForm(const WideText& path);

// An 8-bit path as UTF-16 and back, read the way FsPathOf reads it ("\" kept). None of
// these conversions throws.
[[nodiscard]] WideText WidePathOf(std::string_view path);
[[nodiscard]] std::string PathTextOf(const WideText& path);
