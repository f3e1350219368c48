#include "LoaderModules.h"

#include "PeHeaders.h"

#include <algorithm>

namespace {

ListLinks64 Links(std::span<const std::uint8_t> b, std::size_t at) { return {ReadU64(b, at), ReadU64(b, at + 8)}; }

CountedString64 Counted(std::span<const std::uint8_t> b, std::size_t at)
{
    return {ReadU16(b, at), ReadU16(b, at + 2), ReadU64(b, at + 8)};
}

// Offset of each order's links inside an entry, and of its list head inside the loader data.
std::uint64_t LinkOffset(ModuleOrder order) { return order == ModuleOrder::Memory ? 0x10 : order == ModuleOrder::Initialization ? 0x20 : 0; }
std::uint64_t HeadOffset(ModuleOrder order) { return 0x10 + LinkOffset(order); }

std::uint64_t NextLink(const LoaderModuleRecord& r, ModuleOrder order)
{
    return order == ModuleOrder::Memory           ? r.inMemoryOrderLinks.flink
           : order == ModuleOrder::Initialization ? r.inInitializationOrderLinks.flink
                                                  : r.inLoadOrderLinks.flink;
}

} // namespace

Peb64 ParsePeb64(std::span<const std::uint8_t> b)
{
    return {{ReadU64(b, 0), ReadU64(b, 8), ReadU64(b, 16)}, ReadU64(b, 24), ReadU64(b, 32)};
}

PebLoaderData64 ParsePebLoaderData64(std::span<const std::uint8_t> b)
{
    return {ReadU32(b, 0), ReadU32(b, 4), ReadU64(b, 8), Links(b, 0x10), Links(b, 0x20), Links(b, 0x30), ReadU64(b, 0x40)};
}

LoaderModuleRecord ParseLoaderModuleRecord(std::span<const std::uint8_t> b)
{
    LoaderModuleRecord r;
    r.inLoadOrderLinks = Links(b, 0x00);
    r.inMemoryOrderLinks = Links(b, 0x10);
    r.inInitializationOrderLinks = Links(b, 0x20);
    r.dllBase = ReadU64(b, 0x30);
    r.entryPoint = ReadU64(b, 0x38);
    r.sizeOfImage = ReadU32(b, 0x40);
    r.fullDllName = Counted(b, 0x48);
    r.baseDllName = Counted(b, 0x58);
    r.flags = ReadU32(b, 0x68);
    r.loadCountAndTlsIndex = ReadU32(b, 0x6C);
    r.hashLinks = Links(b, 0x70);
    for (std::size_t i = 0; i < 4; ++i)
        r.timeDateStampAndMore[i] = ReadU32(b, 0x80 + 4 * i);
    return r;
}

std::vector<std::uint8_t> ReadCountedString(const CountedString64& s, const ReadMemory64& read)
{
    std::vector<std::uint8_t> buffer(s.maximumLength);
    auto bytes = read(s.buffer, std::min(s.length, s.maximumLength));
    std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size()), buffer.begin());
    return buffer;
}

std::vector<LoaderModuleRecord> WalkLoaderModules(std::uint64_t ldrAddress, const PebLoaderData64& ldr,
                                                  ModuleOrder order, const ReadMemory64& read)
{
    std::vector<LoaderModuleRecord> modules;
    const std::uint64_t head = ldrAddress + HeadOffset(order);
    std::uint64_t link = order == ModuleOrder::Memory           ? ldr.inMemoryOrder.flink
                         : order == ModuleOrder::Initialization ? ldr.inInitializationOrder.flink
                                                                : ldr.inLoadOrder.flink;
    while (link != head && modules.size() < kMaxLoaderModules) {
        auto bytes = read(link - LinkOffset(order), kLoaderModuleRecordSize);
        if (bytes.size() < kLoaderModuleRecordSize)
            break;
        LoaderModuleRecord record = ParseLoaderModuleRecord(bytes);
        if (record.dllBase == 0)
            break;
        record.fullPath = ReadCountedString(record.fullDllName, read);
        record.baseName = ReadCountedString(record.baseDllName, read);
        link = NextLink(record, order);
        modules.push_back(std::move(record));
    }
    return modules;
}
