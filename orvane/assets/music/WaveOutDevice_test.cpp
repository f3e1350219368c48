/*
 * Plays a generated one-second tone through a real WaveOutDevice under MusicPlayer. The fixture
 * skips when the system reports no waveOut devices. The first test checks that refills move the
 * position on, that volume and the device name come back and that level frames arrive. The second
 * runs fifty quick play-and-close cycles, each of which must close with 0, and the third checks
 * that a device number that does not exist fails and leaves the player closed.
 */
#include "orvane/assets/music/MusicPlayer.h"
#include "orvane/assets/music/WaveOutDevice.h"

#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace {

// A second of a 16-bit stereo tone at 44.1 kHz.
std::vector<std::uint8_t> ToneWav()
{
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < 44100; ++i) {
        // 0.0627 radians a sample is about 440 Hz at 44100 samples a second; the signed sample is
        // kept as its 16-bit pattern and written low byte first, the same to both channels.
        const auto v = std::uint16_t(std::int16_t(8000 * std::sin(i * 0.0627)));
        samples.insert(samples.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v), std::uint8_t(v >> 8)});
    }
    return MakePcmWav(2, 44100, 16, samples);
}

class WaveOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (waveOutGetNumDevs() == 0)
            GTEST_SKIP() << "no waveOut device (the test environment's null ALSA device is missing)";
    }
};

TEST_F(WaveOut, GeneratedWavPlaysAndItsBuffersComeBack)
{
    MusicPlayer player(std::make_unique<WaveOutDevice>());
    int frames = 0;
    std::mutex m;
    // The sink can be called off the test thread, so the count is guarded by the mutex, also when
    // read at the end.
    player.SetFrameSink([&](LevelFrame) {
        std::lock_guard g(m);
        ++frames;
    });
    ASSERT_TRUE(player.Play(0, ToneWav(), false));
    ASSERT_TRUE(player.StartBuffers(2));
    EXPECT_EQ(player.BufferSize(), 9800u);
    player.PlayFrom();
    EXPECT_EQ(player.State(), MusicPlayer::kPlaying);
    // Refills move the position past the two first buffers.
    EXPECT_TRUE(testing_support::PumpUntil([&] { return player.NextByte() > 3 * 9800u; }));
    // The device keeps the level as it can: newer wine versions give back each half one lower.
    const std::uint32_t volume = player.Volume(0x80008000, true);
    // 0x80008000 asks for 0x8000 in each 16-bit half, and each half is checked on its own.
    EXPECT_NEAR(double(volume & 0xFFFF), 0x8000, 1) << std::hex << volume;
    EXPECT_NEAR(double(volume >> 16), 0x8000, 1) << std::hex << volume;
    EXPECT_FALSE(player.DeviceName(0, true).empty());
    EXPECT_EQ(player.Close(), 0);
    EXPECT_EQ(player.State(), MusicPlayer::kClosed);
    std::lock_guard g(m);
    EXPECT_GT(frames, 0);
}

TEST_F(WaveOut, QuickPlayAndStopCyclesEnd)
{
    MusicPlayer player(std::make_unique<WaveOutDevice>());
    const auto wav = ToneWav();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(player.Play(0, wav, false)) << i;
        ASSERT_TRUE(player.StartBuffers(2));
        player.PlayFrom();
        ASSERT_EQ(player.Close(), 0) << i;
    }
    EXPECT_EQ(player.State(), MusicPlayer::kClosed);
}

TEST(WaveOutDevice, DeviceOutOfRangeFailsToOpen)
{
    MusicPlayer player(std::make_unique<WaveOutDevice>());
    // Device 1000 is taken as one that does not exist; this test has no fixture, so it also runs
    // with no device present.
    EXPECT_FALSE(player.Play(1000, ToneWav(), false));
    EXPECT_EQ(player.State(), MusicPlayer::kClosed);
    EXPECT_TRUE(player.DeviceName(1000, true).empty());
}

} // namespace
