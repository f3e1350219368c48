/*
 * Tests for BsaReader, run against archives built in memory by WriteBsa and, when present, real
 * archives from the test data directory. Each test opens a reader with OpenBytes or Open and then
 * checks its parts: FindFile lookups with and without path variants, the folder tree that
 * ListFolder walks, record access, and Extract results for intact and damaged entries. Filler,
 * Upper and ManyEntries build inputs whose expected bytes and names can be compared directly.
 * Failure cases check both the ArchiveError kind and a fragment of the message, since callers show
 * the message.
 */
#include "BsaReader.h"

#include "core/files/FileIo.h"
#include "core/testing/TestSupport.h"
#include "ArchiveText.h"
#include "gamedata/testing/ArchiveWriter.h"
#include "gamedata/testing/RealArchiveFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace {

using testing_support::Bytes;
using testing_support::ReadAll;

// Returns n lowercase letters drawn from an alphabet of seed % 5 + 3 letters, so the data repeats.
// For example, seed 4 uses 'a' to 'g': i=0 gives (0+28)%251%7 = 0, which is 'a', and i=1 gives
// 59%7 = 3, which is 'd'.
std::vector<std::uint8_t> Filler(std::size_t n, std::uint32_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::uint8_t((i * 31 + seed * 7) % 251 % (seed % 5 + 3) + 'a');
    return v;
}

// Wraps the bytes in a MemoryArchiveSource under a fixed name and returns Open's status, so each
// test needs no file on disk.
ArchiveStatus OpenBytes(BsaReader& reader, std::vector<std::uint8_t> bytes)
{
    return reader.Open(std::make_unique<MemoryArchiveSource>(std::move(bytes)), W(u"mem.bsa"));
}

// Only ASCII a to z change, so UTF-8 and code page bytes pass through untouched; lookups can then
// test case folding without altering non-ASCII names.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

// Builds 30 folders of 20 files each (600 entries) plus one empty file in "meshes", giving 601
// entries in 31 folders. Every third item sets the toggle field, and sizes are i * 97 + f, so
// Set0's Item0 is empty too.
std::vector<BsaFixtureEntry> ManyEntries()
{
    std::vector<BsaFixtureEntry> entries;
    for (std::uint32_t f = 0; f < 30; ++f)
        for (std::uint32_t i = 0; i < 20; ++i)
            entries.push_back({"Meshes\\Set" + std::to_string(f) + "\\Sub", "Item" + std::to_string(i) + ".NIF",
                               Filler(i * 97 + f, f * 100 + i), (i % 3) == 0});
    entries.push_back({"meshes", "empty.txt", {}, false});
    return entries;
}

TEST(BsaReader, ExtractsEveryEntryOfEachLayout)
{
    struct Layout { std::uint32_t version; std::uint32_t flags; };
    // Stored and packed by default (with toggled entries), with and without embedded names.
    const Layout layouts[] = {{103, 0x3}, {103, 0x707}, {104, 0x3}, {104, 0x7}, {104, 0x107}, {104, 0x103}};
    const auto entries = ManyEntries();
    for (const Layout& l : layouts) {
        SCOPED_TRACE(testing::Message() << "version " << l.version << " flags " << l.flags);
        BsaReader reader;
        // The whole entry list goes through each layout, so every entry is checked against every
        // version and flag combination.
        ASSERT_TRUE(OpenBytes(reader, WriteBsa(entries, {l.version, l.flags}).bytes).Ok());
        EXPECT_EQ(reader.FileRecords().size(), entries.size());
        EXPECT_EQ(reader.FolderRecords().size(), 31u);
        EXPECT_EQ(reader.FileCount(), entries.size());
        // IsCompressedArchive reports bit 0x4 of the archive flags as 1 or 0.
        EXPECT_EQ(reader.IsCompressedArchive(), (l.flags & 4) ? 1 : 0);
        for (const auto& e : entries) {
            std::string full;
            // Looking up the upper-cased path must still match; the full name comes back with the
            // folder as written but the file name lowercased.
            const std::int32_t n = reader.FindFile(Upper(e.folder + "\\" + e.name), false, &full);
            ASSERT_NE(n, 0) << e.folder << "\\" << e.name;
            EXPECT_EQ(full, e.folder + "\\" + LowerArchiveText(e.name));
            EntryBytes got = reader.Extract(n);
            ASSERT_TRUE(got.Ok()) << got.status.message;
            EXPECT_EQ(got.bytes, e.data);
        }
    }
}

