// .ico bytes built by hand for the image tests.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

inline void PutU16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

inline void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

// One 16 x 16 image, 32 bits per pixel, every pixel (blue, green, red) and opaque.
inline std::vector<std::uint8_t> SolidIcoBytes(std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    constexpr std::uint32_t kSide = 16;
    constexpr std::uint32_t kImageSize = 40 + kSide * kSide * 4 + kSide * 4;  // header, colours, AND mask
    std::vector<std::uint8_t> b;
    PutU16(b, 0);  // reserved
    PutU16(b, 1);  // type: icon
    PutU16(b, 1);  // image count
    b.insert(b.end(), {kSide, kSide, 0, 0});  // width, height, colour count, reserved
    PutU16(b, 1);                              // planes
    PutU16(b, 32);                             // bit count
    PutU32(b, kImageSize);
    PutU32(b, 6 + 16);                         // image offset
    PutU32(b, 40);                             // BITMAPINFOHEADER: size
    PutU32(b, kSide);                          // width
    PutU32(b, kSide * 2);                      // height of colours and mask together
    PutU16(b, 1);
    PutU16(b, 32);
    for (int i = 0; i < 6; ++i)                // compression, image size, resolution, colours
        PutU32(b, 0);
    for (std::uint32_t i = 0; i < kSide * kSide; ++i)
        b.insert(b.end(), {blue, green, red, 0xFF});
    b.insert(b.end(), kSide * 4, 0);           // AND mask: every pixel shown
    return b;
}

} // namespace testing_support
