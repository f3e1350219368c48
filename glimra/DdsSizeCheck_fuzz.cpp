// Any bytes as a DDS file: what its header claims is checked against its size without reading
// past the bytes, and no level count above what a texture can have gets through to D3DX.
#include "DdsSizeCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    const DdsFacts dds = ReadDdsFacts(bytes);
    (void)IsDx10Dds(bytes);
    (void)Dx10FormatName(bytes);
    if (!dds.isDds)
        return 0;
    const std::uint64_t dataBytes = size - 128;
    const DdsSizeCheck check = CheckDdsSize(dds, dataBytes);
    if (check.mostLevels < 1 || check.mostLevels > 32)
        std::abort();
    if (check.fault == DdsFault::None && (check.levels < 1 || check.levels > check.mostLevels))
        std::abort();
    if (check.fault == DdsFault::CutShort && !(DdsChainBytes(dds, 1) > dataBytes))
        std::abort();
    (void)WholeBlockLevels(dds, 16, dataBytes);
    return 0;
}
