// Writes small BSA and BA2 archives for tests, fuzzer seeds and benchmarks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

[[nodiscard]] std::vector<std::uint8_t> DeflateBytes(std::span<const std::uint8_t> plain, int level = 6);

struct BsaFixtureEntry {
    std::string folder;  // "\"-separated, stored as given
    std::string name;
    std::vector<std::uint8_t> data;
    bool toggleCompression = false;  // sets bit 30 of the size word
};

struct BsaFixtureOptions {
    std::uint32_t version = 104;
    std::uint32_t flags = 0x3;  // names stored; add 0x4 (packed by default), 0x100 (embedded names)
};

// Folders in order of first appearance, their files in entry order.
struct BsaFixture {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> fileRecordOffsets;  // per entry: where its 16-byte record starts
};

[[nodiscard]] BsaFixture WriteBsa(const std::vector<BsaFixtureEntry>& entries, const BsaFixtureOptions& options = {});

struct Ba2GeneralEntry {
    std::string name;
    std::vector<std::uint8_t> data;
    bool packed = true;
};

struct Ba2TextureEntry {
    std::string name;
    std::uint16_t height = 4;
    std::uint16_t width = 4;
    std::uint8_t mips = 1;
    std::uint8_t format = 71;
    std::vector<std::vector<std::uint8_t>> chunks;
    bool packed = true;
    std::string extension = "dds";
};

struct Ba2Fixture {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> chunkRecordOffsets;  // per entry: its first chunk record
};

[[nodiscard]] Ba2Fixture WriteBa2General(const std::vector<Ba2GeneralEntry>& entries, std::uint32_t version = 1);
[[nodiscard]] Ba2Fixture WriteBa2Textures(const std::vector<Ba2TextureEntry>& entries, std::uint32_t version = 1);

// Little-endian stores for patching fixtures.
void StoreU16(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint16_t v);
void StoreU32(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint32_t v);
void StoreU64(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint64_t v);
