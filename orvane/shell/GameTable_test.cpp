/*
 * Exercises the game table and the path-set fill with Google Test. It covers the constant rows and
 * their encoded names, the default archive lists, and the precedence of settings, registry and
 * search for folders. It also covers the preload switches, the merge into the viewer's texture
 * folders, and both on-disk checks. Fixture tests set a scratch current folder and settings text,
 * call FillGamePathSet and inspect the shared globals. TearDown restores the folder and clears
 * gSettings and gArchiveSets so that later tests start empty.
 */
#include "orvane/shell/GameTable.h"

#include "orvane/shell/OrvaneFixture_test.h"

#include "core/text/CodePage.h"
#include "core/files/FileInfo.h"
#include "core/settings/IniDocument.h"
#include "core/testing/TestSupport.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/game/GamePathSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <windows.h>

namespace {

using testing_support::Bytes;
using testing_support::TempDir;

// Replaces the global settings with a fresh document parsed from the text, so keys from an earlier
// test cannot carry over.
void LoadSettings(std::string_view text)
{
    gSettings = IniDocument();
    gSettings.Parse(Bytes(text));
}

using orvane_fixture::RegistryFixtureKey;

// Runs the fill with the current folder set to a scratch program folder.
struct GamePathSetTest : ::testing::Test {
    TempDir dir;
    std::wstring savedCurrent;
    // Saves the current folder for TearDown. It fills the table because FillGamePathSet loops over
    // gGameIds.
    void SetUp() override
    {
        wchar_t buffer[MAX_PATH]{};
        GetCurrentDirectoryW(MAX_PATH, buffer);
        savedCurrent = buffer;
        FillGameTable();
    }
    void TearDown() override
    {
        SetCurrentDirectoryW(savedCurrent.c_str());
        gSettings = IniDocument();
        gArchiveSets.clear();
    }
    // Converts a filesystem path to the system code page, which is the form in which the fill
    // keeps its folders.
    std::string Win(const std::filesystem::path& p) const { return WideToCodePage(WideText::FromWide(p.wstring()), 0); }
};

TEST(GameTable, HoldsTheFiveGamesInOrder)
{
    FillGameTable();
    ASSERT_EQ(gGameIds, (std::vector<std::string>{"Fallout4", "Skyrim", "FalloutNV", "Fallout3", "Oblivion"}));
    EXPECT_EQ(gGameExeNames[1], "TESV.exe");
    EXPECT_EQ(gGameLongNames[4], "The Elder Scrolls IV : Oblivion");
    // Fallout 4's script extender has its own loader; Fallout 3's would never start it.
    EXPECT_EQ(gGameLoaderNames, (std::vector<std::string>{"f4se_loader.exe", "skse_loader.exe", "nvse_loader.exe",
                                                          "fose_loader.exe", "obse_loader.exe"}));
    const char16_t* gbk[] = {u"辐射４", u"上古卷轴５天际", u"辐射：新维加斯", u"辐射３", u"上古卷轴４湮灭"};
    const char16_t* big5[] = {u"輻射４", u"上古卷軸５天際", u"輻射﹕新維加斯", u"輻射３", u"上古卷軸４湮滅"};
    // These are byte lengths, with two bytes per full-width character: three characters give 6 and
    // seven give 14.
    const std::size_t big5Sizes[] = {6, 14, 14, 6, 14};
    for (std::size_t i = 0; i < 5; ++i) {
        // Each name must decode in its own code page (936 for GBK, 950 for Big5) to the wide text
        // above.
        EXPECT_EQ(CodePageToWide(gGameNamesGbk[i], 936), W(gbk[i])) << i;
        EXPECT_EQ(CodePageToWide(gGameNamesBig5[i], 950), W(big5[i])) << i;
        EXPECT_EQ(gGameNamesBig5[i].size(), big5Sizes[i]) << i;
    }
}

TEST(GameTable, DefaultArchiveLists)
{
    std::vector<std::string> list{"kept"};
    // An unknown id leaves the list as passed. Fallout4 then replaces it with 19 names, where
    // index 6 is Textures1 and index 14 is Textures9. The lowercase id below matches nothing, so
    // those 19 names stay.
    DefaultArchiveList("Morrowind", list);
    EXPECT_EQ(list, std::vector<std::string>{"kept"});
    DefaultArchiveList("Fallout4", list);
    ASSERT_EQ(list.size(), 19u);
    EXPECT_EQ(list[6], "Fallout4 - Textures1.ba2");
    EXPECT_EQ(list[14], "Fallout4 - Textures9.ba2");
    DefaultArchiveList("skyrim", list);  // exact case only
    EXPECT_EQ(list.size(), 19u);
}

TEST_F(GamePathSetTest, SettingsRegistryAndSearchDecideTheFolders)
{
    // The program lives in Game\Tools\Orvane; Game holds Fallout4.exe.
    dir.Write("Game/Fallout4.exe", "MZ");
    std::filesystem::create_directories(dir.Path() / "Game" / "Tools" / "Orvane");
    // SearchGameFolder checks Orvane, then Tools, then Game, and finds Fallout4.exe two levels up.
    ASSERT_TRUE(SetCurrentDirectoryW((dir.Path() / "Game" / "Tools" / "Orvane").wstring().c_str()));
    const std::wstring installed = L"D:\\Steam\\Skyrim\\";
    // Skyrim has no [PathSkyrim], so its folder comes from this registry value.
    RegistryFixtureKey skyrim(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Bethesda Softworks\\Skyrim", L"Installed Path", REG_SZ,
                              installed.c_str(), DWORD((installed.size() + 1) * 2));
    // Paths are UTF-8 in the file ("ä" here, which the 1252 system code page holds);
    // code pages the system can't use for 8-bit text count as absent.
    LoadSettings("[PathFallout4]\r\n1=E:\\Games\\Fallout 4\r\n2=E:\\Local\\\r\n3=E:\\MyGames\\FO4\\\r\n"
                 "[PathOblivion]\r\n1=E:\\Spiele\\Oblivion \xC3\xA4\r\n"
                 "[CodePage]\r\nSkyrim=0\r\nFalloutNV=1200\r\nFallout3=54321\r\nOblivion=1251\r\n"
                 "[BSAreadSettings]\r\nFalloutNV=One.bsa|-Two.bsa\r\n");
    // Expected results: Fallout 4 takes its setting with a backslash appended, and Skyrim takes
    // the registry value. New Vegas and Fallout 3 are neither set nor registered, so both get the
    // searched Game folder. Oblivion takes its converted setting.
    FillGamePathSet();

    const std::string game = Win(dir.Path() / "Game") + "\\";
    // The expected folder made by the system's own conversion to its code page.
    char oblivionBytes[64]{};
    WideCharToMultiByte(CP_ACP, 0, L"E:\\Spiele\\Oblivion \u00E4", -1, oblivionBytes, sizeof oblivionBytes, nullptr,
                        nullptr);
    const std::string oblivion = std::string(oblivionBytes) + "\\";
    EXPECT_EQ(gGameFolders, (std::vector<std::string>{"E:\\Games\\Fallout 4\\", "D:\\Steam\\Skyrim\\", game, game, oblivion}));
    EXPECT_EQ(gDataFolders[0], "E:\\Games\\Fallout 4\\Data\\");
    EXPECT_EQ(gDataFolders[2], game + "Data\\");
    EXPECT_EQ(gPluginsTxtFolders[0], "E:\\Local\\");
    // 0x1C and 5 are the shell ids of local application data and Documents, the defaults when keys
    // 2 and 3 are absent.
    EXPECT_EQ(gPluginsTxtFolders[1], GetSpecialFolder(0x1C) + "\\Skyrim\\");
    EXPECT_EQ(gMyGamesFolders[0], "E:\\MyGames\\FO4\\");
    EXPECT_EQ(gMyGamesFolders[4], GetSpecialFolder(5) + "\\My Games\\Oblivion\\");
    EXPECT_EQ(gGameTempFolders[3], GetTempFolder() + "Fallout3OrvTemp");
    // An unset Fallout 4 and Skyrim=0 give 65001. The values 1200 and 54321 fall back to the
    // program's code page, and 1251 is kept.
    EXPECT_EQ(gGameCodePages, (std::vector<std::uint32_t>{65001, 65001, gProgramCodePage, gProgramCodePage, 1251}));

    ASSERT_EQ(gArchiveSets.size(), 5u);
    // Skyrim has no list setting, so its eight default names are joined with a '|' after each. Its
    // set receives all eight, including the "-" names.
    EXPECT_EQ(gArchiveLists[1], "Skyrim - Meshes.bsa|Skyrim - Textures.bsa|Skyrim - Sounds.bsa|Skyrim - Interface.bsa|"
                                "-Skyrim - Animations.bsa|-Skyrim - Shaders.bsa|-Skyrim - Voices.bsa|"
                                "-Skyrim - VoicesExtra.bsa|");
    EXPECT_EQ(gArchiveSets[1].NameCount(), 8);
    // A list taken from the settings stays as written, without a trailing '|'.
    EXPECT_EQ(gArchiveLists[2], "One.bsa|-Two.bsa");
    ASSERT_EQ(gArchiveSets[2].NameCount(), 2);
    EXPECT_EQ(gArchiveSets[2].Name(2), "-Two.bsa");
    EXPECT_EQ(gArchiveSets[2].DataFolder(), game + "Data\\");
    EXPECT_EQ(gArchiveSets[0].ArchiveCount(kArchiveBa2), 0);  // nothing is opened here
}

TEST_F(GamePathSetTest, NotPreloadedGivesDataFoldersButNoNames)
{
    // NotPreloaded turns on only for "1", and AutoModBsa turns off only for "0".
    LoadSettings("[BSAreadSettings]\r\nNotPreloaded=1\r\nAutoModBsa=0\r\n");
    FillGamePathSet();
    EXPECT_TRUE(gNotPreloaded);
    EXPECT_FALSE(gAutoModBsa);
    // Every set still gets its Data folder but no archive names.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(gArchiveSets[i].NameCount(), 0);
        EXPECT_EQ(gArchiveSets[i].DataFolder(), gDataFolders[i]);
    }
}