TEST(BsaReader, FindFileTriesVariantsOnlyForMissingFolders)
{
    BsaReader reader;
    // Entries are numbered from 1 in the order written, so textures\z.dds is number 3.
    ASSERT_TRUE(OpenBytes(reader, WriteBsa({{"meshes\\armor", "x.nif", Bytes("X")},
                                             {"meshes", "y.nif", Bytes("Y")},
                                             {"textures", "z.dds", Bytes("Z")}})
                                       .bytes)
                    .Ok());
    struct Case { const char* path; bool variants; std::int32_t want; const char* full; };
    // Variants are tried only when the folder itself is not found, and a miss returns 0 with full
    // left empty.
    const Case cases[] = {
        {"Meshes\\Armor\\X.NIF", false, 1, "meshes\\armor\\x.nif"},
        {"data\\meshes\\armor\\x.nif", false, 0, ""},
        {"data\\meshes\\armor\\x.nif", true, 1, "meshes\\armor\\x.nif"},  // one leading folder too many
        {"armor\\x.nif", true, 1, "meshes\\armor\\x.nif"},                // top folder left out
        {"armor\\x.nif", false, 0, ""},
        {"meshes\\x.nif", true, 0, ""},  // the folder exists but lacks the name: no variants
        {"x.nif", true, 0, ""},          // no folder: the root holds no files
        {"textures\\z.dds", false, 3, "textures\\z.dds"},
    };
    for (const Case& c : cases) {
        std::string full;
        EXPECT_EQ(reader.FindFile(c.path, c.variants, &full), c.want) << c.path;
        EXPECT_EQ(full, c.full) << c.path;
    }
    // Reading by path folds case the way FindFile does; a miss gives empty bytes rather than an
    // error.
    EXPECT_EQ(reader.ReadFileByPath("MESHES\\ARMOR\\x.nif"), Bytes("X"));
    EXPECT_TRUE(reader.ReadFileByPath("meshes\\armor\\none.nif").empty());
}

// Lookups go through a hash of the folder paths and browsing through the tree: both must
// name the same folder, for odd names too.
TEST(BsaReader, LookupsFindTheFoldersTheTreeShows)
{
    BsaReader reader;
    // The odd folder names here test how paths are normalised: case, a trailing separator, an
    // empty component and a doubled separator. Each one must resolve to the same folder whether it
    // is reached by lookup or through the tree.
    ASSERT_TRUE(OpenBytes(reader, WriteBsa({{"Meshes\\Armor", "x.nif", Bytes("X")},
                                             {"meshes\\armor", "y.nif", Bytes("Y")},  // the same path again
                                             {"sound\\", "z.wav", Bytes("Z")},          // a last separator
                                             {"\\", "r.txt", Bytes("R")},               // one nameless component
                                             {"textures\\\\deep", "d.dds", Bytes("D")}})
                                       .bytes)
                    .Ok());
    struct Case { const char* path; bool variants; std::int32_t want; };
    const Case cases[] = {
        {"MESHES\\ARMOR\\Y.NIF", false, 2},
        {"meshes\\armor\\x.nif", true, 0},  // the last record of a path wins
        {"sound\\z.wav", false, 3},
        {"Sound\\\\z.wav", false, 3},
        {"\\r.txt", true, 0},  // no folder
        {"\\\\r.txt", false, 4},
        {"textures\\\\deep\\d.dds", false, 5},
        {"textures\\deep\\d.dds", true, 0},
        {"textures\\d.dds", true, 0},  // a folder that only leads to others
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.FindFile(c.path, c.variants), c.want) << c.path;
        BsaFolderRecord record;
        // A found file's folder must appear in the tree holding exactly that one file number; a
        // file that is found while ListFolder returns 0 fails through the else branch.
        if (c.want != 0 && reader.ListFolder(FolderOfPath(c.path), &record, nullptr, nullptr) != 0) {
            EXPECT_EQ(record.fileNumbers, std::vector<std::int32_t>{c.want}) << c.path;
        } else {
            EXPECT_EQ(c.want, 0) << c.path << ": the tree lacks the folder";
        }
    }
}

