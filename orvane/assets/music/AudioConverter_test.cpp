/*
 * Tests the music conversion layer against generated fixture files and hand-built WAV bytes. Each
 * music format must decode to 16-bit PCM at its own rate and channels. Bad input must give the
 * matching MusicError and no bytes. Other PCM sample sizes must be rescaled to 16-bit, and file
 * conversion must write a target only on success. Tests that need a fixture skip themselves when
 * it was not made, and the MP3 test follows whatever ACM formats the system lists.
 */
#include "orvane/assets/music/AudioConverter.h"
#include "orvane/assets/music/ExtensibleWav_test.h"

#include "core/files/FileIo.h"
#include "core/testing/TestSupport.h"
#include "gamedata/audio/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using testing_support::ReadAll;
using testing_support::TempDir;

std::filesystem::path Fixture(const char* name) { return testing_support::MusicFixture(name); }

// Expands to a bare if statement that ends in GTEST_SKIP, so it must stand as a whole statement
// followed by a semicolon. GTEST_SKIP returns from the test function, so inside the loop below one
// missing fixture also skips the cases after it.
#define REQUIRE_FIXTURE(name)                                                                    \
    if (Fixture(name).empty() || !std::filesystem::exists(Fixture(name)))                       \
    GTEST_SKIP() << name << " was not made (sox, lame and vorbis-tools: scripts/setup.sh)"

// The expected length of each fixture is this count scaled by its rate; at 22050 Hz that gives
// 132300 * 22050 / 44100 = 66150 frames.
constexpr std::size_t kToneFrames = 3 * 44100;

TEST(AudioConverter, DecodesEachMusicFormatToPcmAtItsRateAndChannels)
{
    struct Case {
        const char* file;
        int channels;
        std::uint32_t rate;
        std::size_t slackFrames;  // the codec's delay and padding
    } const cases[] = {
        {"tone.wav", 2, 44100, 0},
        {"tone-ima.wav", 2, 44100, 1017},  // whole ADPCM blocks
        {"tone.mp3", 2, 44100, 2 * 1152},
        {"tone-mono22.mp3", 1, 22050, 2 * 1152},  // the encoder delay of 1105 samples and padding
        {"tone.ogg", 2, 44100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        REQUIRE_FIXTURE(c.file);
        const MusicDecode wav = DecodeMusicToPcmWav(ReadAll(Fixture(c.file)));
        ASSERT_TRUE(wav.Ok());
        const WavParse p = ParseWav(wav.wav);
        ASSERT_TRUE(p.Ok());
        EXPECT_EQ(p.format.formatTag, 1);
        EXPECT_EQ(p.format.channels, c.channels);
        EXPECT_EQ(p.format.samplesPerSecond, c.rate);
        EXPECT_EQ(p.format.bitsPerSample, 16);
        // blockAlign is bytes per frame, 4 for 16-bit stereo, so this counts frames rather than
        // samples.
        const std::size_t frames = p.dataSize / p.format.blockAlign;
        // For 44100 Hz the product 132300 * 44100 = 5834430000 would overflow 32-bit arithmetic,
        // so the multiply is done in 64 bits before dividing.
        const std::size_t expected = std::size_t(std::uint64_t(kToneFrames) * c.rate / 44100);  // past 2^32 on the way
        // Both counts are unsigned, so the smaller one is always subtracted from the larger to get
        // the distance without wrapping.
        EXPECT_LE(frames > expected ? frames - expected : expected - frames, c.slackFrames) << frames;
    }
}

// Covers the name-based format choice, where a failed selection keeps "PCM", and a good Ogg-to-WAV
// conversion. Then an unreadable source must fail without creating its target, and so must a
// source file that does not exist.
TEST(AudioConverter, ConvertsFilesToPcmAndRefusesWhatItCannotRead)
{
    REQUIRE_FIXTURE("tone.ogg");
    TempDir dir;
    AudioConverter converter;
    EXPECT_EQ(converter.OutputFormat(), "PCM");
    const auto formats = converter.OutputFormats();
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats[0], "PCM");
    EXPECT_TRUE(converter.SelectOutputFormat("PCM"));
    EXPECT_FALSE(converter.SelectOutputFormat("No Such Codec"));
    EXPECT_EQ(converter.OutputFormat(), "PCM");

    const WideText out = dir.WPath("out.wav");
    EXPECT_TRUE(converter.Convert(FromFsPath(Fixture("tone.ogg")), out));
    EXPECT_TRUE(ParseWav(ReadFileBytesWide(out)).Ok());

    // Eight bytes in a file named .ape, which the converter does not read; the check after it
    // confirms no target was left behind.
    const WideText ape = FromFsPath(dir.Write("a.ape", std::string("MAC \x96\x0f\0\0", 8)));
    EXPECT_FALSE(converter.Convert(ape, dir.WPath("ape.wav")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "ape.wav"));
    EXPECT_FALSE(converter.Convert(dir.WPath("missing.mp3"), dir.WPath("m.wav")));
}

