// The 64-bit loader records of a process (PEB loader data, module entries, counted
// strings) and the walk of its module list, on any memory reader: the walk itself needs no
// Windows, so it is tested on crafted memory.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Up to count bytes at a 64-bit address; fewer (or none) where the memory cannot be read.
using ReadMemory64 = std::function<std::vector<std::uint8_t>(std::uint64_t address, std::size_t count)>;

struct ListLinks64 {
    std::uint64_t flink = 0;
    std::uint64_t blink = 0;
};

// The 64-bit UNICODE_STRING.
struct CountedString64 {
    std::uint16_t length = 0;         // bytes
    std::uint16_t maximumLength = 0;  // bytes
    std::uint64_t buffer = 0;
};

// The start of the 64-bit PEB.
struct Peb64 {
    std::uint64_t header[3]{};
    std::uint64_t ldr = 0;
    std::uint64_t processParameters = 0;
};
inline constexpr std::size_t kPeb64Size = 40;

// The 64-bit PEB_LDR_DATA.
struct PebLoaderData64 {
    std::uint32_t length = 0;
    std::uint32_t initialized = 0;
    std::uint64_t ssHandle = 0;
    ListLinks64 inLoadOrder;
    ListLinks64 inMemoryOrder;
    ListLinks64 inInitializationOrder;
    std::uint64_t entryInProgress = 0;
};
inline constexpr std::size_t kPebLoaderData64Size = 72;

// The first 144 bytes of a 64-bit LDR_DATA_TABLE_ENTRY, and the two names the walk reads.
struct LoaderModuleRecord {
    ListLinks64 inLoadOrderLinks;
    ListLinks64 inMemoryOrderLinks;
    ListLinks64 inInitializationOrderLinks;
    std::uint64_t dllBase = 0;
    std::uint64_t entryPoint = 0;
    std::uint32_t sizeOfImage = 0;
    CountedString64 fullDllName;
    CountedString64 baseDllName;
    std::uint32_t flags = 0;
    std::uint32_t loadCountAndTlsIndex = 0;
    ListLinks64 hashLinks;
    std::uint32_t timeDateStampAndMore[4]{};
    std::vector<std::uint8_t> fullPath;  // UTF-16 bytes, maximumLength of them
    std::vector<std::uint8_t> baseName;
};
inline constexpr std::size_t kLoaderModuleRecordSize = 144;

enum class ModuleOrder { Load = 0, Memory = 1, Initialization = 2 };

[[nodiscard]] Peb64 ParsePeb64(std::span<const std::uint8_t> bytes);
[[nodiscard]] PebLoaderData64 ParsePebLoaderData64(std::span<const std::uint8_t> bytes);
[[nodiscard]] LoaderModuleRecord ParseLoaderModuleRecord(std::span<const std::uint8_t> bytes);

// A zeroed buffer of maximumLength bytes holding the string's characters (at most
// maximumLength of its length bytes are read).
[[nodiscard]] std::vector<std::uint8_t> ReadCountedString(const CountedString64& s, const ReadMemory64& read);

// The modules of the loader data at ldrAddress in the given list order. The walk ends at
// the list head, at an entry whose DllBase is 0, at an unreadable entry, or after
// kMaxLoaderModules entries.
inline constexpr std::size_t kMaxLoaderModules = 4096;
[[nodiscard]] std::vector<LoaderModuleRecord> WalkLoaderModules(std::uint64_t ldrAddress, const PebLoaderData64& ldr,
                                                                ModuleOrder order, const ReadMemory64& read);
