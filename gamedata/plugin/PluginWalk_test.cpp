/*
 * Tests PluginReader's walk over plug-in files and the PluginCache it fills. Each test builds
 * plug-in bytes with plugin_writer, stores them in a FakePluginHost under a path, opens a reader
 * on that path, walks it with FindRecords for a '|'-separated type list or "*", and then checks
 * the cache, the host's log and questions, and the reader's state. The cases cover both header
 * layouts, compressed records, damaged or truncated input, unknown subrecord signatures answered
 * yes or no, shutdown during a walk, and reentry from progress callbacks. Several tests keep
 * record copies after the reader, the cache and the file bytes are gone.
 */
#include "PluginReader.h"

#include "gamedata/testing/FakePluginHost.h"
#include "gamedata/testing/PluginWriter.h"
#include "core/text/WideText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

using namespace plugin_writer;
using plugin_testing::FakePluginHost;

namespace {

// Walk stores its bytes under this path in the fake host; the reentry checks also expect the
// reader to still report it after a refused Open.
constexpr const char* kPath = "Data\\Walk.esp";

// Bundles one fake host, one reader bound to it and one cache. Members are built in declaration
// order, so host exists before reader takes its address, and reader is destroyed before host.
struct Walk {
    FakePluginHost host;
    PluginReader reader{&host};
    PluginCache cache;

    explicit Walk(Bytes bytes)
    {
        // The bytes must be in the host before Open, because Open looks the path up there.
        host.Put(kPath, std::move(bytes));
        std::string path = kPath;
        reader.Open(path);
    }

    // Walks the open file for the given types into this Walk's cache. The string list and both
    // flags are fixed, the list is thrown away, and the tests expect 0 on a completed walk.
    std::int32_t Find(const std::string& types)
    {
        std::vector<std::string> unused;
        return reader.FindRecords(types, unused, false, cache, true);
    }

    // Record type -> count over every cached group.
    std::map<std::string, int> Counts() const
    {
        // Group and record indexes are 1-based, so both loops run from 1 up to and including the
        // count.
        std::map<std::string, int> out;
        for (std::int32_t i = 1; i <= cache.GroupCount(); ++i)
            for (std::int32_t j = 1; j <= cache.GroupRecordCount(i); ++j)
                ++out[cache.GroupRecordType(i, j)];
        return out;
    }

