// The plug-in lists on real list views: games in scratch folders (real plug-ins copied,
// fixture plug-ins written), rows read back, edits made, plugins.txt compared byte for byte.
#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"
#include "core/settings/IniDocument.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/RichEdit.h"
#include "core/ui/StatusArea.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/testing/PluginWriter.h"
#include "orvane/browser/BrowserSeams.h"
#include "orvane/shell/GameTable.h"
#include "orvane/shell/MainWindow.h"
#include "orvane/shell/Seams.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::RealDataDir;
using testing_support::TempDir;
using testing_support::TestHostWindow;
using orvane_fixture::Cell;
using orvane_fixture::Plugin;
using orvane_fixture::RowOf;

namespace {

// Copies the bytes one for one into chars, with no code page conversion, so plugins.txt and backup
// contents can be compared byte for byte with string literals.
std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Each test starts from a filled game table with empty folders, a settings file in the scratch
// folder and two fresh list views. gLoadOrderMessage is replaced, so every question is recorded in
// messages instead of shown, and is answered with answer: 0 is the first button.
class LoadOrderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FillGameTable runs before the three folder tables are sized to kGameCount, so that
        // UseGame can index them by a game's place in gGameIds.
        FillGameTable();
        gGameFolders.assign(kGameCount, "");
        gDataFolders.assign(kGameCount, "");
        gPluginsTxtFolders.assign(kGameCount, "");
        gSettings = IniDocument();
        // Remarks and other settings written by the code under test land in the scratch
        // Orvane.ini, not in a real one.
        gSettingsPath = dir.WPath("Orvane.ini");
        gMainWindowHandle = host.Get();
        gLoadOrderList = MakeList(kLoadOrderListId);
        gOtherPluginList = MakeList(kOtherPluginListId);
        gForm = MainForm{};
        gForm.ScanLogBox = CreateRichEdit(host.Get(), kScanLogBoxId, 0, 300, 600, 150);
        messages.clear();
        gLoadOrderMessage = [this](const WideText& text, UINT, const WideText&) {
            messages.push_back(WideToUtf8(text));
            return answer;
        };
        // Whether the other list is shown is kept outside the fixture, so each test switches back
        // and starts with the load order list shown.
        if (OtherPluginListShown())
            ToggleOtherPluginList();
    }
    // The handles point into host's windows, which are destroyed with the fixture's members after
    // TearDown, so they are cleared here.
    void TearDown() override
    {
        gMainWindowHandle = nullptr;
        gForm = MainForm{};
    }

    // The tests read column 0 as the remark, 1 as the name, 2 as the index, 3 as "Num" and 4 as
    // "info". With LVS_EX_CHECKBOXES a row's state image is 1 when unchecked and 2 when checked.
    HWND MakeList(int id)
    {
        HWND list = CreateListView(host.Get(), id, {.width = 600, .height = 280});
        ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        for (const char16_t* title : {u"Note", u"MOD Name", u"0x", u"Num", u"info"})
            ListViewInsertColumn(list, W(title), {.width = 100});
        return list;
    }

    // A game under the scratch folder: Data\ and a profile folder for plugins.txt.
    void UseGame(const std::string& gameId, const std::string& pluginsTxt)
    {
        // gameId must be an id that gGameIds holds; the loop stops only on a match.
        int g = 0;
        while (gGameIds[std::size_t(g)] != gameId)
            ++g;
        gCurrentGame = g;
        gCurrentGameId = gameId;
        // With the scratch folder <scratch> and "Skyrim", root is "<scratch>\Skyrim\", the data
        // folder "<scratch>\Skyrim\Data\" and plugins.txt goes in
        // "<scratch>\Skyrim\profiles\Default\".
        root = PathTextOf(dir.Path()) + "\\" + gameId + "\\";
        gGameFolders[std::size_t(g)] = root;
        gDataFolders[std::size_t(g)] = root + "Data\\";
        gPluginsTxtFolders[std::size_t(g)] = root + "profiles\\Default\\";
        fs::create_directories(FsPathOf(root + "Data"));
        fs::create_directories(FsPathOf(root + "profiles\\Default"));
        // An empty text writes no plugins.txt at all, which
        // MissingPluginsTxtLeavesOnlyTheGameMaster relies on.
        if (!pluginsTxt.empty())
            dir.Write(gameId + "/profiles/Default/plugins.txt", pluginsTxt);
    }
    // Paths are relative to the current game's folder and use forward slashes, e.g. "Data/A.esp".
    void Put(const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        dir.Write(gCurrentGameId + "/" + relative, bytes);
    }
    void CopyReal(const std::string& from, const std::string& to)
    {
        Put(to, ReadAll(RealDataDir() / from));
    }
    // Reads the file through PluginsTxtPath, the path the code under test writes, not the path
    // UseGame built.
    std::string PluginsTxtNow() { return Text(ReadAll(FsPathOf(PluginsTxtPath()))); }
    // The scan log box's text as UTF-8; each log line ends in "\r\n", as the expectations below
    // show.
    std::string Log()
    {
        return WideToUtf8(RichEditGetText(gForm.ScanLogBox));
    }
    // Joins the column's cells, top row first, with commas: rows "C.esp", "B.esp", "A.esp" give
    // "C.esp,B.esp,A.esp", and an empty list gives "".
    std::string Column(HWND list, int column)
    {
        std::string s;
        for (int r = 0; r < ListViewGetItemCount(list); ++r)
            s += (r ? "," : "") + Cell(list, r, column);
        return s;
    }
    // Sets the selection mark as well as the selection, as a user's click leaves both; the
    // commands are then called directly, not through the window procedure.
    void Select(HWND list, int row)
    {
        SetListViewRowSelected(list, row, true);
        ListViewSetSelectionMark(list, row);
    }

    // Every game folder, Orvane.ini and the PluginsBak backup folder live under this scratch
    // folder: ABackupFolderThatCannotBeWrittenIsNamedAndTriedAgain blocks the backups by writing a
    // file named PluginsBak here.
    TempDir dir;
    TestHostWindow host{800, 600};
    std::string root;
    // Each text passed to gLoadOrderMessage, in UTF-8, in the order it was asked.
    std::vector<std::string> messages;
    // What every question is answered with; 1 is the second button, used below as Cancel.
    int answer = 0;
};

} // namespace

