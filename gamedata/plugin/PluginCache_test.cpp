/*
 * Tests how a PluginCache decides whether it needs a scan, whether its file changed on disk, and
 * how it finds groups by name and offset. The RecordLookup fixture fills the global gPluginCaches
 * with seven caches, 1-based in push order, and checks the FormID search across a plug-in and its
 * masters. It also checks FindOrAddPluginCache against a FakePluginHost. The last test runs a
 * PluginReader scan that fills a cache from a minimal file held by the fake host.
 */
#include "PluginCache.h"
#include "PluginReader.h"

#include "gamedata/testing/FakePluginHost.h"

#include <gtest/gtest.h>

using plugin_testing::FakePluginHost;

namespace {

// Builds one record per id, in the order given, each with the same type.
std::vector<PluginRecord> Records(std::string_view type, std::initializer_list<std::uint32_t> ids)
{
    std::vector<PluginRecord> out;
    for (std::uint32_t id : ids) {
        PluginRecord& r = out.emplace_back();
        r.SetType(type);
        r.SetFormId(id);
    }
    return out;
}

// The cache opens with stamp {exists, size 10, time 1}, so tests can build stamps that match it or
// differ from it in one field. Only recordTypes and masters are set in the header.
PluginCache LoadedCache(std::string path, std::string types, std::string masters = {})
{
    PluginHeader h;
    h.recordTypes = std::move(types);
    h.masters = std::move(masters);
    PluginCache c;
    c.Open(path, h, {true, 10, 1});
    return c;
}

} // namespace

TEST(PluginCache, NeedsScanOnlyForWantedTypesTheFileHoldsButTheCacheLacks)
{
    PluginCache c = LoadedCache("A.esp", "ARMO|WEAP|NPC_");
    c.AddGroup("ARMO", 10, Records("ARMO", {1}));
    c.AddGroup("WEAP", 20, Records("WEAP", {2}));
    struct Case {
        std::vector<std::string> types;
        bool needs;
    } cases[] = {{{"ARMO"}, false}, {{"NPC_"}, true}, {{"BOOK"}, false}, {{"ARMO", "NPC_"}, true}, {{}, false}};
    // A wanted type needs a scan only when the header's type list holds it and no group of it was
    // added. For example, NPC_ is listed but has no group, so it needs a scan, while BOOK is not
    // listed, so it does not. An empty request needs nothing.
    for (const Case& k : cases)
        EXPECT_EQ(c.NeedsScan(k.types), k.needs) << ::testing::PrintToString(k.types);
    // After Clear the cache is no longer loaded, so it needs a scan whatever is asked, even
    // nothing or a type the file lacks.
    c.Clear();
    EXPECT_TRUE(c.NeedsScan({}));
    EXPECT_TRUE(c.NeedsScan({"BOOK"}));
}

TEST(PluginCache, ChangedOnDiskComparesTimeSizeAndPresence)
{
    PluginCache c = LoadedCache("A.esp", "");
    EXPECT_FALSE(c.ChangedOnDisk({true, 10, 1}));
    EXPECT_TRUE(c.ChangedOnDisk({true, 10, 2})) << "touched";
    EXPECT_TRUE(c.ChangedOnDisk({true, 11, 1})) << "resized";
    // A default stamp reads as a file that no longer exists, which differs from the stored one.
    EXPECT_TRUE(c.ChangedOnDisk({})) << "deleted";
}

TEST(PluginCache, NameLookupsTakeTheFirstGroupAndOffsetsTellThemApart)
{
    PluginCache c = LoadedCache("A.esp", "ARMA");
    c.AddGroup("ARMA", 100, Records("ARMA", {1, 2}));
    c.AddGroup("ARMA", 500, Records("ARMA", {3}));
    // Both groups are named ARMA, so lookups by name stop at the first one (records 1 and 2). The
    // offset tells the two groups apart and must match exactly.
    EXPECT_EQ(c.GroupIndexByName("ARMA"), 1);
    EXPECT_EQ(c.GroupIndexByOffset(500), 2);
    EXPECT_EQ(c.GroupIndexByOffset(501), 0);
    EXPECT_EQ(c.GroupRecordCountByName("ARMA"), 2);
    EXPECT_EQ(c.TypeIndex("ARMA"), 1);
    RecordGroup out;
    out.SetName("untouched");
    // A miss returns 0 and leaves the group passed in untouched, name included.
    EXPECT_EQ(c.GetGroupByName("WEAP", out), 0);
    EXPECT_EQ(out.GetName(), "untouched");
    PluginRecord rec;
    rec.SetFormId(77);
    // j counts within the first ARMA group only, so 3 does not reach the second group's record,
    // and 0 and -1 are outside the 1-based range.
    for (std::int32_t j : {0, 3, -1})
        EXPECT_FALSE(c.GetGroupRecord("ARMA", j, rec)) << "record " << j << " does not exist";
    EXPECT_FALSE(c.GetGroupRecord("WEAP", 1, rec));
    EXPECT_EQ(rec.GetFormId(), 77u);
    EXPECT_TRUE(c.GetGroupRecord("ARMA", 2, rec));
    EXPECT_EQ(rec.GetFormId(), 2u);
}

