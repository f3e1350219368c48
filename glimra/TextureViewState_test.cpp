/*
 * Checks the view state, export naming, header readers and localised texts with table-driven gtest
 * cases. Each case builds a fresh TextureViewState, so no case sees another's presses or flags.
 * The 512-pixel square client makes every client pixel four back-buffer units, which the expected
 * centres rely on. DdsHead builds DDS headers from sides, a mip count and a FourCC, and
 * RecordingBackend stands behind the device so that a loaded sprite has a size to scale by.
 */
#include "TextureViewState.h"
#include "DdsHead_test.h"

#include "RecordingBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr int kClient = 512;  // a 512 x 512 client area: one pixel is four back-buffer units

TEST(TextureViewState, LeftDragPansEvenPastTheWindowEdge)
{
    TextureViewState s;
    Graphics2DSprite sprite;
    // With textureLoaded false the press changes nothing, which is the cue to ask for a file
    // instead.
    EXPECT_FALSE(PressLeft(s, {100, 100}, kClient, kClient)) << "no texture: the press asks for a file";
    EXPECT_FALSE(s.panning);

    s.textureLoaded = true;
    ASSERT_TRUE(PressLeft(s, {100, 100}, kClient, kClient));
    // A captured drag reports coordinates left of and above the client area as negative.
    MoveMouse(s, {-20, -5}, kClient, kClient);
    PlaceSprite(s, sprite);
    // Pressed at 400 units and moved to -80, the centre moves by -480 from 1024; in y, -20 - 400
    // gives -420.
    EXPECT_FLOAT_EQ(s.centreX, 1024 - 120 * 4);
    EXPECT_FLOAT_EQ(s.centreY, 1024 - 105 * 4);
    EXPECT_EQ(sprite.Position(), std::make_pair(1024 - 480, 1024 - 420));

    ReleaseLeft(s);
    // After the release the cursor still moves, yet PlaceSprite leaves the centre where the pan
    // ended.
    MoveMouse(s, {300, 300}, kClient, kClient);
    PlaceSprite(s, sprite);
    EXPECT_FLOAT_EQ(s.centreX, 1024 - 480) << "released: the centre stays";
}

TEST(TextureViewState, RightDragTurnsHalfADegreePerPixel)
{
    struct Case {
        int dx;
        float angle;
        int whole;
    };
    // Each case gives dx pixels right, the angle at half a degree a pixel, and the whole degrees
    // the sprite gets. The 30-pixel vertical move only marks the drag; it does not turn.
    const Case cases[] = {{180, 90, 90}, {720, 360, 360}, {3, 1.5f, 1}, {-3, -1.5f, -1}};
    for (const Case& c : cases) {
        TextureViewState s;
        Graphics2DSprite sprite;
        PressRight(s, {200, 10});
        MoveMouse(s, {200 + c.dx, 40}, kClient, kClient);
        EXPECT_FLOAT_EQ(s.angle, c.angle) << c.dx;
        PlaceSprite(s, sprite);
        EXPECT_EQ(sprite.Angle(), c.whole) << c.dx;
        // The release ends a drag, not a click, so the angle is kept, and the later move without
        // the button changes nothing.
        ReleaseRight(s);
        MoveMouse(s, {0, 0}, kClient, kClient);
        EXPECT_FLOAT_EQ(s.angle, c.angle) << "released: the angle stays";
    }
}

TEST(TextureViewState, RightButtonMakesAClickOnlyWhenItStaysNearItsPress)
{
    struct Case {
        const char* what;
        std::vector<ClientPoint> moves;
        bool click;
        float angle;
    };
    // Pressed at (200, 100) with a slop of 2 pixels each way; the angle starts at 10.
    const Case cases[] = {
        {"no move", {}, true, 10},
        {"a jitter within the slop keeps the angle", {{202, 98}}, true, 10},
        {"a turn", {{260, 100}}, false, 40},
        {"down the window only", {{200, 140}}, false, 10},
        {"out and back again", {{240, 100}, {200, 100}}, false, 10},
        {"just past the slop", {{203, 100}}, false, 11.5f},
    };
    // A turn of 60 pixels gives 30 degrees. Just past the slop, 3 pixels give 11.5, which stays
    // because the release is no click. The jitter turns to 11, and the click restores 10.
    for (const Case& c : cases) {
        TextureViewState s;
        s.angle = 10;
        PressRight(s, {200, 100}, {2, 2});
        for (ClientPoint p : c.moves)
            MoveMouse(s, p, kClient, kClient);
        EXPECT_EQ(ReleaseRight(s), c.click) << c.what;
        EXPECT_FLOAT_EQ(s.angle, c.angle) << c.what;
        EXPECT_FALSE(s.rotating) << c.what;
    }
    TextureViewState s;
    EXPECT_FALSE(ReleaseRight(s)) << "a release without its press is no click";
}