TEST_F(GamePathSetTest, WorkFoldersJoinTheNifViewerTextureFolders)
{
    // A folder outside the system code page survives the rewrite.
    const wchar_t existing[] = L"C:\\Textures\0D:\\\u0422\u0435\u043a\u0441\u0442\u0443\u0440\u044b\0";
    const std::wstring key = L"Software\\NifTools\\Viewer\\Render Settings";
    RegistryFixtureKey viewer(HKEY_CURRENT_USER, key, L"Texture Folders", REG_MULTI_SZ, existing, sizeof existing);
    LoadSettings("");
    FillGamePathSet();
    FillGamePathSet();  // a second run adds nothing twice

    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &k), ERROR_SUCCESS);
    wchar_t buffer[4096]{};
    DWORD size = sizeof buffer - 4;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(k, L"Texture Folders", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    RegCloseKey(k);
    std::vector<std::wstring> items;
    for (const wchar_t* p = buffer; *p; p += wcslen(p) + 1)
        items.emplace_back(p);
    // The two existing entries come first, then one work folder per game in game order, so
    // items[3] is Skyrim's. The second fill added nothing.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0], L"C:\\Textures");
    EXPECT_EQ(items[1], L"D:\\\u0422\u0435\u043a\u0441\u0442\u0443\u0440\u044b");
    EXPECT_EQ(WideToCodePage(WideText::FromWide(items[3]), 0), gGameTempFolders[1]);
    // Deletes the Viewer key tree in the same 32-bit registry view that was read above.
    RegDeleteKeyExW(HKEY_CURRENT_USER, L"Software\\NifTools\\Viewer", KEY_WOW64_32KEY, 0);
}

} // namespace