TEST_F(LoadOrderWindowTest, SkyrimSeLightPluginsShareFeAndFullOnesCountOn)
{
    ORV_REQUIRE_REALDATA("testing-plugins/SkyrimSE/Data/Blank.esl");
    // A leading '*' marks a plug-in active, so Inactive.esp goes to the other list and the five
    // starred ones to the load order.
    UseGame("Skyrim", "*Blank.esm\n*Blank.esl\n*Blank.esp\n*Light.esp\nInactive.esp\n*Blank - Plugin Dependent.esp\n");
    // An empty SkyrimSE.exe in the game folder is enough for the loader to tell the star format
    // apart (see SkyrimSeAndFallout4StayStarFormatWithNoActiveLine).
    Put("SkyrimSE.exe", {});
    for (const char* name : {"Blank.esm", "Blank.esl", "Blank.esp", "Blank - Plugin Dependent.esp"})
        CopyReal(std::string("testing-plugins/SkyrimSE/Data/") + name, std::string("Data/") + name);
    auto light = ReadAll(RealDataDir() / "testing-plugins/SkyrimSE/Data/Blank.esp");
    // The header's flags are read little-endian from byte 8, so bit 0x02 of byte 9 is the flags'
    // bit 0x200; byte 8 bit 0x01 is the master flag toggled in
    // MasterFlagFlipsOnlyFourBytesAndKeepsTheWriteTime.
    light[9] |= 0x02;  // flag 0x200
    Put("Data/Light.esp", light);
    Put("Data/Inactive.esp", Plugin({}));
    LoadPluginList();

    // Rows read top first, so the game master, which plugins.txt does not name, is the bottom row.
    // Full plug-ins count 00, 01, 02, 03 and light ones count apart as FE000, FE001: Blank.esm 01,
    // Blank.esl FE000, Blank.esp 02, Light.esp FE001, the dependent plug-in 03.
    EXPECT_EQ(Column(gLoadOrderList, 1), "Blank - Plugin Dependent.esp,Light.esp,Blank.esp,Blank.esl,Blank.esm,Skyrim.esm");
    EXPECT_EQ(Column(gLoadOrderList, 2), "03,FE001,02,FE000,01,00");
    // Only the game master's row, the last one, holds "[ALL]" in the info column.
    EXPECT_EQ(Column(gLoadOrderList, 4).substr(Column(gLoadOrderList, 4).rfind(',') + 1), "[ALL]");
    EXPECT_EQ(Column(gOtherPluginList, 1), "Inactive.esp");
    EXPECT_EQ(Column(gOtherPluginList, 2), "--");
    // "Num" of an other-list row continues after the load order's rows: six rows (places 0 to 5)
    // put Inactive.esp at 6.
    EXPECT_EQ(Column(gOtherPluginList, 3), "6");
    for (int r = 0; r < ListViewGetItemCount(gLoadOrderList); ++r)
        EXPECT_EQ(ListViewGetCheckState(gLoadOrderList, r), 1);  // unchecked
    EXPECT_NE(Log().find("> MOD finished loading."), std::string::npos) << Log();

    // Moving the light plug-in down past a full one renumbers both kinds without gaps.
    Select(gLoadOrderList, 1);
    MovePluginDown();
    EXPECT_EQ(Column(gLoadOrderList, 1), "Blank - Plugin Dependent.esp,Blank.esp,Light.esp,Blank.esl,Blank.esm,Skyrim.esm");
    EXPECT_EQ(Column(gLoadOrderList, 2), "03,02,FE001,FE000,01,00");
    // The inactive line is kept in the rewritten file, and the moved plug-in's star is kept.
    EXPECT_EQ(PluginsTxtNow(), "*Blank.esm\n*Blank.esl\n*Light.esp\nInactive.esp\n*Blank.esp\n*Blank - Plugin Dependent.esp\n");
}

TEST_F(LoadOrderWindowTest, SkyrimSeAndFallout4StayStarFormatWithNoActiveLine)
{
    for (const char* game : {"Skyrim", "Fallout4"}) {
        SCOPED_TRACE(game);
        // Neither line is starred, so only the game master is left in the load order.
        UseGame(game, "A.esp\nB.esp\n");  // every plug-in inactive
        if (std::string(game) == "Skyrim")
            Put("SkyrimSE.exe", {});
        Put("Data/A.esp", Plugin({}));
        Put("Data/B.esp", Plugin({}));
        LoadPluginList();
        // The game master alone is the single row.
        ASSERT_EQ(ListViewGetItemCount(gLoadOrderList), 1);
        Select(gOtherPluginList, RowOf(gOtherPluginList, "A.esp"));
        AddToLoadOrder();
        // Neither rewritten plain nor given the game master: the game would load nothing.
        EXPECT_EQ(PluginsTxtNow(), "*A.esp\nB.esp\n");
    }
    // The first edition's file (TESV.exe) is the plain format.
    UseGame("Skyrim", "A.esp\n");
    fs::remove(FsPathOf(root + "SkyrimSE.exe"));
    Put("TESV.exe", {});
    LoadPluginList();
    EXPECT_EQ(Column(gLoadOrderList, 1), "A.esp,Skyrim.esm");
}

