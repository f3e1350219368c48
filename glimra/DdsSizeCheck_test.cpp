/*
 * Tests of the DDS size check, each built on hand-made headers from DdsHead and read back through
 * ReadDdsFacts. Cases run from the level count alone, to a header against a count of data bytes
 * (CheckDdsSize), to whole files of real bytes (CheckTextureFileSize) whose refusal or
 * load-failure text is compared word for word. Most tests are tables of cases looped over, each
 * failure tagged with the case's description. One test checks that sizes no file can hold
 * saturate, and the last checks the texts in code pages 1252, 936 and 950.
 */
#include "DdsSizeCheck.h"
#include "DdsHead_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

// Failures name the fault.
void PrintTo(DdsFault fault, std::ostream* out)
{
    // Indexed by int(fault), so the names must stay in the order DdsFault declares its values; a
    // new fault needs its name here too, or the index runs past the array.
    static constexpr const char* kNames[] = {"None",     "Empty",   "EndsInHeader", "NoSide",
                                             "CutShort", "TooDeep", "TooManyLevels"};
    *out << kNames[int(fault)];
}

namespace {

TEST(DdsSizeCheck, MostLevelsGoDownToOneByOne)
{
    EXPECT_EQ(MostMipLevels(1, 1), 1u);
    // 64 halves six times before it reaches 1 (32, 16, 8, 4, 2, 1), which gives 7 levels counting
    // the top.
    EXPECT_EQ(MostMipLevels(64, 64), 7u);
    // Halving floors: 65 goes to 32, 16, 8, 4, 2 and 1, so it counts the same 7 levels as 64.
    EXPECT_EQ(MostMipLevels(65, 1), 7u);
    EXPECT_EQ(MostMipLevels(16, 8), 5u);
    // Sides of 0 are raised to 1 by the max with 1u, so the loop never runs and the count stays at
    // 1.
    EXPECT_EQ(MostMipLevels(0, 0), 1u);
    // 0xFFFFFFFF needs 31 halvings to reach 1, so 32 is the highest count any sides can give, the
    // bound the fuzz target checks.
    EXPECT_EQ(MostMipLevels(0xFFFFFFFF, 1), 32u);
    EXPECT_EQ(MostMipLevels(4, 4, 64), 7u) << "a volume's depth counts";
}

// 64 x 64 in DXT1: 2,048 bytes of blocks at the top, the chain of 7 levels 2,744.
TEST(DdsSizeCheck, HeaderAgainstTheBytesAfterIt)
{
    // A mipmap count of 0 leaves the header's mipmap flag off; the cases expect such a texture to
    // load as 1 level.
    constexpr std::uint32_t kNone = 0;
    const auto cut = DdsFault::CutShort, many = DdsFault::TooManyLevels, fine = DdsFault::None,
               noSide = DdsFault::NoSide, deep = DdsFault::TooDeep;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> head;
        std::uint64_t data;
        DdsFault fault;
        std::uint32_t levels;  // to load, when fine
        bool pixelsMissing;
    };
    // The volume cases rest on MostMipLevels(4, 4, 64) being 7, so 7 levels is no excess. The top
    // level is 64 slices of one 8-byte block, so 8 * 63 bytes lacks a slice (TooDeep), and the
    // chain is 8 * (64 + 32 + 16 + 8 + 4 + 2 + 1) = 8 * 127. For YUY2 3 x 1, pairs across are (3 +
    // 1) / 2 = 2 of 4 bytes, so 8 > 7 bytes. 2736 is the 7-level chain less the 8-byte last level.
    // A cube map is never mended, whatever its data.
    const Case cases[] = {
        {"one level, whole", DdsHead(64, 64, kNone, "DXT1"), 2048, fine, 1, false},
        {"one level, a byte short", DdsHead(64, 64, kNone, "DXT1"), 2047, cut, 0, false},
        {"the header and 100 bytes", DdsHead(64, 64, kNone, "DXT1"), 100, cut, 0, false},
        {"seven levels, whole", DdsHead(64, 64, 7, "DXT1"), 2744, fine, 7, false},
        {"seven levels, the last a byte short", DdsHead(64, 64, 7, "DXT1"), 2743, fine, 7, true},
        {"8 levels over one", DdsHead(64, 64, 8, "DXT1"), 2048, many, 0, false},
        {"8 levels over all seven", DdsHead(64, 64, 8, "DXT1"), 2744, fine, 7, false},
        {"8 levels over six", DdsHead(64, 64, 8, "DXT1"), 2736, many, 0, false},
        {"100 levels over one", DdsHead(64, 64, 100, "DXT1"), 2048, many, 0, false},
        {"65536 levels over one", DdsHead(64, 64, 65536, "DXT1"), 2048, many, 0, false},
        {"0xFFFFFFFF levels over one", DdsHead(64, 64, 0xFFFFFFFF, "DXT1"), 2048, many, 0, false},
        {"100 levels over all seven", DdsHead(64, 64, 100, "DXT1"), 2744, fine, 7, false},
        {"0xFFFFFFFF levels over all seven", DdsHead(64, 64, 0xFFFFFFFF, "DXT1"), 2744, fine, 7, false},
        {"100 levels, the top cut short", DdsHead(64, 64, 100, "DXT1"), 100, cut, 0, false},
        {"a cube map claiming 100 levels", DdsHead(64, 64, 100, "DXT1", 0xFE00), 1 << 20, many, 0, false},
        {"a volume 4 x 4 x 64 of 7 levels", DdsHead(4, 4, 7, "DXT1", 0x200000, 64), 1 << 20, fine, 7, false},
        // 4 x 4 x 64: 64 slices of 8 bytes at the top, then 32, 16, 8, 4, 2, 1 slices below.
        {"a volume of 7 levels, whole", DdsHead(4, 4, 7, "DXT1", 0x200000, 64), 8 * 127, fine, 7, false},
        {"a volume of 7 levels, its last slice short", DdsHead(4, 4, 7, "DXT1", 0x200000, 64), 8 * 127 - 1, fine, 7, true},
        {"a volume without its top level's last slice", DdsHead(4, 4, 7, "DXT1", 0x200000, 64), 8 * 63, deep, 0, false},
        {"a volume claiming a depth of 0xFFFFFFFF", DdsHead(4, 4, 1, "DXT1", 0x200000, 0xFFFFFFFF), 1 << 20, deep, 0, false},
        {"a volume of one slice, cut in it", DdsHead(4, 4, 1, "DXT1", 0x200000, 1), 7, cut, 0, false},
        // Cube maps: a chain for each face the header names.
        {"a cube map of six faces, whole", DdsHead(64, 64, 7, "DXT1", 0xFE00), 6 * 2744, fine, 7, false},
        {"a cube map of six faces, a byte short", DdsHead(64, 64, 7, "DXT1", 0xFE00), 6 * 2744 - 1, fine, 7, true},
        {"a cube map naming two faces, whole", DdsHead(64, 64, 7, "DXT1", 0x0600 | 0x0800), 2 * 2744, fine, 7, false},
        {"BC5 16 x 8 claiming all levels", DdsHead(16, 8, 0xFFFFFFFF, "ATI2"), 128, many, 0, false},
        {"32-bit colour, whole", DdsHead(64, 64, kNone, nullptr), 64 * 64 * 4, fine, 1, false},
        {"32-bit colour, a byte short", DdsHead(64, 64, kNone, nullptr), 64 * 64 * 4 - 1, cut, 0, false},
        {"YUY2 3 x 1 takes two pairs", DdsHead(3, 1, kNone, "YUY2"), 7, cut, 0, false},
        {"an unknown FourCC: no size known", DdsHead(64, 64, kNone, "ZZZZ"), 0, fine, 1, false},
        {"an unknown FourCC claiming 100 levels", DdsHead(64, 64, 100, "ZZZZ"), 1 << 20, many, 0, false},
        {"a width of 0", DdsHead(0, 64, kNone, "DXT1"), 2048, noSide, 0, false},
        {"a height of 0 over no data", DdsHead(64, 0, kNone, nullptr), 0, noSide, 0, false},
    };
    for (const Case& c : cases) {
        // Only the 128-byte header is built; the data is just a count, so no pixel bytes are
        // needed.
        const DdsSizeCheck check = CheckDdsSize(ReadDdsFacts(c.head), c.data);
        EXPECT_EQ(check.fault, c.fault) << c.what;
        // On a fault CheckDdsSize returns before it sets pixelsMissing, so levels and
        // pixelsMissing are compared only for cases that pass.
        if (c.fault == fine) {
            EXPECT_EQ(check.levels, c.levels) << c.what;
            EXPECT_EQ(check.pixelsMissing, c.pixelsMissing) << c.what;
        }
    }
    // mostLevels is set before any early return, so it is reported even with the TooManyLevels
    // refusal.
    EXPECT_EQ(CheckDdsSize(ReadDdsFacts(DdsHead(64, 64, 100, "DXT1")), 2048).mostLevels, 7u);
}

