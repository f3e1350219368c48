// Little-endian reads for the plug-in readers. Callers check the bounds first.
#pragma once

#include "gamedata/archive/LittleEndian.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace plugin_bytes {

// The u32 at offset, or 0 when fewer than four bytes are there.
inline std::uint32_t U32At(std::span<const std::uint8_t> b, std::uint64_t offset)
{
    return offset <= b.size() && b.size() - offset >= 4 ? LoadU32(b.data() + offset) : 0;
}

inline bool HasBytes(std::span<const std::uint8_t> b, std::uint64_t offset, std::uint64_t count)
{
    return offset <= b.size() && b.size() - offset >= count;
}

} // namespace plugin_bytes
