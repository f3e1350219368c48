// DDS headers built by hand for the tests of what Glimra reads from them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// A 128-byte DDS header: sides, mipmap count (0: none given), FourCC (null: colour masks of
// bitsPerPixel bits) and the second caps word (0x200 cube map, 0x200000 volume of `depth`
// slices).
inline std::vector<std::uint8_t> DdsHead(std::uint32_t width, std::uint32_t height, std::uint32_t mips,
                                         const char* fourCc, std::uint32_t caps2 = 0, std::uint32_t depth = 0,
                                         std::uint32_t bitsPerPixel = 32)
{
    std::vector<std::uint8_t> h(128);
    auto put = [&](std::size_t at, std::uint32_t v) { std::memcpy(&h[at], &v, 4); };
    std::memcpy(h.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x1007 | (mips ? 0x20000u : 0u) | (depth ? 0x800000u : 0u));  // caps, height, width, pixel format
    put(12, height);
    put(16, width);
    put(24, depth);
    put(28, mips);
    put(76, 32);  // the pixel format's size
    if (fourCc) {
        put(80, 0x4);
        std::memcpy(&h[84], fourCc, 4);
    } else {
        put(80, 0x41);  // RGB with alpha
        put(88, bitsPerPixel);
    }
    put(112, caps2);
    return h;
}
