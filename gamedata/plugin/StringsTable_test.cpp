/*
 * Tests ParseStringsTable on whole and damaged tables, FindString, and the path and suffix
 * helpers. It then drives a PluginReader over a fake host and fake archives, checking which loose
 * files and archive entries it reads for Skyrim and Fallout4 and how lookups by choice resolve.
 * The Strings fixture connects the reader to the host and the archives. Each test puts the files
 * first, then opens a plug-in or loads the game tables. Finally it inspects the tables, the
 * archive requests and the host's log.
 */
#include "PluginReader.h"
#include "StringsTable.h"

#include "core/testing/TestSupport.h"
#include "gamedata/testing/ArchiveWriter.h"
#include "gamedata/testing/FakePluginHost.h"
#include "gamedata/testing/PluginWriter.h"

#include <gtest/gtest.h>

using namespace plugin_writer;
using plugin_testing::FakeArchives;
using plugin_testing::FakePluginHost;

namespace {

// Returns the text's bytes without a terminating zero, the same form StringEntry.text holds.
std::vector<std::uint8_t> T(std::string_view s)
{
    return {s.begin(), s.end()};
}

} // namespace

TEST(StringsTable, ParsesEntriesInDirectoryOrderAndAppends)
{
    // The entry already at index 0 shows that parsing appends to the table instead of replacing
    // it.
    StringTable table{{99, T("kept")}};
    StringsParse r = ParseStringsTable(StringsFile({{1, "One"}, {2, ""}, {1, "Again"}}), table);
    EXPECT_EQ(r.status, StringsStatus::Ok);
    EXPECT_EQ(r.added, 3u);
    ASSERT_EQ(table.size(), 4u);
    // The empty string becomes an entry with empty text; it sits at index 2 because the kept entry
    // is at 0.
    EXPECT_EQ(table[2], (StringEntry{2, {}}));
    // Id 1 appears twice, and FindString returns the first one, "One", not "Again".
    EXPECT_EQ(*FindString(table, 1), T("One"));
    EXPECT_EQ(FindString(table, 3), nullptr);
}

TEST(StringsTable, DamagedTablesGiveOnlyTheEntriesTheyHold)
{
    Bytes good = StringsFile({{1, "One"}, {2, "Two"}});
    // Copies the good file and overwrites one 32-bit field. Offset 0 is the count, 4 is the data
    // size, and 8 + 12 is the offset field of the second directory slot.
    auto patched = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        PatchU32(b, at, v);
        return b;
    };
    Bytes noZero = good;
    noZero.pop_back();  // "Two" without its zero, data size still claims it
    // Three entries, the file ending inside the third one's directory slot: the string data
    // would start behind the directory, so nothing of it is in the file.
    Bytes three = StringsFile({{1, "One"}, {2, "Two"}, {3, "Three"}});
    // These 28 bytes hold the header, two full slots and half of the third. Two slots are visited,
    // but the data would start at 32, past the end, so both are skipped.
    Bytes cutInDirectory(three.begin(), three.begin() + 8 + 8 * 2 + 4);
    // These 38 bytes keep only six bytes of the data that starts at 32. "One" is read, while the
    // cut "Two" and the missing "Three" are skipped.
    Bytes cutInData(three.begin(), three.begin() + 8 + 8 * 3 + 6);  // "One\0Tw"
    struct Case {
        const char* name;
        Bytes bytes;
        StringsStatus status;
        std::vector<StringEntry> entries;
    } cases[] = {
        {"count 0", patched(0, 0), StringsStatus::Ok, {}},
        {"count far beyond the directory", patched(0, 0x7FFFFFFF), StringsStatus::Truncated, {}},
        {"cut inside its directory", cutInDirectory, StringsStatus::Truncated, {}},
        {"cut inside its string data", cutInData, StringsStatus::Truncated, {{1, T("One")}}},
        {"offset outside the data", patched(8 + 12, 1000), StringsStatus::BadEntries, {{1, T("One")}}},
        {"data size beyond the file", patched(4, 0xFFFFFF00), StringsStatus::Truncated,
         {{1, T("One")}, {2, T("Two")}}},
        {"file ending before the last string's zero", noZero, StringsStatus::Truncated, {{1, T("One")}}},
        {"shorter than the header", Bytes{1, 0, 0}, StringsStatus::Truncated, {}},
    };
    // In "data size beyond the file", the data is clamped to the file and both strings still end
    // in a zero. Both are read, but the status is Truncated.
    for (const Case& c : cases) {
        StringTable table;
        // With a count of 0x7FFFFFFF, only the slots the file holds are visited. All of them are
        // skipped because the data would start far past the end.
        StringsParse r = ParseStringsTable(c.bytes, table);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(table, c.entries) << c.name;
    }
}

