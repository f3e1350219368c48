/*
 * Tests Ba2Reader against archives built in memory by WriteBa2General and WriteBa2Textures,
 * against copies of them with bytes patched by StoreU32 or StoreU64, and against real archives on
 * disk. Each case opens the bytes through OpenBytes, then checks lookups, extraction and the exact
 * ArchiveError and message text that Open or Extract report. BuildDdsHeader is also checked alone,
 * word by word, for each DXGI format it knows. DataSizeOfDdsHeader recomputes from a rebuilt
 * header how many data bytes a DDS reader would expect, so the tests can compare that with what
 * Extract put after the header.
 */
#include "Ba2Reader.h"

#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/testing/TestSupport.h"
#include "DdsHeader.h"
#include "gamedata/testing/ArchiveWriter.h"
#include "gamedata/testing/RealArchiveFiles.h"

#include <gtest/gtest.h>

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using testing_support::Bytes;
using testing_support::ReadAll;

// Wraps the bytes in a MemoryArchiveSource, so no file is touched; the fixed path only names the
// archive in messages.
ArchiveStatus OpenBytes(Ba2Reader& reader, std::vector<std::uint8_t> bytes)
{
    return reader.Open(std::make_unique<MemoryArchiveSource>(std::move(bytes)), W(u"mem.ba2"));
}

// Reads the 32-bit word starting at byte at through LoadU32; the caller must keep at + 4 within b,
// since no bound is checked here.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) { return LoadU32(b.data() + at); }

// Mixes packed and stored entries, a non-ASCII name and an empty entry, and runs them through
// every supported version.
TEST(Ba2Reader, GeneralEntriesPackedAndStored)
{
    std::vector<Ba2GeneralEntry> entries;
    // Sizes i * 13 + 1 keep every one of the 300 bodies non-empty. The third field alternates with
    // i, so packed and stored entries interleave. Seven folders make many names share a folder.
    for (int i = 0; i < 300; ++i)
        entries.push_back({"Meshes\\Set" + std::to_string(i % 7) + "\\Item" + std::to_string(i) + ".nif",
                           Bytes(std::string(std::size_t(i * 13 + 1), char('a' + i % 26))), i % 2 == 0});
    // A UTF-8 name with a mixed-case extension, used below to check NameText and Extension.
    entries.push_back({"strings\\\xE4\xB8\xAD\xE6\x96\x87_cn.STRINGS", Bytes("chinese"), true});
    entries.push_back({"empty.txt", {}, false});
    // The same entries are written once per version (1, 7 and 8); the reader must give identical
    // results for each.
    for (std::uint32_t version : {1u, 7u, 8u}) {
        Ba2Reader reader;
        ASSERT_TRUE(OpenBytes(reader, WriteBa2General(entries, version).bytes).Ok()) << version;
        ASSERT_EQ(reader.FileCount(), std::int32_t(entries.size()));
        EXPECT_EQ(reader.ArchiveType(), "GNRL");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::string stored;
            // All names are distinct, so each lookup must give the entry's own 1-based position,
            // with the name exactly as stored.
            const std::int32_t n = reader.FindByName(entries[i].name, false, &stored);
            ASSERT_EQ(n, std::int32_t(i + 1)) << entries[i].name;
            EXPECT_EQ(stored, entries[i].name);
            EntryBytes got = reader.Extract(n);
            ASSERT_TRUE(got.Ok()) << got.status.message;
            EXPECT_EQ(got.bytes, entries[i].data) << entries[i].name;
        }
        // The ASCII parts are in the other case; the lookup must still find the entry.
        const std::int32_t cn = reader.FindByName("STRINGS\\\xE4\xB8\xAD\xE6\x96\x87_CN.strings", false);
        ASSERT_NE(cn, 0);
        // NameText decodes the stored UTF-8 bytes into UTF-16.
        EXPECT_EQ(reader.NameText(cn), W(u"strings\\中文_cn.STRINGS"));
        // Extension keeps the stored case instead of lowering it.
        EXPECT_EQ(reader.Extension(cn), "STRINGS");
    }
}

