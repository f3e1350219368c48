/*
 * Checks records built by hand through AddSubrecord, so every record here holds its values in its
 * own arena rather than in walked bytes. The tests cover 1-based search, the minimum sizes and
 * per-game offsets of the typed readers, flag bits, Clear and copies, and the clamp of an entry's
 * claimed size.
 */
#include "PluginRecord.h"

#include <gtest/gtest.h>

namespace {

// Each int is cut to its low 8 bits.
std::vector<std::uint8_t> B(std::initializer_list<int> v)
{
    std::vector<std::uint8_t> out;
    for (int x : v)
        out.push_back(std::uint8_t(x));
    return out;
}

PluginRecord WithData(std::string_view type, std::string_view sig, std::vector<std::uint8_t> data)
{
    PluginRecord r;
    r.SetType(type);
    // The four characters are packed low byte first, as signatures are read; position 7 is where
    // the first data lies after a 6-byte entry header.
    r.AddSubrecord(std::int32_t(sig[0] | sig[1] << 8 | sig[2] << 16 | sig[3] << 24), 7,
                   std::int32_t(data.size()), data);
    return r;
}

} // namespace

TEST(PluginRecord, FindSubrecordCountsFromOneAndStartsAtTheGivenEntry)
{
    PluginRecord r;
    r.AddSubrecord(0x44494445, 7, 3, B({'a', 'b', 0}));  // EDID
    r.AddSubrecord(0x41544144, 16, 1, B({1}));           // DATA
    r.AddSubrecord(0x44494445, 23, 2, B({'c', 0}));      // EDID
    EXPECT_EQ(r.FindSubrecord("DATA", 0), r.FindSubrecord("DATA", 1));
    EXPECT_EQ(r.FindSubrecord("DATA", 0), 2);
    EXPECT_EQ(r.FindSubrecord("EDID", 2), 3);
    EXPECT_EQ(r.FindSubrecord("DATA", 4), -1);
    EXPECT_EQ(r.EditorId(), "ab");
    // Filled with five entries beforehand to show that collecting replaces them.
    std::vector<SubrecordEntry> out(5);
    EXPECT_EQ(r.CollectSubrecords("EDID", out), 2);
    EXPECT_EQ(out[1].data, B({'c', 0}));
    EXPECT_EQ(out[1].position, 23);
    EXPECT_TRUE(r.SubrecordIs(2, "DATA"));
}

TEST(PluginRecord, TypedReadersNeedTheirMinimumSize)
{
    struct Case {
        const char* name;
        PluginRecord record;
        // Widened to 64 bits so that signed and unsigned readers share one expected column.
        std::int64_t (*read)(const PluginRecord&);
        std::int64_t expected;
    };
    Case cases[] = {
        {"Oblivion ARMO DATA of 5 bytes", WithData("ARMO", "DATA", B({1, 2, 3, 4, 5})),
         [](const PluginRecord& r) { return std::int64_t(r.ItemValue(kGameOblivion)); }, 0},
        {"Oblivion ARMO DATA of 6 bytes", WithData("ARMO", "DATA", B({1, 2, 0x10, 0, 0, 0})),
         [](const PluginRecord& r) { return std::int64_t(r.ItemValue(kGameOblivion)); }, 0x10},
        {"Skyrim ARMO value at offset 0", WithData("ARMO", "DATA", B({5, 0, 0, 0})),
         [](const PluginRecord& r) { return std::int64_t(r.ItemValue(kGameSkyrim)); }, 5},
        {"Skyrim damage is unsigned", WithData("WEAP", "DATA", B({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF})),
         [](const PluginRecord& r) { return std::int64_t(r.WeaponDamage(kGameSkyrim)); }, 65535},
        {"Fallout 4 has no damage", WithData("WEAP", "DATA", B({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF})),
         [](const PluginRecord& r) { return std::int64_t(r.WeaponDamage(kGameFallout4)); }, 0},
        {"ACBS flags are signed 16-bit", WithData("NPC_", "ACBS", B({0x01, 0x80})),
         [](const PluginRecord& r) { return std::int64_t(r.ActorBaseFlags()); }, -32767},
        {"ACBS positive", WithData("NPC_", "ACBS", B({0x01, 0x00})),
         [](const PluginRecord& r) { return std::int64_t(r.ActorBaseFlags()); }, 1},
        {"Skyrim falls back to BODT", WithData("ARMO", "BODT", B({4, 0, 0, 0})),
         [](const PluginRecord& r) { return std::int64_t(r.BipedFlags(kGameSkyrim)); }, 4},
        {"Fallout 4 reads BOD2", WithData("ARMO", "BOD2", B({4, 0, 0, 0})),
         [](const PluginRecord& r) { return std::int64_t(r.BipedFlags(kGameFallout4)); }, 4},
        {"Fallout 4 has no BMDT", WithData("ARMO", "BMDT", B({4, 0, 0, 0})),
         [](const PluginRecord& r) { return std::int64_t(r.BipedFlags(kGameFallout4)); }, 0},
        {"Fallout 3 reads BMDT", WithData("ARMO", "BMDT", B({4, 0, 0, 0})),
         [](const PluginRecord& r) { return std::int64_t(r.BipedFlags(kGameFallout3)); }, 4},
        {"armour rating of 3 bytes", WithData("ARMO", "DNAM", B({1, 0, 0})),
         [](const PluginRecord& r) { return std::int64_t(r.ArmorRating()); }, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.record), c.expected) << c.name;
}

