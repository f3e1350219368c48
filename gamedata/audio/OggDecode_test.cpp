#include "gamedata/audio/OggDecode.h"
#include "gamedata/audio/WavFile.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testing_support::ReadAll;
using testing_support::TempDir;

// One second of a 440 Hz tone, stereo 16-bit at 22050 Hz, as a PCM WAV.
std::vector<std::uint8_t> ToneWav()
{
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < 22050; ++i) {
        const auto v = std::int16_t(std::lround(12000 * std::sin(2 * 3.14159265358979 * 440 * i / 22050.0)));
        for (int c = 0; c < 2; ++c) {
            samples.push_back(std::uint8_t(v));
            samples.push_back(std::uint8_t(std::uint16_t(v) >> 8));
        }
    }
    return MakePcmWav(2, 22050, 16, samples);
}

[[maybe_unused]] std::int16_t Sample(const std::vector<std::uint8_t>& wav, std::size_t offset, std::size_t index)
{
    return std::int16_t(wav[offset + 2 * index] | wav[offset + 2 * index + 1] << 8);
}

TEST(OggDecode, GivesTheToneItWasMadeFrom)
{
#ifdef _WIN32
    GTEST_SKIP() << "the Ogg file is made by the host's oggenc";
#else
    if (std::system("command -v oggenc >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "oggenc is not installed (scripts/setup.sh installs vorbis-tools)";
    TempDir dir;
    const std::vector<std::uint8_t> pcm = ToneWav();
    const auto wavPath = dir.Write("tone.wav", pcm);
    const auto oggPath = dir.Path() / "tone.ogg";
    const std::string command = "oggenc -Q -q 6 -o '" + oggPath.string() + "' '" + wavPath.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const auto wav = DecodeOggToWav(ReadAll(oggPath));
    ASSERT_TRUE(wav);
    const WavParse in = ParseWav(pcm);
    const WavParse out = ParseWav(*wav);
    ASSERT_TRUE(out.Ok());
    EXPECT_EQ(out.format.formatTag, 1);
    EXPECT_EQ(out.format.channels, 2);
    EXPECT_EQ(out.format.samplesPerSecond, 22050u);
    EXPECT_EQ(out.format.bitsPerSample, 16);
    EXPECT_EQ(out.dataSize, in.dataSize);
    // Lossy, but close: the mean error stays a small part of the tone's amplitude.
    double error = 0;
    const std::size_t count = std::min(in.dataSize, out.dataSize) / 2;
    for (std::size_t i = 0; i < count; ++i)
        error += std::abs(Sample(pcm, in.dataOffset, i) - Sample(*wav, out.dataOffset, i));
    EXPECT_LT(error / double(count), 300.0);
#endif
}

TEST(OggDecode, RefusesBytesThatAreNoVorbisStream)
{
    EXPECT_FALSE(DecodeOggToWav({}));
    const std::vector<std::uint8_t> junk = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_FALSE(DecodeOggToWav(junk));
    EXPECT_FALSE(DecodeOggToWav(ToneWav()));
}

} // namespace
