/*
 * Tests that STRINGS tables reach the plug-in reader unpacked, in three ways. First,
 * GameArchivesStringsLookup on its own over a BSA and a BA2 in the current game's set. Second, a
 * reader loading game strings through it from a packed interface archive. Third,
 * CurrentGamePluginHost serving readers that were built without a host. Tests set the global
 * current game, data folders and archive sets, and the first and last clear them at the end so
 * later tests start with no game.
 */
#include "ArchiveStringsLookup.h"
#include "CurrentGamePluginHost.h"
#include "gamedata/plugin/PluginReader.h"

#include "core/testing/TestSupport.h"
#include "gamedata/archive/ArchiveSet.h"
#include "GamePathSet.h"
#include "gamedata/testing/ArchiveWriter.h"
#include "gamedata/testing/PluginWriter.h"

#include <gtest/gtest.h>

namespace {

using testing_support::Bytes;
using testing_support::TempDir;

TEST(GameArchivesStringsLookup, HandsOutUnpackedStringsEntries)
{
    TempDir dir;
    // Game paths are backslash-separated with a trailing backslash; a hit's archivePath is checked
    // against this prefix plus the archive name.
    const std::string data = dir.Path().string() + "\\Data\\";
    // Packed by default: the lookup must give the contents, not the stored bytes.
    dir.Write("Data/Skyrim - Interface.bsa",
              WriteBsa({{"strings", "skyrim_english.strings", Bytes(std::string_view("\x01\0\0\0table", 9))}}, {104, 0x7}).bytes);
    dir.Write("Data/Mod.ba2", WriteBa2General({{"Strings\\Mod_cn.STRINGS", Bytes("cn table")}}).bytes);
    // The lookup indexes gArchiveSets by gCurrentGame, so game 1's set is the one searched.
    gCurrentGame = 1;
    gArchiveSets.clear();
    gArchiveSets.resize(kGameCount);
    gArchiveSets[1].SetDataFolder(data);
    ASSERT_EQ(gArchiveSets[1].OpenArchive("Skyrim - Interface.bsa"), 1);
    ASSERT_EQ(gArchiveSets[1].OpenArchive("Mod.ba2"), 1);

    GameArchivesStringsLookup lookup;
    // The request uses different letter case from the stored name, so a hit shows the search
    // ignores case.
    auto hit = lookup.ExtractByPath(kArchiveBsa, "Strings\\Skyrim_English.STRINGS");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->contents, Bytes(std::string_view("\x01\0\0\0table", 9)));
    EXPECT_EQ(hit->archivePath, data + "Skyrim - Interface.bsa");
    // The kind selects BA2 archives, and the mixed case again differs from the stored entry name.
    hit = lookup.ExtractByPath(kArchiveBa2, "Strings\\mod_CN.strings");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->contents, Bytes("cn table"));
    // An entry that no archive holds gives no hit at all, not an empty one.
    EXPECT_FALSE(lookup.ExtractByPath(kArchiveBsa, "Strings\\Other_English.STRINGS"));

    auto read = lookup.ReadFromArchive(data + "Skyrim - Interface.bsa", "Strings\\Skyrim_English.STRINGS");
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(read.contents, Bytes(std::string_view("\x01\0\0\0table", 9)));
    // The archive opens but lacks the entry: opened stays true and contents stay empty.
    read = lookup.ReadFromArchive(data + "Skyrim - Interface.bsa", "Strings\\None.STRINGS");
    EXPECT_TRUE(read.opened);
    EXPECT_TRUE(read.contents.empty());
    // A missing archive file reports opened false.
    EXPECT_FALSE(lookup.ReadFromArchive(data + "Missing.bsa", "Strings\\Skyrim_English.STRINGS").opened);

    // Globals are reset so that later tests see no current game.
    gCurrentGame = -1;
    gArchiveSets.clear();
}

} // namespace

