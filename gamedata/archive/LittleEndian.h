// Little-endian reads of the games' file formats. Callers check the bounds first.
#pragma once

#include <cstdint>

[[nodiscard]] inline std::uint16_t LoadU16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
[[nodiscard]] inline std::uint32_t LoadU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
[[nodiscard]] inline std::uint64_t LoadU64(const std::uint8_t* p) { return LoadU32(p) | std::uint64_t(LoadU32(p + 4)) << 32; }
