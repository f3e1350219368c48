// Any bytes as a DDS file: what its header claims is checked against its size without reading
// past the bytes, no level count above what a texture can have gets through to D3DX, each
// refusal names a fault the bytes have, and a DDS D3DX fails on is always told something.
#include "DdsSizeCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    const DdsFacts dds = ReadDdsFacts(bytes);
    (void)Dx10FormatName(bytes);
    const DdsSizeCheck file = CheckTextureFileSize(bytes, size);
    if ((file.fault == DdsFault::Empty) != (size == 0))
        std::abort();
    if ((file.fault == DdsFault::None) != DdsRefusalText(file, dds, 1252).empty())
        std::abort();
    (void)DdsRefusalText(file, dds, 936);
    if (file.fault == DdsFault::EndsInHeader) {
        if (size == 0 || size >= file.headerBytes || file.fileBytes != size || bytes[0] != 'D')
            std::abort();
        return 0;
    }
    if (!dds.isDds)
        return 0;
    for (std::uint32_t codePage : {1252u, 936u, 950u})
        for (bool creating : {false, true})
            if (DdsLoadFailureText(file, dds, creating, codePage).empty())
                std::abort();
    const bool dx10 = IsDx10Dds(bytes);
    const std::uint64_t dataBytes = size - (dx10 ? 148 : 128);
    const DdsSizeCheck check = CheckDdsSize(dds, dataBytes);
    // A DX10 file that ends with its header is the one refusal the file check adds.
    const bool endsWithDx10Header = dx10 && dataBytes == 0 && check.fault == DdsFault::None &&
                                    file.fault == DdsFault::CutShort;
    if ((check.fault != file.fault && !endsWithDx10Header) || check.levels != file.levels)
        std::abort();
    if (check.mostLevels < 1 || check.mostLevels > 32)
        std::abort();
    if (check.fault == DdsFault::None && (check.levels < 1 || check.levels > check.mostLevels))
        std::abort();
    if ((check.fault == DdsFault::NoSide) != (dds.width == 0 || dds.height == 0))
        std::abort();
    if (check.fault == DdsFault::CutShort && !(DdsChainBytes(dds, 1) > dataBytes))
        std::abort();
    if (check.fault == DdsFault::TooDeep && !(dds.volume && DdsWholeBytes(dds, 1) > dataBytes))
        std::abort();
    if (check.pixelsMissing && !(DdsWholeBytes(dds, check.levels) > dataBytes))
        std::abort();
    (void)WholeBlockLevels(dds, 16, dataBytes);
    return 0;
}
