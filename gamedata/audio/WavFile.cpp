/*
 * Reads and writes little-endian RIFF WAVE files. ParseWav checks a fixed layout in order: a RIFF
 * size equal to the file length, "WAVE", "fmt " at offset 12, an optional "fact" chunk, then
 * "data". Each length is compared with the bytes left before it is used. PcmWavHeader writes the
 * 44-byte header of plain PCM, which MakePcmWav follows with the samples. MusicBufferSize picks a
 * buffer of whole sample blocks.
 */
#include "WavFile.h"

#include <algorithm>
#include <cstring>

namespace {

// These readers check no bounds; ParseWav checks them before each read.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
// This is false when fewer than four bytes remain at the offset.
bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char (&tag)[5])
{
    return b.size() >= at + 4 && std::memcmp(b.data() + at, tag, 4) == 0;
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    PutU16(out, v);
    PutU16(out, v >> 16);
}
void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

WavParse Fail(WavError e)
{
    WavParse r;
    r.error = e;
    return r;
}

} // namespace

WavParse ParseWav(std::span<const std::uint8_t> b)
{
    // Tag confirms four bytes, and the size check makes sure the RIFF length at offset 4 is
    // present.
    if (!Tag(b, 0, "RIFF") || b.size() < 8)
        return Fail(WavError::NotRiff);
    // 64-bit sum: a size near 4 GiB must not wrap round to a small length.
    if (std::uint64_t(U32(b, 4)) + 8 != b.size())
        return Fail(WavError::RiffSizeWrong);
    if (!Tag(b, 8, "WAVE") || !Tag(b, 12, "fmt "))
        return Fail(WavError::NotRiff);
    if (b.size() < 20)
        return Fail(WavError::Truncated);
    const std::uint32_t formatSize = U32(b, 16);
    if (formatSize < 16)
        return Fail(WavError::FormatTooShort);
    // The fmt body must fit in what follows its 8-byte chunk header at offset 12.
    if (formatSize > b.size() - 20)
        return Fail(WavError::Truncated);
    WavParse r;
    WavFormat& f = r.format;
    f.formatTag = U16(b, 20);
    f.channels = U16(b, 22);
    f.samplesPerSecond = U32(b, 24);
    f.averageBytesPerSecond = U32(b, 28);
    f.blockAlign = U16(b, 32);
    f.bitsPerSample = U16(b, 34);
    if (formatSize >= 18) {
        // cbSize is capped by the fmt body: with formatSize 40 and cbSize 22, bytes 38 to 59 are
        // kept.
        const std::size_t extra = std::min<std::size_t>(U16(b, 36), formatSize - 18);
        f.extra.assign(b.begin() + 38, b.begin() + 38 + std::ptrdiff_t(extra));
    }
    if (f.channels == 0 || f.samplesPerSecond == 0 || f.blockAlign == 0)
        return Fail(WavError::EmptyFormat);

    // The next chunk starts right after the fmt body, with no pad byte for an odd size.
    std::size_t at = 20 + std::size_t(formatSize);
    if (Tag(b, at, "fact")) {
        if (b.size() - at < 8)
            return Fail(WavError::Truncated);
        const std::uint32_t factSize = U32(b, at + 4);
        if (factSize > b.size() - at - 8)
            return Fail(WavError::Truncated);
        at += 8 + std::size_t(factSize);
    }
    // Enough bytes must remain for a chunk tag before "data" is looked for, so a short tail reads
    // as Truncated.
    if (b.size() - at < 4)
        return Fail(WavError::Truncated);
    if (!Tag(b, at, "data"))
        return Fail(WavError::NoDataChunk);
    if (b.size() - at < 8)
        return Fail(WavError::Truncated);
    const std::uint32_t dataSize = U32(b, at + 4);
    // A data size smaller than what remains is allowed, and trailing bytes are ignored.
    if (dataSize > b.size() - at - 8)
        return Fail(WavError::Truncated);
    r.dataOffset = at + 8;
    r.dataSize = dataSize;
    return r;
}

bool IsPcmFormat(const WavFormat& f)
{
    constexpr std::uint16_t kPcm = 1, kExtensible = 0xFFFE;
    // The sub-format GUID 00000001-0000-0010-8000-00AA00389B71 as stored, after the valid
    // bits (2 bytes) and the channel mask (4 bytes).
    static constexpr std::uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                      0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (f.formatTag == kPcm)
        return true;
    // 22 extra bytes cover the valid bits (2), the channel mask (4) and the 16-byte sub-format.
    return f.formatTag == kExtensible && f.extra.size() >= 22 &&
           std::memcmp(f.extra.data() + 6, kPcmSubFormat, sizeof kPcmSubFormat) == 0;
}

std::vector<std::uint8_t> PcmWavHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                       std::uint32_t dataSize)
{
    // Bits round up to whole bytes: 2 channels of 16 bits give a 4-byte block, and 12 bits still
    // take 2 bytes.
    const std::uint16_t block = std::uint16_t(channels * ((bits + 7) / 8));
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out the first 8 bytes: 44 - 8 = 36 plus the data.
    PutU32(out, 36 + dataSize);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, channels);
    PutU32(out, rate);
    PutU32(out, rate * block);
    PutU16(out, block);
    PutU16(out, bits);
    PutTag(out, "data");
    PutU32(out, dataSize);
    return out;
}

std::vector<std::uint8_t> MakePcmWav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                     std::span<const std::uint8_t> samples)
{
    std::vector<std::uint8_t> out = PcmWavHeader(channels, rate, bits, std::uint32_t(samples.size()));
    // Reserving first lets the samples go in with a single allocation.
    out.reserve(out.size() + samples.size());
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

std::uint32_t MusicBufferSize(std::uint32_t averageBytesPerSecond, std::uint16_t blockAlign)
{
    // A block align of 0 counts as 1, which avoids dividing by zero.
    const std::uint32_t block = blockAlign ? blockAlign : 1;
    // The size is about 1/18 of a second, rounded down to whole blocks: 176400 / 18 = 9800,
    // already a multiple of 4.
    const std::uint32_t size = averageBytesPerSecond / 18 / block * block;
    // A very low byte rate still gets one whole block.
    return std::max(size, block);
}
