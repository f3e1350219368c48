// Positioned reads from an archive: from memory (tests, fuzzers) or from a file that stays
// open while the reader is open. Readers never load a whole archive into memory.
#pragma once

#include "LittleEndian.h"

#include "core/text/WideText.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class ArchiveSource {
public:
    virtual ~ArchiveSource() = default;
    [[nodiscard]] virtual std::uint64_t Size() const = 0;
    // Fills out from offset; false unless every byte was read. Positioned reads with no
    // shared file position, so two threads may read one source at once.
    [[nodiscard]] virtual bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;

    // count bytes at offset; false (out empty) when the range lies outside the source, the
    // memory for it cannot be had or the read fails.
    [[nodiscard]] bool ReadRange(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& out) const;
};

class MemoryArchiveSource final : public ArchiveSource {
public:
    explicit MemoryArchiveSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

private:
    std::vector<std::uint8_t> bytes_;
};

// A read-only file shared for reading, writing and deletion; nullptr when it cannot be opened.
[[nodiscard]] std::unique_ptr<ArchiveSource> OpenArchiveFile(const WideText& path);

// Reads forward through a source in blocks, for directory walks.
class SequentialReader {
public:
    SequentialReader(ArchiveSource& source, std::uint64_t start) : source_(source), pos_(start) {}
    std::uint64_t Position() const { return pos_; }
    [[nodiscard]] bool U8(std::uint8_t& v);
    [[nodiscard]] bool U16(std::uint16_t& v);
    [[nodiscard]] bool Bytes(std::size_t count, std::string& out);
    // The next count bytes, valid until the next read; nullptr at the end of the source.
    [[nodiscard]] const std::uint8_t* Take(std::size_t count);
    // A zero-terminated text; the zero is consumed, not stored. False at the end of the source.
    [[nodiscard]] bool Text(std::string& out);

private:
    [[nodiscard]] bool Ensure(std::size_t count);
    ArchiveSource& source_;
    std::uint64_t pos_;
    std::vector<std::uint8_t> block_;
    std::uint64_t blockStart_ = 0;
};

