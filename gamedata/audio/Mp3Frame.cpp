/*
 * Finds the first MPEG layer III frame in an MP3 file's bytes. SkipId3 gives the offset just past
 * a leading ID3v2 tag, and FindMp3Frame scans forward one byte at a time from there. At each
 * offset ParseHeader decodes a four-byte header into an Mp3Frame. A header counts only when a
 * second valid header starts where its frame ends, or when that frame runs to the end of the
 * bytes.
 */
#include "Mp3Frame.h"

#include <cstring>

namespace {

std::optional<Mp3Frame> ParseHeader(std::span<const std::uint8_t> b, std::size_t at)
{
    // The first 11 bits must all be set (the sync word). Callers keep at below the size, so the
    // subtraction cannot wrap.
    if (b.size() - at < 4 || b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int versionBits = (b[at + 1] >> 3) & 3;
    const int layerBits = (b[at + 1] >> 1) & 3;
    const int bitrateIndex = b[at + 2] >> 4;
    const int rateIndex = (b[at + 2] >> 2) & 3;
    // The code refuses the reserved version value 1, any layer but III (bits 01), free-format (0)
    // and bad (15) bitrates, and the reserved rate index 3.
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static const std::uint16_t kBitratesV1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const std::uint16_t kBitratesV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const std::uint32_t kRates[] = {44100, 48000, 32000};
    Mp3Frame f;
    f.offset = at;
    // Version bits 3, 2 and 0 map to MPEG-1, MPEG-2 and MPEG-2.5.
    f.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    f.bitrate = std::uint32_t(f.version == 1 ? kBitratesV1[bitrateIndex] : kBitratesV2[bitrateIndex]) * 1000;
    f.sampleRate = kRates[rateIndex] / (f.version == 1 ? 1 : f.version == 2 ? 2 : 4);
    f.channels = (b[at + 3] >> 6) == 3 ? 1 : 2;
    f.samplesPerFrame = f.version == 1 ? 1152 : 576;
    // For 128 kbit/s at 44.1 kHz: 1152 / 8 = 144, and 144 x 128000 / 44100 rounds down to 417
    // bytes.
    f.frameBytes = f.samplesPerFrame / 8 * f.bitrate / f.sampleRate;
    // The side information ends where a "Xing" or "Info" header would begin.
    const std::size_t side = f.version == 1 ? (f.channels == 1 ? 17 : 32) : (f.channels == 1 ? 9 : 17);
    const std::size_t tag = at + 4 + side;
    f.infoFrame = b.size() >= tag + 4 && (std::memcmp(&b[tag], "Xing", 4) == 0 || std::memcmp(&b[tag], "Info", 4) == 0);
    return f;
}

std::size_t SkipId3(std::span<const std::uint8_t> b)
{
    if (b.size() < 10 || std::memcmp(b.data(), "ID3", 3) != 0)
        return 0;
    // Each of the four size bytes carries 7 bits, which gives 28 bits of tag body after the
    // 10-byte tag header.
    const std::size_t size =
        std::size_t(b[6] & 0x7F) << 21 | std::size_t(b[7] & 0x7F) << 14 | std::size_t(b[8] & 0x7F) << 7 | (b[9] & 0x7F);
    // Flag bit 4 of byte 5 marks a 10-byte footer after the tag body.
    const std::size_t footer = (b[5] & 0x10) ? 10 : 0;
    return 10 + size + footer;
}

} // namespace

std::optional<Mp3Frame> FindMp3Frame(std::span<const std::uint8_t> bytes)
{
    // When the tag claims more bytes than there are, the loop never starts and the result is
    // nullopt.
    for (std::size_t at = SkipId3(bytes); at + 4 <= bytes.size(); ++at) {
        const auto f = ParseHeader(bytes, at);
        if (!f)
            continue;
        // The padding bit (bit 1 of byte 2) adds one byte to this frame.
        const std::size_t next = at + f->frameBytes + ((bytes[at + 2] >> 1) & 1);
        // A frame that reaches or passes the end is accepted without a following header.
        if (next >= bytes.size() || ParseHeader(bytes, next))
            return f;
    }
    return std::nullopt;
}
