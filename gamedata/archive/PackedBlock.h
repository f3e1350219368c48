// Compressed data of the games' files: a u32 unpacked size followed by a zlib stream.
// BSA entries and compressed plug-in records store it that way; BA2 chunks inflate the same.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The marker put in front of stored bytes to make a packed block.
inline constexpr std::uint8_t kPackedBlockMarker[4] = {0x0D, 0x0F, 0x3E, 0x03};
// The largest unpacked size UnpackEntryData will inflate (64 MiB).
inline constexpr std::uint32_t kMaxUnpackedEntrySize = 0x4000000;
// The largest archive entry any reader will build (1 GiB): the 32-bit program has 2 GB of
// address space, and no game file comes near it.
inline constexpr std::uint64_t kMaxEntryBytes = 0x40000000;

// Whether a zlib stream of packedSize bytes can inflate to unpackedSize bytes: deflate
// expands at most about 1032:1 (plus the stream's few bytes of framing), and nothing above
// kMaxEntryBytes is believed. Checked before any buffer is allocated for the result.
[[nodiscard]] constexpr bool IsPlausibleUnpackedSize(std::uint64_t packedSize, std::uint64_t unpackedSize)
{
    return unpackedSize <= kMaxEntryBytes && unpackedSize <= packedSize * 1032 + 64;
}

enum class InflateStatus {
    Ok,
    BadMarker,     // not a packed block
    Truncated,     // shorter than its header
    BadSize,       // a stated size of 0
    Corrupt,       // zlib refused the stream
    SizeMismatch,  // the stream gave more or fewer bytes than stated
    Implausible,   // a stated size that no stream of this length can give (refused unallocated)
};

struct InflateResult {
    InflateStatus status = InflateStatus::Ok;
    std::vector<std::uint8_t> bytes;  // empty unless status is Ok
    bool Ok() const { return status == InflateStatus::Ok; }
};

// Inflates a zlib stream that must produce exactly expectedSize bytes; nothing partial is
// kept on a failure, and an implausible size is refused before anything is allocated.
[[nodiscard]] InflateResult InflateExact(std::span<const std::uint8_t> zlibStream, std::uint64_t expectedSize);

// Inflates into a caller-owned buffer of exactly out.size() bytes (for readers that reuse
// buffers); the same checks as InflateExact.
[[nodiscard]] InflateStatus InflateInto(std::span<const std::uint8_t> zlibStream, std::span<std::uint8_t> out);

// The decompress command: marker, u32 unpacked size, zlib stream.
[[nodiscard]] InflateResult DecompressPackedBlock(std::span<const std::uint8_t> block);

// The marker followed by the stored bytes (u32 size + zlib stream).
[[nodiscard]] std::vector<std::uint8_t> MakePackedBlock(std::span<const std::uint8_t> stored);

struct UnpackResult {
    bool packed = false;  // whether the data was taken as packed and inflated
    InflateResult result; // result.bytes: the file contents when result.Ok()
    bool Ok() const { return result.Ok(); }
};

// Turns the stored bytes of a BSA entry or a compressed plug-in record into contents.
// With inspect set, the extension decides whether the data is packed, and a file name
// stored in front of a NIF or DDS entry is removed from data (the caller's copy too).
// With inspect clear, the data counts as packed. A stated size of 0 or above 64 MiB gives
// the data back as stored.
[[nodiscard]] UnpackResult UnpackEntryData(std::vector<std::uint8_t>& data, std::string_view extension, bool inspect);
