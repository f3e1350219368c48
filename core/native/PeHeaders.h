// PE/COFF header records as the image holds them (little-endian), parsed from bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// One data-directory entry: the RVA and byte size of a table. The reader treats a zero in either
// field as the table being absent.
struct PeDataDirectory {
    std::uint32_t virtualAddress = 0;
    std::uint32_t size = 0;
};

// The COFF file header, 20 bytes after the 4-byte signature. sizeOfOptionalHeader, not the magic,
// tells where the section table begins.
struct PeFileHeader {
    std::uint16_t machine = 0;
    std::uint16_t numberOfSections = 0;
    std::uint32_t timeDateStamp = 0;
    std::uint32_t pointerToSymbolTable = 0;
    std::uint32_t numberOfSymbols = 0;
    std::uint16_t sizeOfOptionalHeader = 0;
    std::uint16_t characteristics = 0;
};

// The optional header of both formats; the fields that PE32+ widens are 64-bit here, and
// baseOfData exists in PE32 only.
struct PeOptionalHeader {
    // 0x10B (PE32) or 0x20B (PE32+), the constants below; it decides the layout of every field
    // after it.
    std::uint16_t magic = 0;
    std::uint8_t majorLinkerVersion = 0;
    std::uint8_t minorLinkerVersion = 0;
    std::uint32_t sizeOfCode = 0;
    std::uint32_t sizeOfInitializedData = 0;
    std::uint32_t sizeOfUninitializedData = 0;
    std::uint32_t addressOfEntryPoint = 0;
    std::uint32_t baseOfCode = 0;
    std::uint32_t baseOfData = 0;
    std::uint64_t imageBase = 0;
    std::uint32_t sectionAlignment = 0;
    std::uint32_t fileAlignment = 0;
    std::uint16_t majorOperatingSystemVersion = 0;
    std::uint16_t minorOperatingSystemVersion = 0;
    std::uint16_t majorImageVersion = 0;
    std::uint16_t minorImageVersion = 0;
    std::uint16_t majorSubsystemVersion = 0;
    std::uint16_t minorSubsystemVersion = 0;
    std::uint32_t win32VersionValue = 0;
    std::uint32_t sizeOfImage = 0;
    std::uint32_t sizeOfHeaders = 0;
    std::uint32_t checkSum = 0;
    std::uint16_t subsystem = 0;
    std::uint16_t dllCharacteristics = 0;
    std::uint64_t sizeOfStackReserve = 0;
    std::uint64_t sizeOfStackCommit = 0;
    std::uint64_t sizeOfHeapReserve = 0;
    std::uint64_t sizeOfHeapCommit = 0;
    std::uint32_t loaderFlags = 0;
    // How many dataDirectory entries the image claims. It can claim up to 0xFFFFFFFF, so readers
    // clamp it to 16 and to what fits in sizeOfOptionalHeader.
    std::uint32_t numberOfRvaAndSizes = 0;
    // In the image's order: entry 0 is the export table and entry 1 the import table.
    std::array<PeDataDirectory, 16> dataDirectory{};
};

struct PeNtHeaders {
    std::uint32_t signature = 0;
    PeFileHeader fileHeader;
    PeOptionalHeader optionalHeader;
};

// A 40-byte section header. virtualAddress/virtualSize give its RVA range and
// pointerToRawData/sizeOfRawData its file range; the two together turn RVAs into file offsets.
struct PeSection {
    std::array<std::uint8_t, 8> name{};
    std::uint32_t virtualSize = 0;
    std::uint32_t virtualAddress = 0;
    std::uint32_t sizeOfRawData = 0;
    std::uint32_t pointerToRawData = 0;
    std::uint32_t pointerToRelocations = 0;
    std::uint32_t pointerToLinenumbers = 0;
    std::uint16_t numberOfRelocations = 0;
    std::uint16_t numberOfLinenumbers = 0;
    std::uint32_t characteristics = 0;
};

// The 40-byte export directory. Its three address fields are RVAs of the function, name and
// name-ordinal tables, and the name-ordinal table holds indices into the function table.
struct PeExportDirectory {
    std::uint32_t characteristics = 0;
    std::uint32_t timeDateStamp = 0;
    std::uint16_t majorVersion = 0;
    std::uint16_t minorVersion = 0;
    std::uint32_t name = 0;
    std::uint32_t base = 0;
    std::uint32_t numberOfFunctions = 0;
    std::uint32_t numberOfNames = 0;
    std::uint32_t addressOfFunctions = 0;
    std::uint32_t addressOfNames = 0;
    std::uint32_t addressOfNameOrdinals = 0;
};

// A 20-byte import descriptor. An array of them ends with an all-zero descriptor, and when
// originalFirstThunk is 0, firstThunk's table names the imports.
struct PeImportDescriptor {
    std::uint32_t originalFirstThunk = 0;
    std::uint32_t timeDateStamp = 0;
    std::uint32_t forwarderChain = 0;
    std::uint32_t name = 0;
    std::uint32_t firstThunk = 0;
};

inline constexpr std::uint16_t kPe32Magic = 0x10B;
inline constexpr std::uint16_t kPe32PlusMagic = 0x20B;
inline constexpr std::size_t kNtHeadersSize32 = 248;  // signature, file header, PE32 optional header
// 4 + 20 + 240. The PE32+ optional header is 16 bytes longer: four stack/heap fields grow by 4
// bytes each, imageBase grows by 4, and baseOfData is dropped.
inline constexpr std::size_t kNtHeadersSize64 = 264;
inline constexpr std::size_t kSectionHeaderSize = 40;
inline constexpr std::size_t kExportDirectorySize = 40;
inline constexpr std::size_t kImportDescriptorSize = 20;

// Little-endian reads; 0 past the end of the bytes.
[[nodiscard]] std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at);
[[nodiscard]] std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at);
[[nodiscard]] std::uint64_t ReadU64(std::span<const std::uint8_t> bytes, std::size_t at);

// The NT headers in the format their magic names (PE32+ for 0x20B, PE32 for any other);
// nothing when fewer bytes than that format's full size are given.
[[nodiscard]] std::optional<PeNtHeaders> ParsePeNtHeaders(std::span<const std::uint8_t> bytes);
// With fixed-extent spans, a caller must hold exactly the record's size before parsing, so these
// parsers have no short-input case.
[[nodiscard]] PeSection ParsePeSection(std::span<const std::uint8_t, kSectionHeaderSize> bytes);
[[nodiscard]] PeExportDirectory ParsePeExportDirectory(std::span<const std::uint8_t, kExportDirectorySize> bytes);
[[nodiscard]] PeImportDescriptor ParsePeImportDescriptor(std::span<const std::uint8_t, kImportDescriptorSize> bytes);