// The third entry repeats the first name, which shows that the name index keeps only the first
// entry of a name.
TEST(Ba2Reader, FindByNameMatchesWholeNamesAndRetriesWithoutFirstFolder)
{
    Ba2Reader reader;
    ASSERT_TRUE(OpenBytes(reader, WriteBa2General({{"textures\\a.dds", Bytes("A")},
                                                   {"textures\\xa.dds", Bytes("XA")},
                                                   {"textures\\a.dds", Bytes("second")}})
                                      .bytes)
                    .Ok());
    struct Case { const char* name; bool retry; std::int32_t want; };
    // Retry drops only the first folder, and only when asked. A bare file name or a shorter
    // extension never matches, because names are compared whole. An empty name finds nothing even
    // with retry.
    const Case cases[] = {
        {"Textures\\A.dds", false, 1},  // first of two equal names
        {"Data\\Textures\\A.dds", true, 1},
        {"Data\\Textures\\A.dds", false, 0},
        {"textures\\xa.dds", false, 2},
        {"a.dds", false, 0},
        {"textures\\a.dd", false, 0},
        {"", true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.FindByName(c.name, c.retry), c.want) << c.name;
}

TEST(Ba2Reader, TexturesGetTheirDdsHeader)
{
    // 512 x 1024 in DXT1: the top level's 32768 blocks, then 10925 blocks of the other ten.
    const std::vector<std::uint8_t> mip0(262144, 0x11), rest(87400, 0x22), mip1(128, 0x22);
    // Header word 5 below is 128 * 256 * 8 = 262144, the size of mip0 alone: the top level's whole
    // size, not that of all 11 levels.
    Ba2TextureEntry dxt1{"textures\\a.dds", 1024, 512, 11, 71, {mip0, rest}};
    // The same entry fields, with a further false: this chunk is stored unpacked and is still read
    // and given a header.
    Ba2TextureEntry stored{"textures\\b.dds", 4, 4, 1, 77, {mip1}, false};
    // The extension field "png" makes this record describe something other than a DDS file, so its
    // bytes come back bare.
    Ba2TextureEntry notDds{"textures\\c.dds", 4, 4, 1, 71, {mip1}, true, "png"};
    Ba2Reader reader;
    ASSERT_TRUE(OpenBytes(reader, WriteBa2Textures({dxt1, stored, notDds}).bytes).Ok());
    EXPECT_EQ(reader.ArchiveType(), "DX10");

    EntryBytes a = reader.Extract(1);
    ASSERT_TRUE(a.Ok()) << a.status.message;
    ASSERT_EQ(a.bytes.size(), 128 + mip0.size() + rest.size());
    // The first eight header words: magic, header size 124, flags, height 1024, width 512, the top
    // level's linear size, depth 0, and the mip count 11.
    const std::uint32_t want[] = {0x20534444, 124, 0x000A1007, 1024, 512, 128 * 256 * 8, 0, 11};
    for (std::size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(U32At(a.bytes, i * 4), want[i]) << "word " << i;
    // Format 71 gives the four-character code at bytes 84 to 87 instead of a DX10 extension, so
    // the header stays 128 bytes.
    EXPECT_EQ(std::string(a.bytes.begin() + 84, a.bytes.begin() + 88), "DXT1");
    EXPECT_TRUE(std::equal(mip0.begin(), mip0.end(), a.bytes.begin() + 128));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), a.bytes.begin() + 128 + std::ptrdiff_t(mip0.size())));

    EntryBytes b = reader.Extract(2);  // a chunk stored without packing reads unchanged
    ASSERT_TRUE(b.Ok()) << b.status.message;
    EXPECT_EQ(b.bytes.size(), 128 + mip1.size());

    EntryBytes c = reader.Extract(3);
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(c.bytes, mip1);  // no header for another extension
}

