/*
 * Runs Graphics2DDevice against RecordingBackend, which keeps each submission (type, vertex
 * format, stride, count, vertex bytes) and the calls made in a shared Record. It answers
 * cooperation, reset and encoding with values each test sets there. The cases cover primitive
 * counts, vertex layout and corner order, batches, presentation building, lost-device recovery and
 * saving. The last test uses no backend at all.
 */
#include "Graphics2DDevice.h"

#include "Graphics2DLog.h"
#include "Graphics2DText.h"
#include "RecordingBackend.h"
#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testing_support::TempDir;

struct DeviceFixture : ::testing::Test {
    RecordingBackend::Record record;
    Graphics2DDevice device;
    // The backend writes into the fixture's record, so each test reads what the device sent after
    // its calls.
    DeviceFixture() { device.UseBackend(std::make_unique<RecordingBackend>(record)); }
};

Graphics2DPlainVertex PlainAt(const std::vector<std::uint8_t>& bytes, std::size_t i)
{
    Graphics2DPlainVertex v{};
    // Copies rather than casts, since the byte list gives no alignment for the vertex struct.
    std::memcpy(&v, bytes.data() + i * sizeof v, sizeof v);
    return v;
}

TEST(Graphics2DDevicePrimitiveCount, FollowsEachPrimitiveType)
{
    struct Case {
        int type, vertices, count;
    };
    // Each triple is type, vertex count and expected count. Types 0 and 7 give 0, and a line strip
    // of 0 vertices gives the raw -1, which Submit later drops.
    const Case cases[] = {
        {1, 10, 10}, {2, 5, 2}, {2, 1, 0}, {3, 5, 4}, {4, 7, 2}, {5, 4, 2}, {6, 5, 3},
        {0, 9, 0},   {7, 9, 0}, {3, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Graphics2DDevice::PrimitiveCount(c.type, c.vertices), c.count) << c.type << " " << c.vertices;
}

TEST_F(DeviceFixture, EveryDrawSubmitsWithItsCountAndEmptiesTheList)
{
    struct Case {
        const char* name;
        void (*draw)(Graphics2DDevice&);
        Graphics2DPrimitive type;
        std::uint32_t fvf, stride, count;
    };
    const Case cases[] = {
        {"point", [](Graphics2DDevice& d) { d.DrawPoint(1, 2, 0xFF00FF00); }, kPointList, 0x44, 20, 1},
        {"textured line", [](Graphics2DDevice& d) { d.DrawTexturedLine(0, 0, 5, 5, 1); }, kLineList, 0x144, 28, 1},
        {"ten points",
         [](Graphics2DDevice& d) {
             for (int i = 0; i < 10; ++i)
                 d.AddVertex(float(i), 0, 1);
             d.DrawPointList();
         },
         kPointList, 0x44, 20, 10},
        {"outline", [](Graphics2DDevice& d) { d.DrawRectangleOutline(1, 2, 3, 4, 7); }, kLineStrip, 0x44, 20, 4},
        {"filled", [](Graphics2DDevice& d) { d.FillRectangle(1, 2, 3, 4, 7); }, kTriangleStrip, 0x44, 20, 2},
        {"gradient", [](Graphics2DDevice& d) { d.FillGradientRectangle(0, 0, 9, 9, 1.9, 2, 3, 4); }, kTriangleStrip,
         0x44, 20, 2},
        {"textured strip",
         [](Graphics2DDevice& d) {
             for (int i = 0; i < 4; ++i)
                 d.AddTexturedVertex(float(i), 0, 1, 0, 0);
             d.DrawTexturedTriangleStrip();
         },
         kTriangleStrip, 0x144, 28, 2},
    };
    // Only the record is cleared between cases; the device is reused, relying on each draw having
    // emptied its list.
    for (const Case& c : cases) {
        record.submissions.clear();
        c.draw(device);
        ASSERT_EQ(record.submissions.size(), 1u) << c.name;
        const auto& s = record.submissions[0];
        EXPECT_EQ(s.type, c.type) << c.name;
        EXPECT_EQ(s.fvf, c.fvf) << c.name;
        EXPECT_EQ(s.stride, c.stride) << c.name;
        EXPECT_EQ(s.count, c.count) << c.name;
        EXPECT_TRUE(device.VertexList().empty()) << c.name;
    }
}

TEST_F(DeviceFixture, RectanglesTakeTheirCornersInStripOrder)
{
    // The last corner, 0xFF000004 plus 0.7 as a double, shows the fraction being cut off.
    device.FillGradientRectangle(10, 20, 30, 40, 0xFF000001, 0xFF000002, 0xFF000003, 4278190084.7);  // 0xFF000004.7
    const auto& v = record.submissions.at(0).vertices;
    struct Want {
        float x, y;
        std::uint32_t colour;
    };
    // top-left, top-right, bottom-left, bottom-right; colours cut to whole numbers
    const Want want[] = {{10, 20, 0xFF000001}, {30, 20, 0xFF000002}, {10, 40, 0xFF000004}, {30, 40, 0xFF000003}};
    for (std::size_t i = 0; i < 4; ++i) {
        auto p = PlainAt(v, i);
        EXPECT_EQ(p.x, want[i].x);
        EXPECT_EQ(p.y, want[i].y);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(p.rhw, 1.0f);
        EXPECT_EQ(p.colour, want[i].colour) << i;
    }
    record.submissions.clear();
    device.DrawRectangleOutline(1, 2, 3, 4, 5);
    const auto& outline = record.submissions.at(0).vertices;
    // Five plain records of 20 bytes each.
    ASSERT_EQ(outline.size(), 5u * 20);
    EXPECT_EQ(PlainAt(outline, 4).x, 1.0f);  // closed: back to the first corner
    EXPECT_EQ(PlainAt(outline, 4).y, 2.0f);
}

// The empty textured strip counts -2. The single vertex gives the line strip 0, and that draw
// empties the list, so the triangle strip sees an empty list again. None of these may reach the
// backend.
TEST_F(DeviceFixture, TooFewVerticesSubmitNothing)
{
    device.DrawTexturedTriangleStrip();
    device.AddVertex(1, 1, 1);
    device.DrawLineStrip();
    device.DrawTriangleStrip();
    EXPECT_TRUE(record.submissions.empty());
    EXPECT_TRUE(device.VertexList().empty());
}

// The triangle list gets 7 textured vertices for 2 triangles. The line list gets 5 plain vertices
// for 2 lines, with all 100 bytes still sent.
TEST_F(DeviceFixture, BatchesOpenOnlyForKnownTypesAndTakeOnlyTheirKindOfVertex)
{
    device.BeginBatch(0, false);
    EXPECT_FALSE(device.BatchOpen());
    device.BeginBatch(7, false);
    EXPECT_FALSE(device.BatchOpen());
    device.EndBatch();  // none open: nothing happens
    EXPECT_TRUE(record.submissions.empty());

    device.BeginBatch(kTriangleList, true);
    ASSERT_TRUE(device.BatchOpen());
    device.BeginBatch(kPointList, false);  // already open: ignored
    device.AddBatchVertex(1, 1, 1);        // plain vertex in a textured batch: ignored
    EXPECT_TRUE(device.VertexList().empty());
    for (int i = 0; i < 7; ++i)
        device.AddBatchTexturedVertex(float(i), 0, 1, 0.5f, 0.5f);
    device.EndBatch();
    EXPECT_FALSE(device.BatchOpen());
    ASSERT_EQ(record.submissions.size(), 1u);
    EXPECT_EQ(record.submissions[0].type, kTriangleList);
    EXPECT_EQ(record.submissions[0].count, 2u);
    EXPECT_EQ(record.submissions[0].fvf, kTexturedVertexFormat);

    device.BeginBatch(kLineList, false);
    device.AddBatchTexturedVertex(1, 1, 1, 0, 0);  // textured vertex in a plain batch: ignored
    for (int i = 0; i < 5; ++i)
        device.AddBatchVertex(float(i), 0, 1);
    device.EndBatch();
    EXPECT_EQ(record.submissions.at(1).count, 2u);
    EXPECT_EQ(record.submissions.at(1).vertices.size(), 5u * 20);
}

TEST(Graphics2DPresentation, WindowedOrFullScreenWithScreenSizeBelowTheMinimum)
{
    auto windowed = BuildPresentation(false, 2048, 2048, 1024, 768);
    EXPECT_TRUE(windowed.windowed);
    EXPECT_EQ(windowed.width, 2048);
    EXPECT_EQ(windowed.height, 2048);
    EXPECT_EQ(windowed.swapEffect, 3u);
    EXPECT_EQ(windowed.interval, 1u);
    EXPECT_EQ(windowed.format, 21u);
    EXPECT_EQ(windowed.backBufferCount, 1u);

    // 320 x 200 is under the 640 x 480 minimum on both sides, so the screen's size is taken; 640 x
    // 480 itself is kept.
    auto small = BuildPresentation(true, 320, 200, 1920, 1080);
    EXPECT_FALSE(small.windowed);
    EXPECT_EQ(small.width, 1920);
    EXPECT_EQ(small.height, 1080);
    auto exact = BuildPresentation(true, 640, 480, 1920, 1080);
    EXPECT_EQ(exact.width, 640);
    EXPECT_EQ(exact.height, 480);
}

TEST_F(DeviceFixture, RecoverLostDeviceResetsOnlyWhenTheDeviceAllowsIt)
{
    gGraphics2DLog = {};
    gGraphics2DLog.SetMode(Graphics2DLog::kMemory);
    struct Case {
        Graphics2DCooperation cooperation;
        bool resetWorks;
        int result;
        std::vector<std::string_view> logged;
        bool resets;
    };
    const Case cases[] = {
        {Graphics2DCooperation::kReady, true, 0, {}, false},
        {Graphics2DCooperation::kLost, true, 1, {graphics2d_text::kLostNotResettable}, false},
        {Graphics2DCooperation::kNotReset, true, 1,
         {graphics2d_text::kLostResetting, graphics2d_text::kResetSucceeded}, true},
        {Graphics2DCooperation::kNotReset, false, 0, {graphics2d_text::kLostResetting, graphics2d_text::kResetFailed},
         true},
        {Graphics2DCooperation::kOther, true, 0, {}, false},
    };
    // The log and the record's calls are reset for each case, so the text and calls show only that
    // case. A reset is seen as "reset" being the first call recorded.
    for (const Case& c : cases) {
        gGraphics2DLog = {};
        gGraphics2DLog.SetMode(Graphics2DLog::kMemory);
        record.calls.clear();
        record.cooperation = c.cooperation;
        record.resetWorks = c.resetWorks;
        EXPECT_EQ(device.RecoverLostDevice(), c.result);
        std::string text = gGraphics2DLog.Text();
        for (auto part : c.logged) {
            EXPECT_NE(text.find(part), std::string::npos);
        }
        if (c.logged.empty()) {
            EXPECT_EQ(text, "");
        }
        EXPECT_EQ(!record.calls.empty() && record.calls[0] == "reset", c.resets);
    }
    gGraphics2DLog = {};
}

TEST_F(DeviceFixture, SaveWritesTheEncodedImageOrLeavesTheTargetAlone)
{
    TempDir dir;
    auto target = dir.Write("out.png", std::string_view("old bytes"));
    Graphics2DTexture texture;
    // Only format 3 has bytes; asking for any other format makes the recording backend refuse.
    record.encodings[3] = {1, 2, 3};

    // Nothing is bound yet, so the save fails.
    auto unbound = device.SaveTextureToFile(dir.WPath("out.png"), 3);
    EXPECT_FALSE(unbound.ok);
    device.BindTexture(&texture);
    auto refused = device.SaveTextureToFile(dir.WPath("out.png"), 2);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.reason, "cannot encode");
    EXPECT_EQ(testing_support::ReadAll(target), testing_support::Bytes("old bytes"));

    auto saved = device.SaveTextureToFile(dir.WPath("out.png"), 3);
    EXPECT_TRUE(saved.ok) << saved.reason;
    EXPECT_EQ(testing_support::ReadAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
    // The directory holds only the target, so the atomic write left no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";

    // A path into a folder that does not exist cannot be written.
    auto noFolder = device.SaveTextureToFile(dir.WPath("missing/out.png"), 3);
    EXPECT_FALSE(noFolder.ok);
}

TEST(Graphics2DDeviceWithoutBackend, ReportsRatherThanDraws)
{
    Graphics2DDevice device;
    // With no backend the draw still empties the list, and the other calls report failure instead
    // of drawing.
    device.DrawPoint(1, 1, 1);
    EXPECT_TRUE(device.VertexList().empty());
    EXPECT_EQ(device.RecoverLostDevice(), 0);
    EXPECT_EQ(device.EndSceneAndPresent(), Graphics2DPresent::kFailed);
    EXPECT_FALSE(device.SaveTextureToFile(W(u"x.png"), 3).ok);
    EXPECT_FALSE(device.LoadTexture(W(u"x.dds")).reason.empty());
    device.Clear(20, 1, 2, 3);
    // Alpha 20 is 0x14, so the colour is stored even with nothing to clear.
    EXPECT_EQ(device.ClearColour(), 0x14010203u);
}

} // namespace