TEST(TextureViewState, OnlyWhatChangesThePictureOwesAFrame)
{
    struct Case {
        const char* what;
        void (*act)(TextureViewState&);
        bool due;
    };
    // Each case starts with textureLoaded true and frameDue cleared, so only the act can set it; a
    // plain move, a left press and a right click leave the picture as it was.
    const Case cases[] = {
        {"a move over the window", [](TextureViewState& s) { MoveMouse(s, {30, 30}, kClient, kClient); }, false},
        {"a left press", [](TextureViewState& s) { PressLeft(s, {30, 30}, kClient, kClient); }, false},
        {"a pan", [](TextureViewState& s) {
             PressLeft(s, {30, 30}, kClient, kClient);
             MoveMouse(s, {40, 30}, kClient, kClient);
         }, true},
        {"a turn", [](TextureViewState& s) {
             PressRight(s, {30, 30});
             MoveMouse(s, {80, 30}, kClient, kClient);
         }, true},
        {"a right click", [](TextureViewState& s) {
             PressRight(s, {30, 30});
             ReleaseRight(s);
         }, false},
        {"a wheel step", [](TextureViewState& s) { TurnWheel(s, 120); }, true},
        {"a double click", [](TextureViewState& s) { ResetView(s); }, true},
    };
    for (const Case& c : cases) {
        TextureViewState s;
        s.textureLoaded = true;
        s.frameDue = false;
        c.act(s);
        EXPECT_EQ(s.frameDue, c.due) << c.what;
    }
}

TEST(TextureViewState, WheelZoomsWithoutBoundsAndDoubleClickResets)
{
    TextureViewState s;
    // Ten steps of -0.1 from 1 reach 0 only within float rounding, hence EXPECT_NEAR; five more go
    // to -0.5 with no floor.
    for (int i = 0; i < 10; ++i)
        TurnWheel(s, -120);
    EXPECT_NEAR(s.zoomX, 0, 1e-5);
    for (int i = 0; i < 5; ++i)
        TurnWheel(s, -120);
    EXPECT_NEAR(s.zoomY, -0.5, 1e-5);
    TurnWheel(s, 120);
    EXPECT_NEAR(s.zoomX, -0.4, 1e-5);
    // A delta of 0 is not positive, so it zooms out like a step toward the user, from -0.4 back to
    // -0.5.
    TurnWheel(s, 0);  // not away from the user
    EXPECT_NEAR(s.zoomX, -0.5, 1e-5);

    s.angle = 33;
    s.centreX = 5;
    // The reset restores angle, centre and zoom however far they had moved.
    ResetView(s);
    EXPECT_EQ(s.angle, 0);
    EXPECT_EQ(s.centreX, 1024);
    EXPECT_EQ(s.zoomX, 1);
}

TEST(TextureViewState, LargerSideSpansTheBackBuffer)
{
    RecordingBackend::Record record;
    // a.dds is recorded with 100 and 60 for the sprite to load.
    record.files[u"a.dds"] = {100, 60};
    Graphics2DDevice device;
    device.UseBackend(std::make_unique<RecordingBackend>(record));
    Graphics2DSprite sprite;
    ASSERT_TRUE(sprite.Load(device, W(u"a.dds"), 1, 1));
    TextureViewState s;
    s.zoomX = s.zoomY = 0.5f;
    PlaceSprite(s, sprite);
    // At zoom 0.5 the x scale is 2048 / 100 * 0.5 = 10.24, and the test requires the y axis to get
    // the same scale.
    EXPECT_FLOAT_EQ(sprite.Scale().first, 2048.0f / 100 * 0.5f);
    EXPECT_EQ(sprite.Scale().first, sprite.Scale().second);

    Graphics2DSprite empty;  // nothing loaded: no scale from a zero size
    PlaceSprite(s, empty);
    EXPECT_EQ(empty.Scale(), std::make_pair(1.0f, 1.0f));
}