// Checks BuildDdsHeader on hand-made 24-byte record heads for every format case, then one mip, a
// short head and cube maps.
TEST(DdsHeader, FormsByDxgiFormat)
{
    // 800 x 600, 10 mips. Block formats announce the top mip's size, the others one row's.
    constexpr std::uint32_t kBlock = 0x000A1007, kPitch = 0x0002100F, kNeither = 0x00021007;
    // The caps word expected whenever the head states more than one mip.
    constexpr std::uint32_t kMipCaps = 0x00401008;
    struct Case { std::uint8_t format; std::uint32_t flags; std::uint32_t size; const char* fourCc;
                  std::uint32_t pfFlags; std::uint32_t bits; std::uint32_t masks[4]; };
    // Worked sizes: DXT1 at 800 x 600 is 200 * 150 blocks of 8 bytes, or 240000. Format 87 at 32
    // bits per pixel gives a row of 800 * 4 = 3200 bytes. Format 61 at 8 bits gives 800, and
    // format 2 at 16 bytes per pixel gives 12800.
    const Case cases[] = {
        {71, kBlock, 240000, "DXT1", 0x4, 0, {}},
        {72, kBlock, 240000, "DXT1", 0x4, 0, {}},  // sRGB keeps its family's readable header
        {74, kBlock, 480000, "DXT3", 0x4, 0, {}},
        {77, kBlock, 480000, "DXT5", 0x4, 0, {}},
        {80, kBlock, 240000, "ATI1", 0x4, 0, {}},
        {83, kBlock, 480000, "ATI2", 0x4, 0, {}},
        {84, kBlock, 480000, "BC5S", 0x4, 0, {}},
        {98, kBlock, 480000, "DX10", 0x4, 0, {}},
        {95, kBlock, 480000, "DX10", 0x4, 0, {}},
        {87, kPitch, 3200, "\0\0\0\0", 0x41, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
        {28, kPitch, 3200, "\0\0\0\0", 0x41, 32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}},
        {88, kPitch, 3200, "\0\0\0\0", 0x40, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
        {61, kPitch, 800, "\0\0\0\0", 0x20000, 8, {0xFF, 0, 0, 0}},
        {2, kPitch, 12800, "DX10", 0x4, 0, {}},  // R32G32B32A32_FLOAT
        {200, kNeither, 0, "DX10", 0x4, 0, {}},  // unknown: no size rather than a wrong one
    };
    for (const Case& c : cases) {
        // Builds the record head by hand: bytes 4 to 7 hold the extension ("dds" with its
        // terminating zero), height sits at 16, width at 18, the mip count at 20 and the DXGI
        // format at 21.
        std::vector<std::uint8_t> head(24, 0);
        std::memcpy(head.data() + 4, "dds", 4);
        StoreU16(head, 16, 600);
        StoreU16(head, 18, 800);
        head[20] = 10;
        head[21] = c.format;
        auto h = BuildDdsHeader(head);
        ASSERT_TRUE(h) << int(c.format);
        std::vector<std::uint8_t> b(h->begin(), h->end());
        EXPECT_EQ(U32At(b, 8), c.flags) << int(c.format);
        EXPECT_EQ(U32At(b, 12), 600u);
        EXPECT_EQ(U32At(b, 16), 800u);
        EXPECT_EQ(U32At(b, 20), c.size) << int(c.format);
        EXPECT_EQ(U32At(b, 28), 10u);
        EXPECT_EQ(U32At(b, 76), 32u);
        EXPECT_EQ(U32At(b, 80), c.pfFlags) << int(c.format);
        EXPECT_EQ(std::memcmp(b.data() + 84, c.fourCc, 4), 0) << int(c.format);
        EXPECT_EQ(U32At(b, 88), c.bits) << int(c.format);
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(U32At(b, 92 + std::size_t(m) * 4), c.masks[m]) << int(c.format) << " mask " << m;
        EXPECT_EQ(U32At(b, 108), kMipCaps) << int(c.format);
        EXPECT_EQ(U32At(b, 112), 0u) << int(c.format);
        // Only the "DX10" code adds the 20-byte extension (148 bytes in all), which repeats the
        // format, the dimension (3 for 2D) and the array size.
        const bool extended = std::string_view(c.fourCc, 4) == "DX10";
        ASSERT_EQ(b.size(), extended ? 148u : 128u) << int(c.format);
        if (extended) {
            EXPECT_EQ(U32At(b, 128), c.format);
            EXPECT_EQ(U32At(b, 132), 3u);   // 2D texture
            EXPECT_EQ(U32At(b, 140), 1u);   // array size
        }
    }

    // One mip: no mipmap caps; a 1 x 1 block texture still takes one whole block.
    std::vector<std::uint8_t> head(24, 0);
    // One level of a 1 x 1 DXT1 texture: the size still rounds up to a whole 4 x 4 block.
    std::memcpy(head.data() + 4, "dds", 4);
    StoreU16(head, 16, 1);
    StoreU16(head, 18, 1);
    head[20] = 1;
    head[21] = 71;
    auto single = BuildDdsHeader(head);
    ASSERT_TRUE(single);
    std::vector<std::uint8_t> b(single->begin(), single->end());
    // One block of 8 bytes for the single level.
    EXPECT_EQ(U32At(b, 20), 8u);
    // Without more than one mip, the caps word keeps only 0x1000 instead of kMipCaps.
    EXPECT_EQ(U32At(b, 108), 0x1000u);

    // A head shorter than 24 bytes gives no header at all.
    std::vector<std::uint8_t> shortHead(16, 0);
    EXPECT_FALSE(BuildDdsHeader(shortHead));

    // A cube map (bit 0 of head byte 22) announces its six faces, in both header kinds.
    for (std::uint8_t format : {std::uint8_t(77), std::uint8_t(98)}) {
        // Checks a block format with a four-character code and the BC7 format with the DX10
        // extension, each with bit 0 of byte 22 set.
        std::vector<std::uint8_t> head(24, 0);
        std::memcpy(head.data() + 4, "dds", 4);
        head[20] = 10;
        head[21] = format;
        head[22] = 0x01;
        head[23] = 0x08;
        auto h = BuildDdsHeader(head);
        ASSERT_TRUE(h);
        std::vector<std::uint8_t> b(h->begin(), h->end());
        EXPECT_EQ(U32At(b, 108), 0x00401008u) << int(format);
        // The second caps word announces the cube map's faces in both header kinds; format 98 also
        // marks it in its extension at byte 136.
        EXPECT_EQ(U32At(b, 112), 0x0000FE00u) << int(format);
        if (format == 98) {
            EXPECT_EQ(U32At(b, 136), 0x4u);  // texture cube
        }
    }
}

// What a DDS reader takes from the header: the bytes of every mip, by the block size of a
// four-character code or the bit count of the masks; 0 when the header does not say.
std::size_t DataSizeOfDdsHeader(const std::vector<std::uint8_t>& b)
{
    // Reads the fields a DDS reader would use: height at 12, width at 16, mips at 28, and the
    // four-character code at 84.
    const std::uint32_t height = U32At(b, 12), width = U32At(b, 16), mips = U32At(b, 28);
    const std::string fourCc(b.begin() + 84, b.begin() + 88);
    std::uint32_t block = 0, bits = 0;
    // Block codes pick 8 or 16 bytes per 4 x 4 block. Format 98 counts only when it sits under the
    // DX10 code. Otherwise the pixel-format flag 0x40 allows the bit count at 88; with neither,
    // block and bits stay 0.
    if (fourCc == "DXT1" || fourCc == "ATI1" || fourCc == "BC4S")
        block = 8;
    else if (fourCc == "DXT3" || fourCc == "DXT5" || fourCc == "ATI2" || fourCc == "BC5S" ||
             (fourCc == "DX10" && U32At(b, 128) == 98))
        block = 16;
    else if (U32At(b, 80) & 0x40)
        bits = U32At(b, 88);
    std::size_t total = 0;
    // A stated mip count of 0 is still taken as one level.
    for (std::uint32_t m = 0; m < std::max(mips, 1u); ++m) {
        // Each level halves width and height but never below 1, so levels past 1 x 1 stay 1 x 1.
        const std::uint32_t w = std::max(1u, width >> m), h = std::max(1u, height >> m);
        // For 64 x 32 DXT1: 16 * 8 blocks * 8 = 1024 bytes at level 0, then 256, 64, 16, 8, 8 and
        // 8, a total of 1384 over the 7 levels.
        const std::size_t size = block ? std::size_t((w + 3) / 4) * ((h + 3) / 4) * block : std::size_t(w) * h * bits / 8;
        // The header's size word must match level 0: its whole size for block formats, or one row
        // (64 * 32 / 8 = 256 bytes for 64 wide at 32 bits) otherwise.
        if (m == 0 && U32At(b, 20) != (block ? size : std::size_t(w) * bits / 8))
            return 0;  // linear size or pitch disagrees with the data
        total += size;
    }
    // The total counts only when a size rule was found and, for several mips, the flags word has
    // bit 0x20000 set, as kBlock, kPitch and kNeither all do.
    return (block || bits) && (mips <= 1 || (U32At(b, 8) & 0x20000)) ? total : 0;
}

// Four formats, three of them block formats and one of 4 bytes per pixel; format 98 needs the
// 148-byte header.
TEST(Ba2Reader, TexturesWithMipsReadAsWholeDdsFiles)
{
    // 64 x 32 down to 1 x 1: 7 mips, in two chunks (the top mip, then the rest).
    struct Case { std::uint8_t format; std::size_t header; std::size_t blockOrPixel; bool block; };
    const Case cases[] = {{71, 128, 8, true}, {83, 128, 16, true}, {28, 128, 4, false}, {98, 148, 16, true}};
    std::vector<Ba2TextureEntry> entries;
    std::vector<std::vector<std::uint8_t>> data;
    for (const Case& c : cases) {
        std::vector<std::vector<std::uint8_t>> chunks(2);
        for (std::uint32_t m = 0; m < 7; ++m) {
            // Works out each level's bytes the same way DataSizeOfDdsHeader does, so the chunks
            // hold exactly what the stated mips need.
            const std::uint32_t w = std::max(1u, 64u >> m), h = std::max(1u, 32u >> m);
            const std::size_t size = c.block ? std::size_t((w + 3) / 4) * ((h + 3) / 4) * c.blockOrPixel
                                             : std::size_t(w) * h * c.blockOrPixel;
            // Level 0 fills the first chunk, and levels 1 to 6 are appended to the second. Each
            // level's fill byte differs, so misplaced levels would show in the comparison below.
            chunks[m == 0 ? 0 : 1].resize(chunks[m == 0 ? 0 : 1].size() + size, std::uint8_t(m + c.format));
        }
        data.push_back(chunks[0]);
        data.back().insert(data.back().end(), chunks[1].begin(), chunks[1].end());
        // The entry's 32 and 64 here must agree with the 32 and 64 the loop above sizes its levels
        // by.
        entries.push_back({"textures\\t" + std::to_string(c.format) + ".dds", 32, 64, 7, c.format, chunks});
    }
    Ba2Reader reader;
    ASSERT_TRUE(OpenBytes(reader, WriteBa2Textures(entries).bytes).Ok());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EntryBytes got = reader.Extract(std::int32_t(i + 1));
        ASSERT_TRUE(got.Ok()) << got.status.message;
        ASSERT_EQ(got.bytes.size(), cases[i].header + data[i].size()) << int(cases[i].format);
        std::vector<std::uint8_t> header(got.bytes.begin(), got.bytes.begin() + std::ptrdiff_t(cases[i].header));
        // The rebuilt header must announce exactly the bytes that follow it, so a DDS reader takes
        // every level and nothing more.
        EXPECT_EQ(DataSizeOfDdsHeader(header), data[i].size()) << int(cases[i].format);
        EXPECT_EQ(U32At(header, 108), 0x00401008u) << int(cases[i].format);  // complex, texture, mipmap
        EXPECT_TRUE(std::equal(data[i].begin(), data[i].end(), got.bytes.begin() + std::ptrdiff_t(cases[i].header)));
    }
}

