// Hostile BSA bytes: the directory parse, lookups and every entry's extraction.
#include "BsaReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BsaReader reader;
    if (!reader.Open(std::make_unique<MemoryArchiveSource>(std::vector<std::uint8_t>(data, data + size)), W(u"f.bsa")).Ok())
        return 0;
    std::vector<std::string> children;
    reader.ListFolder("", nullptr, &children, nullptr);
    const auto files = std::int32_t(std::min<std::size_t>(reader.FileRecords().size(), 64));
    for (std::int32_t n = 1; n <= files; ++n) {
        reader.FindFile(reader.FullName(n), true);
        reader.FindFile("x\\" + reader.FileRecords()[std::size_t(n - 1)].name, true);
        (void)reader.Extract(n);
    }
    return 0;
}
