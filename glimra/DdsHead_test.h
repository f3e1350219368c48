// DDS headers built by hand for the tests of what Glimra reads from them.
#pragma once

#include <array>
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

// Gives a header uncompressed pixels of this layout: the pixel format's flags (RGB 0x40, alpha
// pixels 0x1, luminance 0x20000 ...), bits per pixel and the red, green, blue and alpha masks.
inline std::vector<std::uint8_t> WithLayout(std::vector<std::uint8_t> head, std::uint32_t flags, std::uint32_t bits,
                                            std::array<std::uint32_t, 4> masks)
{
    auto put = [&](std::size_t at, std::uint32_t v) { std::memcpy(&head[at], &v, 4); };
    put(80, flags);
    put(84, 0);
    put(88, bits);
    for (std::size_t i = 0; i < masks.size(); ++i)
        put(92 + 4 * i, masks[i]);
    return head;
}