TEST(TextureExport, ProposedNameTakesTheFileNamesExtension)
{
    struct Case {
        std::u16string_view shown;
        std::string_view ext;
        std::u16string_view proposed;
    };
    const Case cases[] = {
        {u"C:\\tex\\wall.dds", "png", u"C:\\tex\\wall.png"},
        {u"C:\\tex\\wall.d.dds", "bmp", u"C:\\tex\\wall.d.bmp"},
        {u"C:\\mod.v2\\wall", "jpg", u"C:\\mod.v2\\wall.jpg"},  // the folder's dot stays
        {u"C:\\mod.v2\\wall.", "jpg", u"C:\\mod.v2\\wall.jpg"},
        {u"wall", "tga", u"wall.tga"},
        {u"", "bmp", u"bmp"},  // nothing shown yet
    };
    // The folder cases check that only a dot after the last backslash is replaced; the empty path
    // returns the bare extension with no dot.
    for (const Case& c : cases)
        EXPECT_EQ(ProposedExportName(c.shown, c.ext), c.proposed);
}

TEST(TextureExport, ADdsExportedAsDdsIsProposedAFreeNameBesideIt)
{
    std::set<std::u16string> present{u"C:\\tex\\wall.dds", u"C:\\tex\\wall (2).dds"};
    const auto exists = [&](std::u16string_view name) { return present.count(std::u16string(name)) > 0; };
    // wall.dds and wall (2).dds both exist, so the search moves on to (3).
    EXPECT_EQ(ProposedExportName(u"C:\\tex\\wall.dds", "dds", exists), u"C:\\tex\\wall (3).dds");
    // Without an exists callback the first candidate, (2), is returned, with the extension written
    // as given, in lower case.
    EXPECT_EQ(ProposedExportName(u"C:\\tex\\WALL.DDS", "dds"), u"C:\\tex\\WALL (2).dds");  // names compare case-blind
    // Here the proposal differs from the shown path, so exists is not asked.
    EXPECT_EQ(ProposedExportName(u"C:\\tex\\wall.dds", "png", exists), u"C:\\tex\\wall.png");
}

TEST(TextureOpenText, ReasonsInTheCodePagesLanguage)
{
    // 1252 is neither 936 nor 950, so it gets English.
    EXPECT_EQ(CannotOpenTextureText(u"C:\\a", u"why", 1252), u"Cannot open \"C:\\a\": why.");
    EXPECT_EQ(CannotOpenTextureText(u"C:\\a", u"why", 936), u"无法打开 \"C:\\a\"：why。");
    EXPECT_EQ(TextureOpenProblemText(TextureOpenProblem::Folder, 936), "这是一个文件夹，不是纹理");
    EXPECT_EQ(Dx10TextureText("BC5 (DXGI 83)", 936), "这是格式为 BC5 (DXGI 83) 的 DX10 纹理，无法用 Direct3D 9 显示");
    EXPECT_EQ(Dx10TextureText("BC4 (DXGI 80)", 950), "這是格式為 BC4 (DXGI 80) 的 DX10 紋理，無法用 Direct3D 9 顯示");
    EXPECT_EQ(TextureOpenProblemText(TextureOpenProblem::NotATexture, 1252), "it is not a texture Glimra can show");
}

// A PNG's IHDR gives its bit depth at byte 24: 16 bits a sample is named, whatever the
// colour type; any other depth, a cut header or another file is not.
TEST(TextureOpenText, A16BitPngIsNamedInTheCodePagesLanguage)
{
    const auto png = [](std::uint8_t depth, std::uint8_t colourType) {
        std::vector<std::uint8_t> head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                          0, 0, 0, 16, 0, 0, 0, 16, depth, colourType, 0, 0, 0};
        return head;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> head;
        std::uint32_t codePage;
        std::string name;
    };
    // Each broken head comes from a valid 16-bit one with one change: the signature, the chunk
    // type, or the length, where 24 bytes leave no depth byte.
    std::vector<std::uint8_t> jpeg = png(16, 6);
    jpeg[1] = 'J';
    std::vector<std::uint8_t> otherChunk = png(16, 6);
    otherChunk[12] = 'X';
    std::vector<std::uint8_t> cut = png(16, 6);
    cut.resize(24);
    const Case cases[] = {
        {"16-bit RGBA", png(16, 6), 1252, "16-bit PNG"},
        {"16-bit grey", png(16, 0), 936, "16 位 PNG"},
        {"16-bit RGB", png(16, 2), 950, "16 位元 PNG"},
        {"8-bit RGBA", png(8, 6), 1252, ""},
        {"cut before the depth", cut, 1252, ""},
        {"not a PNG", jpeg, 1252, ""},
        {"no IHDR first", otherChunk, 1252, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PngFormatName(c.head, c.codePage), c.name) << c.what;
    EXPECT_EQ(ImageFormatText("16-bit PNG", 1252), "it is a 16-bit PNG image, which Glimra cannot show");
    EXPECT_EQ(ImageFormatText("16 位 PNG", 936), "这是 16 位 PNG 图像，Glimra 无法显示");
    EXPECT_EQ(ImageFormatText("16 位元 PNG", 950), "這是 16 位元 PNG 圖像，Glimra 無法顯示");
}

