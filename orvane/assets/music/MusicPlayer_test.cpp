#include "orvane/assets/music/FakeWaveDevice_test.h"
#include "orvane/assets/music/MusicPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <numeric>

namespace {

// Data bytes 1, 2, 3, ... (mod 251, never 0, so padding shows).
std::vector<std::uint8_t> Counting(std::size_t n)
{
    std::vector<std::uint8_t> d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = std::uint8_t(i % 251 + 1);
    return d;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& d, std::size_t from1, std::size_t count)
{
    return {d.begin() + std::ptrdiff_t(from1 - 1), d.begin() + std::ptrdiff_t(from1 - 1 + count)};
}

struct Rig {
    std::shared_ptr<FakeWave> wave = std::make_shared<FakeWave>();
    MusicPlayer player;
    // A short reset bound: closing while the fake holds buffers would wait it out.
    explicit Rig(int resetSteps = 20) : player(std::make_unique<FakeWaveDevice>(wave), resetSteps) {}
    void Complete()
    {
        wave->CompleteNext();
        (void)player.State();  // the feeder holds the player's lock until it is done
    }
    // Starts playing data with two buffers of 16 bytes (16-bit stereo: four frames).
    void Start(const std::vector<std::uint8_t>& data)
    {
        ASSERT_TRUE(player.Play(0, MakePcmWav(2, 44100, 16, data), false));
        ASSERT_TRUE(player.StartBuffers(2, 16));
        player.PlayFrom();
        ASSERT_EQ(player.State(), MusicPlayer::kPlaying);
    }
};

TEST(MusicPlayer, DataOneByteOverThreeBuffersLoopsThroughALastPiece)
{
    Rig r;
    const auto d = Counting(49);
    r.Start(d);
    EXPECT_EQ(r.wave->Written(0), Slice(d, 1, 16));
    EXPECT_EQ(r.wave->Written(1), Slice(d, 17, 16));
    r.Complete();
    EXPECT_EQ(r.wave->Written(2), Slice(d, 33, 16));
    r.Complete();  // one byte left: the last piece carries it, then the start again
    EXPECT_EQ(r.wave->Written(3), Slice(d, 49, 1));
    EXPECT_EQ(r.wave->Written(4), Slice(d, 1, 16));
    EXPECT_TRUE(r.player.HasLastPiece());
    EXPECT_EQ(r.player.NextByte(), 17u);
    r.Complete();
    EXPECT_EQ(r.wave->Written(5), Slice(d, 17, 16));
    r.Complete();  // the last piece comes back and goes
    EXPECT_FALSE(r.player.HasLastPiece());
    EXPECT_EQ(r.wave->Prepared(), 2);
    EXPECT_EQ(r.wave->Writes(), 6u);
    EXPECT_EQ(r.player.State(), MusicPlayer::kPlaying);
    EXPECT_EQ(r.player.Close(), 0);
    EXPECT_EQ(r.wave->Prepared(), 0);
}

TEST(MusicPlayer, SoundUnderTwoBuffersPlaysOncePaddedAndStops)
{
    Rig r;
    const auto d = Counting(20);
    r.Start(d);
    auto second = Slice(d, 17, 4);
    second.resize(16, 0);
    EXPECT_EQ(r.wave->Written(1), second);
    r.Complete();
    EXPECT_EQ(r.player.State(), MusicPlayer::kPlaying);
    r.Complete();
    EXPECT_EQ(r.player.State(), MusicPlayer::kPrepared);
    EXPECT_EQ(r.player.NextByte(), 1u);
    EXPECT_EQ(r.wave->Writes(), 2u);
}

// Whole numbers of buffers loop like any other length; only a sound the first fill padded
// plays once, and only then does the player say it ended.
TEST(MusicPlayer, EveryLengthFromTwoBuffersOnLoopsAndOnlyAShorterOneEnds)
{
    struct Case {
        std::size_t bytes;
        bool loops;
    };
    for (const Case c : {Case{32, true}, Case{48, true}, Case{64, true}, Case{40, true}, Case{20, false}, Case{16, false}}) {
        SCOPED_TRACE(c.bytes);
        Rig r;
        std::atomic<int> ends = 0;
        r.player.SetEndSink([&] { ++ends; });
        const auto d = Counting(c.bytes);
        r.Start(d);
        for (int i = 0; i < 8; ++i)
            r.Complete();
        if (c.loops) {
            EXPECT_EQ(r.player.State(), MusicPlayer::kPlaying);
            EXPECT_EQ(ends, 0);
            // Each 16 bytes of the data in order, again and again (the last piece aside).
            std::vector<std::uint8_t> played;
            for (std::size_t i = 0; i < r.wave->Writes(); ++i)
                if (const auto w = r.wave->Written(i); w.size() == 16)
                    played.insert(played.end(), w.begin(), w.end());
            for (std::size_t at = 0; at + 16 <= played.size(); at += 16) {
                const std::size_t from = at % (c.bytes / 16 * 16);
                EXPECT_EQ(std::vector<std::uint8_t>(played.begin() + std::ptrdiff_t(at), played.begin() + std::ptrdiff_t(at + 16)),
                          Slice(d, from + 1, 16)) << "at " << at;
            }
            EXPECT_GT(r.wave->Writes(), 8u);
        } else {
            EXPECT_EQ(r.player.State(), MusicPlayer::kPrepared);
            // The feeder tells the end after it has let the player go: wait for it.
            for (int i = 0; i < 20000 && ends == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(ends, 1);
            EXPECT_EQ(r.wave->Writes(), 2u);
        }
        r.player.Close();
        EXPECT_EQ(ends, c.loops ? 0 : 1);  // a stop is no end
    }
}

TEST(MusicPlayer, StopRequestIsAnsweredByBothBuffers)
{
    Rig r(60000);
    r.Start(Counting(400));
    auto reset = std::async(std::launch::async, [&] { return r.player.Reset(); });
    for (int i = 0; i < 5000 && r.player.StopRequest() != MusicPlayer::kStopRequest; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(r.player.StopRequest(), MusicPlayer::kStopRequest);
    r.Complete();
    r.Complete();
    ASSERT_EQ(reset.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(reset.get(), 0);
    EXPECT_EQ(r.wave->Writes(), 2u);  // nothing refilled after the request
    EXPECT_EQ(r.player.State(), MusicPlayer::kPrepared);
    EXPECT_EQ(r.player.StopRequest(), 0);
    EXPECT_EQ(r.wave->resets, 1);
    // Prepared again, it plays from the start.
    r.player.PlayFrom();
    EXPECT_EQ(r.wave->Written(2), Slice(Counting(400), 1, 16));
    auto close = std::async(std::launch::async, [&] { return r.player.Close(); });
    for (int i = 0; i < 5000 && r.player.StopRequest() != MusicPlayer::kStopRequest; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    r.Complete();
    r.Complete();
    ASSERT_EQ(close.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(r.player.State(), MusicPlayer::kClosed);
}

TEST(MusicPlayer, ResetGivesUpAtItsBoundAndTheDeviceHandsTheBuffersBack)
{
    Rig r(30);
    r.Start(Counting(400));
    // The device hands the buffers back only once it is reset: a reset that waited for them
    // first would never return. Its bound is 30 steps of a millisecond; 20 s is far above them
    // on a loaded machine.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(r.player.Reset(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(r.player.State(), MusicPlayer::kPrepared);
    EXPECT_EQ(r.wave->resets, 1);
    EXPECT_EQ(r.wave->Writes(), 2u);  // the buffers the reset returned were not written again
    EXPECT_EQ(r.player.Close(), 0);
    EXPECT_EQ(r.wave->Prepared(), 0);
}

TEST(MusicPlayer, CloseFromEveryStateEndsClosed)
{
    enum Step { Never, Open, Prepared, Playing, Closed, PlayingDeaf };
    for (Step step : {Never, Open, Prepared, Playing, Closed, PlayingDeaf}) {
        SCOPED_TRACE(int(step));
        Rig r(20);
        r.wave->returnOnReset = step != PlayingDeaf;
        if (step != Never) {
            ASSERT_TRUE(r.player.Play(0, MakePcmWav(2, 44100, 16, Counting(100)), false));
        }
        if (step >= Prepared) {
            ASSERT_TRUE(r.player.StartBuffers(2, 16));
        }
        if (step == Playing || step == PlayingDeaf)
            r.player.PlayFrom();
        if (step == Closed)
            r.player.Close();
        r.player.Close();
        EXPECT_EQ(r.player.State(), MusicPlayer::kClosed);
        EXPECT_FALSE(r.wave->open);
        EXPECT_EQ(r.wave->Prepared(), 0);
    }
}

TEST(MusicPlayer, RefusedWavOrDeviceLeavesThePlayerClosed)
{
    Rig r;
    auto wav = MakePcmWav(2, 44100, 16, Counting(40));
    wav[4] ^= 1;  // RIFF size one off
    EXPECT_FALSE(r.player.Play(0, wav, false));
    EXPECT_EQ(r.player.State(), MusicPlayer::kClosed);
    r.wave->refuseOpen = true;
    EXPECT_FALSE(r.player.Play(0, MakePcmWav(2, 44100, 16, Counting(40)), false));
    EXPECT_EQ(r.player.State(), MusicPlayer::kClosed);
    EXPECT_FALSE(r.player.StartBuffers(2));
}

TEST(MusicPlayer, PlaysTheSharedBytesAfterTheOwnerReplacedThemAndLetsThemGoOnClose)
{
    Rig r;
    const auto d = Counting(64);
    SharedWav owner = ShareWav(MakePcmWav(2, 44100, 16, d));
    const std::weak_ptr<const std::vector<std::uint8_t>> played = owner;
    ASSERT_TRUE(r.player.Play(0, owner, false));
    ASSERT_TRUE(r.player.StartBuffers(2, 16));
    r.player.PlayFrom();
    owner = ShareWav(MakePcmWav(2, 44100, 16, std::vector<std::uint8_t>(64)));  // the owner's next file
    r.Complete();
    r.Complete();
    EXPECT_EQ(r.wave->Written(2), Slice(d, 33, 16));
    EXPECT_EQ(r.wave->Written(3), Slice(d, 49, 16));
    EXPECT_FALSE(played.expired());
    r.player.Close();
    EXPECT_TRUE(played.expired());
}

TEST(MusicPlayer, DefaultBuffersAreAnEighteenthOfASecondInWholeFrames)
{
    Rig r;
    ASSERT_TRUE(r.player.Play(0, MakePcmWav(2, 48000, 16, Counting(40)), false));
    ASSERT_TRUE(r.player.StartBuffers(0));
    EXPECT_EQ(r.player.BufferCount(), 1);
    EXPECT_EQ(r.player.BufferSize(), 10664u);
}

TEST(MusicPlayer, EachRefillGivesOneFrameOnlyInTheAdvancedView)
{
    Rig r;
    std::vector<LevelFrame> frames;
    std::mutex m;
    r.player.SetFrameSink([&](LevelFrame f) {
        std::lock_guard g(m);
        frames.push_back(std::move(f));
    });
    const auto d = Counting(400);
    r.player.PlayMode(3, true);
    r.Start(d);
    r.Complete();
    r.Complete();
    r.player.SetViewMode(1);
    r.Complete();
    // The feeder gives a refill's frames after it leaves the player: once it has taken the next
    // buffer back, those of the refill before it are given.
    r.Complete();
    std::lock_guard g(m);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].chunk, Slice(d, 33, 16));
    EXPECT_EQ(frames[0].bitsPerSample, 16);
    EXPECT_EQ(frames[0].mode, 3);
}

TEST(MusicPlayer, PeakLevelIsMeasuredOrTakenFromTheSampleSize)
{
    const std::vector<std::uint8_t> loud = {0x00, 0x80, 0x10, 0x00};  // -32768, 16
    EXPECT_EQ(MusicPlayer::MeasureLevel(loud, 16), 32768);
    EXPECT_EQ(MusicPlayer::MeasureLevel(loud, 8), 0x80);
    EXPECT_EQ(MusicPlayer::MeasureLevel(loud, 24), 0);
    Rig r;
    ASSERT_TRUE(r.player.Play(0, MakePcmWav(1, 8000, 16, std::vector<std::uint8_t>{0x10, 0x00, 0xF0, 0xFF}), true));
    EXPECT_EQ(r.player.PeakLevel(), 16);
    ASSERT_TRUE(r.player.Play(0, MakePcmWav(1, 8000, 8, std::vector<std::uint8_t>{1, 2}), false));
    EXPECT_EQ(r.player.PeakLevel(), 127);
}

TEST(MusicPlayer, VolumeSetsAndReadsTheDevice)
{
    Rig r;
    EXPECT_EQ(r.player.Volume(0x80008000, true), 0x80008000u);
    EXPECT_EQ(r.player.Volume(0, false), 0x80008000u);
}

} // namespace
