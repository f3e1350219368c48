// Small PE images built byte by byte for the image reader's tests and fuzz seeds: one data
// section at RVA 0x1000 (file offset 0x200) holding an export table and import tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeImageFixture {
    bool pe32Plus = false;
    std::string moduleName = "fixture.dll";
    std::vector<std::string> exports;  // exported by name, in address-table order
    // Imported modules and their functions; a function written "#12" is imported by ordinal 12.
    std::vector<std::pair<std::string, std::vector<std::string>>> imports;
};

struct PeImage {
    std::vector<std::uint8_t> bytes;
    // File offsets of the parts that tests corrupt.
    std::size_t ntHeaders = 0;
    std::size_t sectionTable = 0;
    std::size_t exportDirectory = 0;      // 0 without exports
    std::size_t importDescriptors = 0;    // 0 without imports
    std::size_t firstLookupTable = 0;     // the first import's lookup thunks
    std::size_t sectionData = 0;
    std::size_t sectionDataSize = 0;

    void Put16(std::size_t at, std::uint16_t v);
    void Put32(std::size_t at, std::uint32_t v);
    void Put64(std::size_t at, std::uint64_t v);
};

inline constexpr std::uint32_t kFixtureSectionRva = 0x1000;
inline constexpr std::uint32_t kFixtureFunctionRvaBase = 0x3000;  // export i's address: base + 0x10 * i

[[nodiscard]] PeImage BuildPeImage(const PeImageFixture& fixture);