TEST(TextureOpenText, TheDx10HeaderIsToldFromItsFourCc)
{
    std::vector<std::uint8_t> head(128);
    std::memcpy(head.data(), "DDS ", 4);
    std::memcpy(head.data() + 84, "DX10", 4);
    EXPECT_TRUE(IsDx10Dds(head));
    std::memcpy(head.data() + 84, "DXT1", 4);
    EXPECT_FALSE(IsDx10Dds(head));
    // 87 bytes end one byte short of the FourCC field, so even a DX10 head is rejected.
    EXPECT_FALSE(IsDx10Dds(std::span(head).first(87)));
}

TEST(TextureOpenText, DX10FormatsAreNamed)
{
    const std::pair<std::uint32_t, const char*> cases[] = {
        {80, "BC4 (DXGI 80)"}, {81, "signed BC4 (DXGI 81)"}, {83, "BC5 (DXGI 83)"}, {82, "BC5 typeless (DXGI 82)"},
        {99, "BC7 sRGB (DXGI 99)"}, {95, "BC6H (DXGI 95)"}, {28, "DXGI 28"}, {0xFFFFFFFF, "DXGI 4294967295"},
    };
    std::vector<std::uint8_t> head(148);
    for (const auto& [dxgi, name] : cases) {
        std::memcpy(head.data() + 128, &dxgi, 4);
        EXPECT_EQ(Dx10FormatName(head), name);
    }
    EXPECT_EQ(Dx10FormatName(std::span(head).first(131)), "DXGI ?") << "the file ends inside the word";
}


TEST(DdsFacts, HeaderSizeLevelsAndFormat)
{
    DdsFacts d = ReadDdsFacts(DdsHead(65536, 65536, 0, "DXT1"));
    EXPECT_TRUE(d.isDds);
    EXPECT_EQ(d.width, 65536u);
    EXPECT_EQ(d.height, 65536u);
    EXPECT_EQ(d.levels, 1u) << "no mipmap count given";
    EXPECT_EQ(d.fourCc, FourCc("DXT1"));
    d = ReadDdsFacts(DdsHead(64, 32, 7, nullptr, 0, 0, 0));
    EXPECT_EQ(d.levels, 7u);
    EXPECT_EQ(d.fourCc, 0u) << "uncompressed";
    EXPECT_EQ(d.bitsPerPixel, 0u) << "none given";
    EXPECT_TRUE(d.plain2d);
    auto unflagged = DdsHead(64, 32, 7, nullptr, 0, 0, 0);
    // Byte 10 holds the flag bits that include the mipmap count's, and with it cleared the count
    // is still read as 7.
    unflagged[10] = 0;  // the flags without the mipmap count's
    EXPECT_EQ(ReadDdsFacts(unflagged).levels, 7u) << "D3DX reads the count all the same";
    auto volume = DdsHead(8, 8, 4, "DXT1");
    // Offset 24 is the depth read for volumes. Byte 114 is the third byte of caps2 at 112, so 0x20
    // there is the 0x200000 volume bit.
    volume[24] = 32;
    volume[114] = 0x20;  // caps2: a volume
    EXPECT_FALSE(ReadDdsFacts(volume).plain2d);
    EXPECT_EQ(ReadDdsFacts(volume).depth, 32u);
    const auto head = DdsHead(4, 4, 0, "ATI2");
    // 127 bytes are one short of the 128 that ReadDdsFacts needs.
    EXPECT_FALSE(ReadDdsFacts(std::span(head).first(127)).isDds);
    auto png = DdsHead(4, 4, 0, "ATI2");
    std::memcpy(png.data(), "\x89PNG", 4);
    // A wrong magic in an otherwise whole header is not a DDS.
    EXPECT_FALSE(ReadDdsFacts(png).isDds);
}