// Damages one field at a time in a two-entry archive and checks the error kind and a telling part
// of its message. Then every shorter prefix of the file must fail to open.
TEST(Ba2Reader, RefusesDamagedArchives)
{
    const auto good = WriteBa2General({{"a.txt", Bytes("A")}, {"b.txt", Bytes("B")}});
    const std::string size = std::to_string(good.bytes.size());
    // The bytes that follow the 24-byte archive header and the first entry's 16-byte head, quoted
    // by the chunk-record messages.
    const std::string afterHead = std::to_string(good.bytes.size() - 24 - 16);  // the first entry's head
    struct Case { const char* what; std::uint64_t at; std::uint32_t value; ArchiveError want; std::string text; };
    // Fields patched: signature at 0, version at 4, type at 8, entry count at 12, name-table
    // offset at 16 with its upper half at 20, and, at 24 + 12, a 32-bit word whose upper 16 bits
    // are the chunk-record length and whose second byte is the chunk count. A stored length of 8
    // means 8 + 4 = 12 bytes, less than the 16 a chunk's offset and sizes take.
    const Case cases[] = {
        {"signature", 0, 0x48414C42, ArchiveError::NotThisFormat, "BTDX"},
        {"version", 4, 2, ArchiveError::UnsupportedVersion, "version 2"},
        {"type", 8, 0x48414C42, ArchiveError::UnsupportedVersion, "BLAH"},
        {"no entries", 12, 0, ArchiveError::Corrupt, "no entries"},
        {"all bits of the count", 12, 0xFFFFFFFF, ArchiveError::Truncated, "entry count 4294967295 is larger than the file"},
        {"huge count", 12, 0x7FFFFFFF, ArchiveError::Truncated, "entry count 2147483647 is larger than the file"},
        {"name table past the end", 16, 0x7FFFFFF0, ArchiveError::Truncated,
         "BA2 name table would start at byte 2147483632, past the end of the file (" + size + " bytes)"},
        {"name table offset with its top bits set", 20, 0xCCCCCCCC, ArchiveError::Truncated,
         ", past the end of the file (" + size + " bytes)"},
        {"name table inside the header", 16, 4, ArchiveError::Corrupt,
         "BA2 name table would start inside the header, at byte 4"},
        {"no name table", 16, 0, ArchiveError::Corrupt,
         "BA2 archive has no name table (its offset is 0), so its 2 entries have no names"},
        // The length is unsigned: 0xCCCC + 4 bytes, not -13104.
        {"chunk record length 0xCCCC", 24 + 12, 0xCCCC0100, ArchiveError::Corrupt,
         "BA2 entry 1 has 1 chunk record of 52432 bytes, but the file holds only " + afterHead +
             " bytes after the entry's head"},
        {"two chunk records of 0xCCCC", 24 + 12, 0xCCCC0200, ArchiveError::Corrupt,
         "BA2 entry 1 has 2 chunk records of 52432 bytes each, but the file holds only " + afterHead +
             " bytes after the entry's head"},
        {"chunk records too short", 24 + 12, 0x00080100, ArchiveError::Corrupt,
         "BA2 entry 1 has chunk records of 12 bytes, too few for a chunk's offset and sizes (16)"},
        {"end marker", good.chunkRecordOffsets[0] + 16, 0x12345678, ArchiveError::Corrupt, "end marker"},
    };
    for (const Case& c : cases) {
        auto bytes = good.bytes;
        // Each case starts from a fresh copy, so only one field is damaged at a time.
        StoreU32(bytes, c.at, c.value);
        Ba2Reader reader;
        ArchiveStatus s = OpenBytes(reader, bytes);
        EXPECT_EQ(s.error, c.want) << c.what << ": " << s.message;
        EXPECT_NE(s.message.find(c.text), std::string::npos) << c.what << ": " << s.message;
        // A failed Open must leave the reader closed, not half read.
        EXPECT_FALSE(reader.IsOpen());
    }
    // Every cut from 0 up to one byte short of the whole file must be refused.
    for (std::size_t cut = 0; cut < good.bytes.size(); ++cut) {
        Ba2Reader reader;
        EXPECT_FALSE(OpenBytes(reader, {good.bytes.begin(), good.bytes.begin() + std::ptrdiff_t(cut)}).Ok()) << cut;
    }
}

