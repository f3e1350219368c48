/*
 * Reads a BA2 archive held open through an ArchiveSource. Open validates the 24-byte header and
 * copies every entry's fixed head into one flat array and its chunk records into another. It then
 * reads the name table into a single byte block addressed by spans and builds a lower-cased name
 * index over it. Any failure on the way calls Reset, so a reader is either fully open or empty,
 * and path_ is set only on success. Extract checks every chunk of an entry before allocating, then
 * copies stored chunks and inflates packed ones in order, putting a built DDS header in front of
 * texture entries.
 */
#include "Ba2Reader.h"

#include "ArchiveText.h"
#include "DdsHeader.h"
#include "PackedBlock.h"
#include "core/text/CodePage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Signature, version, type and entry count take four bytes each, then the name table offset takes
// eight: 4+4+4+4+8 = 24.
constexpr std::uint64_t kHeaderSize = 24;
// Checked at the last four bytes of chunk records that are 20 bytes or longer.
constexpr std::uint32_t kChunkSentinel = 0xBAADF00D;

// Any other accepted type, that is DX10, is handled as a texture archive.
bool IsGeneral(const std::string& type) { return type == "GNRL"; }

} // namespace

// Reset runs even when the file cannot be opened, so a failed Open always leaves the reader
// closed.
ArchiveStatus Ba2Reader::Open(const WideText& path)
{
    Reset();
    auto source = OpenArchiveFile(path);
    if (!source)
        return ArchiveFailure(ArchiveError::CannotOpen, "cannot open the archive file");
    return Open(std::move(source), path);
}

ArchiveStatus Ba2Reader::Open(std::unique_ptr<ArchiveSource> source, const WideText& path)
{
    Reset();
    source_ = std::move(source);
    ArchiveStatus status = ReadRecords();
    if (!status.Ok()) {
        Reset();
        return status;
    }
    path_ = path;
    return status;
}

void Ba2Reader::Reset()
{
    source_.reset();
    path_ = WideText();
    type_.clear();
    version_ = 0;
    nameBytes_.clear();
    nameSpans_.clear();
    headSize_ = 0;
    heads_.clear();
    chunks_.clear();
    entryChunks_.clear();
    nameIndex_.Clear();
}

