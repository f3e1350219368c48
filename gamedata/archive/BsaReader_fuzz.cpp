// Hostile BSA bytes: the directory parse, lookups, every entry's extraction, the unpacking
// of its stored bytes by extension, and the target its name would be written to.
#include "ArchiveText.h"
#include "BsaReader.h"
#include "ExtractTarget.h"
#include "PackedBlock.h"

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
        const std::string name = reader.FullName(n);
        reader.FindFile(name, true);
        reader.FindFile("x\\" + std::string(reader.FileRecords()[std::size_t(n - 1)].name), true);
        (void)reader.Extract(n);
        EntryBytes stored = reader.ReadStored(n);
        (void)UnpackEntryData(stored.bytes, ExtensionOfName(name), true);
        (void)UnpackEntryData(stored.bytes, "", false);
        (void)JoinInsideFolder(W(u"C:\\Work"), reader.FullNameText(n));
    }
    return 0;
}