TEST(BsaReader, ListFolderGivesSubFoldersAndParent)
{
    BsaReader reader;
    ASSERT_TRUE(OpenBytes(reader, WriteBsa({{"meshes\\armor", "x.nif", Bytes("X")},
                                             {"meshes\\weapons", "w.nif", Bytes("W")},
                                             {"textures", "z.dds", Bytes("Z")}})
                                       .bytes)
                    .Ok());
    std::vector<std::string> children;
    BsaFolderRecord record;
    std::string parent = "unset";
    // The root is node 1; its record has an empty name, and the parent output is left as it was.
    EXPECT_EQ(reader.ListFolder("", &record, &children, &parent), 1);
    EXPECT_EQ(children, (std::vector<std::string>{"meshes", "textures"}));
    EXPECT_EQ(parent, "unset");
    EXPECT_TRUE(record.name.empty());

    // A lookup folds the path's case; the record keeps the stored lowercase name, a leaf gives no
    // children, and parent receives the enclosing folder's path.
    const std::int32_t node = reader.ListFolder("Meshes\\Armor", &record, &children, &parent);
    EXPECT_GT(node, 1);
    EXPECT_EQ(record.name, "meshes\\armor");
    EXPECT_EQ(record.fileCount, 1u);
    EXPECT_TRUE(children.empty());
    EXPECT_EQ(parent, "meshes");
    EXPECT_EQ(reader.ListFolder("meshes\\none", nullptr, nullptr, nullptr), 0);

    std::vector<BsaFolderRecord> folders;
    std::vector<BsaFileRecord> files;
    // GetRecords fills both vectors and returns the folder count. ReadBytes clamps its length to
    // the end of the file: z.dds is the last entry, so asking for 100 bytes yields its single
    // byte.
    EXPECT_EQ(reader.GetRecords(folders, files), 3);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(reader.ReadBytes(files[2].offset, 100), Bytes("Z"));  // fewer at the end of the file
    EXPECT_TRUE(reader.ReadBytes(reader.FileLength(), 4).empty());
}