ArchiveStatus Ba2Reader::ReadRecords()
{
    const std::uint64_t size = source_->Size();
    std::uint8_t head[kHeaderSize]{};
    // The signature is read alone first, so a short file of another kind reports NotThisFormat
    // rather than Truncated.
    if (size < 4 || !source_->ReadAt(0, std::span(head, 4)) || std::memcmp(head, "BTDX", 4) != 0)
        return ArchiveFailure(ArchiveError::NotThisFormat, "not a BA2 archive (no \"BTDX\" signature)");
    if (size < kHeaderSize || !source_->ReadAt(0, head))
        return ArchiveFailure(ArchiveError::Truncated, "BA2 header is truncated");
    version_ = LoadU32(head + 4);
    if (version_ != 1 && version_ != 7 && version_ != 8)
        return ArchiveFailure(ArchiveError::UnsupportedVersion,
                              "BA2 version " + std::to_string(version_) + " is not supported (only 1, 7 and 8)");
    type_.assign(reinterpret_cast<const char*>(head + 8), 4);
    if (type_ != "GNRL" && type_ != "DX10") {
        std::string shown;
        for (char c : type_)
            shown += (c >= 0x20 && c < 0x7F) ? c : '?';
        return ArchiveFailure(ArchiveError::UnsupportedVersion, "BA2 archive type \"" + shown + "\" is not supported");
    }
    const std::uint32_t storedCount = LoadU32(head + 12);
    // Unsigned: an offset with the top bit set lies past the end of any file, not before it.
    const std::uint64_t tableOffset = LoadU64(head + 16);
    // The fixed entry head is 16 bytes in a GNRL archive and 24 in a DX10 one.
    const std::uint64_t headSize = IsGeneral(type_) ? 16 : 24;
    if (storedCount == 0)
        return ArchiveFailure(ArchiveError::Corrupt, "BA2 archive holds no entries");
    // The heads alone need count × head size bytes after the header. size is at least 24 here, so
    // the subtraction cannot wrap. A 100-byte GNRL file stating 5 entries needs 80 bytes but has
    // 76, so it fails. The INT32_MAX test keeps the cast below non-negative.
    if (storedCount > std::uint32_t(INT32_MAX) || std::uint64_t(storedCount) * headSize > size - kHeaderSize)
        return ArchiveFailure(ArchiveError::Truncated, "BA2 entry count " + std::to_string(storedCount) +
                                                           " is larger than the file can hold");
    const auto count = std::int32_t(storedCount);
    // Without names no entry can be found, extracted under its path or exported.
    if (tableOffset == 0)
        return ArchiveFailure(ArchiveError::Corrupt, "BA2 archive has no name table (its offset is 0), so its " +
                                                         std::to_string(count) + " entries have no names");
    if (tableOffset < kHeaderSize)
        return ArchiveFailure(ArchiveError::Corrupt,
                              "BA2 name table would start inside the header, at byte " + std::to_string(tableOffset));
    if (tableOffset >= size)
        return ArchiveFailure(ArchiveError::Truncated, "BA2 name table would start at byte " +
                                                           std::to_string(tableOffset) + ", past the end of the file (" +
                                                           std::to_string(size) + " bytes)");

    SequentialReader in(*source_, kHeaderSize);
    headSize_ = std::size_t(headSize);
    // Heads are copied into one flat array of count × headSize_ bytes, because a pointer from Take
    // lasts only until the next read.
    heads_.resize(std::size_t(count) * headSize_);
    entryChunks_.resize(std::size_t(count));
    chunks_.reserve(std::size_t(count));
    for (std::size_t i = 0; i < std::size_t(count); ++i) {
        const std::uint8_t* head = in.Take(headSize_);
        if (!head)
            return ArchiveFailure(ArchiveError::Truncated, "BA2 file records end early (entry " + std::to_string(i + 1) + ")");
        std::memcpy(heads_.data() + i * headSize_, head, headSize_);
        // Byte 13 of the head gives the chunk count and bytes 14-15 the record length, to which
        // GNRL adds 4, so a stored 16 becomes 20.
        const std::uint8_t chunkCount = head[13];
        // A length, so unsigned: 0xCCCC is a large size, not a negative one.
        const std::uint32_t recordLength = std::uint32_t(LoadU16(head + 14)) + (IsGeneral(type_) ? 4 : 0);
        const std::string entry = "BA2 entry " + std::to_string(i + 1);
        // Each record must hold an eight-byte offset and two four-byte sizes.
        if (recordLength < 16)
            return ArchiveFailure(ArchiveError::Corrupt, entry + " has chunk records of " + std::to_string(recordLength) +
                                                             " bytes, too few for a chunk's offset and sizes (16)");
        const std::uint64_t chunkBytes = std::uint64_t(recordLength) * chunkCount;
        // All of an entry's chunk records are bounded against the bytes left before any is read,
        // so a huge count fails at once.
        if (chunkBytes > size - in.Position())
            return ArchiveFailure(ArchiveError::Corrupt,
                                  entry + " has " +
                                      (chunkCount == 1 ? "1 chunk record of " + std::to_string(recordLength) + " bytes"
                                                       : std::to_string(chunkCount) + " chunk records of " +
                                                             std::to_string(recordLength) + " bytes each") +
                                      ", but the file holds only " + std::to_string(size - in.Position()) +
                                      " bytes after the entry's head");
        // Each entry keeps the index of its first chunk in chunks_ and its chunk count; chunks
        // stay in entry order.
        entryChunks_[i] = {std::uint32_t(chunks_.size()), chunkCount};
        for (std::uint8_t k = 0; k < chunkCount; ++k) {
            const std::uint8_t* p = in.Take(std::size_t(recordLength));
            if (!p)
                return ArchiveFailure(ArchiveError::Truncated, "BA2 chunk records end early (entry " + std::to_string(i + 1) + ")");
            if (recordLength >= 20 && LoadU32(p + recordLength - 4) != kChunkSentinel)
                return ArchiveFailure(ArchiveError::Corrupt,
                                      "BA2 chunk record of entry " + std::to_string(i + 1) + " lacks its end marker");
            // The offset comes from bytes 0-7 and the packed and unpacked sizes from 8-11 and
            // 12-15. Sizes with the top bit set turn negative here, and Extract refuses them.
            chunks_.push_back({LoadU64(p), std::int32_t(LoadU32(p + 8)), std::int32_t(LoadU32(p + 12))});
        }
    }
    // The names are read with a fresh reader at the table offset, whatever place the records ended
    // at.
    return ReadNames(tableOffset, count);
}

