/*
 * Tests LevelDisplayShapes on 16-bit stereo chunks built from left-channel values, using the
 * canvas from Canvas(). There is one test per display mode: bars from the bottom (mode 0), bars
 * cut off at the canvas width (modes 0 and 1), bars about the middle (mode 2), and a ring with one
 * line per bin (mode 3). A final test checks that other sample sizes, an unknown mode and an empty
 * chunk draw nothing.
 */
#include "orvane/assets/music/LevelDisplay.h"

#include <gtest/gtest.h>

namespace {

// 16-bit stereo frames whose left samples are the given values (right: 0).
std::vector<std::uint8_t> LeftSamples(const std::vector<int>& left)
{
    // Each value becomes four bytes: the low and high bytes of its 16-bit two's-complement form,
    // then two zero bytes for the right channel. For example, -3277 is 0xF333 and gives 0x33,
    // 0xF3, 0, 0.
    std::vector<std::uint8_t> b;
    for (int v : left)
        b.insert(b.end(), {std::uint8_t(v), std::uint8_t(std::uint16_t(v) >> 8), 0, 0});
    return b;
}

LevelCanvas Canvas() { return {60, 20, 60, 20, 0x7FFF}; }

TEST(LevelDisplay, BarsFromTheBottomStandAsHighAsEachPairOfSamples)
{
    LevelCanvas c = Canvas();
    // Pairs: (0, 0), (3277, -3277), (8192, 8192), (16384, 16384).
    const auto shapes = LevelDisplayShapes(LeftSamples({0, 0, 3277, -3277, 8192, 8192, 16384, 16384}), 16, 0, c);
    ASSERT_EQ(shapes.size(), 4u);
    // Every bar starts at y 20 and rises to these tops, so the silent pair's bar has no height and
    // the 16384 pair's bar reaches y 0.
    const int tops[] = {20, 15, 9, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shapes[size_t(i)].kind, LevelShape::Line);
        EXPECT_EQ(shapes[size_t(i)].x1, i);
        EXPECT_EQ(shapes[size_t(i)].y1, 20);
        EXPECT_EQ(shapes[size_t(i)].y2, tops[i]) << i;
    }
}

TEST(LevelDisplay, ColumnsStopAtTheCanvasWidth)
{
    LevelCanvas c = Canvas();
    // 100 frames would give more bars than three columns hold, so mode 0 stops at three shapes and
    // mode 1 at six.
    c.width = 3;
    EXPECT_EQ(LevelDisplayShapes(LeftSamples(std::vector<int>(100, 500)), 16, 0, c).size(), 3u);
    EXPECT_EQ(LevelDisplayShapes(LeftSamples(std::vector<int>(100, 500)), 16, 1, c).size(), 6u);
}

TEST(LevelDisplay, BarsAboutTheMiddleReachUpAndDownBySample)
{
    LevelCanvas c = Canvas();
    const auto shapes = LevelDisplayShapes(LeftSamples({16384, -8192}), 16, 2, c);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].y1, 4);   // middle 9 - 5.0
    EXPECT_EQ(shapes[0].y2, 12);  // middle 9 (20 / 65535 x 32768, cut) + 2.5
}

TEST(LevelDisplay, LoudChunkDrawsARingAndHighBinsAtTheEdges)
{
    LevelCanvas c = Canvas();
    std::vector<int> loud(30, 32000);
    const auto shapes = LevelDisplayShapes(LeftSamples(loud), 16, 3, c);
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes[0].kind, LevelShape::Ellipse);
    EXPECT_EQ(shapes[0].penWidth, 2);
    EXPECT_EQ(shapes.size(), 61u);  // the ring and one line per bin
    // The loudest bin (60) stands at an edge column and is the only one that rises.
    int risen = 0;
    // Index 0 is the ring, so only the bin lines are checked; a line whose y2 is above its y1 has
    // risen.
    for (size_t i = 1; i < shapes.size(); ++i)
        if (shapes[i].y2 < shapes[i].y1) {
            ++risen;
            EXPECT_TRUE(shapes[i].x1 <= 0 || shapes[i].x1 >= 58) << shapes[i].x1;
        }
    EXPECT_EQ(risen, 1);
}

TEST(LevelDisplay, QuietChunkHasNoRing)
{
    LevelCanvas c = Canvas();
    const auto shapes = LevelDisplayShapes(LeftSamples(std::vector<int>(30, 1000)), 16, 3, c);
    ASSERT_EQ(shapes.size(), 60u);
    EXPECT_EQ(shapes[0].kind, LevelShape::Line);
    EXPECT_EQ(shapes[0].x1, 29);  // the lowest bin stands in the middle
}

TEST(LevelDisplay, OnlySixteenBitDataAndKnownModesDraw)
{
    LevelCanvas c = Canvas();
    const auto chunk = LeftSamples(std::vector<int>(40, 20000));
    // 8-bit data, 24-bit data, mode 4 and an empty chunk each give no shapes.
    EXPECT_TRUE(LevelDisplayShapes(chunk, 8, 0, c).empty());
    EXPECT_TRUE(LevelDisplayShapes(chunk, 24, 0, c).empty());
    EXPECT_TRUE(LevelDisplayShapes(chunk, 16, 4, c).empty());
    EXPECT_TRUE(LevelDisplayShapes({}, 16, 0, c).empty());
}

} // namespace
