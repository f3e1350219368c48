// The DDS header put in front of a texture extracted from a BA2 "DX10" archive, built from
// the entry's 24-byte record head: "DDS " and the 124-byte surface description, plus the
// 20-byte DX10 extension for formats that have no four-character code of their own (BC7 and
// the like), which a "DXT5" label would turn into garbage.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using DdsHeader = std::vector<std::uint8_t>;  // 128 bytes, or 148 with the DX10 extension

// Empty when the head is not 24 bytes or its extension bytes are not "dds".
[[nodiscard]] std::optional<DdsHeader> BuildDdsHeader(std::span<const std::uint8_t> recordHead);
