// The directory of an .ico file: finds one image's bytes, refusing entries that do not fit.
//
// Layout (little-endian): reserved u16 = 0, type u16 = 1, count u16; then per image a
// 16-byte entry: width, height, colour count, reserved (u8 each), planes, bit count (u16),
// image size u32 at +8, image offset u32 at +12.
#pragma once

#include <cstdint>
#include <span>

enum class IcoError { None, NotThisFormat, Truncated, NoSuchImage, ImageOutOfBounds };

struct IcoImage {
    IcoError error = IcoError::None;
    std::span<const std::uint8_t> bytes;  // the image's data, inside the input
    std::uint32_t width = 0;               // 0 in the entry means 256
    std::uint32_t height = 0;
};

[[nodiscard]] IcoImage FindIcoImage(std::span<const std::uint8_t> ico, std::uint32_t index);