// Damages four entries' chunks in different ways; each damaged entry fails on its own, and the
// first still extracts.
TEST(Ba2Reader, DamagedChunksFailTheWholeEntry)
{
    auto fixture = WriteBa2General({{"ok.txt", Bytes("fine, fine, fine")},
                                    {"past.txt", Bytes("past the end")},
                                    {"bad.txt", Bytes("bad bad bad bad bad bad")},
                                    {"negative.txt", Bytes("neg"), false},
                                    {"liar.txt", Bytes("liar liar liar"), true}});
    auto& b = fixture.bytes;
    const auto chunk = [&](std::size_t i) { return fixture.chunkRecordOffsets[i]; };
    // Moves entry 2's chunk to start 2 bytes before the end of the file, so it runs past the end
    // and reports Truncated.
    StoreU64(b, chunk(1), b.size() - 2);
    // Flips a byte inside entry 3's packed data, so inflating fails with BadCompression.
    b[LoadU64(b.data() + chunk(2)) + 4] ^= 0x5A;
    // The unpacked size at chunk offset + 12 becomes negative as a signed 32-bit value, for the
    // stored entry.
    StoreU32(b, chunk(3) + 12, 0xFFFFFFF0);
    // Claims about 2 GB unpacked from a few packed bytes.
    StoreU32(b, chunk(4) + 12, 0x7FFFFFFF);
    Ba2Reader reader;
    ASSERT_TRUE(OpenBytes(reader, b).Ok());
    const ArchiveError want[] = {ArchiveError::None, ArchiveError::Truncated, ArchiveError::BadCompression,
                                 ArchiveError::Corrupt, ArchiveError::Corrupt};
    for (std::int32_t i = 1; i <= 5; ++i) {
        EntryBytes got = reader.Extract(i);
        EXPECT_EQ(got.status.error, want[i - 1]) << reader.Name(i) << ": " << got.status.message;
        if (!got.Ok()) {
            EXPECT_TRUE(got.bytes.empty());
        }
    }
    // Indexes are 1-based, so 0 and one past the count both report NotFound instead of reading.
    EXPECT_EQ(reader.Extract(0).status.error, ArchiveError::NotFound);
    EXPECT_EQ(reader.Extract(6).status.error, ArchiveError::NotFound);
}

// Records that cannot describe a texture give no DDS file at all, and say why.
TEST(Ba2Reader, DamagedTextureRecordsAreRefusedWithTheirReason)
{
    const std::vector<std::uint8_t> mip(8, 0x33);
    struct Case { Ba2TextureEntry entry; const char* why; };
    const Case cases[] = {
        {{"textures\\nochunks.dds", 1024, 1024, 11, 71, {}}, "no chunks"},
        {{"textures\\flat.dds", 0, 4, 1, 71, {mip}}, "size of 0*4"},
        {{"textures\\thin.dds", 4, 0, 1, 71, {mip}}, "size of 4*0"},
        {{"textures\\nomips.dds", 4, 4, 0, 71, {mip}}, "no mipmap level"},
        {{"textures\\format200.dds", 4, 4, 1, 200, {mip}}, "format 200"},
        {{"textures\\format0.dds", 4, 4, 1, 0, {mip}}, "format 0"},
    };
    std::vector<Ba2TextureEntry> entries;
    for (const Case& c : cases)
        entries.push_back(c.entry);
    // A sound entry after the damaged ones shows that the refusals do not spread to other entries.
    entries.push_back({"textures\\good.dds", 4, 4, 1, 71, {mip}});
    Ba2Reader reader;
    ASSERT_TRUE(OpenBytes(reader, WriteBa2Textures(entries).bytes).Ok());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const EntryBytes got = reader.Extract(std::int32_t(i + 1));
        EXPECT_EQ(got.status.error, ArchiveError::Corrupt) << cases[i].entry.name;
        EXPECT_NE(got.status.message.find(cases[i].why), std::string::npos) << got.status.message;
        EXPECT_NE(got.status.message.find(cases[i].entry.name), std::string::npos) << got.status.message;
        EXPECT_TRUE(got.bytes.empty());
    }
    // Each refused message must also name the entry.
    const EntryBytes good = reader.Extract(std::int32_t(entries.size()));
    ASSERT_TRUE(good.Ok()) << good.status.message;
    EXPECT_EQ(good.bytes.size(), 128 + mip.size());
}

