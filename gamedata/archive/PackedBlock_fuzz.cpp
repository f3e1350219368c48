// Hostile packed data: the inflater on a stream with any stated size, and the unpacking of
// entry bytes by every extension that decides on packing.
#include "PackedBlock.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    (void)DecompressPackedBlock(MakePackedBlock(input));
    for (const char* extension : {"nif", "dds", "wav", "png", "txt"}) {
        std::vector<std::uint8_t> entry(input.begin(), input.end());
        (void)UnpackEntryData(entry, extension, true);
    }
    std::vector<std::uint8_t> record(input.begin(), input.end());
    (void)UnpackEntryData(record, "", false);
    return 0;
}
