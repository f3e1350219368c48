// Reader of Fallout 4 BA2 archives ("GNRL" general files, "DX10" textures; versions 1, 7
// and 8): records and names read once, a lower-case name index, entries extracted with
// their chunks inflated and, for textures, a DDS header in front.
#pragma once

#include "ArchiveSource.h"
#include "ArchiveStatus.h"
#include "BsaReader.h"
#include "NameIndex.h"
#include "core/text/WideText.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <span>
#include <utility>
#include <vector>

struct Ba2Chunk {
    std::uint64_t offset = 0;
    std::int32_t packedSize = 0;    // above 0: zlib data of that many bytes
    std::int32_t unpackedSize = 0;
};

class Ba2Reader {
public:
    // Opens and reads the archive; the file stays open (shared) until Reset.
    ArchiveStatus Open(const WideText& path);
    ArchiveStatus Open(std::unique_ptr<ArchiveSource> source, const WideText& path);
    void Reset();

    bool IsOpen() const { return source_ != nullptr; }
    std::int32_t FileCount() const { return std::int32_t(nameSpans_.size()); }
    const std::string& ArchiveType() const { return type_; }
    std::uint32_t Version() const { return version_; }
    int IsValidIndex(std::int32_t index) const { return index >= 1 && index <= FileCount() ? 1 : 0; }
    // Indexes below are 1-based and valid (IsValidIndex).
    std::string_view Name(std::int32_t index) const
    {
        const auto [offset, length] = nameSpans_[std::size_t(index - 1)];
        return std::string_view(nameBytes_).substr(offset, length);
    }
    // The name in UTF-16 (UTF-8, or the system code page for names that are not UTF-8).
    WideText NameText(std::int32_t index) const;
    std::string Extension(std::int32_t index) const;
    // The record head: 16 bytes (GNRL) or 24 (DX10).
    std::span<const std::uint8_t> RecordHead(std::int32_t index) const
    {
        return std::span(heads_).subspan(std::size_t(index - 1) * headSize_, headSize_);
    }
    std::span<const Ba2Chunk> Chunks(std::int32_t index) const
    {
        const auto [first, count] = entryChunks_[std::size_t(index - 1)];
        return std::span(chunks_).subspan(first, count);
    }
    // The entry's contents (DX10 textures with their DDS header); a failure for an index
    // out of range, a chunk outside the file or a chunk that does not inflate.
    // Safe from several threads at once, like every lookup (positioned reads, no cursor).
    EntryBytes Extract(std::int32_t index) const;
    // The index of the entry of that name (case ignored); with retry, the name without its
    // first folder is tried next. 0 when none. storedName gets the name as stored.
    std::int32_t FindByName(std::string_view name, bool retry, std::string* storedName = nullptr) const;
    std::uint64_t ArchiveSize() const { return source_ ? source_->Size() : 0; }
    const WideText& PathWide() const { return path_; }
    // The path in the system code page.
    std::string PathText() const;

private:
    ArchiveStatus ReadRecords();
    ArchiveStatus ReadNames(std::uint64_t tableOffset, std::int32_t count);
    std::int32_t IndexOfName(std::string_view name) const;
    void BuildNameIndex();

    std::unique_ptr<ArchiveSource> source_;
    WideText path_;
    std::string type_;
    std::uint32_t version_ = 0;
    std::string nameBytes_;  // every name, one after another
    std::vector<std::pair<std::size_t, std::size_t>> nameSpans_;  // offset and length per entry
    std::size_t headSize_ = 0;
    std::vector<std::uint8_t> heads_;  // every entry's record head, one after another
    std::vector<Ba2Chunk> chunks_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entryChunks_;  // first chunk and count per entry
    NameIndex nameIndex_;  // the first entry of each name only
};