TEST(DdsFacts, TwoChannelBlocksAndTheirWholeLevels)
{
    EXPECT_EQ(TwoChannelBlockBytes(FourCc("ATI1")), 8);
    EXPECT_EQ(TwoChannelBlockBytes(FourCc("ATI2")), 16);
    EXPECT_EQ(TwoChannelBlockBytes(FourCc("DXT5")), 0);
    struct Case {
        std::uint32_t width, height, mips;
        int blockBytes;
        std::uint64_t data;
        std::uint32_t whole;
    };
    // 16 x 8 in BC5: 4 x 2 blocks of 16 bytes, then 2 x 1, 1 x 1, 1 x 1 (4 x 1 rounds up).
    const Case cases[] = {
        {16, 8, 5, 16, 128 + 32 + 16 + 16 + 16, 5},
        {16, 8, 9, 16, 128 + 32 + 16 + 16 + 16, 5},  // a count past the 1 x 1 level stops there
        {16, 8, 5, 16, 128 + 32 + 16, 3},
        {16, 8, 0, 16, 127, 0},                      // not even the top level
        {6, 3, 1, 8, 16, 1},                         // sides that are no multiple of 4
        {65536, 65536, 1, 8, 1024, 0},
    };
    // Every case reads an ATI2 head, but blockBytes is passed separately, so the 6 x 3 case uses
    // 8-byte blocks. The 65536-pixel case needs 16384 x 16384 x 8 bytes, far more than 1024, so no
    // level is whole.
    for (const Case& c : cases) {
        DdsFacts d = ReadDdsFacts(DdsHead(c.width, c.height, c.mips, "ATI2"));
        EXPECT_EQ(WholeBlockLevels(d, c.blockBytes, c.data), c.whole) << c.width << "x" << c.height << " " << c.data;
    }
}

TEST(TextureOpenText, NamesTheFormatAndTheSizeItCannotShow)
{
    EXPECT_EQ(DdsFormatName(FourCc("ATI2")), "BC5 (ATI2)");
    EXPECT_EQ(DdsFormatName(FourCc("ATI1")), "BC4 (ATI1)");
    EXPECT_EQ(DdsFormatName(FourCc("YUY2")), "YUY2");
    // 0x71 has a printable first byte but zero bytes after it, so the whole code shows as hex.
    EXPECT_EQ(DdsFormatName(0x00000071), "0x00000071");
    EXPECT_EQ(TextureFormatText("BC5 (ATI2)", true, 1252),
              "it is a BC5 (ATI2) texture, which this graphics device cannot show");
    EXPECT_EQ(TextureFormatText("YUY2", false, 1252), "it is a DDS texture in the format YUY2, which Glimra cannot show");
    // Only the presence of the name is checked in the Chinese text.
    EXPECT_NE(TextureFormatText("BC5 (ATI2)", true, 936).find("BC5 (ATI2)"), std::string::npos);
    EXPECT_EQ(TextureTooLargeText(65536, 65536, 16384, 16384, 1252),
              "its header claims 65536 x 65536 pixels, more than this graphics device can show (at most 16384 x 16384)");
    EXPECT_NE(TextureTooLargeText(65536, 65536, 16384, 16384, 950).find("65536 x 65536"), std::string::npos);
}

TEST(TextureOpenText, TheEmptyWindowSaysWhatToDoOrWhyNothingShows)
{
    // An empty path gives the open hint, whatever the failure says.
    EXPECT_EQ(ViewerHintText(u"", u"", 1252), u"Click here to open a texture.\nRight-click for the menu (Open, Export).");
    EXPECT_EQ(ViewerHintText(u"C:\\big.dds", u"too big", 1252),
              u"Cannot open \"C:\\big.dds\": too big.\nClick here to open another texture.");
    EXPECT_EQ(ViewerHintText(u"C:\\a.dds", u"why", 936), u"无法打开 \"C:\\a.dds\"：why。\n单击此处打开另一个纹理。");
}

TEST(TextureExport, FormatTableAndFilters)
{
    EXPECT_EQ(kTextureExportFormatTable[4].extension, "dds");
    EXPECT_EQ(kTextureExportFormatTable[8].menuText, "PFM");
    std::string menu;
    for (int index : kExportMenuOrder)
        menu += std::string(kTextureExportFormatTable[std::size_t(index)].menuText) + " ";
    // The menu lists DDS first, then the other formats in table order.
    EXPECT_EQ(menu, "DDS BMP JPG TGA PNG PPM DIB HDR PFM ");
    EXPECT_EQ(ExportFilter("png"), u"PNG|*.png");
}

} // namespace