    // The records of the first cached group.
    const RecordGroup& First() const { return cache.Group(1); }
};

// Joins the given records into one body and wraps it in a single top-level ARMO group, behind the
// header record the writer makes for an empty second argument.
Bytes ArmoPlugin(Layout l, std::initializer_list<std::span<const std::uint8_t>> records)
{
    Bytes body;
    for (auto r : records)
        body.insert(body.end(), r.begin(), r.end());
    return Plugin(l, {}, {TopGroup(l, "ARMO", body)});
}

// A well-formed record body with EDID "Item", FULL "Item name" and value 7. Most tests place it
// after the record under test to show that the walk goes on.
const Bytes kItem = ItemData("Item", "Item name", 7);

// The search restarts one byte past each hit, so overlapping matches count: "aaa" holds "aa"
// twice.
std::size_t Occurrences(const std::string& text, std::string_view part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// Runs the same checks for the 24-byte and the 20-byte header layout; SCOPED_TRACE names the
// layout in any failure.
TEST(PluginWalk, ReadsWantedGroupsIntoTheCacheForBothHeaderWidths)
{
    for (bool shortHeaders : {false, true}) {
        SCOPED_TRACE(shortHeaders ? "20-byte headers" : "24-byte headers");
        Layout l{shortHeaders};
        Walk w(SamplePlugin(l));
        EXPECT_EQ(w.Find("ARMO|WEAP"), 0);
        // 2 is the scan state the tests expect once a walk has finished.
        EXPECT_EQ(w.reader.ScanState(), 2);
        ASSERT_EQ(w.cache.GroupCount(), 2);
        EXPECT_TRUE(w.cache.IsLoaded());
        EXPECT_EQ(w.cache.GroupName(1), "ARMO");
        ASSERT_EQ(w.cache.GroupRecordCount(1), 2);
        PluginRecord plain = w.cache.GroupRecord(1, 1);
        PluginRecord packed = w.cache.GroupRecord(1, 2);
        EXPECT_EQ(plain.GetFormId(), 0x01000801u);
        EXPECT_EQ(plain.EditorId(), "ArmorA");
        // The 4-byte difference in the version bytes is the whole difference between the two
        // header widths.
        EXPECT_EQ(plain.VersionBytes().size(), shortHeaders ? 4u : 8u);
        // Positions are 1-based offsets of a subrecord's payload in the record data: the first
        // payload sits behind a 6-byte header, at 7. The packed record gives 7 as well, so
        // positions count in the inflated data.
        EXPECT_EQ(plain.SubrecordPosition(1), 7);
        EXPECT_EQ(packed.EditorId(), "ArmorB");
        EXPECT_TRUE(packed.CompressedFlag());
        EXPECT_EQ(packed.ItemValue(kGameSkyrim), 20);
        EXPECT_EQ(packed.SubrecordPosition(1), 7);
        // Data offset and size address the record's stored bytes in the file, so reading that
        // range gives exactly the stated size.
        EXPECT_EQ(w.reader.GetBytesRange(packed.GetDataOffset(), packed.GetDataSize()).size(),
                  std::size_t(packed.GetDataSize()));
        // The group's offset is the position of its label, as is every record's group start.
        EXPECT_EQ(w.reader.GetBytesRange(w.First().GetOffset(), 4), (Bytes{'A', 'R', 'M', 'O'}));
        EXPECT_EQ(plain.GroupStart(), w.First().GetOffset());
        // The log notes the unwanted NPC_ group as skipped and the wanted ARMO group as entered
        // with its record count.
        EXPECT_NE(w.host.log.find("> Type : NPC_ > Skip 3 <-\r\n"), std::string::npos);
        EXPECT_NE(w.host.log.find("> Type : ARMO > Enter -> Find the number (2)\r\n"), std::string::npos);
    }
}

// A "*" walk caches every group, including the placed references inside CELL. An NPC_ walk caches
// the NPC_ group and also a CELL group as its second group.
TEST(PluginWalk, WildcardReadsEveryGroupAndNpcListReadsPlacedActorsOfCells)
{
    for (bool shortHeaders : {false, true}) {
        Layout l{shortHeaders};
        Walk all(SamplePlugin(l));
        all.Find("*");
        EXPECT_EQ(all.Counts(), (std::map<std::string, int>{
                                    {"ARMO", 2}, {"WEAP", 1}, {"NPC_", 1}, {"CELL", 1}, {"ACHR", 2}, {"REFR", 1}}));

        Walk npcs(SamplePlugin(l));
        npcs.Find("NPC_");
        ASSERT_EQ(npcs.cache.GroupCount(), 2);
        EXPECT_EQ(npcs.cache.GroupName(2), "CELL");
        ASSERT_EQ(npcs.cache.GroupRecordCount(2), 2);
        PluginRecord achr = npcs.cache.GroupRecord(2, 2);
        EXPECT_EQ(achr.GetType(), "ACHR");
        EXPECT_EQ(achr.GetFormId(), 0x01000903u);
        // The ACHR's NAME payload is the little-endian form id 0x01000804.
        EXPECT_EQ(achr.NameBytes(), U32Bytes(0x01000804));
        // The data offset points at the first subrecord header, so the first four bytes there are
        // the EDID label.
        EXPECT_EQ(npcs.reader.GetBytesRange(achr.GetDataOffset(), 4), (Bytes{'E', 'D', 'I', 'D'}));
    }
}

// After ARMO alone has been walked, a walk for ARMO|WEAP logs "Cache Exist." for ARMO and adds
// only WEAP, which gives two groups.
TEST(PluginWalk, AGroupAlreadyCachedIsNotReadAgain)
{
    Walk w(SamplePlugin({}));
    w.Find("ARMO");
    w.host.log.clear();
    w.Find("ARMO|WEAP");
    EXPECT_NE(w.host.log.find("> Type : ARMO > Enter -> Cache Exist.\r\n"), std::string::npos);
    EXPECT_EQ(w.cache.GroupCount(), 2);
    // The same list again after a full walk does nothing at all.
    w.host.log.clear();
    w.Find("ARMO|WEAP");
    // Once every requested group is cached, a walk writes nothing to the log.
    EXPECT_TRUE(w.host.log.empty());
}

// Each case puts a record with the given data before a good record. `records` says whether the
// tested record survives (1) or is dropped (0), so the group holds records + 1 and the good one is
// last.
TEST(PluginWalk, RecordDataAndSubrecordsAreCheckedAgainstTheirBounds)
{
    Layout l;
    // A subrecord header with size 0: six bytes in all, which is still a valid record.
    Bytes sixBytes = Sub("DATA", Bytes{});
    Bytes pastEnd = Sub("DATA", Bytes{1, 2, 3});
    // Byte 4 is the low byte of the u16 size that follows the 4-byte signature.
    pastEnd[4] = 200;  // claims 200 bytes of the 3 there
    // Five bytes of a second subrecord: one byte short of its 6-byte header.
    Bytes cutHeader = Cat({kItem, Bytes{'D', 'A', 'T', 'A', 1}});
    struct Case {
        const char* name;
        Bytes data;
        int records;
    } cases[] = {
        {"six bytes with one empty known subrecord", sixBytes, 1},
        {"five bytes", Bytes{'D', 'A', 'T', 'A', 0}, 0},
        {"subrecord running past the record data", Cat({SubZ("EDID", "x"), pastEnd}), 0},
        {"subrecord header cut short", cutHeader, 0},
        {"invalid signature", Cat({kItem, Bytes{'d', 'a', 't', 'a', 0, 0}}), 0},
    };
    for (const Case& c : cases) {
        Walk w(ArmoPlugin(l, {Record(l, "ARMO", 0x800, c.data), Record(l, "ARMO", 0x801, kItem)}));
        w.Find("ARMO");
        ASSERT_EQ(w.cache.GroupCount(), 1) << c.name;
        EXPECT_EQ(w.First().RecordCount(), c.records + 1) << c.name;
        EXPECT_EQ(w.First().RecordFormId(c.records + 1), 0x801u) << c.name << ": the next record is still read";
    }
}

// Only a compressed record whose stored size field matches the inflated length exactly is kept. In
// every case the good record 0x801 comes last.
TEST(PluginWalk, CompressedRecordsMustInflateToExactlyTheirStatedSize)
{
    Layout l;
    Bytes good = Compress(kItem);
    auto withStated = [&](std::uint32_t stated) {
        Bytes b = good;
        // The first four stored bytes hold the inflated size; this overwrites only them and keeps
        // the stream.
        PatchU32(b, 0, stated);
        return b;
    };
    struct Case {
        const char* name;
        Bytes stored;
        bool read;
    } cases[] = {
        {"right size", good, true},
        {"stated size 0", withStated(0), false},
        {"stated size 1", withStated(1), false},
        {"stated size one too large", withStated(std::uint32_t(kItem.size() + 1)), false},
        {"stated size one too small", withStated(std::uint32_t(kItem.size() - 1)), false},
        {"stated size huge", withStated(0xFFFFFFF0), false},
        {"stream cut short", Bytes(good.begin(), good.end() - 6), false},
        {"no stream", Bytes{1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // The stored bytes are already compressed, so the record carries flag 0x40000 instead of
        // the writer's compress switch.
        Bytes rec = Record(l, "ARMO", 0x800, c.stored, 0x40000);
        Walk w(ArmoPlugin(l, {rec, Record(l, "ARMO", 0x801, kItem)}));
        w.Find("ARMO");
        EXPECT_EQ(w.First().RecordCount(), c.read ? 2 : 1) << c.name;
        EXPECT_EQ(w.First().RecordFormId(w.First().RecordCount()), 0x801u) << c.name;
    }
}

// An XXXX followed by NVNM stops the subrecord walk of that record: EDID and XXXX are listed, and
// the NVNM and its 40 trailing bytes are not.
TEST(PluginWalk, XxxxFollowedByNavmeshEndsTheRecord)
{
    Layout l;
    Bytes data = Cat({SubZ("EDID", "Nav"), SubU32("XXXX", 70000), Sub("NVNM", Bytes{}), Bytes(40, 0xEE)});
    Walk w(Plugin(l, {}, {TopGroup(l, "NAVM", Cat({Record(l, "NAVM", 0x900, data), Record(l, "NAVM", 0x901, kItem)}))}));
    w.Find("NAVM");
    ASSERT_EQ(w.First().RecordCount(), 2);
    PluginRecord nav = w.First().GetRecord(1);
    EXPECT_EQ(nav.SubrecordCount(), 2);
    EXPECT_TRUE(nav.SubrecordIs(2, "XXXX"));
    EXPECT_EQ(w.First().RecordFormId(2), 0x901u);
}

// Reads 41 records, plain and compressed in turn, then clears the cache, resets the reader and
// ends the Walk. Afterwards it checks that the copied records still give their data. The walk runs
// once for "ARMO" and once for "*".
TEST(PluginWalk, OneGroupArenaHoldsPlainAndCompressedRecordsThatOutliveEverything)
{
    Layout l;
    // Plain and compressed records in turn; one compressed record larger than a whole
    // inflate block, so it gets a block of its own.
    Bytes big = Cat({SubZ("EDID", "Big"), SubU32("XXXX", 1 << 21), Bytes{'N', 'A', 'M', '5', 0, 0}, Bytes(1 << 21, 0x42)});
    Bytes body;
    for (int i = 0; i < 40; ++i) {
        // Odd i are compressed, so plain and compressed records alternate.
        Bytes r = Record(l, "ARMO", std::uint32_t(0x800 + i), ItemData("Item" + std::to_string(i), "Name", std::uint32_t(i)),
                         0, i % 2 == 1);
        body.insert(body.end(), r.begin(), r.end());
    }
    Bytes last = Record(l, "ARMO", 0x900, big, 0, true);
    body.insert(body.end(), last.begin(), last.end());
    for (const char* types : {"ARMO", "*"}) {
        PluginRecord kept;
        std::vector<PluginRecord> copies;
        {
            Walk w(Plugin(l, {}, {TopGroup(l, "ARMO", body)}));
            w.Find(types);
            ASSERT_EQ(w.First().RecordCount(), 41) << types;
            w.First().GetRecords(copies);
            // At is 1-based, so At(40) is the record made with i = 39, "Item39".
            kept = w.First().At(40);
            w.cache.Clear();
            w.reader.Reset();
        }  // reader, cache and file bytes gone
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(copies[std::size_t(i)].EditorId(), "Item" + std::to_string(i)) << types;
            EXPECT_EQ(copies[std::size_t(i)].ItemValue(kGameSkyrim), i) << types;
            // Behind EDID's header and its zero-terminated text.
            const auto editorIdBytes = std::int32_t(("Item" + std::to_string(i)).size() + 1);
            EXPECT_EQ(copies[std::size_t(i)].SubrecordPosition(2), 7 + 6 + editorIdBytes) << types;
        }
        // The big record lists EDID, XXXX and NAM5, with NAM5 taking its 2 MiB size from XXXX.
        ASSERT_EQ(copies[40].SubrecordCount(), 3);
        EXPECT_EQ(copies[40].SubrecordSize(3), 1 << 21);
        EXPECT_EQ(copies[40].SubrecordData(3), Bytes(1 << 21, 0x42));
        // A record changed by hand keeps its own entries; the group's stay as read.
        kept.AddSubrecord(SignatureOf("NAME"), 99, 4, U32Bytes(7));
        EXPECT_EQ(kept.SubrecordCount(), 4);
        EXPECT_EQ(kept.EditorId(), "Item39");
        EXPECT_EQ(kept.NameBytes(), U32Bytes(7));
        EXPECT_EQ(copies[39].SubrecordCount(), 3);
        EXPECT_EQ(copies[39].FindSubrecord("NAME"), -1);
    }
}

// Checks each entry's signature, position and size against hand-computed values. For a: EDID
// payload 7 + 6 bytes, plus a 6-byte header, puts XXXX at 19; 19 + 4 + 6 puts OFST at 29; 29 + 5 +
// 6 puts NAM2 at 40.
TEST(PluginWalk, EntriesReadBackInAnyOrderMatchTheFileAndChangedCopiesKeepTheHeader)
{
    Layout l;
    // Entries of two records of one group read in turn, backwards and after an "XXXX": the
    // walk keeps no list of them, so each answer must come from the right record's bytes.
    Bytes world = Cat({SubZ("EDID", "World"), SubU32("XXXX", 5), Bytes{'O', 'F', 'S', 'T', 0, 0}, Bytes{1, 2, 3, 4, 5},
                       SubU32("NAM2", 9)});
    Bytes item = ItemData("Item", "Name", 3);
    // Record a is compressed; record b is plain with flags 0x20.
    Walk w(Plugin(l, {}, {TopGroup(l, "WRLD", Cat({Record(l, "WRLD", 0x3C, world, 0, true),
                                                    Record(l, "WRLD", 0x3D, item, 0x20)}))}));
    w.Find("WRLD");
    ASSERT_EQ(w.First().RecordCount(), 2);
    const PluginRecord& a = w.First().At(1);
    const PluginRecord& b = w.First().At(2);
    struct Entry {
        const char* signature;
        std::int32_t position, size;
    };
    const Entry wantA[] = {{"EDID", 7, 6}, {"XXXX", 19, 4}, {"OFST", 29, 5}, {"NAM2", 40, 4}};
    const Entry wantB[] = {{"EDID", 7, 5}, {"FULL", 18, 5}, {"DATA", 29, 8}};
    ASSERT_EQ(a.SubrecordCount(), 4);
    ASSERT_EQ(b.SubrecordCount(), 3);
    // Walks entry indexes from 4 down to 1 and alternates between the two records, skipping
    // indexes past a record's count.
    for (std::int32_t i = 4; i >= 1; --i) {
        for (auto [r, want, n] : {std::tuple{&a, wantA, 4}, std::tuple{&b, wantB, 3}}) {
            if (i > n)
                continue;
            // want is 0-based while entries are 1-based.
            const Entry& e = want[i - 1];
            EXPECT_TRUE(r->SubrecordIs(i, e.signature)) << e.signature;
            EXPECT_EQ(r->SubrecordPosition(i), e.position) << e.signature;
            EXPECT_EQ(r->SubrecordSize(i), e.size) << e.signature;
        }
    }
    EXPECT_EQ(a.SubrecordData(3), (Bytes{1, 2, 3, 4, 5}));
    // NAM2 is found at 4, and b's EDID at entry 1 is missed, which shows that 2 is where the
    // search starts.
    EXPECT_EQ(a.FindSubrecord("NAM2", 2), 4);
    EXPECT_EQ(b.FindSubrecord("EDID", 2), -1);
    EXPECT_EQ(a.SubrecordCount() + b.SubrecordCount(), 7);
    // A changed copy takes the header values and entries with it; the cached record keeps its own.
    PluginRecord changed = b;
    changed.NonPlayableFlag(true);
    // Setting the non-playable flag adds bit 0x4 to the copy and leaves the cached record's 0x20.
    EXPECT_EQ(changed.Flags(), 0x24u);
    EXPECT_EQ(b.Flags(), 0x20u);
    EXPECT_EQ(changed.GetFormId(), 0x3Du);
    EXPECT_EQ(changed.GetDataOffset(), b.GetDataOffset());
    EXPECT_EQ(changed.GetDataSize(), std::int64_t(item.size()));
    EXPECT_EQ(changed.GroupStart(), b.GroupStart());
    EXPECT_EQ(changed.VersionBytes(), b.VersionBytes());
    EXPECT_EQ(changed.Type(), "WRLD");
    EXPECT_EQ(changed.EditorId(), "Item");
    EXPECT_EQ(changed.SubrecordPosition(3), 29);
    // A record moved from may be cleared and filled again, as a work record of a loop is.
    PluginRecord work = a;
    // After the move, work is cleared and reused, while taken keeps all four entries of a.
    PluginRecord taken = std::move(work);
    work.Clear();
    EXPECT_EQ(work.SubrecordCount(), 0);
    work.SetFormId(5);
    EXPECT_EQ(work.GetFormId(), 5u);
    EXPECT_EQ(taken.SubrecordCount(), 4);
}

// In each case a damaged record sits between one good compressed record and two good records, one
// plain and one compressed. The walk must keep the three good ones whole and log a single damage
// line for the middle one.
TEST(PluginWalk, ADamagedRecordInTheMiddleOfAGroupLeavesItsNeighboursWhole)
{
    Layout l;
    Bytes corrupt = Compress(kItem);
    // Offset 10 lies past the 4-byte size field, inside the zlib stream.
    corrupt[10] ^= 0xFF;
    // DATA claims 200 bytes but only one follows, after two well-formed subrecords.
    Bytes runsPast = Cat({SubZ("EDID", "Broken"), SubZ("FULL", "Half"), Bytes{'D', 'A', 'T', 'A', 200, 0, 1}});
    struct Case {
        const char* name;
        Bytes middle;
    } cases[] = {
        {"corrupt zlib stream", Record(l, "ARMO", 0x801, corrupt, 0x40000)},
        {"stream cut short", Record(l, "ARMO", 0x801, Bytes(corrupt.begin(), corrupt.begin() + 12), 0x40000)},
        {"wrong stated size", [&] {
             Bytes b = Compress(kItem);
             PatchU32(b, 0, std::uint32_t(kItem.size() + 3));
             return Record(l, "ARMO", 0x801, b, 0x40000);
         }()},
        {"subrecord past the data after two good ones", Record(l, "ARMO", 0x801, runsPast)},
        {"same inside a compressed record", Record(l, "ARMO", 0x801, runsPast, 0, true)},
    };
    for (const Case& c : cases) {
        Bytes before = Record(l, "ARMO", 0x800, ItemData("Before", "B", 1), 0, true);
        Bytes after = Record(l, "ARMO", 0x802, ItemData("After", "A", 2));
        Bytes packedAfter = Record(l, "ARMO", 0x803, ItemData("Packed", "P", 3), 0, true);
        Walk w(ArmoPlugin(l, {before, c.middle, after, packedAfter}));
        w.Find("ARMO");
        ASSERT_EQ(w.First().RecordCount(), 3) << c.name;
        // One red line names the skipped record and where it starts.
        const std::size_t at = HeaderRecord(l, {}).size() + l.HeaderSize() + before.size();
        EXPECT_EQ(Occurrences(w.host.log, "> Damaged"), 1u) << c.name << w.host.log;
        // On a line of its own, between the group's "Enter ->" and its count.
        EXPECT_NE(w.host.log.find("> Enter ->\r\n> Damaged : "), std::string::npos) << c.name << w.host.log;
        EXPECT_NE(w.host.log.find("\r\n Find the number (3)\r\n"), std::string::npos) << c.name << w.host.log;
        EXPECT_NE(w.host.log.find("> Damaged : record ARMO at 0x" + FormatFormIdHex(at) + ", skipped: "),
                  std::string::npos)
            << c.name << w.host.log;
        const char* names[] = {"Before", "After", "Packed"};
        for (std::int32_t j = 1; j <= 3; ++j) {
            const PluginRecord& r = w.First().At(j);
            EXPECT_EQ(r.EditorId(), names[j - 1]) << c.name;
            EXPECT_EQ(r.SubrecordCount(), 3) << c.name;
            EXPECT_EQ(r.ItemValue(kGameSkyrim), j) << c.name;
        }
    }
}

// A whole file walked for "*" and then for NPC_ logs no damage, for either layout. A file cut
// inside the second ARMO record logs exactly two damage lines, one for the cut group and one for
// the skipped record.
TEST(PluginWalk, DamageIsLoggedOncePerSkippedPieceAndNeverForWholeFiles)
{
    for (bool shortHeaders : {false, true}) {
        const Layout l{shortHeaders};
        const Bytes whole = SamplePlugin(l);
        Walk good(whole);
        good.Find("*");
        good.Find("NPC_");
        EXPECT_EQ(good.host.log.find("> Damaged"), std::string::npos) << good.host.log;

        // Cut inside the second record of the ARMO group: the group is cut short, the
        // record skipped; the first record is still read.
        const std::string_view text(reinterpret_cast<const char*>(whole.data()), whole.size());
        // The first "GRUP" in the bytes is the ARMO group, which follows the header record.
        const std::size_t armo = text.find("GRUP");  // the first group, right after the header record
        // The first record's size does not depend on its form id, so 0 stands in for it here.
        const std::size_t second = armo + l.HeaderSize() + Record(l, "ARMO", 0, ItemData("ArmorA", "Armor A", 10)).size();
        // The cut keeps the second record's header and 6 data bytes, so its stated size runs past
        // the end of the file.
        Walk cut(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(second + l.HeaderSize() + 6)));
        cut.Find("ARMO");
        EXPECT_EQ(cut.First().RecordCount(), 1) << cut.host.log;
        EXPECT_EQ(Occurrences(cut.host.log, "> Damaged"), 2u) << cut.host.log;
        EXPECT_NE(cut.host.log.find("> Damaged : group ARMO at 0x" + FormatFormIdHex(armo) + ", cut short: "),
                  std::string::npos)
            << cut.host.log;
        EXPECT_NE(cut.host.log.find("> Damaged : record ARMO at 0x" + FormatFormIdHex(second) +
                                    ", skipped: its size runs past the end of its group"),
                  std::string::npos)
            << cut.host.log;
    }
    // A record refused for an unknown field is the user's answer, not damage.
    Layout l;
    // answerYes is left unset, so the unknown ZZZ1 gets the host's default answer and its record
    // is dropped without a damage line.
    Walk refused(ArmoPlugin(l, {Record(l, "ARMO", 0x800, Cat({kItem, Sub("ZZZ1", Bytes{1, 2})})),
                                Record(l, "ARMO", 0x801, kItem)}));
    refused.Find("ARMO");
    EXPECT_EQ(refused.First().RecordCount(), 1);
    EXPECT_EQ(refused.host.log.find("> Damaged"), std::string::npos) << refused.host.log;
}

// An XXXX payload gives the size of whatever subrecord follows, here an OFST whose own u16 size is
// 0. This works for plain and compressed records alike.
TEST(PluginWalk, XxxxGivesTheSizeOfTheNextSubrecordWhateverItIs)
{
    Layout l;
    // A world space whose offset table is too large for the u16 size field: that field is 0.
    Bytes offsets(70000);
    for (std::size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = std::uint8_t(i * 7);
    Bytes ofst = Cat({Bytes{'O', 'F', 'S', 'T', 0, 0}, offsets});
    Bytes data = Cat({SubZ("EDID", "Tamriel"), SubU32("XXXX", 70000), ofst, SubU32("NAM2", 0x1234)});
    for (bool compress : {false, true}) {
        Walk w(Plugin(l, {}, {TopGroup(l, "WRLD", Cat({Record(l, "WRLD", 0x3C, data, 0, compress),
                                                        Record(l, "WRLD", 0x3D, kItem)}))}));
        w.Find("WRLD");
        ASSERT_EQ(w.First().RecordCount(), 2) << compress;
        const PluginRecord& world = w.First().At(1);
        ASSERT_EQ(world.SubrecordCount(), 4) << compress;
        EXPECT_TRUE(world.SubrecordIs(3, "OFST"));
        EXPECT_EQ(world.SubrecordSize(3), 70000);
        EXPECT_EQ(world.SubrecordData(3), offsets);
        EXPECT_EQ(world.SubrecordData(4), U32Bytes(0x1234));
        EXPECT_EQ(w.First().RecordFormId(2), 0x3Du);
    }
    // Announcing more than the record holds rejects the record, as any subrecord running past it.
    Bytes tooLong = Cat({SubZ("EDID", "Tamriel"), SubU32("XXXX", 70001), ofst});
    Walk bad(Plugin(l, {}, {TopGroup(l, "WRLD", Cat({Record(l, "WRLD", 0x3C, tooLong), Record(l, "WRLD", 0x3D, kItem)}))}));
    bad.Find("WRLD");
    EXPECT_EQ(bad.First().RecordCount(), 1);
}

TEST(PluginWalk, NumberedWeatherAndImageSpaceSubrecordsAreReadWithoutAsking)
{
    Layout l;
    // Building the string_view with length 4 keeps a leading zero byte in the signature.
    auto sub = [](const char* sig, std::uint8_t value) { return Sub(std::string_view(sig, 4), Bytes{value, 0}); };
    struct Case {
        const char* name;
        const char* type;
        Bytes data;
        // subrecords is the expected entry count, or 0 when the record is dropped.
        int subrecords;  // 0: rejected
    } cases[] = {
        {"weather cloud layers", "WTHR",
         Cat({SubZ("EDID", "Rain"), SubZ("00TX", "a.dds"), SubZ("90TX", "b.dds"), SubZ(":0TX", "c.dds"),
              SubZ("@0TX", "d.dds"), SubZ("A0TX", "e.dds"), Sub("DATA", Bytes(19, 0))}),
         7},
        {"image-space keys", "IMAD",
         Cat({SubZ("EDID", "Fade"), sub("\0IAD", 1), sub("\x14IAD", 2), sub("@IAD", 3), sub("AIAD", 4)}), 5},
        {"a zero byte before other letters is still no signature", "IMAD",
         Cat({SubZ("EDID", "Fade"), sub("\0XYZ", 1)}), 0},
    };
    for (const Case& c : cases) {
        Walk w(Plugin(l, {}, {TopGroup(l, c.type, Cat({Record(l, c.type, 0x500, c.data), Record(l, c.type, 0x501, kItem)}))}));
        // answerYes is set, yet no question may be asked. The numbered signatures are read without
        // a prompt, and "\0XYZ" is dropped without one.
        w.host.answerYes = true;
        w.Find(c.type);
        EXPECT_TRUE(w.host.questions.empty()) << c.name;
        ASSERT_EQ(w.First().RecordCount(), c.subrecords ? 2 : 1) << c.name;
        if (c.subrecords) {
            EXPECT_EQ(w.First().At(1).SubrecordCount(), c.subrecords) << c.name;
        }
    }
    // Walks the weather record once more, alone, to check the data and lookup of the ":0TX" entry.
    Walk w(Plugin(l, {}, {TopGroup(l, "WTHR", Record(l, "WTHR", 0x500, cases[0].data))}));
    w.Find("WTHR");
    EXPECT_EQ(w.First().At(1).SubrecordData(3), (Bytes{'b', '.', 'd', 'd', 's', 0}));
    EXPECT_EQ(w.First().At(1).FindSubrecord(std::string_view(":0TX", 4)), 4);
}

// The unknown ZZZ1 appears in two records, but only the first one leads to a question. The yes
// keeps both records and records the signature as confirmed.
TEST(PluginWalk, AnUnknownSignatureIsAskedAboutOnceAndYesKeepsIt)
{
    Layout l;
    Bytes odd = Cat({kItem, Sub("ZZZ1", Bytes{1, 2})});
    Bytes plugin = ArmoPlugin(l, {Record(l, "ARMO", 0x800, odd), Record(l, "ARMO", 0x801, odd)});
    Walk w(plugin);
    w.host.answerYes = true;
    w.Find("ARMO");
    ASSERT_EQ(w.host.questions.size(), 1u);
    EXPECT_NE(w.host.questions[0].find("ZZZ1\r\nSize: 2"), std::string::npos);
    EXPECT_EQ(w.First().RecordCount(), 2);
    EXPECT_EQ(w.reader.ConfirmedSignatures(), (std::vector<std::uint32_t>{SignatureOf("ZZZ1")}));
    // kItem has three entries, so the appended ZZZ1 is the fourth.
    EXPECT_EQ(w.First().GetRecord(2).FindSubrecord("ZZZ1"), 4);
}

// With the default answer the question comes once and both ZZZ1 records are dropped, while 0x802
// is read. 300 records, each with a different unknown signature, lead to at most 8 questions.
TEST(PluginWalk, NoRejectsTheRecordAndHostileFilesCannotFloodTheUser)
{
    Layout l;
    Bytes odd = Cat({kItem, Sub("ZZZ1", Bytes{1, 2})});
    Walk no(ArmoPlugin(l, {Record(l, "ARMO", 0x800, odd), Record(l, "ARMO", 0x801, odd), Record(l, "ARMO", 0x802, kItem)}));
    no.Find("ARMO");
    EXPECT_EQ(no.host.questions.size(), 1u);
    EXPECT_EQ(no.First().RecordCount(), 1);
    EXPECT_TRUE(no.reader.ConfirmedSignatures().empty());

    Bytes body;
    for (int i = 0; i < 300; ++i) {
        // "Q" plus three digits from 100 to 399 makes a 4-byte signature.
        std::string sig = "Q" + std::to_string(100 + i);
        Bytes r = Record(l, "ARMO", std::uint32_t(0x1000 + i), Cat({kItem, Sub(sig, Bytes{1})}));
        body.insert(body.end(), r.begin(), r.end());
    }
    Walk flood(Plugin(l, {}, {TopGroup(l, "ARMO", body)}));
    flood.host.answerYes = true;
    flood.Find("ARMO");
    EXPECT_LE(flood.host.questions.size(), 8u);
}

TEST(PluginWalk, BrokenGroupsEndTheWalkWithoutLoopingOrCrashing)
{
    Layout l;
    Bytes item = Record(l, "ARMO", 0x801, kItem);
    // The u32 four bytes past a group's start is its size field, right after the GRUP label.
    auto withGroupSize = [&](Bytes plugin, std::size_t grupAt, std::uint32_t size) {
        PatchU32(plugin, grupAt + 4, size);
        return plugin;
    };
    Bytes header = HeaderRecord(l, {});
    // The first top-level group starts right after the header record.
    const std::size_t top = header.size();
    Bytes nested = ArmoPlugin(l, {Group(l, 0x1234, 1, item)});
    // The nested group sits right behind the ARMO group's header.
    const std::size_t inner = top + l.HeaderSize();
    Bytes deep = item;
    for (int i = 0; i < 200; ++i)
        deep = Group(l, 0x1234, 1, deep);
    struct Case {
        const char* name;
        Bytes plugin;
    } cases[] = {
        {"top-level group of size 0", withGroupSize(ArmoPlugin(l, {item}), top, 0)},
        {"top-level group of size 4", withGroupSize(ArmoPlugin(l, {item}), top, 4)},
        {"top-level group larger than the file", withGroupSize(ArmoPlugin(l, {item}), top, 0x7FFFFFF0)},
        {"top-level group of negative size", withGroupSize(ArmoPlugin(l, {item}), top, 0xFFFFFFF0)},
        {"nested group of size 0", withGroupSize(nested, inner, 0)},
        {"nested group holding only its header", withGroupSize(nested, inner, l.HeaderSize())},
        {"nested group past its parent", withGroupSize(nested, inner, 0x7FFFFFF0)},
        {"nested groups 200 deep", ArmoPlugin(l, {deep})},
        {"record larger than its group", withGroupSize(ArmoPlugin(l, {item}), top + l.HeaderSize(), 0x7FFFFFF0)},
    };
    for (const Case& c : cases) {
        Walk w(c.plugin);  // opening runs the types-only walk over the same groups
        // Every broken shape still ends in a completed walk, with 0 returned and scan state 2.
        EXPECT_EQ(w.Find("*"), 0) << c.name;
        EXPECT_EQ(w.reader.ScanState(), 2) << c.name;
    }
}

// Walks every prefix of the sample file, from empty to whole, for both layouts, once for "*" and
// once for NPC_. There are no expectations: the test passes when no cut crashes or hangs. The same
// reader is reused across all the cuts.
TEST(PluginWalk, EveryTruncationOfAFileIsWalkedSafely)
{
    for (bool shortHeaders : {false, true}) {
        Bytes whole = SamplePlugin({shortHeaders});
        FakePluginHost host;
        PluginReader reader(&host);
        for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
            // Each cut gets a path of its own in the host.
            std::string path = "Data\\Cut" + std::to_string(cut) + ".esp";
            host.Put(path, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
            reader.Open(path);
            PluginCache cache;
            std::vector<std::string> unused;
            reader.FindRecords("*", unused, false, cache, true);
            PluginCache npcs;
            reader.FindRecords("NPC_", unused, false, npcs, true);
        }
    }
}

TEST(PluginWalk, ShutdownStopsTheWalkAndLeavesNoHalfReadGroup)
{
    Walk logStop(SamplePlugin({}));
    // A shutdown after the first log write makes the walk return 0 but leaves the scan state at 0.
    logStop.host.shutdownAfterLogWrites = 1;
    EXPECT_EQ(logStop.Find("ARMO"), 0);
    EXPECT_EQ(logStop.reader.ScanState(), 0);

    Walk closing(SamplePlugin({}));
    // Closing at the first progress line leaves the cache empty. The last progress text still
    // names ARMO.
    closing.host.closeAfterProgress = 0;
    closing.Find("ARMO");
    EXPECT_EQ(closing.cache.GroupCount(), 0);
    EXPECT_EQ(closing.reader.ScanState(), 0);
    EXPECT_NE(closing.host.lastProgress.find("[ARMO = "), std::string::npos);
}

TEST(PluginWalk, AGroupWithAnInvalidLabelIsSkippedByteByByte)
{
    Layout l;
    // Label 0x01020304 with type 0 is refused as a group label, so only the WEAP group ends up in
    // the cache.
    Bytes bad = Group(l, 0x01020304, 0, Record(l, "ARMO", 0x801, kItem));
    Walk w(Plugin(l, {}, {bad, TopGroup(l, "WEAP", Record(l, "WEAP", 0x802, kItem))}));
    w.Find("WEAP");
    EXPECT_NE(w.host.log.find(" > Skip 2 <-\r\n"), std::string::npos);
    EXPECT_EQ(w.Counts(), (std::map<std::string, int>{{"WEAP", 1}}));
}

// ReadArmorAddon finds the record by form id, so the decoy, whose editor id contains "ARMA", does
// not match. For the compressed copy every string field comes back empty. A form id that is absent
// gives false and leaves info as it was.
TEST(PluginReaderAccess, ArmourAddonsAreFoundInTheBytesByFormId)
{
    Layout l;
    Bytes arma = Cat({SubZ("EDID", "AddonA"), Sub("BOD2", Bytes(8, 0)), SubZ("MOD2", "m\\a.nif"),
                      SubZ("MOD3", "f\\a.nif"), Sub("DNAM", Bytes(12, 0)), Bytes(16, 0)});
    Bytes decoy = Cat({SubZ("EDID", "xxARMA"), Bytes(20, 0)});
    Walk w(Plugin(l, {}, {TopGroup(l, "ARMA", Cat({Record(l, "ARMA", 0x10, decoy), Record(l, "ARMA", 0x20, arma),
                                                   Record(l, "ARMA", 0x30, arma, 0, true)}))}));
    ArmorAddonInfo info;
    ASSERT_TRUE(w.reader.ReadArmorAddon(0x20, info));
    EXPECT_EQ(info, (ArmorAddonInfo{0x20, "AddonA", "m\\a.nif", "f\\a.nif", "", ""}));
    ASSERT_TRUE(w.reader.ReadArmorAddon(0x30, info));
    EXPECT_EQ(info, (ArmorAddonInfo{0x30, "", "", "", "", ""}));
    info.editorId = "kept";
    EXPECT_FALSE(w.reader.ReadArmorAddon(0x40, info));
    EXPECT_EQ(info.editorId, "kept");
}

TEST(PluginReaderAccess, RecordListOperationsWorkOnTheLastRangeRead)
{
    Layout l;
    Walk w(ArmoPlugin(l, {Record(l, "ARMO", 0x800, kItem), Record(l, "ARMO", 0x801, kItem)}));
    PluginRecord out;
    out.SetType("OLD");
    // Before any walk, the lookup gives 0 and leaves out unchanged.
    EXPECT_EQ(w.reader.GetRecordByFormId(0x800, out), 0);
    EXPECT_EQ(out.GetType(), "OLD");
    std::vector<PluginRecord> list(1);
    EXPECT_EQ(w.reader.CollectRecordsOfType("ARMO", false, list), 1);
    PluginCache scratch;
    w.Find("ARMO");  // moves the records into the cache
    // Find moved the records into the cache, so the reader holds none.
    EXPECT_EQ(w.reader.RecordCount(), 0);
    const auto start = w.cache.Group(1).GetOffset();
    // The length is one byte more than the file holds from start, and both ARMO records are still
    // read.
    EXPECT_EQ(w.reader.ReadGroupRecords(start, std::int64_t(w.reader.FileLength()) - start + 1, SignatureOf("ARMO")), 2);
    // 0x801 is the second record read, and the lookup gives 2.
    EXPECT_EQ(w.reader.GetRecordByFormId(0x801, out), 2);
    EXPECT_EQ(out.GetFormId(), 0x801u);
    EXPECT_EQ(w.reader.CollectRecordsOfType("ARMO", true, list), 3);
    // A reader with no file reads nothing from any range.
    PluginReader empty(&w.host);
    EXPECT_EQ(empty.ReadGroupRecords(1, 100, SignatureOf("ARMO")), 0);
    EXPECT_EQ(empty.ReadCellChildren(1, 100, SignatureOf("CELL")), 0);
}

// Opens and resets another file with a different layout, whose bytes from 200 onward are
// overwritten with 0x5A. The cached records must still give their own editor ids.
TEST(PluginWalk, CachedRecordsOutliveTheFileTheyWereReadFrom)
{
    for (const char* types : {"*", "ARMO"}) {
        Walk w(SamplePlugin({}));
        w.Find(types);
        // The next file reuses the reader's buffer unless records still share it.
        Bytes other = SamplePlugin({true});
        std::fill(other.begin() + 200, other.end(), std::uint8_t(0x5A));
        w.host.Put("Data\\Other.esp", other);
        std::string path = "Data\\Other.esp";
        w.reader.Open(path);
        w.reader.Reset();
        std::int32_t armo = w.cache.GroupIndexByName("ARMO");
        ASSERT_GT(armo, 0) << types;
        EXPECT_EQ(w.cache.Group(armo).At(1).EditorId(), "ArmorA") << types;
        EXPECT_EQ(w.cache.Group(armo).At(2).EditorId(), "ArmorB") << types;
    }
}

namespace {

// What a window message run by the walk's progress line tries on the walking reader.
struct Reentry {
    // find, range, cells and open keep what each refused call returned. reset starts true, so a
    // refused Reset shows as false.
    PluginReader* reader = nullptr;
    bool tried = false;
    std::int32_t find = 0, range = 0, cells = 0;
    std::int64_t open = 0;
    bool reset = true;
    std::string pathAfter;

    void Run()
    {
        // Progress lines come many times during a walk, but the reentry runs only at the first.
        if (tried)
            return;
        tried = true;
        PluginCache other;
        std::vector<std::string> unused;
        find = reader->FindRecords("*", unused, other);
        range = reader->ReadGroupRecords(1, reader->FileLength(), SignatureOf("ARMO"));
        cells = reader->ReadCellChildren(1, reader->FileLength(), SignatureOf("CELL"));
        std::string path = "Data\\Other.esp";
        open = reader->Open(path);
        reset = reader->Reset();
        pathAfter = reader->GetPath();
        // Caches added meanwhile must not move the one being filled.
        for (int i = 0; i < 200; ++i)
            gPluginCaches.emplace_back();
    }

    // Each reentrant call must have returned kPluginReaderBusy, and the path must be unchanged.
    // The outer walk must have filled its cache with all four groups and then finished with scan
    // state 2, no longer walking.
    void ExpectRefusedAndTheWalkWhole(const PluginCache& cache) const
    {
        ASSERT_TRUE(tried);
        EXPECT_EQ(find, kPluginReaderBusy);
        EXPECT_EQ(range, kPluginReaderBusy);
        EXPECT_EQ(cells, kPluginReaderBusy);
        EXPECT_EQ(open, kPluginReaderBusy);
        EXPECT_FALSE(reset);
        EXPECT_EQ(pathAfter, kPath);
        ASSERT_EQ(cache.GroupCount(), 4);
        EXPECT_EQ(cache.GroupRecordCount(cache.GroupIndexByName("ARMO")), 2);
        EXPECT_EQ(cache.Group(cache.GroupIndexByName("ARMO")).At(2).EditorId(), "ArmorB");
        EXPECT_EQ(reader->ScanState(), 2);
        EXPECT_FALSE(reader->Walking());
    }
};

// Runs the reentry directly from every progress line, before the base host handles it.
struct ReenteringHost : FakePluginHost {
    Reentry* reentry = nullptr;
    bool ShowProgress(const WalkProgress& p) override
    {
        reentry->Run();
        return FakePluginHost::ShowProgress(p);
    }
};

// Walks the sample plug-in into gPluginCaches with a host whose progress lines re-enter the reader.
template <class Host>
void WalkWhileReentering(Host& host)
{
    gPluginCaches.clear();
    host.Put(kPath, SamplePlugin({}));
    host.Put("Data\\Other.esp", SamplePlugin({true}));
    PluginReader reader(&host);
    std::string path = kPath;
    ASSERT_GT(reader.Open(path), 0);
    Reentry reentry;
    reentry.reader = &reader;
    host.reentry = &reentry;
    // The cache being filled is element 0. Run then appends 200 more while the walk writes into
    // it.
    gPluginCaches.emplace_back();
    std::vector<std::string> unused;
    reader.FindRecords("*", unused, gPluginCaches[0]);
    reentry.ExpectRefusedAndTheWalkWhole(gPluginCaches[0]);
    // Once the walk returns, the reader accepts Reset again.
    EXPECT_TRUE(reader.Reset()) << "free again after the walk";
    gPluginCaches.clear();
}

} // namespace

TEST(PluginWalk, AWalkRefusesReentryAndItsCacheStaysPut)
{
    ReenteringHost host;
    WalkWhileReentering(host);
}

#ifdef _WIN32
#include <windows.h>

namespace {

// A message id in the WM_APP range, which the system leaves to applications, used only by this
// test window.
constexpr UINT kReenter = WM_APP + 7;

LRESULT CALLBACK ReentryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kReenter) {
        // lParam carries the Reentry that PumpingHost posted.
        reinterpret_cast<Reentry*>(lParam)->Run();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The program's walk shows its progress and lets the window's messages run.
struct PumpingHost : FakePluginHost {
    HWND window = nullptr;
    Reentry* reentry = nullptr;
    bool ShowProgress(const WalkProgress& p) override
    {
        PostMessageW(window, kReenter, 0, reinterpret_cast<LPARAM>(reentry));
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return FakePluginHost::ShowProgress(p);
    }
};

} // namespace

// Makes a hidden window whose procedure runs the reentry, then walks with a host that pumps
// messages on each progress line.
TEST(PluginWalkWindows, AWalkReenteredFromAPumpedMessageFailsCleanly)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ReentryWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvPluginWalkReentry";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    PumpingHost host;
    host.window = window;
    WalkWhileReentering(host);
    DestroyWindow(window);
}
#endif
