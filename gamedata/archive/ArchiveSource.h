// Positioned reads from an archive: from memory (tests, fuzzers) or from a file that stays
// open while the reader is open. Readers never load a whole archive into memory.
#pragma once

#include "LittleEndian.h"

#include "core/text/WideText.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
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
    // The same, appended to out (which may hold other texts before it).
    [[nodiscard]] bool AppendText(std::string& out);
    // count zero-terminated texts appended to block with their zeros; onEnd(k, at) gets
    // the place of text k's zero in block. False at the end of the source.
    template <typename OnEnd>
    [[nodiscard]] bool Texts(std::size_t count, std::string& block, OnEnd onEnd);

private:
    [[nodiscard]] bool Ensure(std::size_t count);
    ArchiveSource& source_;
    std::uint64_t pos_;
    // Filled by each read before it is looked at, so never zeroed first.
    std::unique_ptr<std::uint8_t[]> block_;
    std::size_t blockSize_ = 0;
    std::size_t blockCapacity_ = 0;
    std::uint64_t blockStart_ = 0;
};

template <typename OnEnd>
bool SequentialReader::Texts(std::size_t count, std::string& block, OnEnd onEnd)
{
    for (std::size_t k = 0; k < count;) {
        if (!Ensure(1))
            return false;
        const auto* begin = block_.get() + std::size_t(pos_ - blockStart_);
        const auto* end = block_.get() + blockSize_;
        const auto* p = begin;
        const std::size_t base = block.size();
        for (; k < count; ++k) {
            const auto* zero = static_cast<const std::uint8_t*>(std::memchr(p, 0, std::size_t(end - p)));
            if (!zero)
                break;
            onEnd(k, base + std::size_t(zero - begin));
            p = zero + 1;
        }
        if (p != begin) {
            // Every text that ends in the bytes read so far, in one copy.
            block.append(reinterpret_cast<const char*>(begin), std::size_t(p - begin));
            pos_ += std::uint64_t(p - begin);
            continue;
        }
        // A text that runs past them.
        if (!AppendText(block))
            return false;
        onEnd(k++, block.size());
        block.push_back('\0');
    }
    return true;
}
