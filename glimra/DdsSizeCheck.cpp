#include "DdsSizeCheck.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

std::uint64_t Times(std::uint64_t a, std::uint64_t b) { return b && a > kMost / b ? kMost : a * b; }
std::uint64_t Plus(std::uint64_t a, std::uint64_t b) { return a > kMost - b ? kMost : a + b; }

// How a pixel format lays its pixels out: blocks of blockWidth x blockHeight pixels, each of
// blockBytes.
struct Layout {
    std::uint32_t blockWidth = 0, blockHeight = 0, blockBytes = 0;
};

std::optional<Layout> LayoutOf(const DdsFacts& dds)
{
    if (dds.fourCc == 0) {
        // Colour masks: whole bytes per pixel, as D3DX reads them.
        if (dds.bitsPerPixel == 0 || dds.bitsPerPixel % 8 != 0 || dds.bitsPerPixel > 128)
            return std::nullopt;
        return Layout{1, 1, dds.bitsPerPixel / 8};
    }
    struct Known {
        std::uint32_t fourCc;
        Layout layout;
    };
    // Block formats, the 2 x 1 packed ones, and the formats a header names by their Direct3D
    // number in place of a FourCC.
    static constexpr Known kKnown[] = {
        {FourCc("DXT1"), {4, 4, 8}},  {FourCc("DXT2"), {4, 4, 16}}, {FourCc("DXT3"), {4, 4, 16}},
        {FourCc("DXT4"), {4, 4, 16}}, {FourCc("DXT5"), {4, 4, 16}}, {FourCc("ATI1"), {4, 4, 8}},
        {FourCc("BC4U"), {4, 4, 8}},  {FourCc("BC4S"), {4, 4, 8}},  {FourCc("ATI2"), {4, 4, 16}},
        {FourCc("BC5U"), {4, 4, 16}}, {FourCc("BC5S"), {4, 4, 16}}, {FourCc("UYVY"), {2, 1, 4}},
        {FourCc("YUY2"), {2, 1, 4}},  {FourCc("RGBG"), {2, 1, 4}},  {FourCc("GRGB"), {2, 1, 4}},
        {36, {1, 1, 8}},   // A16B16G16R16
        {110, {1, 1, 8}},  // Q16W16V16U16
        {111, {1, 1, 2}},  // R16F
        {112, {1, 1, 4}},  // G16R16F
        {113, {1, 1, 8}},  // A16B16G16R16F
        {114, {1, 1, 4}},  // R32F
        {115, {1, 1, 8}},  // G32R32F
        {116, {1, 1, 16}}, // A32B32G32R32F
        {117, {1, 1, 2}},  // CxV8U8
    };
    for (const Known& k : kKnown)
        if (k.fourCc == dds.fourCc)
            return k.layout;
    return std::nullopt;
}

// The bytes of one level of one face or slice of these sides.
std::uint64_t LevelBytes(const Layout& layout, std::uint64_t w, std::uint64_t h)
{
    const std::uint64_t across = (std::max<std::uint64_t>(w, 1) + layout.blockWidth - 1) / layout.blockWidth;
    const std::uint64_t down = (std::max<std::uint64_t>(h, 1) + layout.blockHeight - 1) / layout.blockHeight;
    return Times(Times(across, down), layout.blockBytes);
}

} // namespace

std::uint32_t MostMipLevels(std::uint32_t width, std::uint32_t height, std::uint32_t depth)
{
    std::uint32_t side = std::max({width, height, depth, 1u});
    std::uint32_t levels = 1;
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    return levels;
}

std::optional<std::uint64_t> DdsChainBytes(const DdsFacts& dds, std::uint32_t levels)
{
    const std::optional<Layout> layout = LayoutOf(dds);
    if (!layout)
        return std::nullopt;
    std::uint64_t bytes = 0;
    std::uint64_t w = dds.width, h = dds.height;
    // Past the 1 x 1 level every level is 1 x 1: a count beyond MostMipLevels needs no more work.
    for (std::uint32_t level = 0; level < std::min(levels, 33u); ++level) {
        bytes = Plus(bytes, LevelBytes(*layout, w, h));
        w /= 2;
        h /= 2;
    }
    return bytes;
}