// A texture record's chunks must hold every mipmap level it states: block formats take whole
// 4x4 blocks, levels past 1x1 stay 1x1. One byte short is refused like a claim of gigabytes.
TEST(Ba2Reader, TextureRecordsMustHoldTheMipmapLevelsTheyState)
{
    // Worked sizes: two levels at 8 x 8 DXT1 take 2 * 2 * 8 + 8 = 40 bytes; 4 x 4 with 4 levels
    // takes 4 * 8 = 32; 5 x 6 BC3 needs 2 * 2 blocks of 16 = 64.
    const auto bytes = [](std::size_t n) { return std::vector<std::uint8_t>(n, 0x5C); };
    struct Case { Ba2TextureEntry entry; const char* why; };  // why: null when it fits
    // Format 28 at 3 x 3 needs 3 * 3 * 4 + 1 * 1 * 4 = 40 bytes over two levels, and format 85
    // needs 3 * 3 * 2 = 18.
    const Case cases[] = {
        {{"t\\two levels.dds", 8, 8, 2, 71, {bytes(32), bytes(8)}}, nullptr},
        {{"t\\one short.dds", 8, 8, 2, 71, {bytes(32), bytes(7)}}, "chunks hold 39 bytes, fewer than the 40"},
        {{"t\\past 1x1.dds", 4, 4, 4, 71, {bytes(32)}}, nullptr},
        {{"t\\odd sides.dds", 5, 6, 1, 77, {bytes(63)}}, "hold 63 bytes, fewer than the 64"},
        {{"t\\rgba.dds", 3, 3, 2, 28, {bytes(40)}}, nullptr},
        {{"t\\565.dds", 3, 3, 1, 85, {bytes(17)}}, "hold 17 bytes, fewer than the 18"},
        {{"t\\huge.dds", 65535, 65535, 255, 71, {bytes(128)}},
         "hold 128 bytes, fewer than the 2863313448 that its 255 mipmap level(s) of 65535*65535 in format 71 take"},
    };
    std::vector<Ba2TextureEntry> entries;
    for (const Case& c : cases)
        entries.push_back(c.entry);
    Ba2Reader reader;
    ASSERT_TRUE(OpenBytes(reader, WriteBa2Textures(entries).bytes).Ok());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const EntryBytes got = reader.Extract(std::int32_t(i + 1));
        if (!c.why) {
            ASSERT_TRUE(got.Ok()) << c.entry.name << ": " << got.status.message;
            std::size_t data = 0;
            for (const auto& chunk : c.entry.chunks)
                data += chunk.size();
            EXPECT_EQ(got.bytes.size(), 128 + data) << c.entry.name;
            continue;
        }
        EXPECT_EQ(got.status.error, ArchiveError::Corrupt) << c.entry.name;
        EXPECT_NE(got.status.message.find(c.why), std::string::npos) << got.status.message;
        EXPECT_TRUE(got.bytes.empty());
    }
}

// An entry stored without a name is no end of the name table: the entries after it keep
// their names and data.
TEST(Ba2Reader, AnEmptyNameOpensTheArchive)
{
    // Checked for the first and last versions, which these tests treat as having different
    // layouts.
    for (std::uint32_t version : {1u, 8u}) {
        const auto bytes = WriteBa2General({{"a.txt", Bytes("A")}, {"", Bytes("nameless")}, {"c\\d.txt", Bytes("D")}},
                                           version).bytes;
        Ba2Reader reader;
        const ArchiveStatus status = OpenBytes(reader, bytes);
        ASSERT_TRUE(status.Ok()) << status.message;
        ASSERT_EQ(reader.FileCount(), 3);
        EXPECT_EQ(reader.Name(1), "a.txt");
        EXPECT_EQ(reader.Name(2), "");
        EXPECT_EQ(reader.Name(3), "c\\d.txt");
        // Lookup still works for the entry after the nameless one, so the empty name does not
        // shift later names.
        EXPECT_EQ(reader.FindByName("C\\D.TXT", false), 3);
        EXPECT_EQ(reader.Extract(2).bytes, Bytes("nameless"));
        EXPECT_EQ(reader.Extract(3).bytes, Bytes("D"));
    }
}

// Sizes no zlib stream of the stated length could give, or beyond any game file, are refused
// before the reader allocates for them (the 32-bit program has 2 GB).
TEST(Ba2Reader, HostileSizesAreRefusedBeforeAllocating)
{
    // 1 MB of plain bytes that the hostile chunk records below point at.
    const std::vector<std::uint8_t> bulk(1 << 20, 0x42);
    auto fixture = WriteBa2Textures({{"textures\\two.dds", 4, 4, 1, 71, {Bytes("aaaaaaaa"), Bytes("bbbbbbbb")}},
                                     {"textures\\one.dds", 4, 4, 1, 71, {Bytes("cccccccc")}},
                                     {"textures\\bulk.dds", 4, 4, 1, 71, {bulk}, false}});
    auto& b = fixture.bytes;
    // The file position of the bulk entry's data, read from its chunk record.
    const std::uint64_t bulkAt = LoadU64(b.data() + fixture.chunkRecordOffsets[2]);
    // Two chunks over the bulk bytes, each plausible alone (600 MB from 1 MB), 1.2 GB together.
    for (std::uint64_t at : {fixture.chunkRecordOffsets[0], fixture.chunkRecordOffsets[0] + 24}) {
        // Rewrites entry 1's two chunk records, taken to start 24 bytes apart: offset, packed size
        // 1 MB and unpacked size 600 MB.
        StoreU64(b, at, bulkAt);
        StoreU32(b, at + 8, 1 << 20);
        StoreU32(b, at + 12, 600u << 20);
    }
    // Entry 2's unpacked size at chunk offset + 12 claims nearly 2 GB from its 8 packed bytes.
    StoreU32(b, fixture.chunkRecordOffsets[1] + 12, 0x7FFFFFF0);  // 2 GB from a few packed bytes
    Ba2Reader reader;
    ASSERT_TRUE(OpenBytes(reader, b).Ok());
    for (std::int32_t i : {1, 2}) {
        EntryBytes got = reader.Extract(i);
        EXPECT_EQ(got.status.error, ArchiveError::Corrupt) << got.status.message;
        EXPECT_TRUE(got.bytes.empty());
    }
    // The bulk entry itself, stored unpacked, still extracts, so only the inflated size claims
    // were refused.
    EXPECT_TRUE(reader.Extract(3).Ok());
}

