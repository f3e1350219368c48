#include "DdsHeader.h"

#include "ArchiveSource.h"

#include <algorithm>
#include <cstring>

namespace {

// Header flags, pixel-format flags and caps of the DDS format.
constexpr std::uint32_t kFlagsRequired = 0x1007;  // caps, height, width, pixel format
constexpr std::uint32_t kFlagPitch = 0x8;
constexpr std::uint32_t kFlagMipCount = 0x20000;
constexpr std::uint32_t kFlagLinearSize = 0x80000;
constexpr std::uint32_t kPfFourCc = 0x4;
constexpr std::uint32_t kCapsTexture = 0x1000;
constexpr std::uint32_t kCapsComplex = 0x8;
constexpr std::uint32_t kCapsMipmap = 0x400000;
constexpr std::uint32_t kCaps2CubeAllFaces = 0xFE00;

// A DXGI format that the classic header describes: by four-character code (block formats)
// or by colour masks. sRGB forms share their family's row: the data is the same and a
// Direct3D 9 loader can read it, where the DX10 extension would make it unreadable.
struct ClassicForm {
    std::uint8_t dxgi;
    char fourCc[5];          // empty for a mask form
    std::uint32_t pfFlags;   // mask forms: RGB 0x40, alpha pixels 0x1, alpha only 0x2, luminance 0x20000
    std::uint32_t bits;      // mask forms: bits per pixel
    std::uint32_t masks[4];  // red, green, blue, alpha
};

constexpr ClassicForm kClassic[] = {
    {71, "DXT1", kPfFourCc, 0, {}}, {72, "DXT1", kPfFourCc, 0, {}},
    {74, "DXT3", kPfFourCc, 0, {}}, {75, "DXT3", kPfFourCc, 0, {}},
    {77, "DXT5", kPfFourCc, 0, {}}, {78, "DXT5", kPfFourCc, 0, {}},
    {80, "ATI1", kPfFourCc, 0, {}}, {81, "BC4S", kPfFourCc, 0, {}},
    {83, "ATI2", kPfFourCc, 0, {}}, {84, "BC5S", kPfFourCc, 0, {}},
    {28, "", 0x41, 32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}},  // R8G8B8A8
    {29, "", 0x41, 32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}},
    {87, "", 0x41, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},  // B8G8R8A8: blue lowest
    {91, "", 0x41, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
    {88, "", 0x40, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}},           // B8G8R8X8
    {24, "", 0x41, 32, {0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000}},  // R10G10B10A2
    {85, "", 0x40, 16, {0xF800, 0x07E0, 0x001F, 0}},                       // B5G6R5
    {86, "", 0x41, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}},                  // B5G5R5A1
    {61, "", 0x20000, 8, {0xFF, 0, 0, 0}},                                 // R8 as luminance
    {65, "", 0x2, 8, {0, 0, 0, 0xFF}},                                     // A8
};

// Bytes per 4x4 block of a block-compressed DXGI format (BC1 to BC7 and their typeless
// and sRGB forms); 0 for the others.
std::uint32_t BlockBytes(std::uint8_t dxgi)
{
    if ((dxgi >= 70 && dxgi <= 72) || (dxgi >= 79 && dxgi <= 81))
        return 8;
    if ((dxgi >= 73 && dxgi <= 78) || (dxgi >= 82 && dxgi <= 84) || (dxgi >= 94 && dxgi <= 99))
        return 16;
    return 0;
}

// Bits per pixel of an uncompressed DXGI format, by the ranges of the format list; 0 when
// unknown (the header then announces no pitch rather than a wrong one).
std::uint32_t PixelBits(std::uint8_t dxgi)
{
    struct Range { std::uint8_t first, last; std::uint32_t bits; };
    static constexpr Range kRanges[] = {
        {1, 4, 128}, {5, 8, 96}, {9, 22, 64}, {23, 47, 32}, {48, 59, 16}, {60, 65, 8},
        {67, 67, 32}, {68, 69, 16}, {85, 86, 16}, {87, 93, 32}, {115, 115, 16},
    };
    for (const Range& r : kRanges)
        if (dxgi >= r.first && dxgi <= r.last)
            return r.bits;
    return 0;
}

const ClassicForm* ClassicFormOf(std::uint8_t dxgi)
{
    const ClassicForm* form = std::find_if(std::begin(kClassic), std::end(kClassic),
                                           [&](const ClassicForm& f) { return f.dxgi == dxgi; });
    return form == std::end(kClassic) ? nullptr : form;
}

// Bits per pixel of a format that is not block-compressed; 0 when unknown.
std::uint32_t FormatBits(std::uint8_t dxgi)
{
    const ClassicForm* classic = ClassicFormOf(dxgi);
    return classic ? classic->bits : PixelBits(dxgi);
}