ArchiveStatus Ba2Reader::ReadNames(std::uint64_t tableOffset, std::int32_t count)
{
    SequentialReader in(*source_, tableOffset);
    nameSpans_.reserve(std::size_t(count));
    // The table's size bounds the names' (two length bytes each, too); a 32-bit process
    // may lack room for the whole rest of a hostile file, and then the block just grows.
    try {
        nameBytes_.reserve(std::size_t(std::min<std::uint64_t>(source_->Size() - tableOffset, SIZE_MAX / 2)));
    } catch (const std::bad_alloc&) {
    }
    for (std::int32_t i = 1; i <= count; ++i) {
        std::uint16_t length = 0;
        const std::uint8_t* bytes = nullptr;
        // A length of 0 is an entry without a name: the table goes on after it, and the
        // entry is kept for its browser to tell.
        if (!in.U16(length) || (length > 0 && !(bytes = in.Take(length))))
            return ArchiveFailure(ArchiveError::Truncated, "BA2 name table ends early (entry " + std::to_string(i) + ")");
        std::string_view name = bytes ? std::string_view(reinterpret_cast<const char*>(bytes), length) : std::string_view();
        // A name ends at its first zero byte; any bytes after it within the stated length are
        // dropped.
        name = name.substr(0, name.find('\0'));
        // The names are kept as (start, length) spans into nameBytes_, which stay valid as the
        // block grows, unlike views into it.
        nameSpans_.emplace_back(nameBytes_.size(), name.size());
        nameBytes_.append(name);
    }
    BuildNameIndex();
    return {};
}

WideText Ba2Reader::NameText(std::int32_t index) const
{
    return ArchiveNameToWide(Name(index));
}

std::string Ba2Reader::Extension(std::int32_t index) const
{
    return std::string(ExtensionOfName(Name(index)));
}

std::string Ba2Reader::PathText() const
{
    // The archive's path converted to the system code page.
    return WideToCodePage(path_, 0);
}

void Ba2Reader::BuildNameIndex()
{
    // Ids are 1-based entry indexes. The callback lets the index fetch any entry's name to compare
    // against.
    nameIndex_.Reset(nameSpans_.size());
    for (std::int32_t i = 1; i <= FileCount(); ++i)
        nameIndex_.Add(std::uint32_t(i), Name(i), false, [this](std::uint32_t n) { return Name(std::int32_t(n)); });
}

std::int32_t Ba2Reader::IndexOfName(std::string_view name) const
{
    // The query is lowered once here. FindByName treats a result of 0 as not found.
    return std::int32_t(
        nameIndex_.Find(LowerArchiveText(name), [this](std::uint32_t n) { return Name(std::int32_t(n)); }));
}

std::int32_t Ba2Reader::FindByName(std::string_view name, bool retry, std::string* storedName) const
{
    std::int32_t index = IndexOfName(name);
    if (index == 0 && retry)
        index = IndexOfName(StripFirstComponent(name));
    if (index != 0 && storedName)
        *storedName = std::string(Name(index));
    return index;
}

