/*
 * Builds WAV files byte by byte so each case can bend one field (a chunk size, the RIFF size, one
 * format value) and then checks what ParseWav reports: the error, the data offset and size, and
 * the format's extra bytes. It also checks IsPcmFormat on parsed formats, that MakePcmWav output
 * parses back, and the sizes MusicBufferSize returns. Sizes are given as deltas from the true
 * size, so a file can claim more or fewer bytes than it holds.
 */
#include "gamedata/audio/WavFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the value little-endian, low byte first: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

// The size field is the body's size plus sizeDelta, summed as int64 and then cut to 32 bits. A
// positive delta claims bytes that are never added, which is how the Truncated cases are built.
Bytes Chunk(const char* tag, const Bytes& body, std::int64_t sizeDelta = 0)
{
    Bytes b(tag, tag + 4);
    Put32(b, std::uint32_t(std::int64_t(body.size()) + sizeDelta));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The 16-byte format head: tag, channels, rate, bytes per second, block align, bits.
Bytes Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t block, std::uint16_t bits,
          const Bytes& tail = {})
{
    // Channels and bits each get one byte with a zero high byte, so these helpers cannot build
    // counts above 255.
    Bytes b = {std::uint8_t(tag), std::uint8_t(tag >> 8), std::uint8_t(channels), 0};
    Put32(b, rate);
    // Bytes per second is rate times block align: 44100 * 4 = 176400 for kPcmFmt.
    Put32(b, rate * block);
    b.insert(b.end(), {std::uint8_t(block), std::uint8_t(block >> 8), std::uint8_t(bits), 0});
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// "RIFF", size (the true one plus delta), "WAVE" and the chunks.
Bytes Riff(const std::vector<Bytes>& chunks, std::int64_t sizeDelta = 0)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const auto& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size covers "WAVE" and the chunks but not the 8 bytes of "RIFF" and the size field.
    Put32(b, std::uint32_t(std::int64_t(body.size()) + sizeDelta));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// 16-bit stereo at 44.1 kHz with 4-byte frames; kSamples is two such frames.
const Bytes kPcmFmt = Fmt(1, 2, 44100, 4, 16);
const Bytes kSamples = {1, 2, 3, 4, 5, 6, 7, 8};

struct Case {
    const char* name;
    Bytes file;
    WavError error;
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
};

TEST(WavParse, AcceptsOnlyTheLayoutThePlayerPlays)
{
    Bytes riffMax = Riff({Chunk("fmt ", kPcmFmt), Chunk("data", kSamples)});
    // Sets the RIFF size to 0xFFFFFFF8, so size + 8 is exactly 2^32 and becomes 0 if summed in 32
    // bits; the case expects RiffSizeWrong.
    riffMax[4] = 0xF8, riffMax[5] = riffMax[6] = riffMax[7] = 0xFF;
    // Data offsets: 12 bytes of RIFF head and "WAVE", plus 8 + 16 for "fmt ", plus the 8-byte
    // "data" head, gives 44. A 12-byte "fact" chunk moves the data to 56.
    const Case cases[] = {
        {"plain PCM", Riff({Chunk("fmt ", kPcmFmt), Chunk("data", kSamples)}), WavError::None, 44, 8},
        {"bytes after the data chunk are ignored",
         Riff({Chunk("fmt ", kPcmFmt), Chunk("data", kSamples), Chunk("LIST", {1, 2})}), WavError::None, 44, 8},
        {"fact is skipped", Riff({Chunk("fmt ", kPcmFmt), Chunk("fact", {9, 9, 9, 9}), Chunk("data", kSamples)}),
         WavError::None, 56, 8},
        {"RIFF size one more", Riff({Chunk("fmt ", kPcmFmt), Chunk("data", kSamples)}, +1), WavError::RiffSizeWrong},
        {"RIFF size one less", Riff({Chunk("fmt ", kPcmFmt), Chunk("data", kSamples)}, -1), WavError::RiffSizeWrong},
        {"RIFF size that wraps when 8 is added", riffMax, WavError::RiffSizeWrong},
        {"LIST before data", Riff({Chunk("fmt ", kPcmFmt), Chunk("LIST", {1, 2}), Chunk("data", kSamples)}),
         WavError::NoDataChunk},
        {"14-byte fmt", Riff({Chunk("fmt ", Bytes(kPcmFmt.begin(), kPcmFmt.begin() + 14)), Chunk("data", kSamples)}),
         WavError::FormatTooShort},
        {"fmt past the end", Riff({Chunk("fmt ", kPcmFmt, 1000)}), WavError::Truncated},
        {"data past the end", Riff({Chunk("fmt ", kPcmFmt), Chunk("data", kSamples, 1)}), WavError::Truncated},
        {"fact past the end", Riff({Chunk("fmt ", kPcmFmt), Chunk("fact", {1}, 50)}), WavError::Truncated},
        {"no chunk after fmt", Riff({Chunk("fmt ", kPcmFmt)}), WavError::Truncated},
        {"zero rate", Riff({Chunk("fmt ", Fmt(1, 2, 0, 4, 16)), Chunk("data", kSamples)}), WavError::EmptyFormat},
        {"zero channels", Riff({Chunk("fmt ", Fmt(1, 0, 44100, 4, 16)), Chunk("data", kSamples)}),
         WavError::EmptyFormat},
        {"zero block align", Riff({Chunk("fmt ", Fmt(1, 2, 44100, 0, 16)), Chunk("data", kSamples)}),
         WavError::EmptyFormat},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0}, WavError::NotRiff},
        {"WAVE without fmt first", Riff({Chunk("data", kSamples)}), WavError::NotRiff},
        {"empty", Bytes{}, WavError::NotRiff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WavParse p = ParseWav(c.file);
        EXPECT_EQ(p.error, c.error);
        // Only accepted files are checked against kPcmFmt's values. The extra bytes must be empty
        // because a 16-byte "fmt " has no cbSize field.
        if (c.error == WavError::None) {
            EXPECT_EQ(p.dataOffset, c.dataOffset);
            EXPECT_EQ(p.dataSize, c.dataSize);
            EXPECT_EQ(p.format.channels, 2);
            EXPECT_EQ(p.format.samplesPerSecond, 44100u);
            EXPECT_EQ(p.format.blockAlign, 4);
            EXPECT_EQ(p.format.bitsPerSample, 16);
            EXPECT_TRUE(p.format.extra.empty());
        }
    }
}

