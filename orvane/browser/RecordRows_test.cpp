/*
 * Checks the record-row helpers against small built caches: load-order FormID text, owner index
 * choice, master index lookup, game codes, cell text round trips, and the whole row fill with its
 * placed-actor rows, localized names, biped slots and sink stop. The CacheRows fixture builds the
 * body-slot tables and empties gPluginCaches before each case and empties it again after, because
 * the fill finds its cache by a 1-based position in that global. Its Rows helper keeps every row
 * the sink receives and adds type counts into the fixture's counts, so a case that fills twice
 * clears counts in between.
 */
#include "orvane/browser/RecordRows.h"

#include "orvane/browser/CacheFixture_test.h"
#include "orvane/browser/RecordTypeTable.h"

#include "core/text/CodePage.h"

#include <gtest/gtest.h>

namespace {

using namespace cache_fixture;

class CacheRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Armour rows show biped slot names taken from BodySlotTable, which stays empty until
        // built; a second call returns early, so building in every case costs nothing.
        BuildBodySlotTables();
        gPluginCaches.clear();
    }
    void TearDown() override { gPluginCaches.clear(); }

    std::vector<RecordRow> Rows(const RowFillInput& in)
    {
        std::vector<RecordRow> rows;
        // The sink returns true every time, so the fill runs to the end of the cache.
        BuildCacheRows(in, counts, [&](RecordRow&& r) {
            rows.push_back(std::move(r));
            return true;
        });
        return rows;
    }

    std::vector<TypeCount> counts;
};