EntryBytes Ba2Reader::Extract(std::int32_t index) const
{
    EntryBytes out;
    if (!IsOpen() || !IsValidIndex(index)) {
        out.status = ArchiveFailure(ArchiveError::NotFound, "no such entry");
        return out;
    }
    const bool texture = !IsGeneral(type_);
    // fail clears the bytes, so a failed entry carries only a status, and it puts the entry's name
    // before the reason.
    const auto fail = [&](ArchiveError error, const std::string& why) {
        out.bytes.clear();
        out.status = ArchiveFailure(error, "entry \"" + std::string(Name(index)) + "\": " + why);
        return out;
    };
    // Every chunk's sizes are checked before anything is allocated: a hostile record must
    // not make the reader ask for gigabytes.
    const auto header = texture ? BuildDdsHeader(RecordHead(index)) : std::nullopt;
    std::uint64_t total = 0;
    for (const Ba2Chunk& c : Chunks(index)) {
        if (c.packedSize < 0 || c.unpackedSize < 0)
            return fail(ArchiveError::Corrupt, "a chunk has a negative size");
        if (texture && c.unpackedSize == 0)
            return fail(ArchiveError::Corrupt, "a texture chunk is empty");
        // A chunk with packedSize 0 is stored unpacked, so it occupies unpackedSize bytes on disk.
        // The range check is written so that offset + size cannot wrap.
        const std::uint64_t stored = std::uint64_t(c.packedSize > 0 ? c.packedSize : c.unpackedSize);
        if (c.offset > source_->Size() || stored > source_->Size() - c.offset)
            return fail(ArchiveError::Truncated, "a chunk lies past the end of the archive");
        if (c.packedSize > 0 && !IsPlausibleUnpackedSize(std::uint64_t(c.packedSize), std::uint64_t(c.unpackedSize)))
            return fail(ArchiveError::Corrupt, "a chunk states " + std::to_string(c.unpackedSize) +
                                                   " unpacked bytes, more than its " + std::to_string(c.packedSize) +
                                                   " packed bytes can give");
        // total becomes the entry's final size: every chunk's unpacked bytes plus, for textures,
        // the header.
        total += std::uint64_t(c.unpackedSize);
    }
    // A record that cannot describe a texture would give a DDS file no reader can use.
    if (header) {
        if (const auto problem = DdsRecordProblem(RecordHead(index), Chunks(index).size(), total))
            return fail(ArchiveError::Corrupt, *problem);
        total += header->size();
    }
    if (total > kMaxEntryBytes)
        return fail(ArchiveError::Corrupt, "its stated size of " + std::to_string(total) + " bytes is beyond any game file");
    try {
        // One reservation covers the whole entry, so the resizes below never reallocate. Running
        // out of memory is reported as Corrupt.
        out.bytes.reserve(std::size_t(total));
    } catch (const std::bad_alloc&) {
        return fail(ArchiveError::Corrupt, "not enough memory for its " + std::to_string(total) + " bytes");
    }
    if (header)
        out.bytes.assign(header->begin(), header->end());
    // One buffer is reused for every chunk's stored bytes.
    std::vector<std::uint8_t> stored;
    for (const Ba2Chunk& c : Chunks(index)) {
        // An unpacked chunk is copied into the entry as it is.
        if (c.packedSize == 0) {
            if (!source_->ReadRange(c.offset, std::uint64_t(c.unpackedSize), stored))
                return fail(ArchiveError::Truncated, "a chunk lies past the end of the archive");
            out.bytes.insert(out.bytes.end(), stored.begin(), stored.end());
            continue;
        }
        // A packed chunk must state the size it inflates to, so packedSize > 0 with unpackedSize 0
        // is refused.
        if (c.unpackedSize == 0)
            return fail(ArchiveError::Corrupt, "a packed chunk states no unpacked size");
        if (!source_->ReadRange(c.offset, std::uint64_t(c.packedSize), stored))
            return fail(ArchiveError::Truncated, "a chunk lies past the end of the archive");
        const std::size_t at = out.bytes.size();
        out.bytes.resize(at + std::size_t(c.unpackedSize));  // within the reserved room
        // Inflates straight into the entry's bytes at this chunk's place. Any result but Ok fails
        // the entry, and fail clears what was written.
        if (InflateInto(stored, std::span(out.bytes).subspan(at)) != InflateStatus::Ok)
            return fail(ArchiveError::BadCompression, "a chunk does not inflate to its stated size");
    }
    return out;
}