TEST_F(LoadOrderWindowTest, TheGamesOwnMastersLoadFirstAndAreNeverWritten)
{
    struct Case {
        const char* game;
        const char* program;  // tells the Special Edition apart
        std::string pluginsTxt, ccc;
        std::vector<const char*> data;
        std::string rows, index;  // top row first
        // What a move of the top row down writes, checked after the game's own masters have
        // refused to move.
        std::string afterMove;    // plugins.txt once the top two rows swapped
    } cases[] = {
        {"Skyrim", "SkyrimSE.exe", "*P1.esp\n*P2.esp\n*MF.esp\n*Blank.esm\n", "ccA.esl\r\nccGone.esm\r\n",
         {"Update.esm", "Dawnguard.esm", "ccA.esl", "P1.esp", "P2.esp", "MF.esp", "Blank.esm"},
         "P2.esp,P1.esp,Blank.esm,MF.esp,ccA.esl,Dawnguard.esm,Update.esm,Skyrim.esm", "06,05,04,03,FE000,02,01,00",
         "*MF.esp\n*Blank.esm\n*P2.esp\n*P1.esp\n"},  // written as the game loads them
        {"Fallout4", nullptr, "*A.esp\n*B.esp\n", "",
         {"DLCRobot.esm", "DLCCoast.esm", "A.esp", "B.esp"},
         "B.esp,A.esp,DLCCoast.esm,DLCRobot.esm,Fallout4.esm", "04,03,02,01,00", "*B.esp\n*A.esp\n"},
    };
    // Expected rows and indices, bottom up in the first case: Skyrim.esm 00, Update.esm 01,
    // Dawnguard.esm 02, ccA.esl FE000, MF.esp 03, Blank.esm 04, P1.esp 05, P2.esp 06.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        UseGame(c.game, c.pluginsTxt);
        if (c.program)
            Put(c.program, {});
        if (!c.ccc.empty())
            Put(std::string(c.game) + ".ccc", std::vector<std::uint8_t>(c.ccc.begin(), c.ccc.end()));
        for (const char* name : c.data)
            Put(std::string("Data/") + name, Plugin({}, std::string(name) == "MF.esp" ? 1u : 0u));
        LoadPluginList();
        EXPECT_EQ(Column(gLoadOrderList, 1), c.rows);
        EXPECT_EQ(Column(gLoadOrderList, 2), c.index);
        // The game's own masters never move and never reach plugins.txt.
        const int firstImplicit = RowOf(gLoadOrderList, c.game == std::string("Skyrim") ? "Update.esm" : "DLCRobot.esm");
        Select(gLoadOrderList, firstImplicit);
        MovePluginUp();
        RemoveFromLoadOrder();
        EXPECT_EQ(Column(gLoadOrderList, 1), c.rows);
        // Swapping the top two rows rewrites plugins.txt in the order the game loads, masters
        // first, not in the file's old order.
        Select(gLoadOrderList, 0);
        MovePluginDown();
        EXPECT_EQ(PluginsTxtNow(), c.afterMove);
        // The refused moves and removal ask nothing: a refusal is a log line (see
        // AClickThatCannotChangeTheOrderWritesNothingAndSaysWhy).
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(LoadOrderWindowTest, PlainSkyrimMovesTakeOutAndAddRewritePluginsTxt)
{
    // Plain format: every listed line is active, and this file names the game master itself.
    UseGame("Skyrim", "Skyrim.esm\nA.esp\nB.esp\nC.esp\n");
    for (const char* name : {"Skyrim.esm", "A.esp", "B.esp", "C.esp", "X.esp"})
        Put(std::string("Data/") + name, Plugin({}));
    LoadPluginList();
    ASSERT_EQ(Column(gLoadOrderList, 1), "C.esp,B.esp,A.esp,Skyrim.esm");

    // Rows are C, B, A, Skyrim, so row 2 is A; moving it up puts it after B in the file.
    Select(gLoadOrderList, 2);  // A
    MovePluginUp();
    EXPECT_EQ(PluginsTxtNow(), "Skyrim.esm\nB.esp\nA.esp\nC.esp\n");
    EXPECT_EQ(Column(gLoadOrderList, 2), "03,02,01,00");
    EXPECT_EQ(Column(gLoadOrderList, 3), "3,2,1,0");  // "Num" is the row's place, as after a load

    // Neither command may change anything: the game master is fixed at the bottom, and B, now at
    // row 2, cannot go below it.
    Select(gLoadOrderList, 3);  // the game master cannot move
    MovePluginUp();
    Select(gLoadOrderList, 2);  // the row just above it cannot move down
    MovePluginDown();
    EXPECT_EQ(Column(gLoadOrderList, 1), "C.esp,A.esp,B.esp,Skyrim.esm");

    // The taken-out row goes to the top of the other list with no index, "--".
    Select(gLoadOrderList, 0);
    RemoveFromLoadOrder();
    EXPECT_EQ(PluginsTxtNow(), "Skyrim.esm\nB.esp\nA.esp\n");
    EXPECT_EQ(Cell(gOtherPluginList, 0, 1), "C.esp");
    EXPECT_EQ(Cell(gOtherPluginList, 0, 2), "--");

    // The added plug-in loads last: it goes to the top row with the next index, 03, and is
    // appended to the file.
    Select(gOtherPluginList, RowOf(gOtherPluginList, "X.esp"));
    AddToLoadOrder();
    EXPECT_EQ(Cell(gLoadOrderList, 0, 1), "X.esp");
    EXPECT_EQ(Cell(gLoadOrderList, 0, 2), "03");
    EXPECT_EQ(PluginsTxtNow(), "Skyrim.esm\nB.esp\nA.esp\nX.esp\n");
    EXPECT_TRUE(messages.empty());

    // Before the first rewrite of the run the file was kept in PluginsBak.
    std::vector<fs::path> backups;
    // Three rewrites leave exactly one backup, holding the file as it was before the first of
    // them.
    for (const auto& e : fs::directory_iterator(ToFsPath(BackupFolder())))
        backups.push_back(e.path());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(Text(ReadAll(backups[0])), "Skyrim.esm\nA.esp\nB.esp\nC.esp\n");
}

TEST_F(LoadOrderWindowTest, AReadOnlyPluginsTxtRefusesTheEditAndKeepsTheLists)
{
    UseGame("Skyrim", "A.esp\nB.esp\n");
    Put("Data/A.esp", Plugin({}));
    Put("Data/B.esp", Plugin({}));
    LoadPluginList();
    // With write permission removed, the move must be refused and the rows must stay as the load
    // found them.
    fs::permissions(FsPathOf(PluginsTxtPath()), fs::perms::owner_write, fs::perm_options::remove);
    Select(gLoadOrderList, 1);
    MovePluginUp();
    EXPECT_EQ(Column(gLoadOrderList, 1), "B.esp,A.esp,Skyrim.esm");
    ASSERT_EQ(messages.size(), 1u);
    // The one message tells the user about plugins.txt.
    EXPECT_NE(messages[0].find("plugins.txt"), std::string::npos);
    fs::permissions(FsPathOf(PluginsTxtPath()), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(PluginsTxtNow(), "A.esp\nB.esp\n");
}

TEST_F(LoadOrderWindowTest, ALockedPluginsTxtRefusesTheEditToo)
{
    UseGame("Skyrim", "A.esp\nB.esp\n");
    Put("Data/A.esp", Plugin({}));
    Put("Data/B.esp", Plugin({}));
    LoadPluginList();
    // A handle opened with share mode 0 keeps every other open of the file failing until it is
    // closed.
    HANDLE lock = CreateFileW(CodePageToWideBare(PluginsTxtPath(), 0).WStr().c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    Select(gLoadOrderList, 0);
    RemoveFromLoadOrder();
    CloseHandle(lock);
    // The removal is refused: A.esp stays in the load order and the other list stays empty.
    EXPECT_EQ(Column(gLoadOrderList, 1), "B.esp,A.esp,Skyrim.esm");
    EXPECT_EQ(Column(gOtherPluginList, 1), "");
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(PluginsTxtNow(), "A.esp\nB.esp\n");
}

TEST_F(LoadOrderWindowTest, MissingAndCircularMastersAreLoggedAndListedOnce)
{
    // A.esp needs a master with no file; B.esp and C.esp need each other.
    UseGame("FalloutNV", "A.esp\nB.esp\nC.esp\n");
    Put("Data/A.esp", Plugin({"Gone.esm"}));
    Put("Data/B.esp", Plugin({"C.esp"}));
    Put("Data/C.esp", Plugin({"B.esp"}));
    LoadPluginList();
    std::string names = Column(gLoadOrderList, 1);
    // In top-first order, "A.esp,Gone.esm" means the missing master stands directly below the
    // plug-in needing it.
    EXPECT_NE(names.find("A.esp,Gone.esm"), std::string::npos) << names;
    EXPECT_EQ(Cell(gLoadOrderList, RowOf(gLoadOrderList, "Gone.esm"), 4), "Must");
    // Five rows: A, B, C, the missing master and the game master; the circular pair is listed once
    // each.
    EXPECT_EQ(ListViewGetItemCount(gLoadOrderList), 5);
    EXPECT_NE(Log().find("> Missing master file : "), std::string::npos);
    EXPECT_NE(Log().find("> Circular masters : "), std::string::npos) << Log();
    EXPECT_NE(Log().find("> MOD finished loading."), std::string::npos);
}

TEST_F(LoadOrderWindowTest, MissingPluginsTxtLeavesOnlyTheGameMaster)
{
    // An empty text writes no plugins.txt, so the load finds only the game master active and logs
    // a failure.
    UseGame("Oblivion", "");
    Put("Data/A.esp", Plugin({}));
    LoadPluginList();
    EXPECT_EQ(Column(gLoadOrderList, 1), "Oblivion.esm");
    EXPECT_EQ(Column(gOtherPluginList, 1), "A.esp");
    EXPECT_NE(Log().find(" Failure"), std::string::npos);
}

TEST_F(LoadOrderWindowTest, AGameFolderThatIsNotThereIsLoggedWithTheSettingToFill)
{
    UseGame("Skyrim", "");
    LoadPluginList();
    // The first load, with Data present, logs no "> Game : " line.
    EXPECT_EQ(Log().find("> Game : "), std::string::npos) << "the game is there";

    fs::remove_all(FsPathOf(root + "Data"));
    LoadPluginList();
    // The line names the data folder and the Orvane.ini section [PathSkyrim] with key 1 to set.
    EXPECT_NE(Log().find("> Game : " + root + "Data\\ -> Not found, set the game's folder in Orvane.ini: [PathSkyrim] 1="),
              std::string::npos)
        << Log();
    EXPECT_EQ(ListViewGetItemCount(gOtherPluginList), 0);
    EXPECT_EQ(ListViewGetItemCount(gLoadOrderList), 0);  // not even the game master
}

// Plain format with no game master line in the file; A.esp needs a master with no file.
TEST_F(LoadOrderWindowTest, MovesKeepAMissingMasterWithoutAnIndexAndNeverWriteIt)
{
    UseGame("Oblivion", "A.esp\nB.esp\n");
    Put("Data/A.esp", Plugin({"Gone.esm"}));
    Put("Data/B.esp", Plugin({}));
    LoadPluginList();
    ASSERT_EQ(Column(gLoadOrderList, 1), "B.esp,A.esp,Gone.esm,Oblivion.esm");
    // The missing master has no index of its own: the indices count only loading plug-ins, 00 to
    // 02.
    EXPECT_EQ(Column(gLoadOrderList, 2), "02,01,--,00");
    Select(gLoadOrderList, 0);
    MovePluginDown();  // B before A: the missing master stays just before A
    EXPECT_EQ(Column(gLoadOrderList, 1), "A.esp,Gone.esm,B.esp,Oblivion.esm");
    Select(gLoadOrderList, 1);
    MovePluginDown();  // the missing master has no line of its own to move
    EXPECT_EQ(Column(gLoadOrderList, 1), "A.esp,Gone.esm,B.esp,Oblivion.esm");
    EXPECT_EQ(Column(gLoadOrderList, 2), "02,--,01,00");
    EXPECT_EQ(Column(gLoadOrderList, 3), "3,2,1,0");
    // The game master's line is written, although the file had none, and the missing master is
    // not.
    EXPECT_EQ(PluginsTxtNow(), "Oblivion.esm\nB.esp\nA.esp\n");
}

// An arrow click that cannot change the order writes nothing (plugins.txt keeps its bytes
// and its time) and one log line says why.
TEST_F(LoadOrderWindowTest, AClickThatCannotChangeTheOrderWritesNothingAndSaysWhy)
{
    // M.esm, Update.esm and the game master are written with flags 1; A.esp needs Gone.esm, which
    // has no file.
    const std::string file = "*M.esm\n*A.esp\n*B.esp\n";
    UseGame("Skyrim", file);
    Put("SkyrimSE.exe", {});
    Put("Data/Skyrim.esm", Plugin({}, 1));
    Put("Data/Update.esm", Plugin({}, 1));
    Put("Data/M.esm", Plugin({}, 1));
    Put("Data/A.esp", Plugin({"Gone.esm"}));
    Put("Data/B.esp", Plugin({}));
    LoadPluginList();
    const std::string rows = "B.esp,A.esp,Gone.esm,M.esm,Update.esm,Skyrim.esm";
    ASSERT_EQ(Column(gLoadOrderList, 1), rows);
    // The write time is taken once and checked after every case, so a rewrite of the same bytes
    // would also fail the test.
    const auto time = fs::last_write_time(FsPathOf(PluginsTxtPath()));
    struct Case {
        const char* row;
        void (*click)();
        const char* why;
    } cases[] = {
        {"B.esp", MovePluginUp, "B.esp loads last already"},
        {"M.esm", MovePluginDown, "M.esm loads first after the game's own masters already"},
        {"M.esm", MovePluginUp, "M.esm is a master file and A.esp is not: master files load before every other plug-in"},
        {"Update.esm", MovePluginUp, "Update.esm is one of the game's own masters, which it loads first in its own order"},
        {"Update.esm", RemoveFromLoadOrder,
         "Update.esm is one of the game's own masters, which it loads first in its own order"},
        {"Gone.esm", MovePluginDown,
         "Gone.esm has no line in plugins.txt: the row stands for a master that does not load, before the first "
         "plug-in needing it"},
        {"Gone.esm", RemoveFromLoadOrder,
         "Gone.esm has no line in plugins.txt: the row stands for a master that does not load, before the first "
         "plug-in needing it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + ": " + c.why);
        Select(gLoadOrderList, RowOf(gLoadOrderList, c.row));
        // The log is cleared before each click, so it must hold exactly the one "Load order
        // unchanged" line.
        ScanLogSet(W(u""));
        c.click();
        EXPECT_EQ(Log(), std::string("> Load order unchanged : ") + c.why + "\r\n");
        EXPECT_EQ(Column(gLoadOrderList, 1), rows);
        EXPECT_EQ(PluginsTxtNow(), file);
        EXPECT_EQ(fs::last_write_time(FsPathOf(PluginsTxtPath())), time);
        EXPECT_TRUE(messages.empty());
    }
}

// A master taken out while a plug-in needs it is a "Must" row at once, as a refresh shows
// it, and the load's line says so; it stays in the other list, checked, and goes back in.
TEST_F(LoadOrderWindowTest, ANeededMasterTakenOutIsMissingAtOnceAndCanBePutBack)
{
    // A.esp needs M.esm, so taking M.esm out leaves a plug-in without its master.
    UseGame("Skyrim", "Skyrim.esm\nM.esm\nA.esp\nB.esp\n");
    Put("Data/Skyrim.esm", Plugin({}, 1));
    Put("Data/M.esm", Plugin({}, 1));
    Put("Data/A.esp", Plugin({"M.esm"}));
    Put("Data/B.esp", Plugin({}));
    LoadPluginList();
    ASSERT_EQ(Column(gLoadOrderList, 1), "B.esp,A.esp,M.esm,Skyrim.esm");
    // State image 2 checks the row, so the test can see the check carried to the other list and
    // back.
    SetListViewCheckState(gLoadOrderList, 2, true, 2);
    Select(gLoadOrderList, 2);
    RemoveFromLoadOrder();
    // M.esm's line is gone from the file, yet its row stays below A.esp, now with "--" and "Must",
    // as a fresh load would show it.
    EXPECT_EQ(PluginsTxtNow(), "Skyrim.esm\nA.esp\nB.esp\n");
    EXPECT_EQ(Column(gLoadOrderList, 1), "B.esp,A.esp,M.esm,Skyrim.esm");
    EXPECT_EQ(Column(gLoadOrderList, 2), "02,01,--,00");
    EXPECT_EQ(Column(gLoadOrderList, 4), ",,Must,[ALL]");
    EXPECT_EQ(Column(gOtherPluginList, 1), "M.esm");
    EXPECT_EQ(Column(gOtherPluginList, 2), "--");
    EXPECT_EQ(ListViewGetCheckState(gOtherPluginList, 0), 2);
    EXPECT_NE(Log().find("> Missing master file : A.esp -> M.esm\r\n"), std::string::npos) << Log();

    Select(gOtherPluginList, 0);
    // Adding M.esm back writes its line where it was and gives it index 01 again; its row keeps
    // the check.
    AddToLoadOrder();
    EXPECT_EQ(PluginsTxtNow(), "Skyrim.esm\nM.esm\nA.esp\nB.esp\n");
    EXPECT_EQ(Column(gLoadOrderList, 1), "B.esp,A.esp,M.esm,Skyrim.esm");
    EXPECT_EQ(Column(gLoadOrderList, 2), "03,02,01,00");
    EXPECT_EQ(ListViewGetCheckState(gLoadOrderList, 2), 2);
    EXPECT_EQ(Column(gOtherPluginList, 1), "");
    EXPECT_TRUE(messages.empty());
}

TEST_F(LoadOrderWindowTest, OblivionFileTimesThatDisagreeAreOnlyReported)
{
    UseGame("Oblivion", "Oblivion.esm\nB.esp\nA.esp\n");
    Put("Data/A.esp", Plugin({}));
    Put("Data/B.esp", Plugin({}));
    auto now = fs::file_time_type::clock::now();
    // A.esp's time is older than B.esp's, so the times disagree with plugins.txt, which loads
    // A.esp after B.esp.
    fs::last_write_time(FsPathOf(root + "Data\\A.esp"), now - std::chrono::hours(2));
    fs::last_write_time(FsPathOf(root + "Data\\B.esp"), now - std::chrono::hours(1));
    auto before = fs::last_write_time(FsPathOf(root + "Data\\A.esp"));
    LoadPluginList();
    // The rows follow plugins.txt (A.esp is the top row, loading last), the disagreement is
    // logged, and A.esp's time is left as it was.
    EXPECT_EQ(Column(gLoadOrderList, 1), "A.esp,B.esp,Oblivion.esm");
    EXPECT_NE(Log().find("file time"), std::string::npos) << Log();
    EXPECT_EQ(fs::last_write_time(FsPathOf(root + "Data\\A.esp")), before);
}

TEST_F(LoadOrderWindowTest, ModOrganizerFoldersAreSearchedAndTheirPluginsRead)
{
    UseGame("Skyrim", "# This file was automatically generated by Mod Organizer.\r\n*ModA.esp\r\n");
    // plugins.txt in <MO>\profiles\Default\ makes <MO>\mods\ the mods folder.
    Put("mods/Mod One/ModA.esp", Plugin({}));
    Put("mods/Mod Two/ModB.esp", Plugin({}));
    LoadPluginList();
    EXPECT_EQ(Column(gLoadOrderList, 1), "ModA.esp,Skyrim.esm");
    EXPECT_EQ(Column(gOtherPluginList, 1), "ModB.esp");
    EXPECT_NE(Log().find("> ModOrganiser : "), std::string::npos);
}

TEST_F(LoadOrderWindowTest, MasterFlagFlipsOnlyFourBytesAndKeepsTheWriteTime)
{
    ORV_REQUIRE_REALDATA("testing-plugins/Skyrim/Data/Blank.esp");
    UseGame("Skyrim", "Blank.esp\n");
    CopyReal("testing-plugins/Skyrim/Data/Blank.esp", "Data/Blank.esp");
    const fs::path file = FsPathOf(root + "Data\\Blank.esp");
    auto original = ReadAll(file);
    auto time = fs::last_write_time(file);
    LoadPluginList();
    Select(gLoadOrderList, 0);
    // The toggle asks once before writing, and answer 0 confirms.
    ToggleMasterFlag();
    auto flipped = ReadAll(file);
    ASSERT_EQ(flipped.size(), original.size());
    // Of the flags' four bytes, only byte 8 may differ, by its master bit 0x1.
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (i != 8) {
            EXPECT_EQ(flipped[i], original[i]) << i;
        }
    }
    EXPECT_EQ(flipped[8], original[8] | 1);
    EXPECT_EQ(fs::last_write_time(file), time);
    EXPECT_NE(Log().find("Master [ESM]"), std::string::npos) << Log();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("转为主[ESM]"), std::string::npos);

    // A second toggle clears the bit again and gives back the exact original bytes.
    ToggleMasterFlag();
    EXPECT_EQ(ReadAll(file), original);

    // A cancelled question writes nothing.
    answer = 1;  // Cancel
    ToggleMasterFlag();
    EXPECT_EQ(ReadAll(file), original);

    answer = 0;
    // With the file read-only, the toggle fails and the last message tells of the failure to open
    // the file.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
    messages.clear();
    ToggleMasterFlag();
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(ReadAll(file), original);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("打开文件失败"), std::string::npos);
}

TEST_F(LoadOrderWindowTest, BackupAndRestoreGoThroughTheSharedDialog)
{
    UseGame("Fallout4", "*A.esp\n");
    Put("Data/A.esp", Plugin({}));
    Put("Data/B.esp", Plugin({}));
    LoadPluginList();
    std::vector<std::string> shown;
    // The dialog seam records each call as "save " or "open " plus the offered name, and confirms
    // it unchanged.
    gPluginsTxtDialog = [&](bool save, WideText& fileName) {
        shown.push_back(std::string(save ? "save " : "open ") + WideToUtf8(fileName));
        return true;
    };
    BackupPluginsTxt();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("\\PluginsBak\\Fallout4\\"), std::string::npos) << shown[0];
    EXPECT_TRUE(shown[0].ends_with(".txt"));
    // substr(5) drops the "save " prefix, leaving the path the backup was written to.
    const std::string saved = shown[0].substr(5);
    EXPECT_EQ(Text(ReadAll(fs::u8path(saved))), "*A.esp\n");

    // plugins.txt is changed on disk, so the restore must bring back the backup's bytes.
    dir.Write("Fallout4/profiles/Default/plugins.txt", "*B.esp\n");
    RestorePluginsTxt();  // the dialog opens on the backup just written
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "open " + saved);
    EXPECT_EQ(PluginsTxtNow(), "*A.esp\n");
    // The restore also reloads the lists from the restored file.
    EXPECT_EQ(Column(gLoadOrderList, 1), "A.esp,Fallout4.esm");  // reloaded
}