std::optional<std::uint64_t> DdsWholeBytes(const DdsFacts& dds, std::uint32_t levels)
{
    if (!dds.volume) {
        const std::optional<std::uint64_t> chain = DdsChainBytes(dds, levels);
        if (!chain)
            return std::nullopt;
        return Times(*chain, dds.faces);
    }
    const std::optional<Layout> layout = LayoutOf(dds);
    if (!layout)
        return std::nullopt;
    // Level after level, each holding all of its slices.
    std::uint64_t bytes = 0;
    std::uint64_t w = dds.width, h = dds.height, d = dds.depth;
    for (std::uint32_t level = 0; level < std::min(levels, 33u); ++level) {
        bytes = Plus(bytes, Times(LevelBytes(*layout, w, h), std::max<std::uint64_t>(d, 1)));
        w /= 2;
        h /= 2;
        d /= 2;
    }
    return bytes;
}

DdsSizeCheck CheckDdsSize(const DdsFacts& dds, std::uint64_t dataBytes)
{
    DdsSizeCheck check;
    check.mostLevels = MostMipLevels(dds.width, dds.height, dds.depth);
    check.levels = dds.levels;
    // No picture at all: D3DX says no to it only as a failure of the device or the format.
    if (dds.width == 0 || dds.height == 0) {
        check.fault = DdsFault::NoSide;
        return check;
    }
    const std::optional<std::uint64_t> top = DdsChainBytes(dds, 1);
    if (top && dataBytes < *top) {
        check.fault = DdsFault::CutShort;
        return check;
    }
    // A volume's top level comes first, slice after slice: data that does not hold it for every
    // slice cannot hold the depth the header claims.
    if (dds.volume && top && dataBytes < Times(*top, dds.depth)) {
        check.fault = DdsFault::TooDeep;
        return check;
    }
    if (dds.levels > check.mostLevels) {
        // Every level such a texture can have is held, where any reader looks for it: the
        // count alone is wrong. Faces and slices follow a whole chain, so a wrong count moves
        // them: those are not mended.
        const std::optional<std::uint64_t> chain = DdsChainBytes(dds, check.mostLevels);
        if (dds.plain2d && chain && dataBytes >= *chain) {
            check.levels = check.mostLevels;
            return check;
        }
        check.fault = DdsFault::TooManyLevels;
        return check;
    }
    const std::optional<std::uint64_t> whole = DdsWholeBytes(dds, dds.levels);
    check.pixelsMissing = whole && dataBytes < *whole;
    return check;
}

DdsSizeCheck CheckTextureFileSize(std::span<const std::uint8_t> head, std::uint64_t fileSize)
{
    if (fileSize == 0)
        return DdsSizeCheck{DdsFault::Empty};
    // Every byte there is matches a DDS's start, up to its 4-byte magic.
    constexpr char kMagic[] = "DDS ";
    const std::size_t known = std::min<std::size_t>(head.size(), 4);
    const std::uint32_t headerBytes = IsDx10Dds(head) ? 148 : 128;
    if (known > 0 && std::memcmp(head.data(), kMagic, known) == 0 && fileSize < headerBytes) {
        DdsSizeCheck check{DdsFault::EndsInHeader};
        check.fileBytes = std::uint32_t(fileSize);
        check.headerBytes = headerBytes;
        return check;
    }
    const DdsFacts dds = ReadDdsFacts(head);
    if (!dds.isDds)
        return {};
    DdsSizeCheck check = CheckDdsSize(dds, fileSize < headerBytes ? 0 : fileSize - headerBytes);
    // The sizes of the DX10 header's formats are not known here; but a texture with sides has
    // pixels, and a file that ends with its header has none.
    if (check.fault == DdsFault::None && headerBytes == 148 && fileSize == headerBytes)
        check.fault = DdsFault::CutShort;
    return check;
}

std::string DdsRefusalText(const DdsSizeCheck& check, const DdsFacts& dds, std::uint32_t codePage)
{
    switch (check.fault) {
    case DdsFault::None: return {};
    case DdsFault::Empty: return TextureOpenProblemText(TextureOpenProblem::Empty, codePage);
    case DdsFault::EndsInHeader: return TextureEndsInHeaderText(check.fileBytes, check.headerBytes, codePage);
    case DdsFault::NoSide: return TextureNoSideText(dds.width, dds.height, codePage);
    case DdsFault::CutShort: return TextureCutShortText(codePage);
    case DdsFault::TooDeep: return TextureTooDeepText(dds.depth, codePage);
    case DdsFault::TooManyLevels:
        return TooManyLevelsText(dds.levels, dds.width, dds.height, check.mostLevels, codePage);
    }
    return {};
}

std::string DdsLoadFailureText(const DdsSizeCheck& check, const DdsFacts& dds, bool creating, std::uint32_t codePage)
{
    if (check.pixelsMissing)
        return TextureCutShortText(codePage);
    const std::string name = DdsPixelFormatName(dds, codePage);
    if (name.empty())
        return TextureNoLayoutText(codePage);
    return TextureFormatText(name, creating, codePage);
}
