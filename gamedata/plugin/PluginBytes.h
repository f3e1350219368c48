// Little-endian reads for the plug-in readers. Callers check the bounds first.
#pragma once

#include "gamedata/archive/LittleEndian.h"

#include <cstdint>
#include <cstring>
#include <optional>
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

// The data size of the subrecord whose header is at head: its u16, or what an "XXXX" just
// before announced (the u16 cannot hold a large "OFST" of a world space or a navigation mesh).
inline std::uint64_t SubrecordDataSize(const std::uint8_t* head, std::optional<std::uint32_t> announced)
{
    return announced ? *announced : LoadU16(head + 4);
}

// What the subrecord at head (of size bytes) announces for the next one.
inline std::optional<std::uint32_t> AnnouncedSize(const std::uint8_t* head, std::uint64_t size)
{
    if (LoadU32(head) == 0x58585858 && size >= 4)  // "XXXX"
        return LoadU32(head + 6);
    return std::nullopt;
}

} // namespace plugin_bytes
