#include "gamedata/audio/OggDecode.h"
#include "gamedata/audio/WavFile.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using testing_support::ReadAll;

std::int16_t Sample(const std::vector<std::uint8_t>& wav, std::size_t offset, std::size_t index)
{
    return std::int16_t(wav[offset + 2 * index] | wav[offset + 2 * index + 1] << 8);
}

// The build's music fixtures: a 3-second 440 Hz stereo tone and oggenc's encoding of it
// (two audio pages and more). Empty when they were not made.
const std::vector<std::uint8_t>& Fixture(const char* name)
{
    static std::map<std::string, std::vector<std::uint8_t>> read;
    auto [at, added] = read.try_emplace(name);
    if (added && !testing_support::MusicFixture(name).empty())
        at->second = ReadAll(testing_support::MusicFixture(name));
    return at->second;
}

#define REQUIRE_TONE()                                                                         \
    if (Fixture("tone.ogg").empty() || Fixture("tone.wav").empty())                          \
    GTEST_SKIP() << "the tone fixtures were not made (sox, lame and vorbis-tools: scripts/setup.sh)"

// The page CRC of Ogg: CRC-32, polynomial 0x04C11DB7, not reflected, starting at 0.
std::uint32_t OggCrc(std::span<const std::uint8_t> page)
{
    std::uint32_t crc = 0;
    for (std::uint8_t b : page) {
        crc ^= std::uint32_t(b) << 24;
        for (int i = 0; i < 8; ++i)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

struct OggPage {
    std::size_t offset = 0;  // of "OggS"
    std::size_t body = 0;    // of the packet bytes
    std::size_t size = 0;    // of the whole page
};

std::vector<OggPage> Pages(const std::vector<std::uint8_t>& ogg)
{
    std::vector<OggPage> pages;
    for (std::size_t at = 0; at + 27 <= ogg.size();) {
        const std::size_t segments = ogg[at + 26];
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            size += ogg[at + 27 + i];
        pages.push_back({at, at + 27 + segments, size});
        at += size;
    }
    return pages;
}

// A copy with one page changed and its CRC made right again, so the change reaches the decoder.
std::vector<std::uint8_t> WithPage(std::vector<std::uint8_t> ogg, bool last,
                                   const std::function<void(std::uint8_t* page, std::uint8_t* body)>& change)
{
    const auto pages = Pages(ogg);
    const OggPage p = last ? pages.back() : pages.front();
    change(ogg.data() + p.offset, ogg.data() + p.body);
    std::memset(ogg.data() + p.offset + 22, 0, 4);
    const std::uint32_t crc = OggCrc({ogg.data() + p.offset, p.size});
    for (int i = 0; i < 4; ++i)
        ogg[p.offset + 22 + std::size_t(i)] = std::uint8_t(crc >> (8 * i));
    return ogg;
}

void PutGranule(std::uint8_t* page, std::uint64_t granule)
{
    for (int i = 0; i < 8; ++i)
        page[6 + i] = std::uint8_t(granule >> (8 * i));
}

TEST(OggDecode, GivesTheToneItWasMadeFrom)
{
    REQUIRE_TONE();
    const std::vector<std::uint8_t>& ogg = Fixture("tone.ogg");
    const std::vector<std::uint8_t>& pcm = Fixture("tone.wav");
    const OggDecoded decoded = DecodeOggToWav(ogg);
    ASSERT_TRUE(decoded.Ok());
    const std::vector<std::uint8_t>& wav = decoded.wav;
    const WavParse in = ParseWav(pcm);
    const WavParse out = ParseWav(wav);
    ASSERT_TRUE(out.Ok());
    EXPECT_EQ(out.format.formatTag, 1);
    EXPECT_EQ(out.format.channels, 2);
    EXPECT_EQ(out.format.samplesPerSecond, 44100u);
    EXPECT_EQ(out.format.bitsPerSample, 16);
    EXPECT_EQ(out.dataSize, in.dataSize);
    // Lossy, but close: the mean error stays a small part of the tone's amplitude.
    double error = 0;
    const std::size_t count = std::min(in.dataSize, out.dataSize) / 2;
    for (std::size_t i = 0; i < count; ++i)
        error += std::abs(Sample(pcm, in.dataOffset, i) - Sample(wav, out.dataOffset, i));
    EXPECT_LT(error / double(count), 300.0);
}

// Damaged and hostile streams are refused with their reason or decoded as far as they go;
// none may crash (the sanitized build checks every read).
TEST(OggDecode, DecodesOrRefusesDamagedAndHostileStreams)
{
    REQUIRE_TONE();
    const std::vector<std::uint8_t>& ogg = Fixture("tone.ogg");
    const std::size_t wholeSize = 44 + ParseWav(Fixture("tone.wav")).dataSize;
    const auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + std::ptrdiff_t(n)); };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint64_t limit;
        OggError error;
        std::size_t minSize, maxSize;  // of the WAV when decoded
    };
    const std::vector<Case> cases = {
        {"whole", ogg, kMaxOggSampleBytes, OggError::None, wholeSize, wholeSize},
        {"cut inside the first page", cut(40), kMaxOggSampleBytes, OggError::Damaged, 0, 0},
        {"cut inside the setup header", cut(Pages(ogg)[1].offset + 50), kMaxOggSampleBytes, OggError::Damaged, 0, 0},
        {"cut inside the last page", cut(ogg.size() - 100), kMaxOggSampleBytes, OggError::None, 44 + 4,
         wholeSize - 4},
        {"zero sample rate", WithPage(ogg, false, [](std::uint8_t*, std::uint8_t* id) { std::memset(id + 12, 0, 4); }),
         kMaxOggSampleBytes, OggError::Damaged, 0, 0},
        {"no channels", WithPage(ogg, false, [](std::uint8_t*, std::uint8_t* id) { id[11] = 0; }),
         kMaxOggSampleBytes, OggError::Damaged, 0, 0},
        {"255 channels", WithPage(ogg, false, [](std::uint8_t*, std::uint8_t* id) { id[11] = 255; }),
         kMaxOggSampleBytes, OggError::Damaged, 0, 0},
        {"last page claims 2^62 samples",
         WithPage(ogg, true, [](std::uint8_t* page, std::uint8_t*) { PutGranule(page, std::uint64_t(1) << 62); }),
         kMaxOggSampleBytes, OggError::TooLong, 0, 0},
        {"last page claims a negative length",
         WithPage(ogg, true, [](std::uint8_t* page, std::uint8_t*) { PutGranule(page, std::uint64_t(1) << 63); }),
         kMaxOggSampleBytes, OggError::None, 44 + 4, wholeSize + 8192},
        {"longer than the limit", ogg, 4096, OggError::TooLong, 0, 0},
        {"last page claims no length, longer than the limit",
         WithPage(ogg, true, [](std::uint8_t* page, std::uint8_t*) { PutGranule(page, 0); }), 4096,
         OggError::TooLong, 0, 0},
        {"empty", {}, kMaxOggSampleBytes, OggError::NotVorbis, 0, 0},
        {"a WAV", Fixture("tone.wav"), kMaxOggSampleBytes, OggError::NotVorbis, 0, 0},
        {"an Ogg page of something else", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3},
         kMaxOggSampleBytes, OggError::NotVorbis, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OggDecoded d = DecodeOggToWav(c.bytes, c.limit);
        EXPECT_EQ(d.error, c.error);
        if (d.Ok()) {
            const WavParse p = ParseWav(d.wav);
            ASSERT_TRUE(p.Ok());
            EXPECT_EQ(p.dataSize % 4, 0u);
            EXPECT_GE(d.wav.size(), c.minSize);
            EXPECT_LE(d.wav.size(), c.maxSize);
        } else {
            EXPECT_TRUE(d.wav.empty());
        }
    }
}

// A short stream whose last page claims just under the limit: what it holds is decoded into a
// buffer that grows with that, not with the claim (a 32-bit program has 2 GB in all).
TEST(OggDecode, HoldsWhatTheStreamGivesNotWhatItClaims)
{
    REQUIRE_TONE();
    const std::uint64_t claim = kMaxOggSampleBytes / 4 - 1;  // stereo 16-bit frames
    const auto ogg = WithPage(Fixture("tone.ogg"), true, [&](std::uint8_t* page, std::uint8_t*) { PutGranule(page, claim); });
    const OggDecoded d = DecodeOggToWav(ogg);
    ASSERT_TRUE(d.Ok());
    EXPECT_LE(d.wav.size(), 44 + ParseWav(Fixture("tone.wav")).dataSize + 8192);
    EXPECT_LT(d.wav.capacity(), std::size_t(64) << 20);
}

} // namespace