TEST(BsaReader, EmptyArchiveAndReopenedReader)
{
    BsaReader reader;
    ASSERT_TRUE(OpenBytes(reader, WriteBsa({}).bytes).Ok());
    // The vector starts with a leftover value to show that ListFolder replaces its contents rather
    // than appending.
    std::vector<std::string> children{"stale"};
    EXPECT_EQ(reader.ListFolder("", nullptr, &children, nullptr), 1);
    EXPECT_TRUE(children.empty());

    // Reopening must drop all state of the earlier archive, both in the tree and in lookups that
    // try variants.
    ASSERT_TRUE(OpenBytes(reader, WriteBsa({{"first", "a.txt", Bytes("A")}}).bytes).Ok());
    ASSERT_TRUE(OpenBytes(reader, WriteBsa({{"second", "b.txt", Bytes("B")}}).bytes).Ok());
    EXPECT_EQ(reader.ListFolder("first", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(reader.FindFile("first\\a.txt", true), 0);
    EXPECT_NE(reader.FindFile("second\\b.txt", false), 0);
}

TEST(BsaReader, ChineseNamesInUtf8AndCodePageBytes)
{
    const std::string utf8Folder = "textures\\\xE4\xB8\xAD\xE6\x96\x87";  // 中文
    const std::string gbkName = "\xD6\xD0\xCE\xC4" "Armor.DDS";              // 中文 in GBK
    BsaReader reader;
    ASSERT_TRUE(OpenBytes(reader, WriteBsa({{utf8Folder, "Icon.dds", Bytes("U")}, {"textures\\gbk", gbkName, Bytes("G")}},
                                           {104, 0x107})
                                       .bytes)
                    .Ok());
    std::string full;
    // Upper leaves the multi-byte folder bytes as they are, so only the ASCII parts of the path
    // differ in case.
    const std::int32_t u = reader.FindFile("TEXTURES\\\xE4\xB8\xAD\xE6\x96\x87\\ICON.DDS", false, &full);
    ASSERT_NE(u, 0);
    EXPECT_EQ(full, utf8Folder + "\\icon.dds");
    const std::int32_t g = reader.FindFile("textures\\gbk\\\xD6\xD0\xCE\xC4" "armor.dds", false, &full);
    ASSERT_NE(g, 0);
    EXPECT_EQ(reader.Extract(g).bytes, Bytes("G"));
    // FullName gives the name bytes as written, "Armor.DDS" included, although the lookup asked
    // for the lowercase form.
    EXPECT_EQ(reader.FullName(g), "textures\\gbk\\" + gbkName);
}

TEST(BsaReader, RefusesOtherLayoutsAndDamagedHeaders)
{
    // Each case overwrites one 32-bit little-endian value at byte offset at of a valid archive; a
    // refused Open must leave the reader closed.
    const auto good = WriteBsa({{"a", "b.txt", Bytes("B")}}).bytes;
    struct Case { const char* what; std::uint64_t at; std::uint32_t value; ArchiveError want; const char* text; };
    const Case cases[] = {
        {"signature", 0, 0x00534241, ArchiveError::NotThisFormat, "not a BSA"},
        {"oldest layout", 0, 0x100, ArchiveError::UnsupportedVersion, "0x100"},
        {"version 105", 4, 105, ArchiveError::UnsupportedVersion, "version 105"},
        {"version 42", 4, 42, ArchiveError::UnsupportedVersion, "version 42"},
        {"folder record offset", 8, 204, ArchiveError::Corrupt, "folder records"},
        {"no names", 12, 0x4, ArchiveError::UnsupportedVersion, "names"},
        {"folder count", 16, 0x10000000, ArchiveError::Truncated, "folder count"},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        StoreU32(bytes, c.at, c.value);
        BsaReader reader;
        ArchiveStatus s = OpenBytes(reader, bytes);
        EXPECT_EQ(s.error, c.want) << c.what;
        EXPECT_NE(s.message.find(c.text), std::string::npos) << c.what << ": " << s.message;
        EXPECT_FALSE(reader.IsOpen());
    }
}

TEST(BsaReader, EveryTruncatedDirectoryIsRefused)
{
    const auto fixture = WriteBsa(ManyEntries(), {104, 0x107});
    // The first file record stores its data offset 12 bytes in; every prefix shorter than that
    // offset cuts the directory and must be refused.
    const std::size_t directoryEnd = std::size_t(LoadU32(fixture.bytes.data() + fixture.fileRecordOffsets[0] + 12));
    // Steps one byte at a time through the header and early records, then by 37 to keep the loop
    // short across the rest.
    for (std::size_t cut = 0; cut < directoryEnd; cut += (cut < 200 ? 1 : 37)) {
        BsaReader reader;
        std::vector<std::uint8_t> bytes(fixture.bytes.begin(), fixture.bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(OpenBytes(reader, bytes).Ok()) << cut;
    }
}

TEST(BsaReader, DamagedEntriesFailInsteadOfGivingData)
{
    // 16 MiB plus 5 bytes, so the size needs more than 24 bits.
    auto big = std::vector<std::uint8_t>((16u << 20) + 5, 'q');  // above the old 24-bit size mask
    auto fixture = WriteBsa({{"a", "ok.txt", Bytes("fine")},
                             {"a", "past.txt", Bytes("past the end")},
                             {"a", "bad.txt", Filler(300, 4)},
                             {"a", "short.txt", Bytes("xyz")},
                             {"a", "big.bin", big, true},
                             {"a", "liar.txt", Bytes("liar liar")}},
                            {104, 0x7});
    auto& b = fixture.bytes;
    const auto recordOf = [&](std::size_t i) { return fixture.fileRecordOffsets[i]; };
    // Record layout used here: the size field is at +8 and the data offset at +12. Pointing the
    // offset 4 bytes before the end makes the stated size run past the end of the file.
    StoreU32(b, recordOf(1) + 12, std::uint32_t(b.size() - 4));  // runs past the end
    b[LoadU32(b.data() + recordOf(2) + 12) + 8] ^= 0x55;           // zlib data damaged
    // A stated size of 3 cannot even hold the 4-byte unpacked-size field that a packed entry
    // starts with.
    StoreU32(b, recordOf(3) + 8, 3);                                // packed but shorter than its size field
    // Overwrites the first four bytes of liar.txt's data, its unpacked-size field.
    StoreU32(b, LoadU32(b.data() + recordOf(5) + 12), 0xFFFFFFF0);  // states 4 GB from a few bytes
    BsaReader reader;
    ASSERT_TRUE(OpenBytes(reader, b).Ok());
    struct Case { const char* path; ArchiveError want; };
    const Case cases[] = {
        {"a\\ok.txt", ArchiveError::None},
        {"a\\past.txt", ArchiveError::Truncated},
        {"a\\bad.txt", ArchiveError::BadCompression},
        {"a\\short.txt", ArchiveError::Truncated},
        {"a\\big.bin", ArchiveError::None},
        {"a\\liar.txt", ArchiveError::Corrupt},  // refused before anything is allocated
    };
    for (const Case& c : cases) {
        EntryBytes got = reader.Extract(reader.FindFile(c.path, false));
        EXPECT_EQ(got.status.error, c.want) << c.path << ": " << got.status.message;
        // A failed extraction carries no bytes, and its message names the entry's file so the user
        // can tell which one failed.
        if (!got.Ok()) {
            EXPECT_TRUE(got.bytes.empty()) << c.path;
            EXPECT_NE(got.status.message.find(NameOfPath(c.path)), std::string::npos) << got.status.message;
        }
    }
    EXPECT_EQ(reader.Extract(reader.FindFile("a\\big.bin", false)).bytes, big);
    // Number 0 is FindFile's miss value and never names an entry.
    EXPECT_EQ(reader.Extract(0).status.error, ArchiveError::NotFound);
}

// The scan worker and the UI thread may look entries up in one archive at once: lookups and
// reads share no cursor or file position, and the folder tree is made once.
TEST(BsaReader, TwoThreadsLookUpAndExtractAtOnce)
{
    std::vector<BsaFixtureEntry> entries;
    for (int i = 0; i < 64; ++i)
        entries.push_back({"meshes\\set" + std::to_string(i) + "\\deep", "x.nif", Bytes("mesh " + std::to_string(i))});
    BsaReader reader;
    ASSERT_TRUE(OpenBytes(reader, WriteBsa(entries, {104, 0x7}).bytes).Ok());
    // Both threads use only the const interface through this reference, which matches how shared
    // readers are used.
    const BsaReader& shared = reader;
    std::atomic<int> wrong{0};
    // Both threads set off together, so that both ask for the tree before it is made.
    std::latch startTogether(2);
    // Each thread takes every other index starting at start, for 200 rounds; any miss or wrong
    // content increments the atomic counter instead of asserting off the main thread.
    const auto work = [&](int start) {
        startTogether.arrive_and_wait();
        for (int round = 0; round < 200; ++round)
            for (int i = start; i < 64; i += 2) {
                // Every other round guesses at a leading folder, which makes the tree: both
                // threads start with one.
                const bool guess = round % 2 == 0;
                const std::string path = (guess ? "Data\\" : "") + ("Meshes\\Set" + std::to_string(i) + "\\deep\\x.nif");
                const std::int32_t n = shared.FindFile(path, guess);
                if (n == 0 || shared.Extract(n).bytes != Bytes("mesh " + std::to_string(i)))
                    ++wrong;
            }
    };
    // The second thread takes the odd indexes while this one takes the even ones.
    std::thread other(work, 1);
    work(0);
    other.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(BsaReader, EmbeddedNameLongerThanItsEntryIsCorrupt)
{
    auto fixture = WriteBsa({{"a", "b.txt", Bytes("data")}}, {104, 0x103});
    auto& b = fixture.bytes;
    // Sets the first data byte, the embedded name's length, to 200, which is more than the whole
    // entry holds. Open still succeeds because entry data is only checked on extraction.
    b[LoadU32(b.data() + fixture.fileRecordOffsets[0] + 12)] = 200;
    BsaReader reader;
    ASSERT_TRUE(OpenBytes(reader, b).Ok());
    EXPECT_EQ(reader.Extract(1).status.error, ArchiveError::Corrupt);
}

TEST(BsaReader, XMemPackedEntriesAreRefused)
{
    BsaReader reader;
    // The archive opens, but extraction must refuse the entry with BadCompression and a message
    // naming XMem instead of inflating it.
    ASSERT_TRUE(OpenBytes(reader, WriteBsa({{"a", "b.txt", Bytes("data")}}, {104, 0x247}).bytes).Ok());
    EntryBytes got = reader.Extract(1);
    EXPECT_EQ(got.status.error, ArchiveError::BadCompression);
    EXPECT_NE(got.status.message.find("XMem"), std::string::npos);
}

// Real archives: every entry extracts, and equals its source file where one lies beside it.
TEST(BsaReaderRealData, ListsFindsAndExtracts)
{
    // files is the expected record count; compared is how many entries have a source file beside
    // the archive to compare against.
    struct Case { const char* file; std::size_t files; std::size_t compared; };
    const Case cases[] = {
        {"testing-plugins/Oblivion/Data/Blank.bsa", 1, 0},
        {"testing-plugins/Skyrim/Data/Blank.bsa", 1, 0},
        {"archives/bsa-rs/tes4_compression_test/test_104.bsa", 2, 2},
        {"archives/bsa-rs/tes4_compression_mismatch_test/test.bsa", 2, 2},
        {"archives/bsa-rs/tes4_xbox_write_test/in.bsa", 207, 0},
        {"pyffi/test.bsa", 7, 1},
    };
    for (const Case& c : cases) {
        ORV_REQUIRE_REALDATA(c.file);
        const auto path = testing_support::RealDataDir() / c.file;
        BsaReader reader;
        ArchiveStatus s = reader.Open(FromFsPath(path));
        ASSERT_TRUE(s.Ok()) << c.file << ": " << s.message;
        ASSERT_EQ(reader.FileRecords().size(), c.files) << c.file;
        const auto sources = SourcesBeside(path);
        std::size_t compared = 0;
        for (std::int32_t n = 1; n <= std::int32_t(c.files); ++n) {
            const std::string full = reader.FullName(n);
            // A nameless folder makes the full name start with a separator, which FindFile cannot
            // reach; the other entries must map from their upper-cased name back to the same
            // number.
            if (full.front() != '\\') {  // files of a nameless folder are reached by number only
                EXPECT_EQ(reader.FindFile(Upper(full), false), n) << full;
            }
            EntryBytes got = reader.Extract(n);
            ASSERT_TRUE(got.Ok()) << c.file << " " << full << ": " << got.status.message;
            // Sources are keyed by the lowercase file name, and the compared count must match
            // exactly, so a source that is unexpectedly matched or unmatched shows up.
            const auto source = sources.find(LowerFileName(full));
            if (source != sources.end()) {
                EXPECT_EQ(got.bytes, ReadAll(source->second)) << full;
                ++compared;
            }
        }
        EXPECT_EQ(compared, c.compared) << c.file;
    }
}

TEST(BsaReaderRealData, DamagedAndForeignArchivesGiveClearErrors)
{
    struct Case { const char* file; ArchiveError want; const char* text; };
    // Each case expects both an error kind and a message fragment, so foreign layouts and damaged
    // headers are reported with a clear reason.
    const Case cases[] = {
        {"testing-plugins/SkyrimSE/Data/Blank.bsa", ArchiveError::UnsupportedVersion, "version 105"},
        {"archives/bsa-rs/tes4_compression_test/test_105.bsa", ArchiveError::UnsupportedVersion, "version 105"},
        {"archives/bsa-rs/tes4_invalid_test/invalid_magic.bsa", ArchiveError::NotThisFormat, "BSA"},
        {"archives/bsa-rs/tes4_invalid_test/invalid_version.bsa", ArchiveError::UnsupportedVersion, "version 42"},
        {"archives/bsa-rs/tes4_invalid_test/invalid_size.bsa", ArchiveError::Corrupt, "folder records"},
        {"archives/bsa-rs/tes4_invalid_test/invalid_exhausted.bsa", ArchiveError::UnsupportedVersion, "names"},
        {"archives/bsa-rs/common_guess_test/tes3.bsa", ArchiveError::UnsupportedVersion, "0x100"},
        {"archives/bsa-rs/fo4_compression_test/normal.ba2", ArchiveError::NotThisFormat, "BSA"},
    };
    for (const Case& c : cases) {
        ORV_REQUIRE_REALDATA(c.file);
        BsaReader reader;
        ArchiveStatus s = reader.Open(FromFsPath(testing_support::RealDataDir() / c.file));
        EXPECT_EQ(s.error, c.want) << c.file << ": " << s.message;
        EXPECT_NE(s.message.find(c.text), std::string::npos) << c.file << ": " << s.message;
    }
}

TEST(BsaReaderRealData, XMemEntriesAreReportedNotInflated)
{
    const char* file = "archives/bsa-rs/tes4_xmem_test/xmem.bsa";
    ORV_REQUIRE_REALDATA(file);
    BsaReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(testing_support::RealDataDir() / file)).Ok());
    ASSERT_FALSE(reader.FileRecords().empty());
    // Every entry of this archive must fail, and each message must name XMem.
    for (std::int32_t n = 1; n <= std::int32_t(reader.FileRecords().size()); ++n) {
        EntryBytes got = reader.Extract(n);
        EXPECT_FALSE(got.Ok()) << reader.FullName(n);
        EXPECT_NE(got.status.message.find("XMem"), std::string::npos) << got.status.message;
    }
}

} // namespace