// Damaged files, each told for what is wrong with it rather than for its format or a device
// failure. A file whose pixels run short past the top level of its first face is left for D3DX
// to judge (it may take what is there); its failure is told as the file ending early. A layout
// of colour masks D3DX does not read is told by its bit count and masks.
TEST(DdsSizeCheck, DamagedFilesAreToldWhatIsWrongWithThem)
{
    // Pads a header with data bytes of 0x5A; the check reads only their count, never their values.
    const auto file = [](std::vector<std::uint8_t> head, std::size_t data) {
        head.resize(head.size() + data, 0x5A);
        return head;
    };
    // Truncates a built file to size bytes, for files that end inside their header or right after
    // it.
    const auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    constexpr std::uint32_t kCube = 0xFE00, kVolume = 0x200000;
    constexpr const char* kArgb = nullptr;
    // DXT1 256 x 256 is 64 x 64 blocks of 8 bytes, 32,768 bytes; A8R8G8B8 is 4 bytes a pixel.
    constexpr std::size_t kDxt1Face = 256 * 256 / 2, kArgbFace = 256 * 256 * 4;
    const std::string cutShort = "the file ends before its pixels do";
    const std::vector<std::uint8_t> dxt1 = file(DdsHead(256, 256, 0, "DXT1"), kDxt1Face);
    // 4 x 4 BC7 behind the DX10 header (format 98, a 2D texture of one).
    std::vector<std::uint8_t> dx10 = DdsHead(4, 4, 0, "DX10");
    // Each word is below 256, so its low byte followed by three zeros is its little-endian form.
    // The five words bring the header to 148 bytes, and the 16 bytes after them hold one 4 x 4
    // block of BC7.
    for (std::uint32_t word : {98u, 3u, 0u, 1u, 0u})
        dx10.insert(dx10.end(), {std::uint8_t(word), 0, 0, 0});
    dx10.resize(dx10.size() + 16, 0x5A);
    // 256 x 256 in colour masks of this layout (pixel-format flags, bits per pixel, masks).
    const auto layout = [&](std::uint32_t flags, std::uint32_t bits, std::array<std::uint32_t, 4> masks) {
        // The data is sized from bits so that each layout case holds all its pixels and gets past
        // the size check to the format text.
        return file(WithLayout(DdsHead(256, 256, 0, kArgb), flags, bits, masks), 256 * 256 * bits / 8);
    };
    constexpr std::uint32_t kRgb = 0x40, kAlphaPixels = 0x1, kAlphaOnly = 0x2, kLuminance = 0x20000;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        DdsFault fault;
        bool pixelsMissing;
        // The refusal, or what a failure of D3DX on the file is told as; empty for files D3DX shows.
        std::string says;
    };
    // Only the bytes present are compared with the magic, so 3 bytes reading "DDS" already count
    // as a DDS that ends in its header. At exactly 128 or 148 bytes the header is whole and the
    // data is 0 bytes: the DXT1 top level needs 32,768 of them. The DX10 format's size is not
    // known, so only the file check's rule for a DX10 file of no data refuses 148 bytes, and 149
    // passes.
    const Case cases[] = {
        {"an empty file", {}, DdsFault::Empty, false, "the file is empty"},
        {"3 bytes of a DDS", cut(dxt1, 3), DdsFault::EndsInHeader, false,
         "the file ends inside its header, after 3 of its 128 bytes"},
        {"4 bytes of a DDS", cut(dxt1, 4), DdsFault::EndsInHeader, false,
         "the file ends inside its header, after 4 of its 128 bytes"},
        {"100 bytes of a DDS", cut(dxt1, 100), DdsFault::EndsInHeader, false,
         "the file ends inside its header, after 100 of its 128 bytes"},
        {"127 bytes of a DDS", cut(dxt1, 127), DdsFault::EndsInHeader, false,
         "the file ends inside its header, after 127 of its 128 bytes"},
        {"140 bytes of a DDS with the DX10 header", cut(dx10, 140), DdsFault::EndsInHeader, false,
         "the file ends inside its header, after 140 of its 148 bytes"},
        // The whole header and nothing after it: the pixels are missing, not the header.
        {"128 bytes of a DDS", cut(dxt1, 128), DdsFault::CutShort, false, cutShort},
        {"148 bytes of a DDS with the DX10 header", cut(dx10, 148), DdsFault::CutShort, false, cutShort},
        {"149 bytes of a DDS with the DX10 header", cut(dx10, 149), DdsFault::None, false, ""},
        {"24-bit RGB, masks no format has",
         layout(kRgb, 24, {0x0000F0, 0x00FF0F, 0xFF0000, 0}), DdsFault::None, false,
         "it is a DDS texture in the format 24-bit RGB (masks R 0x0000F0, G 0x00FF0F, B 0xFF0000), which Glimra "
         "cannot show"},
        {"16-bit RGB, masks that overlap", layout(kRgb, 16, {0xF000, 0x0FF0, 0x001F, 0}), DdsFault::None, false,
         "it is a DDS texture in the format 16-bit RGB (masks R 0xF000, G 0x0FF0, B 0x001F), which Glimra cannot show"},
        {"32-bit RGB with alpha, an alpha mask of 4 bits",
         layout(kRgb | kAlphaPixels, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x0F000000}), DdsFault::None, false,
         "it is a DDS texture in the format 32-bit RGB (masks R 0x00FF0000, G 0x0000FF00, B 0x000000FF, "
         "A 0x0F000000), which Glimra cannot show"},
        {"8-bit luminance of 4 bits", layout(kLuminance, 8, {0x0F, 0, 0, 0}), DdsFault::None, false,
         "it is a DDS texture in the format 8-bit luminance (mask L 0x0F), which Glimra cannot show"},
        // Alpha only: no alpha-pixels flag, and still the alpha mask is the layout.
        {"8-bit alpha of 4 bits", layout(kAlphaOnly, 8, {0, 0, 0, 0x0F}), DdsFault::None, false,
         "it is a DDS texture in the format 8-bit alpha (mask A 0x0F), which Glimra cannot show"},
        {"16-bit luminance with alpha", layout(kLuminance | kAlphaPixels, 16, {0x00F0, 0, 0, 0x0F00}), DdsFault::None,
         false, "it is a DDS texture in the format 16-bit luminance (masks L 0x00F0, A 0x0F00), which Glimra cannot show"},
        {"no pixel-format flags", layout(0, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}), DdsFault::None,
         false,
         "its header's pixel format has none of the flags that say how its pixels are laid out (FourCC, RGB, "
         "luminance, alpha)"},
        {"a DXT1 256 x 256 with a width of 0", file(DdsHead(0, 256, 0, "DXT1"), kDxt1Face), DdsFault::NoSide, false,
         "its header claims 0 x 256 pixels, and a texture has no side of 0"},
        {"an A8R8G8B8 256 x 256 with a width of 0", file(DdsHead(0, 256, 0, kArgb), kArgbFace), DdsFault::NoSide, false,
         "its header claims 0 x 256 pixels, and a texture has no side of 0"},
        {"a DXT1 cube map of 3 faces of 6", file(DdsHead(256, 256, 0, "DXT1", kCube), 3 * kDxt1Face),
         DdsFault::None, true, cutShort},
        {"a DXT1 cube map a byte short", file(DdsHead(256, 256, 0, "DXT1", kCube), 6 * kDxt1Face - 1),
         DdsFault::None, true, cutShort},
        {"an A8R8G8B8 cube map of 3 faces of 6", file(DdsHead(256, 256, 0, kArgb, kCube), 3 * kArgbFace),
         DdsFault::None, true, cutShort},
        {"an A8R8G8B8 cube map a byte short", file(DdsHead(256, 256, 0, kArgb, kCube), 6 * kArgbFace - 1),
         DdsFault::None, true, cutShort},
        {"a DXT1 volume claiming a depth of 0xFFFFFFFF", file(DdsHead(256, 256, 0, "DXT1", kVolume, 0xFFFFFFFF), 4 * kDxt1Face),
         DdsFault::TooDeep, false, "its header claims a depth of 4294967295 slices, more than the file holds"},
        {"an A8R8G8B8 volume claiming a depth of 0xFFFFFFFF",
         file(DdsHead(256, 256, 0, kArgb, kVolume, 0xFFFFFFFF), 4 * kArgbFace), DdsFault::TooDeep, false,
         "its header claims a depth of 4294967295 slices, more than the file holds"},
        {"a whole DXT1 cube map", file(DdsHead(256, 256, 0, "DXT1", kCube), 6 * kDxt1Face), DdsFault::None, false, ""},
        {"a whole A8R8G8B8 volume of 4 slices", file(DdsHead(256, 256, 0, kArgb, kVolume, 4), 4 * kArgbFace),
         DdsFault::None, false, ""},
        {"a whole DDS with the DX10 header", dx10, DdsFault::None, false, ""},
    };
    for (const Case& c : cases) {
        // The file's own bytes serve as the head, as a caller reads a file's first bytes.
        const DdsSizeCheck check = CheckTextureFileSize(c.bytes, c.bytes.size());
        EXPECT_EQ(check.fault, c.fault) << c.what;
        EXPECT_EQ(check.pixelsMissing, c.pixelsMissing) << c.what;
        const DdsFacts dds = ReadDdsFacts(c.bytes);
        // A refused file is told by its fault, one the check passes by what D3DX's failure would
        // be told as; an empty expected text means D3DX is meant to show the file, so no text is
        // compared.
        if (check.fault != DdsFault::None) {
            EXPECT_EQ(DdsRefusalText(check, dds, 1252), c.says) << c.what;
        } else if (!c.says.empty()) {
            // With pixelsMissing set, the text is the file ending early, whatever the format;
            // otherwise it names the pixel format.
            EXPECT_EQ(DdsLoadFailureText(check, dds, false, 1252), c.says) << c.what;
        }
    }
    // Files that only begin as a DDS does are left to D3DX, or are not a DDS at all.
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The first byte, 0x89, is not 'D', so no EndsInHeader, and ReadDdsFacts finds no DDS: the
    // default check, no fault, comes back.
    EXPECT_EQ(CheckTextureFileSize(png, png.size()).fault, DdsFault::None) << "not a DDS: left to D3DX";
    const std::vector<std::uint8_t> text{'D', 'D', 'T', ' ', 'x'};
    // The third byte differs from the magic, so these 5 bytes are not taken as a DDS ending in its
    // header.
    EXPECT_EQ(CheckTextureFileSize(text, text.size()).fault, DdsFault::None) << "a near miss of the magic";
}

