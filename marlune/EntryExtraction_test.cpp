/*
 * Tests ExtractBsaEntryBytes on archives written in memory by WriteBsa, and on real archives that
 * have their source files beside them. Each test opens a BsaReader over a MemoryArchiveSource. It
 * looks entries up by full name or by their 1-based number. It then compares the extracted bytes
 * with the bytes the entry was built from, or checks that a failure has no bytes and names the
 * entry.
 */
#include "EntryExtraction.h"

#include "core/testing/TestSupport.h"
#include "gamedata/testing/ArchiveWriter.h"
#include "gamedata/testing/RealArchiveFiles.h"

#include <gtest/gtest.h>

namespace {

using testing_support::Bytes;
using testing_support::ReadAll;

constexpr std::string_view kNif = "Gamebryo File Format, Version 20.2.0.7\n";
constexpr std::string_view kDds = "DDS |\0\0\0 header and pixels";
constexpr std::string_view kPng = "\x89PNG\r\n\x1A\n and chunks";

// Uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's fatal assertions only work in functions
// returning void, and this one returns the bytes.
std::vector<std::uint8_t> Open(BsaReader& reader, std::vector<std::uint8_t> bytes)
{
    EXPECT_TRUE(reader.Open(std::make_unique<MemoryArchiveSource>(bytes), W(u"mem.bsa")).Ok());
    return bytes;
}

// The first three entries have signature-table extensions and data that begins with the matching
// signature. The wav entries have no signature, and only the last one sets the per-entry toggle
// bit, so both values of that bit are covered.
std::vector<BsaFixtureEntry> TypedEntries()
{
    return {{"meshes\\a", "chair.nif", Bytes(kNif), false},
            {"textures\\a", "chair.dds", Bytes(kDds), false},
            {"textures\\a", "icon.png", Bytes(kPng), false},
            {"sound", "hit.wav", Bytes("RIFF wave data"), false},
            {"sound", "toggled.wav", Bytes("RIFF toggled"), true}};
}

// Every entry must come out as the bytes it was made from, whatever the archive's layout.
TEST(ExtractBsaEntryBytes, ContentsOfEveryLayout)
{
    struct Layout {
        std::uint32_t version;
        std::uint32_t flags;
    };
    // Each version is written both with and without the 0x4 bit, the bit that makes untoggled
    // entries count as packed. Both compressed and stored layouts are therefore read back, with
    // and without embedded names where version 104 allows them.
    const Layout layouts[] = {{103, 0x3}, {103, 0x7}, {104, 0x3}, {104, 0x7}, {104, 0x103}, {104, 0x107}};
    const auto entries = TypedEntries();
    for (const Layout& l : layouts) {
        BsaReader reader;
        Open(reader, WriteBsa(entries, {l.version, l.flags}).bytes);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::int32_t k = reader.FindFile(entries[i].folder + "\\" + entries[i].name, false);
            const EntryBytes got = ExtractBsaEntryBytes(reader, k);
            ASSERT_TRUE(got.Ok()) << l.version << " " << l.flags << " " << entries[i].name << got.status.message;
            EXPECT_EQ(got.bytes, entries[i].data) << l.version << " " << l.flags << " " << entries[i].name;
        }
    }
}

// An archive that says "packed" for data that is not: files that begin with their own
// signature are taken as stored, every other entry is inflated (and fails).
TEST(ExtractBsaEntryBytes, SignaturesOverrideAWrongPackedFlag)
{
    for (std::uint32_t flags : {0x3u, 0x103u}) {
        auto bytes = WriteBsa(TypedEntries(), {104, flags}).bytes;
        // Rewrites the flag word at byte 12 after writing. The entry data stays stored while the
        // header claims compression, which is the disagreement the signature check exists for.
        StoreU32(bytes, 12, flags | 0x4);  // now every untoggled entry claims to be packed
        BsaReader reader;
        Open(reader, bytes);
        const auto entries = TypedEntries();
        // Indices 0 to 2 are the signature types and come out unchanged despite the flag. hit.wav
        // has no signature, so it is inflated from data that was never compressed and has to fail.
        for (std::size_t i = 0; i < 3; ++i) {  // the NIF, the DDS and the PNG
            const EntryBytes got = ExtractBsaEntryBytes(reader, reader.FindFile(entries[i].folder + "\\" + entries[i].name, false));
            ASSERT_TRUE(got.Ok()) << entries[i].name << got.status.message;
            EXPECT_EQ(got.bytes, entries[i].data) << entries[i].name;
        }
        const std::int32_t wav = reader.FindFile("sound\\hit.wav", false);
        const EntryBytes failed = ExtractBsaEntryBytes(reader, wav);
        EXPECT_FALSE(failed.Ok());
        EXPECT_TRUE(failed.bytes.empty());
        // The failure message must contain the folder and name joined by a backslash, so a user
        // can tell which entry broke.
        EXPECT_NE(failed.status.message.find("sound\\hit.wav"), std::string::npos) << failed.status.message;
    }
}

