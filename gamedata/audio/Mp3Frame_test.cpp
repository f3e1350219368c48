/*
 * Tests that find the first MP3 frame in synthetic streams. Frame writes a four-byte header and
 * pads it with zeros to the frame length, and Join puts tags and frames end to end. Each stream
 * holds at least two frames so that the next-header check in FindMp3Frame can pass.
 */
#include "gamedata/audio/Mp3Frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A frame: header bytes, then zeros up to its length (417 bytes for 128 kbit/s at 44.1 kHz).
Bytes Frame(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::size_t length)
{
    Bytes f(length, 0);
    // Byte 0 is always the sync byte, and the other three header bytes come from the caller.
    f[0] = 0xFF, f[1] = b1, f[2] = b2, f[3] = b3;
    return f;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(Mp3Frame, FindsTheFirstFrameAfterAnId3Tag)
{
    // The tag's size bytes 0, 0, 0, 5 give a 5-byte body after the 10-byte header, so the first
    // frame starts at offset 15.
    const Bytes id3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5};
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, joint stereo; then a mono 48 kHz one.
    const auto f = FindMp3Frame(Join({id3, Frame(0xFB, 0x90, 0x64, 417), Frame(0xFB, 0x90, 0x64, 417)}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->offset, 15u);
    EXPECT_EQ(f->version, 1);
    EXPECT_EQ(f->bitrate, 128000u);
    EXPECT_EQ(f->sampleRate, 44100u);
    EXPECT_EQ(f->channels, 2);
    EXPECT_EQ(f->frameBytes, 417u);
    EXPECT_EQ(f->samplesPerFrame, 1152u);
    EXPECT_FALSE(f->infoFrame);

    // MPEG-2, 64 kbit/s, 24 kHz, mono: 72 x 64000 / 24000 = 192 bytes.
    const auto m = FindMp3Frame(Join({Frame(0xF3, 0x84, 0xC0, 192), Frame(0xF3, 0x84, 0xC0, 192)}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->version, 2);
    EXPECT_EQ(m->sampleRate, 24000u);
    EXPECT_EQ(m->channels, 1);
    EXPECT_EQ(m->frameBytes, 192u);
    EXPECT_EQ(m->samplesPerFrame, 576u);
}

TEST(Mp3Frame, SkipsASyncWordThatNoFrameFollows)
{
    // The stray header claims 417 bytes, but offset 417 falls among the first real frame's zeros,
    // so it is passed over.
    const Bytes stray = {0xFF, 0xFB, 0x90, 0x64, 9, 9, 9};
    const auto f = FindMp3Frame(Join({stray, Frame(0xFB, 0x90, 0x64, 417), Frame(0xFB, 0x90, 0x64, 417)}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->offset, stray.size());
}

TEST(Mp3Frame, TellsTheInfoFrameApart)
{
    Bytes info = Frame(0xFB, 0x90, 0x64, 417);
    // 4 + 32 is the header plus the MPEG-1 stereo side information (mode bits of 0x64 are 01, so
    // stereo).
    std::memcpy(&info[4 + 32], "Info", 4);
    const auto f = FindMp3Frame(Join({info, Frame(0xFB, 0x90, 0x64, 417)}));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->infoFrame);
}

TEST(Mp3Frame, RefusesWhatIsNoLayerThreeStream)
{
    EXPECT_FALSE(FindMp3Frame({}));
    // Every offset reads bitrate index 15, so no header parses.
    EXPECT_FALSE(FindMp3Frame(Bytes(100, 0xFF)));  // bitrate index 15
    // The layer bits of 0xFD are 10, which is layer II.
    EXPECT_FALSE(FindMp3Frame(Join({Frame(0xFD, 0x90, 0x64, 417), Frame(0xFD, 0x90, 0x64, 417)})));  // layer II
    // A tag size of 2^28 - 1 runs far past these 10 bytes.
    const Bytes longTag = {'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
    EXPECT_FALSE(FindMp3Frame(longTag));
}

} // namespace
