// A WAV in the extensible format (tag 0xFFFE, 22 bytes after cbSize) with PCM samples, as
// common tools write 24-bit sound.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace music_fixture {

inline std::vector<std::uint8_t> ExtensiblePcmWav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                                  std::span<const std::uint8_t> samples)
{
    std::vector<std::uint8_t> b;
    const auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    };
    const auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
    const std::uint16_t block = std::uint16_t(channels * (bits / 8));
    tag("RIFF");
    put(std::uint32_t(4 + 8 + 40 + 8 + samples.size()), 4);
    tag("WAVE");
    tag("fmt ");
    put(40, 4);
    put(0xFFFE, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * block, 4);
    put(block, 2);
    put(bits, 2);
    put(22, 2);                          // cbSize
    put(bits, 2);                        // valid bits
    put(channels == 1 ? 0x4 : 0x3, 4);   // centre, or front left and right
    put(1, 4);                           // KSDATAFORMAT_SUBTYPE_PCM
    for (std::uint8_t g : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        b.push_back(g);
    tag("data");
    put(std::uint32_t(samples.size()), 4);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

} // namespace music_fixture