TEST(PluginCache, ClearEmptiesPathAndGroupsButKeepsTheHeader)
{
    PluginCache c = LoadedCache("A.esp", "ARMO", "Skyrim.esm\r\n");
    c.AddGroup("ARMO", 10, Records("ARMO", {1}));
    c.Clear();
    EXPECT_EQ(c.GetPath(), "");
    EXPECT_EQ(c.GroupCount(), 0);
    EXPECT_FALSE(c.IsLoaded());
    // Clear zeroes the stored size, but the header, masters included, is kept.
    EXPECT_EQ(c.GetFileSize(), 0);
    EXPECT_EQ(c.GetHeader().masters, "Skyrim.esm\r\n");
}

class RecordLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops caches left by other tests, so the seven below get indexes 1 to 7.
        gPluginCaches.clear();
        // Each plug-in numbers its own records after its own masters: B.esm (master A.esm)
        // stores its records as 0x01xxxxxx, Dawnguard.esm (two masters) as 0x02xxxxxx.
        gPluginCaches.push_back(LoadedCache("C:\\Data\\b.ESM", "NPC_", "A.esm\r\n"));
        // Cache 1 is B.esm with one master. Its own records carry top byte 0x01.
        gPluginCaches[0].AddGroup("NPC_", 1, Records("NPC_", {0x01000010}));
        gPluginCaches.push_back(LoadedCache("C:\\Data\\A.esm", "NPC_"));
        gPluginCaches[1].AddGroup("NPC_", 1, Records("NPC_", {0x00000020}));
        // Cache 3 is Mod.esp with masters A.esm (top byte 0) and B.esm (top byte 1). Its own
        // records use top byte 2 and sit in two ARMA groups.
        gPluginCaches.push_back(LoadedCache("C:\\Data\\Mod.esp", "NPC_|ARMA", "A.esm\r\nB.esm\r\n"));
        gPluginCaches[2].AddGroup("ARMA", 10, Records("ARMA", {0x02000001}));
        gPluginCaches[2].AddGroup("ARMA", 90, Records("ARMA", {0x02000002}));
        // Cache 4 has no masters and no groups. Cache 5, Patch.esp, has B.esm as master 0.
        gPluginCaches.push_back(LoadedCache("C:\\Data\\Alone.esp", "NPC_"));
        gPluginCaches.push_back(LoadedCache("C:\\Data\\Patch.esp", "NPC_", "B.esm\r\n"));
        // Skyrim.esm has no cache, so only Dawnguard.esm (cache 6) can be reached from cache 7,
        // through top byte 1.
        gPluginCaches.push_back(LoadedCache("C:\\Data\\Dawnguard.esm", "NPC_", "Skyrim.esm\r\nUpdate.esm\r\n"));
        gPluginCaches[5].AddGroup("NPC_", 1, Records("NPC_", {0x02000D01}));
        gPluginCaches.push_back(LoadedCache("C:\\Data\\DLC Patch.esp", "NPC_", "Skyrim.esm\r\nDawnguard.esm\r\n"));
    }
    // The caches are global, so clearing them keeps later tests from seeing them.
    void TearDown() override { gPluginCaches.clear(); }
};