// The bytes that the mipmap levels a record states take: each level halves the sides, down
// to 1, a block format takes whole 4x4 blocks and a cube map holds six faces. 0 for a format
// of unknown size.
std::uint64_t StatedDataBytes(std::uint32_t width, std::uint32_t height, std::uint32_t mips, std::uint8_t dxgi,
                              bool cubemap)
{
    const std::uint64_t block = BlockBytes(dxgi), bits = FormatBits(dxgi);
    std::uint64_t total = 0;
    for (std::uint32_t level = 0; level < mips; ++level) {
        const std::uint64_t w = std::max(1u, width >> std::min(level, 31u)), h = std::max(1u, height >> std::min(level, 31u));
        total += block ? ((w + 3) / 4) * ((h + 3) / 4) * block : (w * bits + 7) / 8 * h;
    }
    return cubemap ? total * 6 : total;
}

void Put32(DdsHeader& h, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        h[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

} // namespace

std::optional<DdsHeader> BuildDdsHeader(std::span<const std::uint8_t> head)
{
    if (head.size() != 24 || std::memcmp(head.data() + 4, "dds", 4) != 0)
        return std::nullopt;
    const std::uint32_t height = LoadU16(head.data() + 16);
    const std::uint32_t width = LoadU16(head.data() + 18);
    const std::uint32_t mips = head[20];
    const std::uint8_t dxgi = head[21];
    // Bit 0 of head byte 22 marks a cube map: its data holds six faces, which the header
    // must announce or a viewer reads one face and leftover bytes.
    const bool cubemap = (head[22] & 1) != 0;
    const ClassicForm* classic = ClassicFormOf(dxgi);

    DdsHeader h(classic ? 128 : 148, 0);
    std::memcpy(h.data(), "DDS ", 4);
    Put32(h, 4, 124);
    Put32(h, 12, height);
    Put32(h, 16, width);
    Put32(h, 28, mips);
    Put32(h, 76, 32);

    std::uint32_t flags = kFlagsRequired | (mips > 0 ? kFlagMipCount : 0);
    if (const std::uint32_t block = BlockBytes(dxgi)) {
        flags |= kFlagLinearSize;  // the size of the top mip
        Put32(h, 20, std::max(1u, (width + 3) / 4) * std::max(1u, (height + 3) / 4) * block);
    } else if (const std::uint32_t bits = FormatBits(dxgi)) {
        flags |= kFlagPitch;  // the bytes of one row of the top mip
        Put32(h, 20, (width * bits + 7) / 8);
    }
    Put32(h, 8, flags);

    if (classic && classic->fourCc[0]) {
        Put32(h, 80, classic->pfFlags);
        std::memcpy(h.data() + 84, classic->fourCc, 4);
    } else if (classic) {
        Put32(h, 80, classic->pfFlags);
        Put32(h, 88, classic->bits);
        for (std::size_t m = 0; m < 4; ++m)
            Put32(h, 92 + 4 * m, classic->masks[m]);
    } else {
        Put32(h, 80, kPfFourCc);
        std::memcpy(h.data() + 84, "DX10", 4);
        Put32(h, 128, dxgi);
        Put32(h, 132, 3);                  // a 2D texture
        Put32(h, 136, cubemap ? 0x4 : 0);  // texture cube
        Put32(h, 140, 1);                  // array size
    }
    Put32(h, 108, kCapsTexture | (mips > 1 ? kCapsComplex | kCapsMipmap : 0) | (cubemap ? kCapsComplex : 0));
    Put32(h, 112, cubemap ? kCaps2CubeAllFaces : 0);
    return h;
}

std::optional<std::string> DdsRecordProblem(std::span<const std::uint8_t> head, std::size_t chunkCount,
                                            std::uint64_t chunkBytes)
{
    if (head.size() != 24)
        return std::nullopt;
    const std::uint32_t height = LoadU16(head.data() + 16);
    const std::uint32_t width = LoadU16(head.data() + 18);
    const std::uint32_t mips = head[20];
    const std::uint8_t dxgi = head[21];
    if (chunkCount == 0)
        return "the texture record holds no data (no chunks)";
    if (height == 0 || width == 0)
        return "the texture record states a size of " + std::to_string(height) + "*" + std::to_string(width);
    if (mips == 0)
        return "the texture record states no mipmap level";
    if (!ClassicFormOf(dxgi) && BlockBytes(dxgi) == 0 && PixelBits(dxgi) == 0)
        return "the texture record states format " + std::to_string(dxgi) + ", which is no known texture format";
    const bool cubemap = (head[22] & 1) != 0;
    if (const std::uint64_t stated = StatedDataBytes(width, height, mips, dxgi, cubemap); chunkBytes < stated)
        return "the texture record's chunks hold " + std::to_string(chunkBytes) + " bytes, fewer than the " +
               std::to_string(stated) + " that its " + std::to_string(mips) + " mipmap level(s) of " +
               std::to_string(height) + "*" + std::to_string(width) + (cubemap ? " (six faces)" : "") +
               " in format " + std::to_string(dxgi) + " take";
    return std::nullopt;
}
