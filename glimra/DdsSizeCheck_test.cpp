#include "DdsSizeCheck.h"
#include "DdsHead_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

TEST(DdsSizeCheck, MostLevelsGoDownToOneByOne)
{
    EXPECT_EQ(MostMipLevels(1, 1), 1u);
    EXPECT_EQ(MostMipLevels(64, 64), 7u);
    EXPECT_EQ(MostMipLevels(65, 1), 7u);
    EXPECT_EQ(MostMipLevels(16, 8), 5u);
    EXPECT_EQ(MostMipLevels(0, 0), 1u);
    EXPECT_EQ(MostMipLevels(0xFFFFFFFF, 1), 32u);
    EXPECT_EQ(MostMipLevels(4, 4, 64), 7u) << "a volume's depth counts";
}

// 64 x 64 in DXT1: 2,048 bytes of blocks at the top, the chain of 7 levels 2,744.
TEST(DdsSizeCheck, HeaderAgainstTheBytesAfterIt)
{
    constexpr std::uint32_t kNone = 0;
    const auto cut = DdsFault::CutShort, many = DdsFault::TooManyLevels, fine = DdsFault::None;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> head;
        std::uint64_t data;
        DdsFault fault;
        std::uint32_t levels;  // to load, when fine
        bool levelsMissing;
    };
    const Case cases[] = {
        {"one level, whole", DdsHead(64, 64, kNone, "DXT1"), 2048, fine, 1, false},
        {"one level, a byte short", DdsHead(64, 64, kNone, "DXT1"), 2047, cut, 0, false},
        {"the header and 100 bytes", DdsHead(64, 64, kNone, "DXT1"), 100, cut, 0, false},
        {"seven levels, whole", DdsHead(64, 64, 7, "DXT1"), 2744, fine, 7, false},
        {"seven levels, the last a byte short", DdsHead(64, 64, 7, "DXT1"), 2743, fine, 7, true},
        {"100 levels over one", DdsHead(64, 64, 100, "DXT1"), 2048, many, 0, false},
        {"65536 levels over one", DdsHead(64, 64, 65536, "DXT1"), 2048, many, 0, false},
        {"0xFFFFFFFF levels over one", DdsHead(64, 64, 0xFFFFFFFF, "DXT1"), 2048, many, 0, false},
        {"100 levels over all seven", DdsHead(64, 64, 100, "DXT1"), 2744, fine, 7, false},
        {"0xFFFFFFFF levels over all seven", DdsHead(64, 64, 0xFFFFFFFF, "DXT1"), 2744, fine, 7, false},
        {"100 levels, the top cut short", DdsHead(64, 64, 100, "DXT1"), 100, cut, 0, false},
        {"a cube map claiming 100 levels", DdsHead(64, 64, 100, "DXT1", 0xFE00), 1 << 20, many, 0, false},
        {"a volume 4 x 4 x 64 of 7 levels", DdsHead(4, 4, 7, "DXT1", 0x200000, 64), 1 << 20, fine, 7, false},
        {"BC5 16 x 8 claiming all levels", DdsHead(16, 8, 0xFFFFFFFF, "ATI2"), 128, many, 0, false},
        {"32-bit colour, whole", DdsHead(64, 64, kNone, nullptr), 64 * 64 * 4, fine, 1, false},
        {"32-bit colour, a byte short", DdsHead(64, 64, kNone, nullptr), 64 * 64 * 4 - 1, cut, 0, false},
        {"YUY2 3 x 1 takes two pairs", DdsHead(3, 1, kNone, "YUY2"), 7, cut, 0, false},
        {"an unknown FourCC: no size known", DdsHead(64, 64, kNone, "ZZZZ"), 0, fine, 1, false},
        {"an unknown FourCC claiming 100 levels", DdsHead(64, 64, 100, "ZZZZ"), 1 << 20, many, 0, false},
        {"sides of 0 have no top level to miss", DdsHead(0, 64, kNone, "DXT1"), 0, fine, 1, false},
    };
    for (const Case& c : cases) {
        const DdsSizeCheck check = CheckDdsSize(ReadDdsFacts(c.head), c.data);
        EXPECT_EQ(check.fault, c.fault) << c.what;
        if (c.fault == fine) {
            EXPECT_EQ(check.levels, c.levels) << c.what;
            EXPECT_EQ(check.levelsMissing, c.levelsMissing) << c.what;
        }
    }
    EXPECT_EQ(CheckDdsSize(ReadDdsFacts(DdsHead(64, 64, 100, "DXT1")), 2048).mostLevels, 7u);
}

TEST(DdsSizeCheck, SidesNoFileHoldsSaturateInsteadOfWrapping)
{
    std::vector<std::uint8_t> head = DdsHead(0xFFFFFFFF, 0xFFFFFFFF, 32, nullptr);
    const std::uint32_t bits = 128;
    std::memcpy(&head[88], &bits, 4);
    const DdsFacts dds = ReadDdsFacts(head);
    EXPECT_EQ(DdsChainBytes(dds, 32), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(CheckDdsSize(dds, std::numeric_limits<std::uint64_t>::max() - 1).fault, DdsFault::CutShort);
    EXPECT_EQ(DdsChainBytes(ReadDdsFacts(DdsHead(0xFFFFFFFF, 1, 1, "DXT1")), 1), 0x40000000ull * 8);
}

TEST(DdsSizeCheck, TheTextsSayTheCountAndWhatTheSidesAllow)
{
    EXPECT_EQ(TooManyLevelsText(100, 64, 64, 7, 1252),
              "its header claims 100 mipmap levels, but a 64 x 64 texture has at most 7");
    EXPECT_EQ(TooManyLevelsText(4294967295u, 16, 8, 5, 936),
              "其文件头声称有 4294967295 个 mipmap 级别，但 16 x 8 的纹理最多只有 5 个");
    EXPECT_EQ(TooManyLevelsText(100, 64, 64, 7, 950), "其檔頭宣稱有 100 個 mipmap 層級，但 64 x 64 的紋理最多只有 7 個");
    EXPECT_EQ(TextureCutShortText(936), "文件在像素数据结束之前就结束了");
}

} // namespace
