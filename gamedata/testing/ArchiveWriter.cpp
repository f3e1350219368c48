/*
 * Builds BSA and BA2 archive images in memory, little-endian throughout. WriteBsa groups entries
 * by folder and writes the header, folder records, folder names with their file records, file
 * names and file data in that order. It leaves each file record's size and offset zero until the
 * data is appended, then patches them. The BA2 writers emit a header and per-entry records with
 * zero chunk offsets; FinishBa2 then appends chunk data, patches each offset and the name table
 * offset, and writes the names. The Put helpers append bytes; the Store helpers overwrite bytes
 * already written, using unchecked indexing.
 */
#include "ArchiveWriter.h"

#include <zlib.h>

#include <cstring>
#include <map>

namespace {

// Put helpers append in little-endian order, low byte first.
void PutU16(std::vector<std::uint8_t>& b, std::uint16_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
}
void PutU64(std::vector<std::uint8_t>& b, std::uint64_t v)
{
    PutU32(b, std::uint32_t(v));
    PutU32(b, std::uint32_t(v >> 32));
}
void PutText(std::vector<std::uint8_t>& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

} // namespace

// The position at + 1 must already exist, because operator[] does no bounds check.
void StoreU16(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint16_t v)
{
    bytes[at] = std::uint8_t(v);
    bytes[at + 1] = std::uint8_t(v >> 8);
}
void StoreU32(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint32_t v)
{
    StoreU16(bytes, at, std::uint16_t(v));
    StoreU16(bytes, at + 2, std::uint16_t(v >> 16));
}
void StoreU64(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint64_t v)
{
    StoreU32(bytes, at, std::uint32_t(v));
    StoreU32(bytes, at + 4, std::uint32_t(v >> 32));
}

// Sizes the buffer with compressBound, then shrinks it to the length compress2 reports; the output
// is a zlib stream with header. Any zlib error yields an empty vector.
std::vector<std::uint8_t> DeflateBytes(std::span<const std::uint8_t> plain, int level)
{
    uLongf size = compressBound(uLong(plain.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, plain.data(), uLong(plain.size()), level) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

BsaFixture WriteBsa(const std::vector<BsaFixtureEntry>& entries, const BsaFixtureOptions& options)
{
    // std::map sorts its keys, so folderOrder keeps the order in which folders first appear;
    // byFolder lists each folder's entry indices in entry order.
    std::vector<std::string> folderOrder;
    std::map<std::string, std::vector<std::size_t>> byFolder;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto [it, added] = byFolder.try_emplace(entries[i].folder);
        if (added)
            folderOrder.push_back(entries[i].folder);
        it->second.push_back(i);
    }
    // Each name counts its terminating zero, e.g. "textures" adds 9.
    std::uint32_t folderNames = 0, fileNames = 0;
    for (const auto& f : folderOrder)
        folderNames += std::uint32_t(f.size() + 1);
    for (const auto& e : entries)
        fileNames += std::uint32_t(e.name.size() + 1);

    BsaFixture out;
    auto& b = out.bytes;
    // Header is 36 bytes (4-byte magic plus eight u32), which is the offset written two fields
    // later.
    PutText(b, std::string("BSA\0", 4));
    PutU32(b, options.version);
    PutU32(b, 36);
    PutU32(b, options.flags);
    PutU32(b, std::uint32_t(folderOrder.size()));
    PutU32(b, std::uint32_t(entries.size()));
    PutU32(b, folderNames);
    PutU32(b, fileNames);
    PutU32(b, 0);
    // 16-byte folder records: a u64 that differs per folder (0x1000 + index), the folder's file
    // count and a zero.
    for (std::size_t f = 0; f < folderOrder.size(); ++f) {
        PutU64(b, 0x1000 + f);
        PutU32(b, std::uint32_t(byFolder[folderOrder[f]].size()));
        PutU32(b, 0);
    }
    out.fileRecordOffsets.resize(entries.size());
    // Each folder block is a length byte that counts the terminator, the name, a zero, then 16
    // bytes per file; fileRecordOffsets keeps where each record starts so it can be patched later.
    for (const auto& folder : folderOrder) {
        b.push_back(std::uint8_t(folder.size() + 1));
        PutText(b, folder);
        b.push_back(0);
        for (std::size_t i : byFolder[folder]) {
            out.fileRecordOffsets[i] = b.size();
            PutU64(b, 0x2000 + i);
            PutU32(b, 0);  // size and offset are filled below
            PutU32(b, 0);
        }
    }
    // Folder-grouped order, which differs from entry order when entries of one folder are not
    // adjacent; names and data follow it, so they line up with the file records.
    std::vector<std::size_t> fileOrder;
    for (const auto& folder : folderOrder)
        for (std::size_t i : byFolder[folder])
            fileOrder.push_back(i);
    for (std::size_t i : fileOrder) {
        PutText(b, entries[i].name);
        b.push_back(0);
    }
    // Bit 0x4 makes packing the default; names are embedded only for version 104 with bit 0x100.
    const bool packedDefault = (options.flags & 0x4) != 0;
    const bool embedded = options.version == 104 && (options.flags & 0x100) != 0;
    for (std::size_t i : fileOrder) {
        const auto& e = entries[i];
        std::vector<std::uint8_t> stored;
        // Embedded name is one length byte for folder + "\" + name with no terminator, e.g.
        // "textures\c.dds" gives 14.
        if (embedded) {
            const std::string full = e.folder + "\\" + e.name;
            stored.push_back(std::uint8_t(full.size()));
            PutText(stored, full);
        }
        // Packed when exactly one of the default and the toggle is set: with flags 0x7, an
        // untoggled file is packed and a toggled one is stored raw. Packed data is the original
        // size as u32, then the zlib stream.
        if (packedDefault != e.toggleCompression) {
            PutU32(stored, std::uint32_t(e.data.size()));
            auto z = DeflateBytes(e.data);
            stored.insert(stored.end(), z.begin(), z.end());
        } else {
            stored.insert(stored.end(), e.data.begin(), e.data.end());
        }
        const std::uint64_t at = out.fileRecordOffsets[i];
        // Size counts everything stored, including an embedded name and the u32 prefix; the offset
        // is absolute because the data is appended at b.size() right after.
        StoreU32(b, at + 8, std::uint32_t(stored.size()) | (e.toggleCompression ? 0x40000000u : 0));
        StoreU32(b, at + 12, std::uint32_t(b.size()));
        b.insert(b.end(), stored.begin(), stored.end());
    }
    return out;
}

namespace {

// packedSize 0 marks a chunk stored raw; stored holds exactly the bytes that get written.
struct ChunkPlan {
    std::vector<std::uint8_t> stored;
    std::uint32_t packedSize;
    std::uint32_t unpackedSize;
};

ChunkPlan PlanChunk(const std::vector<std::uint8_t>& data, bool packed)
{
    if (!packed)
        return {data, 0, std::uint32_t(data.size())};
    auto z = DeflateBytes(data);
    return {z, std::uint32_t(z.size()), std::uint32_t(data.size())};
}

// 24-byte header; type must be exactly four characters, since PutText writes strlen(type) bytes.
void PutBa2Header(std::vector<std::uint8_t>& b, std::uint32_t version, const char* type, std::size_t count)
{
    PutText(b, "BTDX");
    PutU32(b, version);
    PutText(b, type);
    PutU32(b, std::uint32_t(count));
    PutU64(b, 0);  // name table offset, filled at the end
}

// Appends each chunk's data and points its record at it; then the name table.
void FinishBa2(Ba2Fixture& out, const std::vector<std::vector<ChunkPlan>>& chunks,
               const std::vector<std::uint64_t>& chunkRecords, std::size_t recordLength,
               const std::vector<std::string>& names)
{
    auto& b = out.bytes;
    // chunkRecords[i] is entry i's first chunk record and chunk k sits k * recordLength after it;
    // the record's first 8 bytes receive the absolute data offset.
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        for (std::size_t k = 0; k < chunks[i].size(); ++k) {
            const std::uint64_t record = chunkRecords[i] + k * recordLength;
            StoreU64(b, record, b.size());
            b.insert(b.end(), chunks[i][k].stored.begin(), chunks[i][k].stored.end());
        }
    }
    // The name table offset lives at byte 16; each name is a u16 length and the text with no
    // terminator, in entry order.
    StoreU64(b, 16, b.size());
    for (const auto& name : names) {
        PutU16(b, std::uint16_t(name.size()));
        PutText(b, name);
    }
}

// 16 bytes of offset and sizes; textures add 4 bytes of first and last mip, both k, so records are
// 20 or 24 bytes; a fixed u32 ends each record.
void PutChunkRecord(std::vector<std::uint8_t>& b, const ChunkPlan& c, bool texture, std::uint16_t mip)
{
    PutU64(b, 0);
    PutU32(b, c.packedSize);
    PutU32(b, c.unpackedSize);
    if (texture) {
        PutU16(b, mip);
        PutU16(b, mip);
    }
    PutU32(b, 0xBAADF00D);
}

} // namespace

Ba2Fixture WriteBa2General(const std::vector<Ba2GeneralEntry>& entries, std::uint32_t version)
{
    Ba2Fixture out;
    auto& b = out.bytes;
    PutBa2Header(b, version, "GNRL", entries.size());
    std::vector<std::vector<ChunkPlan>> chunks;
    std::vector<std::string> names;
    for (const auto& e : entries) {
        // The entry header before the chunk record is a u32, "bin" with a zero, and two more u32.
        PutU32(b, 0x11111111);
        PutText(b, "bin");
        b.push_back(0);
        PutU32(b, 0x22222222);
        PutU32(b, 0x00100100);  // one chunk, chunk records of 16 + 4 bytes
        out.chunkRecordOffsets.push_back(b.size());
        chunks.push_back({PlanChunk(e.data, e.packed)});
        PutChunkRecord(b, chunks.back()[0], false, 0);
        names.push_back(e.name);
    }
    FinishBa2(out, chunks, out.chunkRecordOffsets, 20, names);
    return out;
}

Ba2Fixture WriteBa2Textures(const std::vector<Ba2TextureEntry>& entries, std::uint32_t version)
{
    Ba2Fixture out;
    auto& b = out.bytes;
    PutBa2Header(b, version, "DX10", entries.size());
    std::vector<std::vector<ChunkPlan>> chunks;
    std::vector<std::string> names;
    for (const auto& e : entries) {
        PutU32(b, 0x11111111);
        std::string ext = e.extension;
        // Pads or cuts the extension to four bytes, e.g. "dds" becomes "dds" plus one zero.
        ext.resize(4, '\0');
        PutText(b, ext);
        PutU32(b, 0x22222222);
        // A zero byte, the chunk count, then the u16 chunk record length 24, which matches the
        // recordLength passed to FinishBa2.
        b.push_back(0);
        b.push_back(std::uint8_t(e.chunks.size()));
        PutU16(b, 24);
        PutU16(b, e.height);
        PutU16(b, e.width);
        b.push_back(e.mips);
        b.push_back(e.format);
        PutU16(b, 0x0800);
        // Only the first chunk record's offset is kept; the others follow it contiguously.
        out.chunkRecordOffsets.push_back(b.size());
        chunks.emplace_back();
        for (std::size_t k = 0; k < e.chunks.size(); ++k) {
            chunks.back().push_back(PlanChunk(e.chunks[k], e.packed));
            PutChunkRecord(b, chunks.back().back(), true, std::uint16_t(k));
        }
        names.push_back(e.name);
    }
    FinishBa2(out, chunks, out.chunkRecordOffsets, 24, names);
    return out;
}
