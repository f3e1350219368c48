#include "DdsHeader.h"

#include "ArchiveSource.h"

#include <cstring>

namespace {

enum class DdsForm { Dxt1, Dxt3, Dxt5, Ati2, Rgba32, Dx10 };

DdsForm FormOfFormat(std::uint8_t dxgiFormat)
{
    switch (dxgiFormat) {
    case 71: case 72: return DdsForm::Dxt1;  // BC1 (UNORM, SRGB)
    case 74: case 75: return DdsForm::Dxt3;  // BC2
    case 77: case 78: return DdsForm::Dxt5;  // BC3
    case 83: return DdsForm::Ati2;           // BC5_UNORM
    case 87: return DdsForm::Rgba32;         // B8G8R8A8_UNORM
    default: return DdsForm::Dx10;           // BC7 and the rest: the extension names the format
    }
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
    const DdsForm form = FormOfFormat(head[21]);
    // Bit 0 of head byte 22 marks a cube map: its data holds six faces, which the header
    // must announce or a viewer reads one face and leftover bytes.
    const bool cubemap = (head[22] & 1) != 0;

    DdsHeader h(form == DdsForm::Dx10 ? 148 : 128, 0);
    std::memcpy(h.data(), "DDS ", 4);
    Put32(h, 4, 124);
    Put32(h, 12, height);
    Put32(h, 16, width);
    Put32(h, 28, mips);
    Put32(h, 76, 32);
    switch (form) {
    case DdsForm::Dxt1:
    case DdsForm::Dxt3:
    case DdsForm::Dxt5:
    case DdsForm::Dx10:
        Put32(h, 8, 0x00021007);
        Put32(h, 80, 0x4);
        std::memcpy(h.data() + 84,
                    form == DdsForm::Dxt1 ? "DXT1" : form == DdsForm::Dxt3 ? "DXT3" : form == DdsForm::Dxt5 ? "DXT5" : "DX10",
                    4);
        Put32(h, 108, 0x00401008);
        if (form == DdsForm::Dx10) {
            Put32(h, 128, head[21]);             // DXGI format
            Put32(h, 132, 3);                    // a 2D texture
            Put32(h, 136, cubemap ? 0x4 : 0);    // texture cube
            Put32(h, 140, 1);                    // array size
        }
        break;
    case DdsForm::Ati2:
        Put32(h, 8, 0x00081007);
        Put32(h, 80, 0x4);
        std::memcpy(h.data() + 84, "ATI2", 4);
        Put32(h, 88, 24);
        Put32(h, 92, 0x00FF0000);
        Put32(h, 96, 0x0000FF00);
        Put32(h, 100, 0x000000FF);
        Put32(h, 112, 0x00100000);
        break;
    case DdsForm::Rgba32:
        // B8G8R8A8 keeps blue in the lowest byte; the masks say so, so the pixels need no reorder.
        Put32(h, 8, 0x0000100F);
        Put32(h, 80, 0x41);
        Put32(h, 88, 32);
        Put32(h, 92, 0x00FF0000);
        Put32(h, 96, 0x0000FF00);
        Put32(h, 100, 0x000000FF);
        Put32(h, 104, 0xFF000000);
        Put32(h, 108, 0x00001000);
        break;
    }
    if (cubemap) {
        Put32(h, 108, LoadU32(h.data() + 108) | 0x8);  // complex
        Put32(h, 112, LoadU32(h.data() + 112) | 0xFE00);  // cube map with all six faces
    }
    return h;
}