namespace {

// Turns a string into a vector of its bytes, the form the looked-up strings are compared against.
std::vector<std::uint8_t> T(std::string_view s)
{
    return {s.begin(), s.end()};
}

TEST(PluginStrings, GameStringsOfAPackedInterfaceArchiveAreReadUnpacked)
{
    testing_support::TempDir dir;
    const std::string data = dir.Path().string() + "\\Data\\";
    const auto table = plugin_writer::StringsFile({{7, "Packed name"}});
    // 0x7: names stored and every entry packed, as the games ship their interface archives.
    dir.Write("Data/Skyrim - Interface.bsa", WriteBsa({{"strings", "skyrim_english.strings", table}}, {104, 0x7}).bytes);
    GameArchivesStringsLookup archives;
    // The host carries the game id, the data folder and the archive lookup. This test never fills
    // the global archive sets, so the game's STRINGS can only come through host.archives.
    PluginReaderHost host;
    host.gameId = "Skyrim";
    host.dataFolder = data;
    host.archives = &archives;
    PluginReader reader(&host);
    reader.LoadGameStrings("Skyrim");
    EXPECT_TRUE(reader.GameStringsLoaded("Skyrim"));
    // String 7 reads back as it was stored, so the packed entry was inflated before its table was
    // parsed.
    EXPECT_EQ(reader.LookupGameString(7, 2), T("Packed name"));
}

} // namespace

namespace {

TEST(CurrentGamePluginHost, ReadersWithoutAHostNameRecordsFromTheCurrentGame)
{
    using namespace plugin_writer;
    TempDir dir;
    const std::string data = dir.Path().string() + "\\Data\\";
    Layout l;
    HeaderSpec localized;
    localized.flags = 0x80;
    // The header spec named localized makes the weapon's name STRINGS id 5 instead of inline text.
    dir.Write("Data/Mod.esp", Plugin(l, localized, {TopGroup(l, "WEAP", Record(l, "WEAP", 0x800, LocalizedItemData("Sword", 5, 1)))}));
    // The mod's table is in Mod.bsa, which is opened into the set. The game's table is in Skyrim -
    // Interface.bsa, which is written but never opened into the set.
    dir.Write("Data/Mod.bsa", WriteBsa({{"strings", "mod_english.strings", StringsFile({{5, "Sword name"}})}}, {104, 0x3}).bytes);
    dir.Write("Data/Skyrim - Interface.bsa",
              WriteBsa({{"strings", "skyrim_english.strings", StringsFile({{7, "Game name"}})}}, {104, 0x3}).bytes);
    gCurrentGame = 1;
    gCurrentGameId = "Skyrim";
    gDataFolders.assign(kGameCount, "");
    gDataFolders[1] = data;
    gArchiveSets.clear();
    gArchiveSets.resize(kGameCount);
    gArchiveSets[1].SetDataFolder(data);
    ASSERT_EQ(gArchiveSets[1].OpenArchive("Mod.bsa"), 1);

    // Each call builds a fresh reader with no host, so the only difference between the two checks
    // is the installed default host.
    auto names = [&] {
        PluginReader reader;
        reader.LoadGameStrings("Skyrim");
        std::string path = data + "Mod.esp";
        EXPECT_GT(reader.Open(path), 0);
        PluginCache cache;
        std::vector<std::string> unused;
        reader.FindRecords("WEAP", unused, cache);
        return std::pair(cache.LookupString(5, 0, reader), cache.LookupString(7, 0, reader));
    };
    // Without a host, neither id is resolved, and each name comes back as the subrecord type
    // followed by the id in hex.
    EXPECT_EQ(names(), std::pair(T("FULL:00000005"), T("FULL:00000007"))) << "no game without the program's host";
    // From here on, readers without a host get the current-game host, which resolves both the
    // mod's string and the game's string.
    InstallCurrentGamePluginHost();
    EXPECT_EQ(names(), std::pair(T("Sword name"), T("Game name")));

    // Removes the default host so that later readers again have none.
    SetDefaultPluginReaderHost(nullptr);
    gCurrentGame = -1;
    gCurrentGameId.clear();
    gDataFolders.clear();
    gArchiveSets.clear();
}

} // namespace