TEST_F(RecordLookup, SearchesThePluginThenTheMasterNamedByTheTopByte)
{
    struct Case {
        const char* name;
        std::int32_t cache;
        const char* type;
        std::uint32_t formId;
        std::int32_t found;
        std::int32_t master;
    } cases[] = {
        {"own record in a second group of the type", 3, "ARMA", 0x02000002, 1, 0},
        {"top byte 1 names B.esm in any case", 3, "NPC_", 0x01000010, 1, 1},
        {"top byte 0 names A.esm", 3, "NPC_", 0x00000020, 1, 2},
        {"top byte 2 names no master", 3, "NPC_", 0x02000030, 0, 0},
        {"the master's record by the plug-in's numbering of it", 5, "NPC_", 0x00000010, 1, 1},
        {"the master's own numbering does not name it", 5, "NPC_", 0x01000010, 0, 0},
        {"Dawnguard's 0x02 records as the plug-in's 0x01", 7, "NPC_", 0x01000D01, 1, 6},
        {"Dawnguard's record as stored is not the plug-in's", 7, "NPC_", 0x02000D01, 0, 0},
        {"not in the master", 3, "NPC_", 0x00000099, 0, 2},
        {"plug-in without masters", 4, "NPC_", 0x00000020, 0, 0},
        {"cache index 0", 0, "NPC_", 0x00000020, 0, 0},
        {"cache index past the end", 9, "NPC_", 0x00000020, 0, 0},
    };
    // For example, cache 7 asks for 0x01000D01. Top byte 1 names Dawnguard.esm, its second master.
    // Dawnguard has two masters, so the id becomes 0x02000D01 and the lookup there finds it, with
    // master cache 6.
    for (const Case& c : cases) {
        PluginRecord out;
        // A type of OLD shows whether a miss left out untouched.
        out.SetType("OLD");
        EXPECT_EQ(FindRecordByFormId(c.cache, c.type, c.formId, out), c.found) << c.name;
        EXPECT_EQ(out.GetType(), c.found ? c.type : "OLD") << c.name;
        if (c.found) {
            // Only the low 24 bits are compared: a record found in a master keeps the master's top
            // byte, such as 0x01000010 for the query 0x00000010.
            EXPECT_EQ(out.GetFormId() & 0x00FFFFFF, c.formId & 0x00FFFFFF) << c.name;
        }
        // The master cache is reported even when the record is not there (0x00000099 gives 2), and
        // 0 for the plug-in's own top byte or a bad cache index.
        EXPECT_EQ(FindFormIdMasterCache(c.cache, c.formId), c.master) << c.name;
    }
}

TEST_F(RecordLookup, FindOrAddComparesPathsWithoutCaseAndClearsChangedFiles)
{
    FakePluginHost host;
    // 10 bytes at time 1 match the stamp LoadedCache stored, so this file counts as unchanged.
    host.Put("C:\\Data\\A.esm", std::vector<std::uint8_t>(10), 1);
    // The lower-case path still finds cache 2.
    EXPECT_EQ(FindOrAddPluginCache("c:\\data\\a.ESM", true, false, host), 2);
    EXPECT_TRUE(gPluginCaches[1].IsLoaded()) << "unchanged: kept";
    EXPECT_EQ(FindOrAddPluginCache("C:\\Data\\Mod.esp", true, false, host), 3);
    // Mod.esp is not in the host, so it reads as changed. The cache is cleared but keeps its
    // index.
    EXPECT_FALSE(gPluginCaches[2].IsLoaded()) << "missing on disk: cleared";
    EXPECT_EQ(FindOrAddPluginCache("C:\\Data\\New.esp", false, false, host), 0);
    // With addIfMissing set, an empty cache is appended after the seven, at index 8.
    EXPECT_EQ(FindOrAddPluginCache("C:\\Data\\New.esp", false, true, host), 8);
    EXPECT_FALSE(gPluginCaches[7].IsLoaded());
}

TEST(PluginCacheScan, ACachedPluginIsOpenedOnceWithItsStampAndTypes)
{
    FakePluginHost host;
    PluginReader reader(&host);
    // A minimal plug-in: header only, then an empty ARMO group.
    std::vector<std::uint8_t> bytes = {'T', 'E', 'S', '4', 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 'G', 'R', 'U', 'P', 24, 0, 0, 0, 'A', 'R', 'M', 'O',
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    host.Put("Data\\Min.esm", bytes, 77);
    std::string path = "Data\\Min.esm";
    // Open returns the file's length on success.
    ASSERT_EQ(reader.Open(path), std::int64_t(bytes.size()));
    PluginCache cache;
    std::vector<std::string> unused;
    reader.FindRecords("ARMO", unused, false, cache, true);
    EXPECT_EQ(cache.GetPath(), path);
    // The cache's stamp matches the host's stamp for the file, so it was taken from the same host.
    EXPECT_FALSE(cache.ChangedOnDisk(host.StatFile(path)));
    EXPECT_EQ(cache.RecordTypes(), std::vector<std::string>{"ARMO"});
    EXPECT_EQ(cache.GroupCount(), 1);
    EXPECT_EQ(cache.GroupRecordCount(1), 0);
    // The cache holds a group for ARMO, even an empty one, so ARMO needs no further scan.
    EXPECT_FALSE(cache.NeedsScan({"ARMO"}));
}
