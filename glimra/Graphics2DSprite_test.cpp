/*
 * Checks the angle table, angle normalising and rotation, the scale modes, frame selection, corner
 * colours and the vertices Draw submits. It uses a RecordingBackend that loads only the two paths
 * the fixture lists. The fixture reads the last submission back as typed vertices, so a Draw that
 * submits nothing yields an empty list.
 */
#include "Graphics2DSprite.h"

#include "RecordingBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct SpriteFixture : ::testing::Test {
    // Declared before device, so it is destroyed after it and the backend's reference stays valid
    // for the device's whole life.
    RecordingBackend::Record record;
    Graphics2DDevice device;
    Graphics2DSprite sprite;
    SpriteFixture()
    {
        // The table is global and zero until built, so each fixture builds it before rotating
        // anything.
        BuildAngleTable();
        device.UseBackend(std::make_unique<RecordingBackend>(record));
        // Only these paths load, at 512 x 256 and 256 x 512; any other path fails with the
        // backend's reason.
        record.files[u"wide.dds"] = {512, 256};
        record.files[u"tall.dds"] = {256, 512};
    }
    std::vector<Graphics2DTexturedVertex> DrawnVertices()
    {
        // Cleared first so that back() can only be this Draw's submission.
        record.submissions.clear();
        sprite.Draw(device);
        std::vector<Graphics2DTexturedVertex> out;
        if (record.submissions.empty())
            return out;
        const auto& bytes = record.submissions.back().vertices;
        out.resize(bytes.size() / sizeof(Graphics2DTexturedVertex));
        // Copies the raw bytes into vertices; a trailing partial vertex, if any, is dropped by the
        // division above.
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Graphics2DTexturedVertex));
        return out;
    }
};

TEST(Graphics2DAngleTable, HoldsSineAndCosineOfWholeDegrees)
{
    BuildAngleTable();
    EXPECT_NEAR(gGraphics2DAngleTable[90].sine, 1.0f, 1e-6);
    EXPECT_NEAR(gGraphics2DAngleTable[90].cosine, 0.0f, 1e-6);
    EXPECT_NEAR(gGraphics2DAngleTable[30].sine, 0.5f, 1e-6);
    EXPECT_NEAR(gGraphics2DAngleTable[360].cosine, 1.0f, 1e-6);
    EXPECT_NEAR(DegreesToRadians(180), 3.1415926535f, 1e-6);
}

TEST(Graphics2DSpriteAngles, NormalizeAngleGivesOneTo360)
{
    // Covers 0, negatives and values past a full turn: 0 and -360 both give 360, and 721 gives 1.
    const std::pair<int, int> cases[] = {{0, 360}, {-90, 270}, {450, 90}, {360, 360}, {1, 1}, {-360, 360}, {721, 1}};
    for (auto [in, out] : cases)
        EXPECT_EQ(Graphics2DSprite::NormalizeAngle(in), out) << in;
}

TEST(Graphics2DSpriteAngles, RotatePointTurnsAboutTheGivenCentre)
{
    BuildAngleTable();
    const float w = 40, h = 20, px = 100, py = 50;
    struct Case {
        int degrees;
        float x, y;
    };
    // the top-left corner (-w/2, -h/2)
    const Case cases[] = {{90, px + h / 2, py - w / 2}, {180, px + w / 2, py + h / 2}, {360, px - w / 2, py - h / 2}};
    for (const Case& c : cases) {
        auto [x, y] = Graphics2DSprite::RotatePoint(-w / 2, -h / 2, c.degrees, px, py);
        EXPECT_NEAR(x, c.x, 1e-4) << c.degrees;
        EXPECT_NEAR(y, c.y, 1e-4) << c.degrees;
    }
}

TEST_F(SpriteFixture, SetScaleKeepsTheAspectByMode)
{
    struct Case {
        const char16_t* file;
        int mode;
        float sx, sy;
    };
    // A wide image in mode 1 or a tall one in mode 2 takes sx (4); the other cases take sy (8);
    // mode 0 keeps both values.
    const Case cases[] = {{u"wide.dds", 1, 4, 4}, {u"tall.dds", 1, 8, 8}, {u"wide.dds", 2, 8, 8},
                          {u"tall.dds", 2, 4, 4}, {u"wide.dds", 0, 4, 8}};
    for (const Case& c : cases) {
        ASSERT_TRUE(sprite.Load(device, WideText(c.file), 1, 1));
        sprite.SetScale(4, 8, c.mode);
        EXPECT_EQ(sprite.Scale(), std::make_pair(c.sx, c.sy)) << c.mode;
    }
}

