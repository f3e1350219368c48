// The DDS header put in front of a texture extracted from a BA2 "DX10" archive, built from
// the entry's 24-byte record head: "DDS " and the 124-byte surface description, with the
// linear size or pitch and the mip count announced as real DDS files carry them. A format
// that the classic pixel format describes (four-character codes, colour masks) gets the
// classic header, which Direct3D 9 loaders read; only the others (BC6H, BC7, float formats,
// ...) get the 20-byte DX10 extension.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

using DdsHeader = std::vector<std::uint8_t>;  // 128 bytes, or 148 with the DX10 extension

// Empty when the head is not 24 bytes or its extension bytes are not "dds".
[[nodiscard]] std::optional<DdsHeader> BuildDdsHeader(std::span<const std::uint8_t> recordHead);

// Why a "dds" record head whose chunks hold chunkBytes in all cannot give a usable DDS file:
// no data, a side of 0, no mipmap level, a DXGI format of no known size, or fewer bytes than
// the mipmap levels it states take. Nothing when it can.
[[nodiscard]] std::optional<std::string> DdsRecordProblem(std::span<const std::uint8_t> recordHead,
                                                          std::size_t chunkCount, std::uint64_t chunkBytes);