TEST(DdsSizeCheck, SidesNoFileHoldsSaturateInsteadOfWrapping)
{
    // 128 bits is 16 bytes a pixel, the widest layout LayoutOf accepts.
    std::vector<std::uint8_t> head = DdsHead(0xFFFFFFFF, 0xFFFFFFFF, 32, nullptr);
    const std::uint32_t bits = 128;
    std::memcpy(&head[88], &bits, 4);
    const DdsFacts dds = ReadDdsFacts(head);
    // The top level alone, (2^32 - 1)^2 pixels of 16 bytes, passes 2^64, so Times gives the
    // maximum and Plus keeps it there.
    EXPECT_EQ(DdsChainBytes(dds, 32), std::numeric_limits<std::uint64_t>::max());
    // A wrapped top-level size would be small and let these bytes through; saturated, it still
    // exceeds them.
    EXPECT_EQ(CheckDdsSize(dds, std::numeric_limits<std::uint64_t>::max() - 1).fault, DdsFault::CutShort);
    // Counted in 64 bits, (0xFFFFFFFF + 3) / 4 is 0x40000000 blocks across, one block down, each
    // of 8 bytes.
    EXPECT_EQ(DdsChainBytes(ReadDdsFacts(DdsHead(0xFFFFFFFF, 1, 1, "DXT1")), 1), 0x40000000ull * 8);
}

