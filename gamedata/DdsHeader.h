// The 128-byte DDS header ("DDS " and the 124-byte surface description) put in front of a
// texture extracted from a BA2 "DX10" archive, built from the entry's 24-byte record head.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

using DdsHeader = std::array<std::uint8_t, 128>;

// Empty when the head is not 24 bytes or its extension bytes are not "dds".
[[nodiscard]] std::optional<DdsHeader> BuildDdsHeader(std::span<const std::uint8_t> recordHead);