TEST_F(SpriteFixture, SelectFrameMovesTheTextureRectangleOnlyWithFrames)
{
    ASSERT_TRUE(sprite.Load(device, W(u"wide.dds"), 1, 1));
    sprite.SelectFrame(1);
    // A one-frame sprite shows the whole texture, edge to edge.
    EXPECT_EQ(sprite.TextureRectangle(), (Graphics2DSprite::TextureRect{0, 0, 1, 1}));

    ASSERT_TRUE(sprite.Load(device, W(u"wide.dds"), 4, 2));
    struct Case {
        int frame;
        Graphics2DSprite::TextureRect rect;
    };
    // Each frame in the 4 x 2 grid is 0.25 wide and 0.5 high; frame 5 sits at column 1, row 1.
    const Case cases[] = {{5, {0.25f, 0.5f, 0.5f, 1.0f}},
                          {0, {0, 0, 0.25f, 0.5f}},
                          {11, {0.75f, 0, 1.0f, 0.5f}}};  // past the count: 11 mod 8 = 3
    for (const Case& c : cases) {
        sprite.SelectFrame(c.frame);
        EXPECT_EQ(sprite.TextureRectangle(), c.rect) << c.frame;
    }
}

TEST_F(SpriteFixture, VertexColourSettersNameChannelsAndCorners)
{
    // No Load is needed, since the colours start white in every corner.
    sprite.SetVertexChannel(std::nullopt, 0, 0x11);  // clamped to 1: alpha
    EXPECT_EQ(sprite.CornerColour(1), 0x11FFFFFFu);
    sprite.SetVertexChannel(std::nullopt, 9, 0x22);  // clamped to 4: blue
    EXPECT_EQ(sprite.CornerColour(4), 0x11FFFF22u);
    // Only corner 2's red channel changes, so corner 3 keeps the earlier values.
    sprite.SetVertexChannel(2, 2, 0x33);
    EXPECT_EQ(sprite.CornerColour(2), 0x1133FF22u);
    EXPECT_EQ(sprite.CornerColour(3), 0x11FFFF22u);
    sprite.SetVertexAlpha(3, 0x1A4);  // the low byte
    EXPECT_EQ(sprite.CornerColour(3), 0xA4FFFF22u);
    sprite.SetVertexRgba(std::nullopt, 1, 2, 3, 4);
    for (int corner = 1; corner <= 4; ++corner)
        EXPECT_EQ(sprite.CornerColour(corner), 0x04010203u);
}

TEST_F(SpriteFixture, DrawMakesATurnedScaledQuadOfTheImage)
{
    ASSERT_TRUE(sprite.Load(device, W(u"wide.dds"), 1, 1));
    sprite.SetPosition(1024.9f, -3.7f);  // truncated toward zero
    EXPECT_EQ(sprite.Position(), std::make_pair(1024, -3));
    sprite.SetPosition(1000, 500);
    sprite.SetScale(2, 2, 0);
    sprite.SetAngle(90);
    auto v = DrawnVertices();
    ASSERT_EQ(v.size(), 4u);
    // Four vertices drawn as a strip make two triangles.
    EXPECT_EQ(record.submissions.back().type, kTriangleStrip);
    EXPECT_EQ(record.submissions.back().count, 2u);
    EXPECT_EQ(record.bindings.back(), sprite.Texture());
    // 1024 x 512 turned by 90 degrees: the top-left corner lands at (px + H/2, py - W/2).
    EXPECT_NEAR(v[0].x, 1000 + 256, 1e-3);
    EXPECT_NEAR(v[0].y, 500 - 512, 1e-3);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[3].v, 1.0f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);

    // A negative scale turns the picture by 180 degrees.
    sprite.SetAngle(0);
    // Scale -1 gives w -512 and h -256, so the first corner lands at (+256, +128) from the centre.
    sprite.SetScale(-1, -1, 0);
    v = DrawnVertices();
    EXPECT_NEAR(v[0].x, 1000 + 256, 1e-3);
    EXPECT_NEAR(v[0].y, 500 + 128, 1e-3);
}

TEST_F(SpriteFixture, FailedLoadDrawsNothingWhereThePicturePreviouslyWas)
{
    ASSERT_TRUE(sprite.Load(device, W(u"wide.dds"), 1, 1));
    EXPECT_EQ(DrawnVertices().size(), 4u);
    // The failed load must also clear the width, so that Draw returns before submitting anything.
    EXPECT_FALSE(sprite.Load(device, W(u"missing.dds"), 1, 1));
    EXPECT_FALSE(sprite.HasTexture());
    EXPECT_EQ(sprite.Width(), 0);
    EXPECT_EQ(sprite.LoadFailure(), "not in the table");
    EXPECT_TRUE(DrawnVertices().empty());
}

} // namespace