TEST(ExtractBsaEntryBytes, DamagedPackedDataAndMissingEntriesFailWithTheirName)
{
    auto fixture = WriteBsa({{"meshes", "broken.nif", Bytes("not really a mesh, much longer than that"), false}},
                            {104, 0x7});
    auto bytes = fixture.bytes;
    // The third-to-last byte lies inside the single entry's zlib stream. The entry is a NIF, but
    // its text does not start with the signature, so the signature path falls through to Extract,
    // which fails.
    bytes[bytes.size() - 3] ^= 0xFF;  // inside the zlib stream
    BsaReader reader;
    Open(reader, bytes);
    const EntryBytes got = ExtractBsaEntryBytes(reader, 1);
    EXPECT_FALSE(got.Ok());
    EXPECT_TRUE(got.bytes.empty());
    EXPECT_NE(got.status.message.find("meshes\\broken.nif"), std::string::npos) << got.status.message;
    // With a single entry, 2 is past the end and 0 is below the 1-based range. Both take the early
    // call to Extract and must fail.
    EXPECT_FALSE(ExtractBsaEntryBytes(reader, 2).Ok());
    EXPECT_FALSE(ExtractBsaEntryBytes(reader, 0).Ok());
}

// The size word's bits 0-29 are the length: a 17 MiB entry is not cut to 16 MiB.
TEST(ExtractBsaEntryBytes, EntriesOfSixteenMebibytesAndMoreKeepTheirLength)
{
    // 17 << 20 is 17,825,792 bytes, above the 16,777,216 of 16 MiB. The pattern adds i >> 20 to i
    // * 7, so a copy that is cut short or shifted by a whole mebibyte differs.
    std::vector<std::uint8_t> big(17u << 20);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = std::uint8_t(i * 7 + (i >> 20));
    BsaReader reader;
    Open(reader, WriteBsa({{"music", "long.wav", big, false}}, {104, 0x3}).bytes);
    const EntryBytes got = ExtractBsaEntryBytes(reader, 1);
    ASSERT_TRUE(got.Ok()) << got.status.message;
    EXPECT_EQ(got.bytes.size(), big.size());
    EXPECT_TRUE(got.bytes == big);
}

TEST(ExtractBsaEntryBytesRealData, EntriesEqualTheFilesBesideTheArchive)
{
    for (const char* relative : {"archives/bsa-rs/tes4_compression_test/test_104.bsa",
                                 "archives/bsa-rs/tes4_compression_mismatch_test/test.bsa"}) {
        ORV_REQUIRE_REALDATA(relative);
        const auto path = testing_support::RealDataDir() / relative;
        BsaReader reader;
        ASSERT_TRUE(reader.Open(std::make_unique<MemoryArchiveSource>(ReadAll(path)), W(u"real.bsa")).Ok());
        const auto sources = SourcesBeside(path);
        ASSERT_FALSE(reader.FileRecords().empty());
        // Entry numbers run from 1 to the record count. Each lower-cased full name must match a
        // file beside the archive, and the bytes must equal that file's contents.
        for (std::int32_t k = 1; k <= std::int32_t(reader.FileRecords().size()); ++k) {
            const std::string name = LowerFileName(reader.FullName(k));
            const EntryBytes got = ExtractBsaEntryBytes(reader, k);
            ASSERT_TRUE(got.Ok()) << relative << " " << name << got.status.message;
            const auto source = sources.find(name);
            ASSERT_NE(source, sources.end()) << relative << " " << name;
            EXPECT_TRUE(got.bytes == ReadAll(source->second)) << relative << " " << name;
        }
    }
}

} // namespace