TEST(StringsTable, NamesComeFromThePluginPath)
{
    // Only the last extension is stripped, so the inner dot of "My.Mod" stays, and the folder
    // loses its trailing backslash.
    PluginPathParts p = SplitPluginPath("C:\\Game\\Data\\My.Mod.esp");
    EXPECT_EQ(p.folder, "C:\\Game\\Data");
    EXPECT_EQ(p.base, "My.Mod");
    // Code page 936 puts the Chinese names first; other code pages start at "_cn" and end at
    // "_English".
    EXPECT_EQ(SkyrimStringsSuffixes(936).front(), "_chinese.STRINGS");
    EXPECT_EQ(SkyrimStringsSuffixes(1252).front(), "_cn.STRINGS");
    EXPECT_EQ(SkyrimStringsSuffixes(1252).back(), "_English.STRINGS");
}

namespace {

struct Strings {
    // host and archives are declared before reader, so they are constructed before the reader that
    // receives &host and are destroyed after it.
    FakePluginHost host;
    FakeArchives archives;
    PluginReader reader{&host};

    Strings(std::string game, std::uint32_t codePage = 1252)
    {
        host.gameId = std::move(game);
        host.codePage = codePage;
        // Every path the tests put lies under this folder, written as "Data\\...".
        host.dataFolder = "Data\\";
        host.archives = &archives;
    }

    void OpenPlugin(const std::string& path, Bytes bytes)
    {
        host.Put(path, std::move(bytes));
        std::string p = path;
        reader.Open(p);
    }
};

} // namespace

TEST(PluginStrings, SkyrimPicksTheLooseFileByCodePageAndAlwaysAsksArchivesForEnglish)
{
    struct Case {
        std::uint32_t codePage;
        const char* expected;
    } cases[] = {{936, "chinese"}, {1252, "english"}};
    for (const Case& c : cases) {
        // Both code pages see the same files. The loose file that is read depends on the code
        // page, but the archive is asked only for the English name.
        Strings s("Skyrim", c.codePage);
        s.host.Put("Data\\Strings\\MyMod_chinese.STRINGS", StringsFile({{1, "chinese"}}));
        s.host.Put("Data\\Strings\\MyMod_English.STRINGS", StringsFile({{1, "english"}}));
        s.archives.entries[{kArchiveBsa, "Strings\\MyMod_English.STRINGS"}] = StringsFile({{1, "archive"}, {2, "two"}});
        s.OpenPlugin("Data\\MyMod.esp", SamplePlugin({}));
        EXPECT_EQ(s.reader.LoadPluginStrings("Skyrim"), 3);
        ASSERT_EQ(s.reader.PluginStringsFile().size(), 1u);
        EXPECT_EQ(s.reader.PluginStringsFile()[0].text, T(c.expected));
        // The English table: the loose English file before the archive's.
        EXPECT_EQ(s.reader.PluginStringsArchive(), (StringTable{{1, T("english")}, {1, T("archive")}, {2, T("two")}}));
        // There is exactly one archive request even under 936, where a Chinese loose file exists
        // and the Chinese suffixes come first.
        EXPECT_EQ(s.archives.asked, (std::vector<std::string>{"Strings\\MyMod_English.STRINGS"}));
        EXPECT_NE(s.host.log.find("> String : File > MyMod_"), std::string::npos);
        EXPECT_NE(s.host.log.find("> Unpack : Data\\Archive0\r\n"), std::string::npos);
    }
}