#ifdef _WIN32
// Mod managers keep archives deep in mod folders: past MAX_PATH the plain form cannot open them.
TEST(Ba2Reader, OpensArchivesPastMaxPath)
{
    // Five folders of 60 characters each push the file's full path past 260 characters.
    testing_support::TempDir dir;
    std::vector<WideText> folders;  // outermost first
    std::u16string folder = dir.WPath().Str();
    for (int level = 0; level < 5; ++level) {
        folder += u"\\" + std::u16string(60, char16_t(u'a' + level));
        folders.emplace_back(folder);
        // Creating each level needs the long form, since the plain path is too long for the call.
        ASSERT_TRUE(CreateDirectoryW(LongPathForm(folders.back()).WStr().c_str(), nullptr));
    }
    const WideText file(folder + u"\\Deep - Main.ba2");
    ASSERT_GT(file.View().size(), 260u);
    ASSERT_TRUE(WriteFileBytesAtomic(LongPathForm(file), WriteBa2General({{"deep.txt", Bytes("deep")}}).bytes));
    {
        Ba2Reader reader;
        ASSERT_TRUE(reader.Open(file).Ok());
        EXPECT_EQ(reader.Extract(1).bytes, Bytes("deep"));
        // Open is given the plain path, and PathWide keeps it as given.
        EXPECT_EQ(reader.PathWide(), file);  // the path as given, not its long form
    }
    // The scratch folder's own clean-up cannot reach this deep: undo it level by level.
    EXPECT_TRUE(DeleteFileW(LongPathForm(file).WStr().c_str()));
    // Folders are removed innermost first, since each must be empty before it can go.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        EXPECT_TRUE(RemoveDirectoryW(LongPathForm(*it).WStr().c_str()));
}
#endif

// Real archives: every entry extracts and equals its source beside the archive; textures
// carry the rebuilt header and then exactly the source's data after its own header.
TEST(Ba2ReaderRealData, ExtractsAndMatchesSources)
{
    // entries is the expected FileCount; compared is how many entries have a source file beside
    // the archive to compare with.
    struct Case { const char* file; std::int32_t entries; std::size_t compared; };
    const Case cases[] = {
        {"testing-plugins/Fallout 4/Data/Blank - Main.ba2", 1, 0},
        {"testing-plugins/Fallout 4/Data/Blank - Textures.ba2", 1, 1},
        {"archives/bsa-rs/fo4_compression_test/normal.ba2", 19, 19},
        {"archives/bsa-rs/fo4_chunk_test/in.ba2", 1, 1},
        {"archives/bsa-rs/fo4_cubemap_test/in.ba2", 1, 1},
        {"archives/bsa-rs/fo4_dds_test/in.ba2", 1, 1},
        {"archives/bsa-rs/fo4_next_gen_test/gnrl_v7.ba2", 2, 2},
        {"archives/bsa-rs/fo4_next_gen_test/gnrl_v8.ba2", 2, 2},
        {"archives/bsa-rs/fo4_next_gen_test/dx10_v7.ba2", 1, 1},
        {"archives/bsa-rs/fo4_next_gen_test/dx10_v8.ba2", 1, 1},
    };
    for (const Case& c : cases) {
        ORV_REQUIRE_REALDATA(c.file);
        const auto path = testing_support::RealDataDir() / c.file;
        Ba2Reader reader;
        ArchiveStatus s = reader.Open(FromFsPath(path));
        ASSERT_TRUE(s.Ok()) << c.file << ": " << s.message;
        ASSERT_EQ(reader.FileCount(), c.entries) << c.file;
        const auto sources = SourcesBeside(path);
        std::size_t compared = 0;
        for (std::int32_t n = 1; n <= reader.FileCount(); ++n) {
            // Each stored name must look itself up and find its own index.
            EXPECT_EQ(reader.FindByName(reader.Name(n), false), n);
            EntryBytes got = reader.Extract(n);
            ASSERT_TRUE(got.Ok()) << c.file << " " << reader.Name(n) << ": " << got.status.message;
            // Sources are looked up by LowerFileName of the entry's name; entries without a source
            // are extracted but not compared.
            const auto source = sources.find(LowerFileName(reader.Name(n)));
            if (source == sources.end())
                continue;
            const auto want = ReadAll(source->second);
            if (reader.ArchiveType() == "DX10") {
                // Each header is 128 bytes, or 148 with the DX10 extension.
                ASSERT_GE(got.bytes.size(), 148u);
                ASSERT_GE(want.size(), 148u);
                // Headers may differ in size, so only the data after each one's own header is
                // compared.
                const std::size_t sourceHeader = std::memcmp(want.data() + 84, "DX10", 4) == 0 ? 148 : 128;
                const std::size_t gotHeader = std::memcmp(got.bytes.data() + 84, "DX10", 4) == 0 ? 148 : 128;
                EXPECT_EQ(std::memcmp(got.bytes.data(), "DDS ", 4), 0);
                EXPECT_EQ(std::vector<std::uint8_t>(got.bytes.begin() + std::ptrdiff_t(gotHeader), got.bytes.end()),
                          std::vector<std::uint8_t>(want.begin() + std::ptrdiff_t(sourceHeader), want.end()));
            } else {
                EXPECT_EQ(got.bytes, want) << reader.Name(n);
            }
            ++compared;
        }
        EXPECT_EQ(compared, c.compared) << c.file;
    }
}

