// Hostile PE images: parsing, exports, imports and address conversions must stay in bounds
// and end.
#include "ProcessImageReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ProcessImageReader reader;
    if (!reader.LoadBytes(std::vector<std::uint8_t>(data, data + size)))
        return 0;
    auto exports = reader.ReadExports();
    for (const auto& e : exports.entries)
        (void)reader.RvaToOffset(std::int64_t(e.functionAddress));
    (void)reader.ReadImports();
    for (std::size_t i = 0; i <= reader.SectionCount(); ++i)
        (void)reader.OffsetToRva(reader.Section(i).pointerToRawData);
    for (int d = 0; d <= 17; ++d)
        (void)reader.DirectoryOffset(d);
    return 0;
}
