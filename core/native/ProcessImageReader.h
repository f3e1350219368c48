// Reads a PE image (PE32 or PE32+) from a file or from a process's memory: headers,
// sections, data directories, exports and imports. Every count, offset and address read
// from the image is bounded: a hostile image gives an error or an empty list, never a read
// outside what the source holds and never an endless walk.
#pragma once

#include "PeHeaders.h"
#include "core/text/WideText.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where the image bytes come from. Offsets are file offsets for a file and offsets from
// the image base for a process.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    [[nodiscard]] virtual bool FromProcess() const = 0;
    // Up to count bytes at offset; fewer (or none) where the source ends or cannot be read.
    [[nodiscard]] virtual std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) const = 0;
    // Whether offset lies inside the first mapped part of the image (0 never does).
    [[nodiscard]] virtual bool InRange(std::int64_t offset) const = 0;
};

enum class ImageError {
    None,
    FileNotFound,
    ProcessHeaderUnreadable,
    DosHeaderShort,
    NtOffsetOutOfRange,
    NtHeadersShort,
    BadSectionCount,
    SectionTableShort,
    ExportDirectoryShort,
};

struct ImageResult {
    ImageError error = ImageError::None;
    std::string text;  // empty on success, else the message (UTF-8)
    explicit operator bool() const { return error == ImageError::None; }
};

struct ExportEntry {
    std::uint32_t slotAddress = 0;      // RVA of the entry's slot in the address table
    std::uint64_t functionAddress = 0;  // the RVA stored in that slot (a forwarder's too)
    std::uint32_t index = 0;            // ordinal - Base
    std::string name;                   // empty for an entry exported by ordinal only
};

struct ExportList {
    PeExportDirectory directory;
    std::string moduleName;
    std::vector<ExportEntry> entries;
};

struct ImportEntry {
    std::uint64_t slotAddress = 0;  // import-address-table slot: RVA (process) or file offset (file)
    std::uint64_t slotValue = 0;
    std::uint32_t hintOrOrdinal = 0;
    std::string name;  // empty for a by-ordinal import
};

struct ImportItem {
    PeImportDescriptor descriptor;
    std::string moduleName;
    std::vector<ImportEntry> entries;
};

class ProcessImageReader {
public:
    // Limits that no real image reaches.
    static constexpr std::size_t kMaxNameBytes = 10016;
    static constexpr std::uint32_t kMaxExports = 0x10000;  // ordinals are 16-bit
    static constexpr std::size_t kMaxImportDescriptors = 4096;
    static constexpr std::size_t kMaxImportEntries = 0x10000;

    void Reset();
    ImageResult LoadFile(const WideText& path);
    // The image bytes of a file already in memory.
    ImageResult LoadBytes(std::vector<std::uint8_t> bytes);
#ifdef _WIN32
    // The image mapped at base in the process (a handle with read and query access). With
    // wow64Read (default gWow64Host) a 32-bit build reads a 64-bit process's memory.
    ImageResult OpenImage(void* process, std::int64_t base, std::optional<bool> wow64Read = std::nullopt);
#endif
    // Parses from any source (the two above call it).
    ImageResult Open(std::shared_ptr<const ImageSource> source);

    // Empty lists when the image has no such table or the table is unreadable.
    [[nodiscard]] ExportList ReadExports() const;
    [[nodiscard]] std::optional<std::vector<ImportItem>> ReadImports() const;

    [[nodiscard]] std::vector<std::uint8_t> ReadBytes(std::int64_t offset, std::size_t count) const;
    // The 8-bit text at offset up to its zero byte, at most kMaxNameBytes.
    [[nodiscard]] std::string ReadString(std::int64_t offset) const;
    [[nodiscard]] bool InRange(std::int64_t offset) const;

    [[nodiscard]] bool HasMz() const { return hasMz_; }
    [[nodiscard]] bool HasPe() const { return hasPe_; }
    [[nodiscard]] bool IsPe32Plus() const { return magic_ == kPe32PlusMagic; }
    [[nodiscard]] bool IsPe32() const { return magic_ == kPe32Magic; }
    [[nodiscard]] std::int32_t Magic() const { return std::int16_t(magic_); }
    [[nodiscard]] const PeNtHeaders& NtHeaders32() const { return headers32_; }
    [[nodiscard]] const PeNtHeaders& NtHeaders64() const { return headers64_; }
    [[nodiscard]] std::size_t SectionCount() const { return sections_.size(); }
    // 1-based; an empty record out of range.
    [[nodiscard]] PeSection Section(std::size_t index) const;
    // Directories 1..16 (1 exports, 2 imports); 0 out of range.
    [[nodiscard]] std::int64_t DirectoryRva(int index) const;
    [[nodiscard]] std::int64_t DirectoryOffset(int index) const;
    // 0 when no section holds the address.
    [[nodiscard]] std::int64_t RvaToOffset(std::int64_t rva) const;
    [[nodiscard]] std::int64_t OffsetToRva(std::int64_t offset) const;
    [[nodiscard]] const std::string& ModuleName() const { return moduleName_; }

private:
    ImageResult ParseDosHeader();
    ImageResult ParseNtHeaders();
    // Where the image holds what an RVA names: the RVA itself for a process, its file
    // offset for a file; nothing when no section holds it.
    [[nodiscard]] std::optional<std::uint64_t> Locate(std::uint64_t rva) const;
    [[nodiscard]] std::string ReadStringAt(std::optional<std::uint64_t> offset) const;
    [[nodiscard]] bool FromProcess() const { return source_ && source_->FromProcess(); }

    std::shared_ptr<const ImageSource> source_;
    bool hasMz_ = false;
    bool hasPe_ = false;
    std::int64_t ntHeaderOffset_ = 0;
    std::uint16_t magic_ = 0;
    PeNtHeaders headers32_;
    PeNtHeaders headers64_;
    std::array<PeDataDirectory, 16> directories_{};
    std::vector<PeSection> sections_;
    PeExportDirectory exportDirectory_;
    std::string moduleName_;
};

// A file's bytes as an image source.
class ByteImageSource : public ImageSource {
public:
    explicit ByteImageSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool FromProcess() const override { return false; }
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) const override;
    bool InRange(std::int64_t offset) const override { return offset > 0 && std::uint64_t(offset) < bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};