TEST_F(LoadOrderWindowTest, ABackupFolderThatCannotBeWrittenIsNamedAndTriedAgain)
{
    UseGame("Skyrim", "A.esp\nB.esp\n");
    Put("Data/A.esp", Plugin({}));
    Put("Data/B.esp", Plugin({}));
    LoadPluginList();
    // A file named PluginsBak in the scratch folder blocks the backup folder from being made.
    dir.Write("PluginsBak", "a file where the backup folder should be");
    struct Language {
        std::uint32_t codePage;
        const char* says;  // UTF-8
    } languages[] = {{1252, "backup folder cannot be written"},
                     {936, "\xE5\xA4\x87\xE4\xBB\xBD\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9"},   // 备份文件夹
                     {950, "\xE4\xBB\xBD\xE6\x96\x87\xE4\xBB\xB6"}};  // 份文件, the same in both scripts
    for (const Language& l : languages) {
        // Each code page switches the UI language of the refusal; the edit must be undone in each.
        testing_support::ProgramCodePageScope codePage(l.codePage);
        messages.clear();
        Select(gLoadOrderList, 1);
        MovePluginUp();
        EXPECT_EQ(Column(gLoadOrderList, 1), "B.esp,A.esp,Skyrim.esm") << l.codePage;  // undone
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(l.says), std::string::npos) << messages[0];
        // The message names the backup folder that could not be written.
        EXPECT_NE(messages[0].find("PluginsBak\\Skyrim\\"), std::string::npos) << messages[0];
        EXPECT_EQ(PluginsTxtNow(), "A.esp\nB.esp\n");
    }
    // Once the folder can be made, the next edit backs up and writes.
    fs::remove(dir.Path() / "PluginsBak");
    messages.clear();
    Select(gLoadOrderList, 1);
    MovePluginUp();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(PluginsTxtNow(), "B.esp\nA.esp\n");
    // Exactly one backup file, made by the edit that finally succeeds.
    EXPECT_EQ(std::distance(fs::directory_iterator(ToFsPath(BackupFolder())), fs::directory_iterator()), 1);
}