TEST(PluginStrings, SkyrimEnglishNamesComeFromTheLooseFileBeforeTheArchive)
{
    const struct {
        const char* name;
        std::uint32_t codePage;
        bool chinese, looseEnglish, archived;
        const char* english1;  // choice 2 for ids 1 and 2; nullptr: no table has it
        const char* english2;
        const char* name1;  // choice 0
    } cases[] = {
        {"loose only, as an unpacked mod has it", 1252, false, true, false, "loose", nullptr, "loose"},
        {"loose and archived", 1252, false, true, true, "loose", "archived two", "loose"},
        {"archived only", 1252, false, false, true, "archived", "archived two", "archived"},
        {"Chinese and English loose", 936, true, true, false, "loose", nullptr, "chinese"},
        {"nothing", 1252, false, false, false, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        Strings s("Skyrim", c.codePage);
        if (c.chinese)
            s.host.Put("Data\\Strings\\Mod_chinese.STRINGS", StringsFile({{1, "chinese"}}));
        if (c.looseEnglish)
            s.host.Put("Data\\Strings\\Mod_English.STRINGS", StringsFile({{1, "loose"}}));
        if (c.archived)
            s.archives.entries[{kArchiveBsa, "Strings\\Mod_English.STRINGS"}] =
                StringsFile({{1, "archived"}, {2, "archived two"}});
        HeaderSpec h;
        h.flags = 0x80;
        Layout l{false};
        s.OpenPlugin("Data\\Mod.esp", Plugin(l, h, {TopGroup(l, "MISC", Record(l, "MISC", 0x801, LocalizedItemData("Gem", 1, 5)))}));
        PluginCache cache;
        std::vector<std::string> unused;
        s.reader.FindRecords("MISC", unused, false, cache, true);
        auto text = [&](std::uint32_t id, std::int32_t choice) {
            const auto* t = cache.FindStringText(id, choice, s.reader);
            return t ? std::string(t->begin(), t->end()) : std::string("<none>");
        };
        auto want = [](const char* t) { return std::string(t ? t : "<none>"); };
        EXPECT_EQ(text(1, 2), want(c.english1)) << c.name;
        EXPECT_EQ(text(2, 2), want(c.english2)) << c.name;
        // Under 936, choice 0 gives the Chinese loose file, while choice 2 still gives the English
        // loose one.
        EXPECT_EQ(text(1, 0), want(c.name1)) << c.name;
    }
}

TEST(PluginStrings, ACutTableIsReportedAsOne)
{
    Strings s("Skyrim");
    Bytes three = StringsFile({{1, "One"}, {2, "Two"}, {3, "Three"}});
    // These 28 bytes end inside the third directory slot, so ParseStringsTable reads none of the
    // three stated entries, which is what the log line reports.
    s.host.Put("Data\\Strings\\Cut_English.STRINGS", Bytes(three.begin(), three.begin() + 28));
    s.OpenPlugin("Data\\Cut.esp", SamplePlugin({}));
    s.reader.LoadPluginStrings("Skyrim");
    EXPECT_TRUE(s.reader.PluginStringsFile().empty());
    EXPECT_NE(s.host.log.find("> String : File > Cut_English.STRINGS > cut short: 0 of 3 entries read\r\n"),
              std::string::npos)
        << s.host.log;
}

TEST(PluginStrings, Fallout4TriesCnThenEnInLooseFilesAndArchives)
{
    Strings s("Fallout4");
    s.host.Put("Data\\Strings\\Mod_en.STRINGS", StringsFile({{5, "loose en"}}));
    s.archives.entries[{kArchiveBa2, "Strings\\Mod_en.STRINGS"}] = StringsFile({{6, "ba2 en"}});
    s.OpenPlugin("Data\\Mod.esp", SamplePlugin({}));
    s.reader.LoadPluginStrings("Fallout4");
    EXPECT_EQ(s.reader.PluginStringsFile(), (StringTable{{5, T("loose en")}}));
    EXPECT_EQ(s.reader.PluginStringsArchive(), (StringTable{{6, T("ba2 en")}}));
    // The archive requests go "_cn" then "_en", the suffix order used outside code page 936,
    // though the archive holds only the "_en" table.
    EXPECT_EQ(s.archives.asked, (std::vector<std::string>{"Strings\\Mod_cn.STRINGS", "Strings\\Mod_en.STRINGS"}));
    // Asserted to return 0 for FalloutNV.
    EXPECT_EQ(s.reader.LoadPluginStrings("FalloutNV"), 0);
}

TEST(PluginStrings, GameTablesLoadOnceTheArchiveOpensAndAnswerLookups)
{
    Strings s("Skyrim");
    s.host.Put("Data\\Strings\\Skyrim_English.STRINGS", StringsFile({{0x10, "Iron Sword"}, {0x10, "second"}}));
    s.reader.LoadGameStrings("Skyrim");
    // With only the loose game table and no interface archive, the load is not marked as done, yet
    // HasGameStrings already reports a table.
    EXPECT_FALSE(s.reader.GameStringsLoaded("Skyrim")) << "no interface archive: try again next time";
    EXPECT_TRUE(s.reader.HasGameStrings("Skyrim"));
    s.archives.archiveFiles["Data\\Skyrim - Interface.bsa"]["Strings\\Skyrim_English.STRINGS"] =
        StringsFile({{0x20, "Menu"}});
    s.reader.LoadGameStrings("Skyrim");
    EXPECT_TRUE(s.reader.GameStringsLoaded("Skyrim"));
    // Asserted true for Oblivion as well, after Skyrim's tables have loaded.
    EXPECT_TRUE(s.reader.GameStringsLoaded("Oblivion"));
    // Id 0x10 is stored twice, and the first entry, "Iron Sword", is the one returned.
    EXPECT_EQ(s.reader.LookupGameString(0x10, 0), T("Iron Sword"));
    // Choice 1 yields the id's four bytes, low byte first, while choice 2 yields the archive's
    // "Menu".
    EXPECT_EQ(s.reader.LookupGameString(0x20, 1), (Bytes{0x20, 0, 0, 0}));
    EXPECT_EQ(s.reader.LookupGameString(0x20, 2), T("Menu"));
    s.host.gameId = "FalloutNV";
    // After the host's game changes, the same id comes back as its raw bytes.
    EXPECT_EQ(s.reader.LookupGameString(0x10, 0), (Bytes{0x10, 0, 0, 0}));
}

TEST(PluginStrings, LocalizedPluginNamesResolveThroughItsCache)
{
    // Runs once for each header layout, so both record forms must give the same names.
    for (bool shortHeaders : {false, true}) {
        Layout l{shortHeaders};
        Strings s("Skyrim");
        HeaderSpec h;
        h.flags = 0x80;
        Bytes plugin = Plugin(l, h,
                              {TopGroup(l, "WEAP", Cat({Record(l, "WEAP", 0x801, LocalizedItemData("Sword", 1, 5)),
                                                        Record(l, "WEAP", 0x802, LocalizedItemData("Axe", 2, 5)),
                                                        Record(l, "WEAP", 0x803, LocalizedItemData("Bow", 3, 5)),
                                                        Record(l, "WEAP", 0x804, LocalizedItemData("Odd", 0x0001A2B3, 5))}))});
        s.host.Put("Data\\Strings\\Loc_English.STRINGS", StringsFile({{1, "Sword name"}}));
        s.host.Put("Data\\Strings\\Loc_English.DLSTRINGS", StringsFile({{1, "Description"}}, StringsKind::LengthPrefixed));
        s.host.Put("Data\\Strings\\Loc_English.ILSTRINGS", StringsFile({{1, "Line"}}, StringsKind::LengthPrefixed));
        s.archives.entries[{kArchiveBsa, "Strings\\Loc_English.STRINGS"}] = StringsFile({{1, "other"}, {2, "Axe name"}});
        s.host.Put("Data\\Strings\\Skyrim_English.STRINGS", StringsFile({{3, "Bow name"}}));
        s.reader.LoadGameStrings("Skyrim");
        s.OpenPlugin("Data\\Loc.esp", plugin);

        PluginCache cache;
        std::vector<std::string> unused;
        s.reader.FindRecords("WEAP", unused, false, cache, true);
        ASSERT_TRUE(cache.IsLocalized());
        ASSERT_EQ(cache.GroupRecordCount(1), 4);
        auto name = [&](std::int32_t j, std::int32_t choice) {
            auto full = cache.GroupRecord(1, j).FullNameBytes();
            // Builds the little-endian id from the first four bytes of FULL. The last byte is
            // widened to uint32 before the 24-bit shift, so a byte of 0x80 or more does not shift
            // into the sign bit of int.
            std::uint32_t id = full[0] | full[1] << 8 | full[2] << 16 | std::uint32_t(full[3]) << 24;
            auto text = cache.LookupString(id, choice, s.reader);
            return std::string(text.begin(), text.end());
        };
        EXPECT_EQ(name(1, 0), "Sword name") << "the loose table comes first";
        EXPECT_EQ(name(2, 0), "Axe name");
        EXPECT_EQ(name(2, 1), "FULL:00000002") << "choice 1 goes to the game tables, not table 2";
        EXPECT_EQ(name(3, 0), "Bow name");
        // An id found in no table falls back to "FULL:" followed by eight hex digits.
        EXPECT_EQ(name(4, 0), "FULL:0001A2B3");
    }
}

TEST(PluginStrings, TheGamesMainMasterGetsTheGameTables)
{
    Strings s("Fallout4");
    s.host.Put("Data\\Strings\\Fallout4_en.STRINGS", StringsFile({{9, "Game text"}}));
    s.OpenPlugin("Data\\Fallout4.esm", SamplePlugin({}));
    PluginCache cache;
    std::vector<std::string> unused;
    s.reader.FindRecords("ARMO", unused, false, cache, true);
    EXPECT_TRUE(s.reader.GameStringsLoaded("Fallout4"));
    // Opening the game's own master, Fallout4.esm, loads the game tables during FindRecords.
    // Choice 1 then finds them, and no plug-in table is read.
    EXPECT_EQ(cache.LookupString(9, 1, s.reader), T("Game text"));
    EXPECT_TRUE(s.reader.PluginStringsFile().empty());
}