TEST(LoadOrderFormId, IndexTextReplacesAsManyLeadingDigits)
{
    struct Case { const char* index; std::uint32_t formId; const char* text; };
    // The index text takes the place of as many leading hex digits as it is long: "FE001" has five
    // characters, so only the last three digits of 0x02000ABC follow and the result is "FE001ABC".
    // An empty index keeps all eight digits, and a nine-character index leaves none.
    const Case cases[] = {
        {"0A", 0x00001D8B, "0A001D8B"},
        {"00", 0x01012E49, "00012E49"},
        {"--", 0x011D8B12, "--1D8B12"},
        {"FE001", 0x02000ABC, "FE001ABC"},
        {"", 0x12345678, "12345678"},
        {"123456789", 0x1, "123456789"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadOrderFormIdText(c.index, c.formId), c.text) << c.index;
}

TEST(LoadOrderFormId, TopByteNamesAMasterOrThePluginItself)
{
    // With two masters, top byte 0 picks "00" and top byte 1 picks "05". Top byte 2, which equals
    // the master count, 0xFF, and an empty master list all give the plug-in's own "07".
    std::vector<std::string> masters{"00", "05"};
    EXPECT_EQ(OwnerIndexText(0x00000123, masters, "07"), "00");
    EXPECT_EQ(OwnerIndexText(0x01000123, masters, "07"), "05");
    EXPECT_EQ(OwnerIndexText(0x02000123, masters, "07"), "07");  // top byte = master count
    EXPECT_EQ(OwnerIndexText(0xFF000123, masters, "07"), "07");
    EXPECT_EQ(OwnerIndexText(0x00000123, {}, "07"), "07");
}

TEST(MasterIndexes, GameMasterIsZeroOthersFromTheLoadOrder)
{
    // Two rows name Dawnguard in different case, and "DAWNGUARD.ESM" takes the first of them
    // ("02", not "04"). Skyrim.esm gives "00" even though its load-order row says "01", and an
    // unlisted master gives "--".
    std::vector<LoadOrderPair> order{{"03", "Mod.esp"}, {"02", "Dawnguard.esm"}, {"01", "Skyrim.esm"},
                                      {"04", "dawnguard.esm"}};
    EXPECT_EQ(MasterLoadOrderIndexes({"Skyrim.esm", "DAWNGUARD.ESM", "Missing.esp"}, "Skyrim", order),
              (std::vector<std::string>{"00", "02", "--"}));
    EXPECT_TRUE(MasterLoadOrderIndexes({}, "Skyrim", order).empty());
    // The trailing CR LF ends the last name and adds no empty entry.
    EXPECT_EQ(SplitMasterNames("Skyrim.esm\r\nUpdate.esm\r\n"), (std::vector<std::string>{"Skyrim.esm", "Update.esm"}));
    EXPECT_TRUE(SplitMasterNames("").empty());
}

TEST_F(CacheRows, ListFilteredGroupsWithTheirCellsAndCountTypes)
{
    gProgramCodePage = 1252;
    std::vector<std::uint8_t> armorData(8, 0);
    // Byte 0 of the armour DATA becomes Info1 ("54").
    armorData[0] = 54;  // value
    PluginRecord armor = Rec("ARMO", 0x00012E49, {{"EDID", Z("IronHelm")}, {"FULL", Z("Iron Helmet")},
                                                  {"BOD2", U32(0x5)}, {"DATA", armorData}}, 0x4);
    std::vector<std::uint8_t> weaponData(10, 0);
    weaponData[0] = 25;
    // For a weapon under this game, Info1 reads byte 0 (25) and Info2 reads byte 8 (9).
    weaponData[8] = 9;  // damage
    PluginRecord weapon = Rec("WEAP", 0x01000D01, {{"EDID", Z("Blade")}, {"DATA", weaponData}});
    // An ACBS value of 1 shows as "Female" in Info2; the next case shows 0 as "Male".
    PluginRecord npc = Rec("NPC_", 0x01000E01, {{"EDID", Z("Lydia")}, {"FULL", Z("Lydia")}, {"ACBS", U32(1)}});
    PluginRecord book = Item("BOOK", 0x01000F01, "Note", "A Note");
    AddCache({"C:\\Data\\Mod.esp",
              {"Skyrim.esm"},
              0,
              {{"ARMO", {armor}}, {"WEAP", {weapon}}, {"BOOK", {book}}, {"NPC_", {npc}},
               {"CELL", {Rec("CELL", 0x01000100, {{"EDID", Z("Cell")}}),
                         Rec("ACHR", 0x01000101, {{"EDID", Z("LydiaRef")}, {"NAME", U32(0x01000E01)}}),
                         Rec("ACHR", 0x01000102, {{"NAME", U32(0x01000999)}}),
                         Rec("ACHR", 0x01000103, {{"NAME", U32(0x10)}, {"NAME", U32(2)}})}}}});

    // The armour's top byte 0 names master "00", so its FormID shows as "00012E49". The other
    // records have top byte 1, which equals the master count, so they take the own index "0A".
    RowFillInput in{{"ARMO", "WEAP", "NPC_"}, 1, {"00"}, "0A", kGameSkyrim, 1252};
    // Counts the ARMO, WEAP and NPC_ records only: BOOK is not in the filter, and placed actors
    // are left out of the progress maximum.
    EXPECT_EQ(CountListedRecords(gPluginCaches[0], in.filter), 3);
    std::vector<RecordRow> rows = Rows(in);
    // Three listed records plus the three ACHR records of the CELL group; the CELL record itself
    // gets no row.
    ASSERT_EQ(rows.size(), 6u);
    auto cells = [](const RecordRow& r) {
        std::vector<std::u16string> out;
        for (int c = 0; c < kRecordColumnCount; ++c)
            out.push_back(RecordCellText(r, c));
        return out;
    };
    using V = std::vector<std::u16string>;
    // Flags 0x4 shows as eight hex digits, Num is 1 as the first record of its group, and Cache is
    // the 1-based cacheIndex.
    EXPECT_EQ(cells(rows[0]), (V{u"ARMO", u"00012E49", u"IronHelm", u"Iron Helmet", u"", u"54", u"30.HEAD|32.BODY",
                                u"00000004", u"1", u"1"}));
    EXPECT_EQ(cells(rows[1]), (V{u"WEAP", u"0A000D01", u"Blade", u"", u"", u"25", u"9", u"00000000", u"1", u"1"}));
    EXPECT_EQ(cells(rows[2]), (V{u"NPC_", u"0A000E01", u"Lydia", u"Lydia", u"", u"", u"Female", u"00000000", u"1", u"1"}));
    // Placed actors follow the NPC_ group; their Num is the position in the CELL group.
    EXPECT_EQ(cells(rows[3]), (V{u"ACHR", u"0A000101", u"LydiaRef", u"Lydia", u"", u"0A000E01", u"Female", u"00000000",
                                u"2", u"1"}));
    // When the NAME FormID matches no record, Name shows it as "NAME:0x" plus eight hex digits and
    // Info1 stays empty.
    EXPECT_EQ(rows[4].name, u"NAME:0x01000999");
    EXPECT_EQ(rows[4].info1, u"");
    // Of the two NAME subrecords, the first (0x10) is the one shown.
    EXPECT_EQ(rows[5].name, u"NAME:0x00000010");  // not in any cache
    // Each ACHR row adds one to its type, and the types stay in the order first met.
    EXPECT_EQ(counts, (std::vector<TypeCount>{{"ARMO", 1}, {"WEAP", 1}, {"NPC_", 1}, {"ACHR", 3}}));

    counts.clear();
    in.filter = {"ARMO"};
    EXPECT_EQ(Rows(in).size(), 1u);  // no NPC_ listed: no placed actors
}

TEST_F(CacheRows, LocalizedNamesComeFromTheTablesOfTheCacheHoldingTheRecord)
{
    // Master with a localized NPC, plug-in (localized too) placing it and holding an item.
    AddCache({"C:\\Data\\Skyrim.esm", {}, 0x81,
              {{"NPC_", {Rec("NPC_", 0x00000777, {{"EDID", Z("Guard")}, {"FULL", U32(0x50)}, {"ACBS", U32(0)}})}}},
              {Str(0x50, "Guard")}, {Str(0x50, "GuardEN")}});
    AddCache({"C:\\Data\\Mod.esp", {"Skyrim.esm"}, 0x80,
              {{"MISC", {Rec("MISC", 0x01000801, {{"EDID", Z("Gem")}, {"FULL", U32(0x50)}})}},
               {"NPC_", {}},
               {"CELL", {Rec("ACHR", 0x01000802, {{"NAME", U32(0x00000777)}})}}},
              {Str(0x50, "Juwel")}, {Str(0x50, "Gem")}});
    // The plug-in is the second cache, so cacheIndex is 2 and its own index is "05".
    RowFillInput in{{"MISC", "NPC_"}, 2, {"00"}, "05", kGameSkyrim, 1252};
    std::vector<RecordRow> rows = Rows(in);
    // The MISC row and one placed actor. An empty NPC_ group still brings in the CELL actors after
    // it.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, u"Juwel");
    EXPECT_EQ(rows[0].english, u"Gem");
    EXPECT_EQ(rows[1].name, u"Guard");  // the master's string 0x50, not the plug-in's
    // Top byte 0 names master "00", which gives "00000777".
    EXPECT_EQ(rows[1].info1, u"00000777");
    EXPECT_EQ(rows[1].info2, u"Male");

    // Fallout 4 fills only Name.
    counts.clear();
    // The same fill under game code 5 leaves English empty.
    in.gameCode = kGameFallout4;
    EXPECT_EQ(Rows(in)[0].english, u"");
}

TEST_F(CacheRows, Fallout4ArmourSlotsFromBod2AndWeaponsWithoutADamageCell)
{
    gProgramCodePage = 1252;
    std::vector<std::uint8_t> weaponData(10, 0);
    weaponData[0] = 40;
    weaponData[8] = 9;  // Skyrim's damage offset: means nothing in a Fallout 4 weapon
    const struct {
        std::uint32_t bod2;
        std::u16string biped;
    } slots[] = {{0x4, u"32.BODY"}, {0x8 | 0x20, u"33.Hands|35.Amulet"}, {0x80000001, u"30.HEAD|61.FX01"}, {0, u""}};
    for (const auto& s : slots) {
        gPluginCaches.clear();
        counts.clear();
        AddCache({"C:\\Data\\Mod.esp",
                  {"Fallout4.esm"},
                  0,
                  {{"ARMO", {Rec("ARMO", 0x01000800, {{"EDID", Z("Suit")}, {"BOD2", U32(s.bod2)}, {"DATA", U32(90)}})}},
                   {"WEAP", {Rec("WEAP", 0x01000801, {{"EDID", Z("Pipe")}, {"DATA", weaponData}})}}}});
        std::vector<RecordRow> rows = Rows({{"ARMO", "WEAP"}, 1, {"00"}, "0A", kGameFallout4, 1252});
        ASSERT_EQ(rows.size(), 2u);
        // The armour's Info1 is the DATA value 90.
        EXPECT_EQ(rows[0].info1, u"90");
        EXPECT_EQ(rows[0].info2, s.biped) << s.bod2;
        EXPECT_EQ(rows[1].info1, u"40");
        // Info2 of the weapon stays empty even though byte 8 is 9.
        EXPECT_EQ(rows[1].info2, u"");
    }
}

TEST_F(CacheRows, SinkStopEndsTheFill)
{
    AddCache({"a.esp", {}, 0, {{"BOOK", {Item("BOOK", 1, "A", "a"), Item("BOOK", 2, "B", "b")}}}});
    int seen = 0;
    // The sink stops after the first row, so the fill returns false and the second BOOK is never
    // passed on.
    EXPECT_FALSE(BuildCacheRows({{"BOOK"}, 1, {}, "01", kGameOblivion, 0}, counts, [&](RecordRow&&) {
        ++seen;
        return false;
    }));
    EXPECT_EQ(seen, 1);
    // A cacheIndex beyond the single cache still returns true.
    EXPECT_TRUE(BuildCacheRows({{"BOOK"}, 9, {}, "01", kGameOblivion, 0}, counts, [](RecordRow&&) { return true; }));
}

TEST(RecordCells, WriteBackWhatTheyShow)
{
    RecordRow row;
    for (int c = 0; c < kRecordColumnCount; ++c)
        SetRecordCellText(row, c, c == kColFlags ? u"0000000C" : u"12");
    for (int c = 0; c < kRecordColumnCount; ++c)
        EXPECT_EQ(RecordCellText(row, c), c == kColFlags ? u"0000000C" : u"12") << c;
}

TEST(GameCodes, FollowTheGameIds)
{
    EXPECT_EQ(GameCodeOfId("Fallout4"), 5);
    EXPECT_EQ(GameCodeOfId("Skyrim"), 4);
    EXPECT_EQ(GameCodeOfId("FalloutNV"), 3);
    EXPECT_EQ(GameCodeOfId("Fallout3"), 2);
    EXPECT_EQ(GameCodeOfId("Oblivion"), 1);
    // Game ids are matched with case kept, so "skyrim" gives 0.
    EXPECT_EQ(GameCodeOfId("skyrim"), 0);
}

} // namespace