TEST(PluginRecord, WeightModelAndNamesComeFromTheirSubrecords)
{
    // Bytes 00 00 20 41 at offset 4 are 0x41200000 read low byte first.
    PluginRecord r = WithData("MISC", "DATA", B({0, 0, 0, 0, 0, 0, 0x20, 0x41}));  // 10.0f at offset 4
    EXPECT_FLOAT_EQ(r.ItemWeight(), 10.0f);
    r.AddSubrecord(0x334C444D, 20, 2, B({'m', 0}));  // MDL3 is not a model signature
    r.AddSubrecord(0x324E444D, 30, 2, B({'x', 0}));  // MDN2 neither
    EXPECT_TRUE(r.ModelPath(false, false).empty());
    r.AddSubrecord(0x4C444F4D, 40, 2, B({'a', 0}));  // MODL
    r.AddSubrecord(0x34444F4D, 50, 2, B({'d', 0}));  // MOD4
    EXPECT_EQ(r.ModelPath(false, false), B({'a', 0}));
    EXPECT_EQ(r.ModelPath(true, true), B({'d', 0}));
    // MOD3 is absent and nothing falls back to MODL.
    EXPECT_TRUE(r.ModelPath(true, false).empty());
    EXPECT_TRUE(r.FullNameBytes().empty());
    EXPECT_EQ(r.EditorId(), "");
}

TEST(PluginRecord, FlagAccessorsChangeOnlyTheirBit)
{
    PluginRecord r;
    r.Flags(0x1);
    // Clearing a bit that is not set returns false and leaves the other bits.
    EXPECT_FALSE(r.CompressedFlag(false));
    EXPECT_EQ(r.Flags(), 0x1u);
    EXPECT_TRUE(r.NonPlayableFlag(true));
    EXPECT_EQ(r.Flags(), 0x5u);
    EXPECT_TRUE(r.CompressedFlag(true));
    // 0x40000 joins the 0x5 already set.
    EXPECT_EQ(r.Flags(), 0x40005u);
}

TEST(PluginRecord, ClearKeepsVersionBytesAndCopiesAreIndependent)
{
    PluginRecord r = WithData("ARMO", "EDID", B({'a', 0}));
    r.AddSubrecord(0x41544144, 10, 1, B({1}));
    r.AddSubrecord(0x41544144, 17, 1, B({2}));
    r.VersionBytes(B({1, 2, 3, 4}));
    r.ParentIndex(3);
    r.AddChildIndex(5);

    PluginRecord copy = r;
    // The copy shares r's arena, so Own sees it is not unique and gives the copy an arena of its
    // own; r keeps 3 entries.
    copy.AddSubrecord(0x41544144, 24, 1, B({9}));
    EXPECT_EQ(r.SubrecordCount(), 3);
    EXPECT_EQ(copy.SubrecordCount(), 4);
    EXPECT_EQ(copy.SubrecordData(3), B({2}));

    // Type, entries, parent and children go; the version is set again in a new arena.
    r.Clear();
    EXPECT_EQ(r.GetType(), "");
    EXPECT_EQ(r.SubrecordCount(), 0);
    EXPECT_EQ(r.ParentIndex(), 0);
    EXPECT_EQ(r.ChildCount(), 0);
    EXPECT_EQ(r.VersionBytes(), B({1, 2, 3, 4}));
    EXPECT_EQ(copy.SubrecordData(1), B({'a', 0}));
}

TEST(PluginRecord, AnEntryNeverClaimsMoreBytesThanItHolds)
{
    PluginRecord r;
    // The entry claims 100 bytes but is given 2.
    r.AddSubrecord(0x41544144, 7, 100, B({1, 2}));
    EXPECT_EQ(r.SubrecordSize(1), 2);
    EXPECT_EQ(r.SubrecordData(1), B({1, 2}));
}