TEST(WavParse, KeepsTheExtraBytesThatAdpcmAndExtensibleFormatsNeed)
{
    // IMA ADPCM: cbSize 2, then samples per block (0x01F9).
    const Bytes ima = Riff({Chunk("fmt ", Fmt(0x11, 1, 22050, 256, 4, {2, 0, 0xF9, 0x01})),
                            Chunk("fact", {0, 1, 0, 0}), Chunk("data", Bytes(512, 0))});
    // The tail's first two bytes are cbSize 2, so extra holds only the two bytes after it. Block
    // align 256 is stored as bytes 00 01, and 512 data bytes make two blocks.
    WavParse p = ParseWav(ima);
    ASSERT_TRUE(p.Ok());
    EXPECT_EQ(p.format.formatTag, 0x11);
    EXPECT_EQ(p.format.blockAlign, 256);
    EXPECT_EQ(p.format.extra, (Bytes{0xF9, 0x01}));
    EXPECT_EQ(p.dataSize, 512u);

    // Extensible (40 bytes): cbSize 22, valid bits, channel mask, sub-format GUID.
    Bytes tail = {22, 0, 24, 0, 3, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        tail.push_back(std::uint8_t(i == 0 ? 1 : 0));
    p = ParseWav(Riff({Chunk("fmt ", Fmt(0xFFFE, 2, 48000, 6, 24, tail)), Chunk("data", Bytes(12, 0))}));
    ASSERT_TRUE(p.Ok());
    // cbSize 22 is followed by all 22 bytes, and extra[0] is the first of them, the valid bits
    // (24).
    EXPECT_EQ(p.format.extra.size(), 22u);
    EXPECT_EQ(p.format.extra[0], 24);

    // A cbSize larger than the chunk keeps only what the chunk holds.
    p = ParseWav(Riff({Chunk("fmt ", Fmt(2, 1, 22050, 256, 4, {200, 0, 7, 7})), Chunk("data", Bytes(4, 0))}));
    ASSERT_TRUE(p.Ok());
    // cbSize claims 200 bytes but the chunk holds only 2 after it, so extra is cut to those 2 and
    // the file is still accepted.
    EXPECT_EQ(p.format.extra, (Bytes{7, 7}));
}

// Extensible formats are PCM only with the PCM sub-format; the valid bits and the channel
// mask do not matter.
TEST(WavParse, TellsPcmByTagOrByTheExtensibleSubFormat)
{
    // The tail always says cbSize 22 but is resized to 2 + keep bytes, so keep 21 drops the GUID's
    // last byte. guidEnd changes only that last byte, and subFormat changes only the first.
    const auto extensible = [](std::uint8_t subFormat, std::size_t keep, std::uint8_t guidEnd = 0x71) {
        // cbSize 22, valid bits 20, channel mask 3, sub-format GUID xxxxxxxx-0000-0010-8000-00AA00389B71.
        Bytes tail = {22,   0, 20, 0, 3, 0, 0, 0, subFormat, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B,
                      guidEnd};
        tail.resize(2 + keep);
        return Riff({Chunk("fmt ", Fmt(0xFFFE, 2, 48000, 6, 24, tail)), Chunk("data", Bytes(12, 0))});
    };
    const struct {
        const char* name;
        Bytes file;
        bool pcm;
    } cases[] = {
        {"plain PCM", Riff({Chunk("fmt ", kPcmFmt), Chunk("data", kSamples)}), true},
        {"extensible PCM", extensible(1, 22), true},
        {"extensible float", extensible(3, 22), false},
        {"extensible PCM cut before its GUID ends", extensible(1, 21), false},
        {"extensible of another GUID family", extensible(1, 22, 0x70), false},
        {"IMA ADPCM",
         Riff({Chunk("fmt ", Fmt(0x11, 1, 22050, 256, 4, {2, 0, 0xF9, 0x01})), Chunk("data", Bytes(4, 0))}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WavParse p = ParseWav(c.file);
        ASSERT_TRUE(p.Ok());
        EXPECT_EQ(IsPcmFormat(p.format), c.pcm);
    }
}

TEST(WavParse, ReadsBackTheFilesItWrites)
{
    // Mono 8-bit at 8000 Hz gives blockAlign 1 and 8000 bytes per second. The 44-byte head matches
    // PcmWavHeader's layout.
    const WavParse p = ParseWav(MakePcmWav(1, 8000, 8, kSamples));
    ASSERT_TRUE(p.Ok());
    EXPECT_EQ(p.format.formatTag, 1);
    EXPECT_EQ(p.format.averageBytesPerSecond, 8000u);
    EXPECT_EQ(p.format.blockAlign, 1);
    EXPECT_EQ(p.dataOffset, 44u);
    EXPECT_EQ(p.dataSize, kSamples.size());
}

// Each expected size is perSecond / 18, floored to a multiple of block. 192000 / 18 = 10666, cut
// to 10664 (2666 frames of 4), and 288000 / 18 = 16000, cut to 15996 (2666 frames of 6). 100 / 18
// = 5 is under one 256-byte block, so a full block is used. Block 0 leaves the bytes unrounded:
// 1000 / 18 = 55.
TEST(MusicBufferSize, IsAnEighteenthOfASecondInWholeBlocks)
{
    struct {
        std::uint32_t perSecond;
        std::uint16_t block;
        std::uint32_t size;
    } const cases[] = {
        {176400, 4, 9800},   // 44.1 kHz 16-bit stereo
        {192000, 4, 10664},  // 48 kHz: 10666 cut to whole frames
        {288000, 6, 15996},  // 48 kHz 24-bit stereo
        {11025, 1, 612},
        {100, 256, 256},     // under one block: one block
        {1000, 0, 55},       // no block align given: bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(MusicBufferSize(c.perSecond, c.block), c.size) << c.perSecond << " / " << c.block;
}

} // namespace
