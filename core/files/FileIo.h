// Whole-file reads and writes by UTF-16 path.
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// The whole file; an empty array on any failure, a short read included.
[[nodiscard]] std::vector<std::uint8_t> ReadFileBytesWide(const WideText& path);

// Writes the bytes to a temporary file beside path and then replaces path with it, so a
// failed write never leaves path truncated. False when anything failed (path untouched).
[[nodiscard]] bool WriteFileBytesAtomic(const WideText& path, std::span<const std::uint8_t> bytes);

// The platform path of a WideText (for code that needs std::filesystem).
[[nodiscard]] std::filesystem::path ToFsPath(const WideText& path);
[[nodiscard]] WideText FromFsPath(const std::filesystem::path& path);
