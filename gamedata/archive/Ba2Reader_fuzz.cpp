// Hostile BA2 bytes: records, names, lookups and every entry's extraction.
#include "Ba2Reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Ba2Reader reader;
    if (!reader.Open(std::make_unique<MemoryArchiveSource>(std::vector<std::uint8_t>(data, data + size)), W(u"f.ba2")).Ok())
        return 0;
    const std::int32_t count = std::min(reader.FileCount(), 64);
    for (std::int32_t n = 1; n <= count; ++n) {
        reader.FindByName(std::string("data\\").append(reader.Name(n)), true);
        (void)reader.Extension(n);
        (void)reader.Extract(n);
    }
    return 0;
}