TEST(AudioConverter, SaysWhyBytesAreNoMusicItCanDecode)
{
    auto unknownTag = MakePcmWav(2, 44100, 16, std::vector<std::uint8_t>(64, 1));
    // In a plain PCM WAV the format tag sits at bytes 20 and 21: the 12-byte RIFF header plus the
    // 8-byte fmt chunk header.
    unknownTag[20] = 0x34;  // format tag 0x1234
    unknownTag[21] = 0x12;
    auto badRiffSize = MakePcmWav(2, 44100, 16, std::vector<std::uint8_t>(64, 1));
    // Flipping the low bit makes the RIFF size disagree with the real length by one, which the
    // decoder must report as Damaged rather than NotSound.
    badRiffSize[4] ^= 1;
    const std::string asf("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    // Starts like an Ogg page but names a different codec in its first packet, so the error must
    // be NotVorbis rather than NotSound.
    const std::string opus = std::string("OggS\0\x02", 6) + std::string(22, '\0') + "OpusHead";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        MusicError error;
    } const cases[] = {
        {"nothing", {}, MusicError::Unreadable},
        {"text", testing_support::Bytes("Track 1: the theme\r\n"), MusicError::NotSound},
        {"WMA", testing_support::Bytes(asf + std::string(100, '\0')), MusicError::WmaNotRead},
        {"Ogg of another codec", testing_support::Bytes(opus), MusicError::NotVorbis},
        {"WAV with a wrong RIFF size", badRiffSize, MusicError::Damaged},
        {"WAV of a format no codec reads", unknownTag, MusicError::NoCodec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MusicDecode d = DecodeMusicToPcmWav(c.bytes);
        EXPECT_EQ(d.error, c.error);
        EXPECT_TRUE(d.wav.empty());
    }
}

// 8-bit samples are unsigned around 128, 24- and 32-bit ones keep their top 16 bits; the
// extensible format with PCM samples is the PCM it holds. The result is plain PCM, the only
// form the MP3 encoder takes.
TEST(AudioConverter, PcmOfOtherSampleSizesBecomes16Bit)
{
    // Worked values: 8-bit 0xFF is 127 above 128 and becomes 0x7F00 (bytes 00 7F), and 0x00
    // becomes 0x8000. 24-bit bytes 11 34 12 keep the top two, giving 0x1234.
    struct Case {
        std::uint16_t bits;
        bool extensible;
        std::vector<std::uint8_t> samples;  // mono
        std::vector<std::uint8_t> expected;
    } const cases[] = {
        {8, false, {0x80, 0xFF, 0x00}, {0x00, 0x00, 0x00, 0x7F, 0x00, 0x80}},
        {16, false, {0x34, 0x12}, {0x34, 0x12}},
        {24, false, {0x11, 0x34, 0x12, 0xFF, 0xFF, 0x80}, {0x34, 0x12, 0xFF, 0x80}},
        {32, false, {0x11, 0x22, 0x34, 0x12}, {0x34, 0x12}},
        {24, true, {0x11, 0x34, 0x12, 0xFF, 0xFF, 0x80}, {0x34, 0x12, 0xFF, 0x80}},
        {16, true, {0x34, 0x12}, {0x34, 0x12}},
        {32, true, {0x11, 0x22, 0x34, 0x12}, {0x34, 0x12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.extensible ? " extensible" : ""));
        const MusicDecode d = ToPcm16Wav(c.extensible ? music_fixture::ExtensiblePcmWav(1, 22050, c.bits, c.samples)
                                                      : MakePcmWav(1, 22050, c.bits, c.samples));
        ASSERT_TRUE(d.Ok());
        const WavParse p = ParseWav(d.wav);
        ASSERT_TRUE(p.Ok());
        EXPECT_EQ(p.format.formatTag, 1);
        EXPECT_EQ(p.format.bitsPerSample, 16);
        EXPECT_EQ(p.format.blockAlign, 2);
        EXPECT_EQ(p.format.samplesPerSecond, 22050u);
        EXPECT_EQ(std::vector<std::uint8_t>(d.wav.begin() + std::ptrdiff_t(p.dataOffset), d.wav.end()), c.expected);
    }
    // 12-bit PCM is none of the rescaled sizes, so it goes to the ACM codecs and none reads it.
    EXPECT_EQ(ToPcm16Wav(MakePcmWav(1, 22050, 12, std::vector<std::uint8_t>(4))).error, MusicError::NoCodec);
    // Played, the extensible file needs no codec either.
    EXPECT_TRUE(DecodeMusicToPcmWav(music_fixture::ExtensiblePcmWav(2, 48000, 24, std::vector<std::uint8_t>(12))).Ok());
}

// Without a listed encoder, selecting "MPEG Layer-3" must fail. With one, conversion may succeed
// or fail, and the last check only requires that out.mp3 exists exactly when Convert reports
// success.
TEST(AudioConverter, Mp3OutputNeedsAnEncoderTheSystemMayLack)
{
    REQUIRE_FIXTURE("tone.wav");
    TempDir dir;
    AudioConverter converter;
    const auto formats = converter.OutputFormats();
    if (std::find(formats.begin(), formats.end(), "MPEG Layer-3") == formats.end()) {
        EXPECT_FALSE(converter.SelectOutputFormat("MPEG Layer-3"));
        return;
    }
    ASSERT_TRUE(converter.SelectOutputFormat("MPEG Layer-3"));
    // Wine's codec only decodes: the conversion fails and writes nothing.
    const bool made = converter.Convert(FromFsPath(Fixture("tone.wav")), dir.WPath("out.mp3"));
    EXPECT_EQ(made, std::filesystem::exists(dir.Path() / "out.mp3"));
}

} // namespace