TEST_F(LoadOrderWindowTest, BackupsNeverReplaceAnEarlierOne)
{
    UseGame("Skyrim", "");
    const std::vector<std::uint8_t> first{'1'}, second{'2'};
    // The same stem twice: the first call writes "<stem>.txt", the second "<stem>-1.txt"; neither
    // overwrites the other.
    WideText a = WriteNewBackupFile(BackupFolder(), "2026-1-2-3-4-5", first);
    WideText b = WriteNewBackupFile(BackupFolder(), "2026-1-2-3-4-5", second);
    EXPECT_TRUE(WideToUtf8(a).ends_with("\\2026-1-2-3-4-5.txt")) << WideToUtf8(a);
    EXPECT_TRUE(WideToUtf8(b).ends_with("\\2026-1-2-3-4-5-1.txt")) << WideToUtf8(b);
    EXPECT_EQ(ReadAll(ToFsPath(a)), first);
    EXPECT_EQ(ReadAll(ToFsPath(b)), second);
}

TEST_F(LoadOrderWindowTest, RestoreOpensInTheBackupFolderAndStopsWhenTheCurrentFileCannotBeKept)
{
    UseGame("Skyrim", "A.esp\n");
    Put("Data/A.esp", Plugin({}));
    LoadPluginList();
    const std::string elsewhere = PathTextOf(dir.Path()) + "\\elsewhere.txt";
    dir.Write("elsewhere.txt", "B.esp\n");
    std::vector<std::string> shown;
    // The seam confirms only opens (!save), so the backup is cancelled and each restore is
    // confirmed, always with elsewhere.txt as the choice.
    gPluginsTxtDialog = [&](bool save, WideText& fileName) {
        shown.push_back(WideToUtf8(fileName));
        fileName = CodePageToWideBare(elsewhere, 0);  // the user picks a file outside PluginsBak
        return !save;
    };
    BackupPluginsTxt();    // cancelled, but the dialog keeps its last name
    RestorePluginsTxt();   // restores elsewhere.txt
    EXPECT_EQ(PluginsTxtNow(), "B.esp\n");
    RestorePluginsTxt();   // opens in the backup folder again, not on elsewhere.txt
    ASSERT_EQ(shown.size(), 3u);
    // The third dialog, the second restore, is offered the backup folder with "*.txt", not the
    // file picked last time outside it.
    EXPECT_EQ(shown[2], WideToUtf8(BackupFolder()) + "*.txt");

    // The copy of the current file made before a restore fails: nothing is restored.
    dir.Write("Skyrim/profiles/Default/plugins.txt", "A.esp\n");
    fs::remove_all(ToFsPath(BackupFolder()));
    // A file named Skyrim in PluginsBak blocks the copy of the current plugins.txt that a restore
    // makes first.
    dir.Write("PluginsBak/Skyrim", "a file where the backup folder should be");
    messages.clear();
    RestorePluginsTxt();
    EXPECT_EQ(PluginsTxtNow(), "A.esp\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("nothing was restored"), std::string::npos) << messages[0];
}

TEST_F(LoadOrderWindowTest, ASummaryClearsTheSecondStatusSlotAndKeepsTheQuitMessage)
{
    UseGame("Skyrim", "A.esp\n");
    Put("Data/A.esp", Plugin({}));
    LoadPluginList();
    StatusArea area;
    ASSERT_TRUE(area.Create(host.Get(), 77, 0, 560, 600, 22));
    gStatusArea = &area;
    // Slot false holds a text that the summary must leave alone; slot true holds one it must
    // clear.
    area.SetText(false, W(u"Orvane 1.0"), 33023);
    area.SetText(true, W(u"A.esp - 01000000"), 0);
    Select(gLoadOrderList, 0);
    // A quit posted before the summary must still be in the queue afterwards, with its code 3.
    PostQuitMessage(3);
    ShowPluginSummary(gLoadOrderList);
    gStatusArea = nullptr;
    EXPECT_EQ(area.Text(false).View(), u"Orvane 1.0");
    EXPECT_EQ(area.Text(true).View(), u"");
    // The summary's message pump leaves the quit for the loop that owns it.
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(LoadOrderWindowTest, RemarksAreKeptPerGameAndShownAfterAReload)
{
    UseGame("Skyrim", "A.esp\n");
    Put("Data/A.esp", Plugin({}));
    Put("Data/B.esp", Plugin({}));
    LoadPluginList();
    // Row 0 of the other list is B.esp, since A.esp is active.
    std::wstring text = L"translated|cp936 备注";
    NMLVDISPINFOW info{};
    info.item.iItem = 0;
    info.item.pszText = text.data();
    OnPluginLabelEdited(gOtherPluginList, info);
    info.item.pszText = nullptr;  // a cancelled edit keeps the remark
    OnPluginLabelEdited(gOtherPluginList, info);
    // The remark is kept in the section "ModRemark" plus the game id, keyed by the plug-in's name,
    // as UTF-8.
    EXPECT_EQ(ReadSetting("ModRemarkSkyrim", "B.esp", ""), "translated|cp936 \xe5\xa4\x87\xe6\xb3\xa8");
    LoadPluginList();
    // After a reload the remark shows again as the row's column-0 text.
    EXPECT_EQ(ListViewGetItemText(gOtherPluginList, 0, 0).View(), u"translated|cp936 备注");
}

TEST_F(LoadOrderWindowTest, SummaryShowsMastersAndFailsWithoutAFolder)
{
    ORV_REQUIRE_REALDATA("pyffi/test.esp");
    // Gone.esp is listed in plugins.txt but has no file.
    UseGame("Oblivion", "test.esp\nGone.esp\n");
    CopyReal("pyffi/test.esp", "Data/test.esp");
    LoadPluginList();
    Select(gLoadOrderList, RowOf(gLoadOrderList, "test.esp"));
    ShowPluginSummary(gLoadOrderList);
    // 19 is the width of "> Parent Masters : " ('>', a space, "Parent", a space, "Masters", a
    // space, ':', a space), so each further master lines up under the first.
    const std::string blanks(19, ' ');
    EXPECT_NE(Log().find("> Parent Masters : Oblivion.esm\r\n" + blanks + "MakeYourselfComfortable.esm"), std::string::npos)
        << Log();
    EXPECT_EQ(gScanPluginPath, root + "Data\\test.esp");

    // The game master's row stands at the bottom though Oblivion.esm is not in Data.
    Select(gLoadOrderList, RowOf(gLoadOrderList, "Oblivion.esm"));
    ShowPluginSummary(gLoadOrderList);
    // The game master's row is shown although its file is not in Data; the summary of that row
    // logs this single failure and clears the path and the header.
    EXPECT_EQ(Log(), "> Read the file Oblivion.esm failed ! It is not in the Data folder.\r\n");
    EXPECT_EQ(gScanPluginPath, "");
    EXPECT_EQ(gPluginHeader, PluginHeader{});
}

// Also run under LANG=zh_CN.UTF-8 (GBK) and C.UTF-8 (1252).
TEST_F(LoadOrderWindowTest, NamesInTheSystemCodePageAreReadAndWrittenInIt)
{
    // When ORV_EXPECT_ACP is set, the run first checks it got the system code page it was started
    // under.
    if (const char* expected = std::getenv("ORV_EXPECT_ACP")) {
        ASSERT_EQ(GetACP(), std::uint32_t(std::atoi(expected)));
    }
    const bool gbk = GetACP() == 936;
    // name8 is name16 in the system code page: GBK under 936, else 1252.
    const std::string name8 = gbk ? "\xd6\xd0\xce\xc4.esp" : "Caf\xe9.esp";
    const std::u16string name16 = gbk ? u"中文.esp" : u"Café.esp";
    UseGame("Skyrim", "A.esp\n" + name8 + "\n");
    Put("Data/A.esp", Plugin({}));
    // The file is created through the wide form of its code page path, so the name on disk matches
    // the plugins.txt line.
    ASSERT_TRUE(WriteFileBytesAtomic(CodePageToWideBare(root + "Data\\" + name8, 0), Plugin({})));
    LoadPluginList();
    ASSERT_EQ(ListViewGetItemCount(gLoadOrderList), 3) << Log();
    // The row shows the name as UTF-16 text.
    EXPECT_EQ(ListViewGetItemText(gLoadOrderList, 0, 1).View(), name16);
    Select(gLoadOrderList, 0);
    MovePluginDown();
    // The name is written back to plugins.txt in the same code page bytes it was read in.
    EXPECT_EQ(PluginsTxtNow(), name8 + "\nA.esp\n");

    // A plug-in whose name the code page cannot hold (the listing shows it with a stand-in
    // character) is refused, the lists kept.
    ASSERT_TRUE(WriteFileBytesAtomic(WideConcat(CodePageToWideBare(root + "Data\\", 0), W(u"\u16A0.esp")), Plugin({})));
    LoadPluginList();
    // The listing shows the name the code page cannot hold as "?.esp".
    ASSERT_EQ(Column(gOtherPluginList, 1), "?.esp");
    const std::string rows = Column(gLoadOrderList, 1);
    Select(gOtherPluginList, 0);
    // Adding it is refused with one message about the code page; the lists and the file stay as
    // they were.
    AddToLoadOrder();
    EXPECT_EQ(Column(gLoadOrderList, 1), rows);
    EXPECT_EQ(Column(gOtherPluginList, 1), "?.esp");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("code page"), std::string::npos);
    EXPECT_EQ(PluginsTxtNow(), name8 + "\nA.esp\n");
}

TEST_F(LoadOrderWindowTest, ChecksInvertAndClearAndTheOtherListSortsByColumn)
{
    UseGame("Skyrim", "");
    for (const char* name : {"C.esp", "A.esp", "B.esp", "D.esp", "E.esp"})
        Put(std::string("Data/") + name, Plugin({}));
    LoadPluginList();
    ToggleOtherPluginList();
    ASSERT_TRUE(OtherPluginListShown());
    // State image 2 checks rows 0 and 2.
    SetListViewCheckState(gOtherPluginList, 0, true, 2);
    SetListViewCheckState(gOtherPluginList, 2, true, 2);
    auto checks = [] {
        std::string s;
        for (int r = 0; r < ListViewGetItemCount(gOtherPluginList); ++r)
            s += ListViewGetCheckState(gOtherPluginList, r) == 2 ? "x" : ".";
        return s;
    };
    EXPECT_EQ(checks(), "x.x..");
    // With some rows checked, the command inverts every check, and a second call inverts them
    // back.
    SelectAllOrInvert();
    EXPECT_EQ(checks(), ".x.xx");
    SelectAllOrInvert();
    EXPECT_EQ(checks(), "x.x..");
    ClearAllChecks();
    EXPECT_EQ(checks(), ".....");

    // A first click on the name column sorts ascending.
    OnOtherListColumnClick(gOtherPluginList, 1);
    EXPECT_EQ(Column(gOtherPluginList, 1), "A.esp,B.esp,C.esp,D.esp,E.esp");
    // A click on another column starts ascending again; a second click on the same column sorts
    // descending.
    OnOtherListColumnClick(gOtherPluginList, 3);  // "Num" stays ascending when the column changes
    EXPECT_EQ(Column(gOtherPluginList, 3), "1,2,3,4,5");
    OnOtherListColumnClick(gOtherPluginList, 3);
    EXPECT_EQ(Column(gOtherPluginList, 3), "5,4,3,2,1");
    ToggleOtherPluginList();
}

// The list-switch button beside the list header: a click shows the other list, and its picture
// points the way the next click goes.
TEST(LoadOrderInMainWindow, TheListSwitchButtonsPictureFollowsTheListShown)
{
    orvane_fixture::OrvaneWindow window;
    ASSERT_NE(gMainWindowHandle, nullptr);
    // The button's text before any click, checked again after the second click has switched back.
    const std::string toOthers = orvane_fixture::WindowText(gForm.PageButton);
    ASSERT_FALSE(OtherPluginListShown());
    ASSERT_TRUE(orvane_fixture::ClickWhereSeen(gForm.PageButton));
    ASSERT_TRUE(OtherPluginListShown());
    const std::string back = orvane_fixture::WindowText(gForm.PageButton);
    EXPECT_NE(back, toOthers);
    ASSERT_TRUE(orvane_fixture::ClickWhereSeen(gForm.PageButton));
    EXPECT_FALSE(OtherPluginListShown());
    EXPECT_EQ(orvane_fixture::WindowText(gForm.PageButton), toOthers);
}

// The real main window: Orvane started in this process with a fixture Skyrim, the lists
// filled by the first activation, an arrow button pressed.
TEST(LoadOrderInMainWindow, FirstActivationLoadsTheListsAndTheArrowButtonRewritesPluginsTxt)
{
    orvane_fixture::OrvaneWindow window;
    ASSERT_NE(gMainWindowHandle, nullptr);
    EXPECT_EQ(gCurrentGameId, "Skyrim");
    EXPECT_EQ(orvane_fixture::Names(gLoadOrderList), "B.esp,A.esp,Skyrim.esm");
    EXPECT_EQ(Cell(gOtherPluginList, 0, 1), "Other.esp");

    SetListViewRowSelected(gLoadOrderList, 1, true);
    ListViewSetSelectionMark(gLoadOrderList, 1);
    // LoadOrderMainWindowProc takes a button command only when wParam carries BN_CLICKED and
    // lParam is the button's handle, so both are sent as a real click sends them.
    SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(kMoveUpButtonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(gForm.MoveUpButton));
    // The move-up runs through the window procedure: A.esp, at row 1, loads after B.esp in the
    // rewritten file.
    EXPECT_EQ(window.PluginsTxt(), "Skyrim.esm\nB.esp\nA.esp\n");
    EXPECT_EQ(Cell(gLoadOrderList, 0, 1), "A.esp");
}