TEST(DdsSizeCheck, TheTextsSayTheCountAndWhatTheSidesAllow)
{
    // Arguments are the claimed count, the sides, the most levels those sides allow, and the code
    // page: 1252 gives English, 936 simplified and 950 traditional Chinese, in UTF-8.
    EXPECT_EQ(TooManyLevelsText(100, 64, 64, 7, 1252),
              "its header claims 100 mipmap levels, but a 64 x 64 texture has at most 7");
    EXPECT_EQ(TooManyLevelsText(4294967295u, 16, 8, 5, 936),
              "其文件头声称有 4294967295 个 mipmap 级别，但 16 x 8 的纹理最多只有 5 个");
    EXPECT_EQ(TooManyLevelsText(100, 64, 64, 7, 950), "其檔頭宣稱有 100 個 mipmap 層級，但 64 x 64 的紋理最多只有 7 個");
    EXPECT_EQ(TextureCutShortText(936), "文件在像素数据结束之前就结束了");
    EXPECT_EQ(TextureNoSideText(0, 256, 936), "其文件头声称 0 x 256 像素，但纹理的边长不能为 0");
    EXPECT_EQ(TextureNoSideText(256, 0, 950), "其檔頭宣稱 256 x 0 像素，但紋理的邊長不能為 0");
    EXPECT_EQ(TextureTooDeepText(4294967295u, 936), "其文件头声称深度为 4294967295 层，超过文件所含的数据");
    EXPECT_EQ(TextureTooDeepText(64, 950), "其檔頭宣稱深度為 64 層，超過檔案所含的資料");
    EXPECT_EQ(TextureOpenProblemText(TextureOpenProblem::Empty, 936), "文件是空的");
    EXPECT_EQ(TextureOpenProblemText(TextureOpenProblem::Empty, 950), "檔案是空的");
    EXPECT_EQ(TextureEndsInHeaderText(100, 128, 936), "文件在文件头之内就结束了（只有 128 字节中的 100 字节）");
    EXPECT_EQ(TextureEndsInHeaderText(3, 148, 950), "檔案在檔頭之內就結束了（只有 148 位元組中的 3 位元組）");
    const DdsFacts rgb = ReadDdsFacts(WithLayout(DdsHead(4, 4, 0, nullptr), 0x40, 16, {0xF000, 0x0FF0, 0x001F, 0}));
    // A default check has pixelsMissing false, so the text falls through to the format name from
    // the masks.
    EXPECT_EQ(DdsLoadFailureText({}, rgb, false, 936),
              "这是格式为 16 位 RGB（掩码 R 0xF000、G 0x0FF0、B 0x001F） 的 DDS 纹理，Glimra 无法显示");
    // With creating true the same format is told as one the graphics card cannot show, not Glimra.
    EXPECT_EQ(DdsLoadFailureText({}, rgb, true, 950),
              "這是 16 位元 RGB（遮罩 R 0xF000、G 0x0FF0、B 0x001F） 紋理，此顯示卡無法顯示");
    // Told when the pixel format has no flag that gives a layout, so no format name can be built.
    EXPECT_EQ(TextureNoLayoutText(936), "其文件头的像素格式没有任何说明像素布局的标志（FourCC、RGB、亮度、Alpha）");
}

} // namespace