namespace {

TEST(GameInstalledIn, TakesTheTablesProgramAndForSkyrimTheSpecialEditionsToo)
{
    TempDir dir;
    dir.Write("le/TESV.exe", "MZ");
    dir.Write("se/SkyrimSE.exe", "MZ");
    dir.Write("f4/Fallout4.exe", "MZ");
    dir.Write("none/Data/x.esp", "");
    // A folder named TESV.exe must not count as the program.
    std::filesystem::create_directories(dir.Path() / "dir" / "TESV.exe");  // a folder is no program
    // "se" holds only SkyrimSE.exe, so it counts for Skyrim (1) but not for Fallout 4 (0) or
    // Oblivion (4). "none" has a Data folder but no program.
    const struct {
        const char* folder;
        int game;
        bool installed;
    } cases[] = {{"le", 1, true}, {"se", 1, true}, {"f4", 0, true}, {"se", 0, false}, {"f4", 1, false},
                 {"none", 1, false}, {"dir", 1, false}, {"se", 4, false}};
    for (const auto& c : cases) {
        const std::string folder = WideToCodePage(dir.WPath(c.folder), 0) + "\\";
        EXPECT_EQ(GameInstalledIn(c.game, folder), c.installed) << c.folder << " " << c.game;
    }
    EXPECT_TRUE(IsSkyrimSpecialEdition(WideToCodePage(dir.WPath("se"), 0) + "\\"));
    EXPECT_FALSE(IsSkyrimSpecialEdition(WideToCodePage(dir.WPath("le"), 0) + "\\"));
    // An empty folder is refused before any file lookup.
    EXPECT_FALSE(GameInstalledIn(1, ""));
}

// The one rule of the plug-in lists and the batch editor: the Data folder, and no other game's
// program (a renamed program or another edition's is no other game's).
TEST(GameFolderHoldsGame, NeedsTheDataFolderAndNoOtherGamesProgram)
{
    FillGameTable();
    TempDir dir;
    dir.Write("le/TESV.exe", "MZ");
    dir.Write("le/Data/x.esp", "");
    dir.Write("renamed/SkyrimVR.exe", "MZ");
    dir.Write("renamed/Data/x.esp", "");
    dir.Write("f4/Fallout4.exe", "MZ");
    dir.Write("f4/Data/x.esp", "");
    dir.Write("nodata/TESV.exe", "MZ");
    // "renamed" holds no table program, so it holds any game. "f4" holds Fallout4.exe, so it holds
    // game 0 but not Skyrim. "nodata" and "missing" lack the Data directory.
    const struct {
        const char* folder;
        int game;
        bool holds;
    } cases[] = {{"le", 1, true},      {"renamed", 1, true}, {"renamed", 0, true}, {"f4", 1, false},
                 {"f4", 0, true},      {"nodata", 1, false}, {"missing", 1, false}};
    // The globals are swapped for kGameCount blank entries and restored at the end, so each case
    // sees only the slot it sets.
    const auto savedGames = gGameFolders;
    const auto savedData = gDataFolders;
    gGameFolders.assign(kGameCount, "");
    gDataFolders.assign(kGameCount, "");
    for (const auto& c : cases) {
        const std::string folder = WideToCodePage(dir.WPath(c.folder), 0) + "\\";
        gGameFolders[std::size_t(c.game)] = folder;
        gDataFolders[std::size_t(c.game)] = folder + "Data\\";
        EXPECT_EQ(GameFolderHoldsGame(c.game), c.holds) << c.folder << " " << c.game;
    }
    // A negative index is refused before any list is indexed.
    EXPECT_FALSE(GameFolderHoldsGame(-1));
    gGameFolders = savedGames;
    gDataFolders = savedData;
}

} // namespace