// The texture sources whose names differ from the entry's: the data after each source's own
// header (128 bytes, or 148 with the DX10 extension) equals the data after the rebuilt one.
TEST(Ba2ReaderRealData, TextureDataEqualsSourceAfterItsHeader)
{
    // sourceHeader is the source's header size; fourCc is the 32-bit word at byte 84 that the
    // rebuilt header must hold.
    struct Case { const char* archive; const char* source; std::size_t sourceHeader; std::uint32_t fourCc; };
    const Case cases[] = {
        {"testing-plugins/Fallout 4/Data/Blank - Textures.ba2", "testing-plugins/Fallout 4/Data/Blank.dds", 128, 0x31545844},
        {"archives/bsa-rs/fo4_chunk_test/in.ba2", "archives/bsa-rs/fo4_chunk_test/test.dds", 128, 0x31545844},
        {"archives/bsa-rs/fo4_cubemap_test/in.ba2", "archives/bsa-rs/fo4_cubemap_test/blacksky_e.dds", 128, 0x35545844},
        {"archives/bsa-rs/fo4_dds_test/in.ba2", "archives/bsa-rs/fo4_dds_test/Fence006_1K_Roughness.dds", 148, 0x30315844},
    };
    for (const Case& c : cases) {
        ORV_REQUIRE_REALDATA(c.archive);
        ORV_REQUIRE_REALDATA(c.source);
        Ba2Reader reader;
        ASSERT_TRUE(reader.Open(FromFsPath(testing_support::RealDataDir() / c.archive)).Ok()) << c.archive;
        EntryBytes got = reader.Extract(1);
        ASSERT_TRUE(got.Ok()) << got.status.message;
        const auto want = ReadAll(testing_support::RealDataDir() / c.source);
        ASSERT_GT(want.size(), c.sourceHeader);
        // Every field below must equal the source's, so a DDS reader treats the rebuilt file like
        // the source.
        EXPECT_EQ(U32At(got.bytes, 84), c.fourCc) << c.archive;
        EXPECT_EQ(U32At(got.bytes, 12), U32At(want, 12)) << c.archive;  // height
        EXPECT_EQ(U32At(got.bytes, 16), U32At(want, 16)) << c.archive;  // width
        EXPECT_EQ(U32At(got.bytes, 8), U32At(want, 8)) << c.archive;    // flags: linear size, mip count
        EXPECT_EQ(U32At(got.bytes, 20), U32At(want, 20)) << c.archive;  // linear size
        EXPECT_EQ(U32At(got.bytes, 28), U32At(want, 28)) << c.archive;  // mips
        EXPECT_EQ(U32At(got.bytes, 80), U32At(want, 80)) << c.archive;  // pixel-format flags
        EXPECT_EQ(U32At(got.bytes, 108), U32At(want, 108)) << c.archive;  // caps
        EXPECT_EQ(U32At(got.bytes, 112), U32At(want, 112)) << c.archive;  // caps 2: cube map faces
        // The rebuilt header has the source's size: the BC7 one carries the DX10 extension too.
        EXPECT_EQ(got.bytes.size(), want.size()) << c.archive;
        if (c.sourceHeader == 148) {
            EXPECT_EQ(U32At(got.bytes, 128), U32At(want, 128)) << c.archive;  // DXGI format
        }
        EXPECT_TRUE(std::equal(got.bytes.begin() + std::ptrdiff_t(c.sourceHeader), got.bytes.end(),
                               want.begin() + std::ptrdiff_t(c.sourceHeader)))
            << c.archive;
    }
}

// Each damaged real archive must fail with its own error kind and a non-empty message. A file of
// another archive format must report NotThisFormat.
TEST(Ba2ReaderRealData, DamagedArchivesGiveClearErrors)
{
    struct Case { const char* file; ArchiveError want; };
    const Case cases[] = {
        {"archives/bsa-rs/fo4_invalid_test/invalid_magic.ba2", ArchiveError::NotThisFormat},
        {"archives/bsa-rs/fo4_invalid_test/invalid_format.ba2", ArchiveError::UnsupportedVersion},
        {"archives/bsa-rs/fo4_invalid_test/invalid_version.ba2", ArchiveError::UnsupportedVersion},
        {"archives/bsa-rs/fo4_invalid_test/invalid_size.ba2", ArchiveError::Corrupt},
        {"archives/bsa-rs/fo4_invalid_test/invalid_sentinel.ba2", ArchiveError::Corrupt},
        {"archives/bsa-rs/fo4_invalid_test/invalid_exhausted.ba2", ArchiveError::Truncated},
        {"archives/bsa-rs/tes4_compression_test/test_104.bsa", ArchiveError::NotThisFormat},
    };
    for (const Case& c : cases) {
        ORV_REQUIRE_REALDATA(c.file);
        Ba2Reader reader;
        ArchiveStatus s = reader.Open(FromFsPath(testing_support::RealDataDir() / c.file));
        EXPECT_EQ(s.error, c.want) << c.file << ": " << s.message;
        EXPECT_FALSE(s.message.empty());
    }
}

} // namespace
