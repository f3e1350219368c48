// Hostile BA2 bytes: records, names, lookups, every entry's extraction (chunks inflated,
// DDS headers built) and the target its name would be written to.
#include "Ba2Reader.h"
#include "ExtractTarget.h"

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
        (void)JoinInsideFolder(W(u"C:\\Work"), reader.NameText(n));
    }
    return 0;
}
