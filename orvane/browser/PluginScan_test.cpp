// The scan on the real main window over a scratch game tree, on the worker and on the UI thread.
#include "orvane/browser/PluginScan.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/RecordLists.h"
#include "orvane/shell/AuxWindow.h"
#include "orvane/shell/LoadedArchivesWindow.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/MainWindowParts.h"
#include "orvane/shell/SettingsWindow.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/testing/ArchiveWriter.h"
#include "orvane/browser/RecordTypeTable.h"

#include "core/files/PathResolver.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"
#include "core/text/CodePage.h"
#include "core/text/WideText.h"
#include "core/ui/ListView.h"
#include "core/ui/StatusArea.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/plugin/PluginCache.h"
#include "gamedata/plugin/PluginReader.h"
#include "gamedata/testing/PluginWriter.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/Seams.h"
#include "orvane/shell/StartRoutine.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <richedit.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using namespace orvane_fixture;
namespace fs = std::filesystem;

// Each test of this suite gets a bool that goes straight to ScanWindow; the instantiation below
// names true "Worker" and false "UiThread", so every test runs once with the scan on the worker
// thread and once on the UI thread.
class OblivionPair : public ::testing::TestWithParam<bool> {};

TEST_P(OblivionPair, ListsBothPluginsBooksWithLoadOrderFormIds)
{
    ORV_REQUIRE_REALDATA("testing-plugins/Oblivion/Data/Blank.esm");
    ScanWindow w(GetParam());
    w.PutReal("testing-plugins/Oblivion/Data/Blank.esm", "Blank.esm");
    w.PutReal("testing-plugins/Oblivion/Data/Blank - Master Dependent.esm", "Blank - Master Dependent.esm");
    // Oblivion.esm is put in the list, but no file is written for it, so only the two Blank
    // plug-ins are read, as the count of scanned files below shows.
    w.List({{"Blank - Master Dependent.esm", "02"}, {"Blank.esm", "01"}, {"Oblivion.esm", "00", false}});
    w.Scan();

    // Both plug-ins hold only BOOK records, 17 in all, so there is a single type count and a
    // single type tab besides "ALL".
    ASSERT_EQ(gAllRecordsView.Count(), 17);
    ASSERT_EQ(gTypeCounts.size(), 1u);
    EXPECT_EQ(gTypeCounts[0], (std::pair<std::string, std::int32_t>{"BOOK", 17}));
    EXPECT_EQ(TabCtrl_GetItemCount(gForm.RecordTypeTabs), 2);
    EXPECT_EQ(TabText(1), "Books(17)");
    EXPECT_EQ(gTypeTabHints[1], u"BOOK(17)");
    // 33023 is 255 + 128 × 256, the COLORREF of RGB(255, 128, 0), which the generated-plugins test
    // looks for when the tip of tab 0 is drawn.
    EXPECT_EQ(gTypeTabHints[0], u"<b><c=33023>ALL</c></b>(17)");
    std::vector<std::string> ids = w.Column(kColFormId);
    // The last eight rows (17 − 9) belong to the dependent plug-in. Ids it takes from its master
    // carry 01, the index listed for Blank.esm, and its own ids carry 02, its own listed index.
    std::vector<std::string> dependent(ids.begin() + 9, ids.end());
    EXPECT_EQ(dependent, (std::vector<std::string>{"01000CF0", "01000CF1", "01000CF2", "01000CF3", "02000CEA", "02000CEB",
                                                   "02000CEC", "02000CED"}));
    // The first nine rows are Blank.esm's and carry its listed index 01.
    EXPECT_EQ(ids[0].substr(0, 2), "01");
    // The virtual list answers with the same cells.
    EXPECT_TRUE(IsWindowVisible(gForm.RecordList));
    EXPECT_EQ(ListViewGetItemCount(gForm.RecordList), 17);
    // Row 12 is dependent[3] (12 − 9), so the virtual list must give back 01000CF3, the same cell
    // as the row model.
    EXPECT_EQ(ScanWindow::ListCell(gForm.RecordList, 12, kColFormId), "01000CF3");
    EXPECT_EQ(ScanWindow::ListCell(gForm.RecordList, 12, kColType), "BOOK");
    EXPECT_EQ(gScannedFiles.size(), 2u);
    // While a worker scan runs, these two windows are disabled (see ScanWhileBusy); after the end
    // they must be usable again.
    EXPECT_TRUE(IsWindowEnabled(gLoadOrderList));
    EXPECT_TRUE(IsWindowEnabled(gForm.GameTabs));

    // The type tab: its own list, built from the row model.
    SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);
    // TabCtrl_SetCurSel sends no TCN_SELCHANGE notification, so the tab handler is called by hand.
    TabCtrl_SetCurSel(gForm.RecordTypeTabs, 1);
    OnRecordTypeTabChanged();
    EXPECT_TRUE(IsWindowVisible(gForm.TypeRecordList));
    EXPECT_FALSE(IsWindowVisible(gForm.RecordList));
    EXPECT_EQ(ListViewGetItemCount(gForm.TypeRecordList), 17);
    // Row 16 is the last one, the dependent plug-in's last id, dependent[7].
    EXPECT_EQ(ScanWindow::ListCell(gForm.TypeRecordList, 16, kColFormId), "02000CED");

    // Loaded behind another plug-in: new indexes, the caches reused.
    w.List({{"Blank - Master Dependent.esm", "03"}, {"Blank.esm", "02"}, {"Other.esp", "01", false}});
    w.Scan();
    std::vector<std::string> again = w.Column(kColFormId);
    ASSERT_EQ(again.size(), 17u);
    // Row 9 was 01000CF0 and now carries Blank.esm's new index 02. Row 16 moves from 02 to 03 in
    // the same way.
    EXPECT_EQ(again[9], "02000CF0");
    EXPECT_EQ(again[16], "03000CED");
    EXPECT_NE(LogText().find("> Verify : Caches."), std::string::npos);
}

TEST_P(OblivionPair, UnreadableAndDamagedPluginsAmongGoodOnes)
{
    ORV_REQUIRE_REALDATA("testing-plugins/Oblivion/Data/Blank.esm");
    ScanWindow w(GetParam());
    w.PutReal("testing-plugins/Oblivion/Data/Blank.esm", "Blank.esm");
    auto bytes = testing_support::ReadAll(testing_support::RealDataDir() / "testing-plugins/Oblivion/Data/Blank - Master Dependent.esm");
    // Only the first half of the dependent plug-in is kept. The walk still lists what it reads
    // before the cut.
    bytes.resize(bytes.size() / 2);
    w.Put("Cut.esm", bytes);
    w.Put("NotAPlugin.esp", testing_support::Bytes("hello"));
    // Missing.esp is listed but never written, so its read fails just as the read of the five-byte
    // file does.
    w.List({{"Cut.esm", "04"}, {"NotAPlugin.esp", "03"}, {"Missing.esp", "02"}, {"Blank.esm", "01"}});
    w.Scan();
    std::string log = LogText();
    EXPECT_NE(log.find("> Read the file NotAPlugin.esp failed !"), std::string::npos);
    EXPECT_NE(log.find("> Read the file Missing.esp failed !"), std::string::npos);
    EXPECT_EQ(gScannedFiles.size(), 2u);  // Blank.esm and what the cut file held
    std::vector<std::string> ids = w.Column(kColFormId);
    // Blank.esm's nine rows must all be there, with or without whatever the cut file gives.
    ASSERT_GE(ids.size(), 9u);
    EXPECT_EQ(ids[0].substr(0, 2), "01");
}

TEST_P(OblivionPair, ShortHeaderPluginTakesTheGameMastersIndexOrItsOwn)
{
    ORV_REQUIRE_REALDATA("pyffi/test.esp");
    ScanWindow w(GetParam());
    w.PutReal("pyffi/test.esp", "test.esp");
    w.List({{"test.esp", "07"}, {"Oblivion.esm", "00", false}});
    // The request copies the type filter when the scan starts, so the global can be put back right
    // after the scan; later tests then see the default types.
    gTypeFilter = "CELL|WRLD";
    w.Scan();
    gTypeFilter = gDefaultRecordTypes;
    std::vector<std::string> ids = w.Column(kColFormId);
    ASSERT_FALSE(ids.empty());
    // Top byte 00 names the game's master; 02 is past the two masters: the plug-in's own.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "00027D57"), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), "0000003C"), ids.end());
    // Every id is either the game master's (00) or the plug-in's own listed index (07); no other
    // top byte may come out of the remapping.
    for (const std::string& id : ids)
        EXPECT_TRUE(id.rfind("00", 0) == 0 || id.rfind("07", 0) == 0) << id;
}

INSTANTIATE_TEST_SUITE_P(BothThreadModes, OblivionPair, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Worker" : "UiThread"; });

// Counts matches of part in text. The search goes on one character past each match, so overlaps
// count: Count("aaa", "aa") is 2.
std::size_t Count(const std::string& text, std::string_view part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class GeneratedPlugins : public ::testing::TestWithParam<bool> {};

TEST_P(GeneratedPlugins, DamagedPiecesGetRedLinesAndTabsShowTheirHints)
{
    using namespace plugin_writer;
    ScanWindow w(GetParam());
    const Layout l{true};
    // Builds a BOOK record whose name holds its id, optionally with a compressed block.
    auto book = [&](std::uint32_t id, bool compress = false) {
        return Record(l, "BOOK", id, ItemData("Book" + std::to_string(id), "A book", 5), 0, compress);
    };
    // Wraps the given records in one top BOOK group of a plug-in with Oblivion.esm as its only
    // master.
    auto plugin = [&](std::initializer_list<std::span<const std::uint8_t>> records) {
        HeaderSpec h;
        h.masters = {"Oblivion.esm"};
        return Plugin(l, h, {TopGroup(l, "BOOK", Cat(records))});
    };
    const Bytes first = book(0x01000801), second = book(0x01000802), third = book(0x01000803);
    w.Put("Good.esp", plugin({first, second, third}));
    // The file ends inside the second record.
    Bytes cut = plugin({first, second, third});
    // The top group is the file's last piece and holds first, second and third in that order.
    // Taking the sizes of third and second from the end therefore gives the offset of the second
    // record.
    const std::size_t secondAt = cut.size() - third.size() - second.size();
    // Keeps 30 bytes of the second record, so the file ends inside it.
    cut.resize(secondAt + 30);
    w.Put("Cut.esp", cut);
    // The second record's size runs past its group.
    Bytes sizePast = plugin({first, second, third});
    // 0x00FFFFFF is far more than the bytes left in the group.
    PatchU32(sizePast, secondAt + 4, 0x00FFFFFF);
    w.Put("SizePast.esp", sizePast);
    // The second record's compressed block does not unpack.
    Bytes packed = book(0x01000802, true);
    // Flipping every bit of this byte changes it whatever its value was, so the packed block no
    // longer unpacks to its stated size.
    packed[l.HeaderSize() + 8] ^= 0xFF;
    w.Put("BadBlock.esp", plugin({first, packed, third}));
    w.List({{"BadBlock.esp", "04"}, {"SizePast.esp", "03"}, {"Cut.esp", "02"}, {"Good.esp", "01"}});
    w.Scan();

    const std::string log = LogText();
    // Offsets in the log are written in the same hex form as form ids, with a leading "0x".
    const std::string offset = "0x" + FormatFormIdHex(secondAt);
    // Three "record … skipped" lines plus one "group … cut short" line make the four damaged
    // lines.
    EXPECT_EQ(Count(log, "> Damaged : "), 4u) << log;
    EXPECT_EQ(Count(log, "> Damaged : record BOOK at " + offset + ", skipped: "), 3u) << log;
    // The group starts one group header before the first record, which is first.size() bytes
    // before secondAt.
    EXPECT_NE(log.find("> Damaged : group BOOK at 0x" + FormatFormIdHex(secondAt - first.size() - l.HeaderSize()) +
                       ", cut short: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(", skipped: its compressed data does not unpack to its stated size"), std::string::npos) << log;
    EXPECT_EQ(LogColourAt(L"> Damaged : record BOOK"), RGB(255, 0, 0));
    // What the walks read is listed: three, one, two and two books.
    EXPECT_EQ(gAllRecordsView.Count(), 8);
    EXPECT_EQ(gScannedFiles.size(), 4u);

    // The type tabs' tips: the type and count, and for "ALL" the word in bold orange.
    ASSERT_EQ(TabCtrl_GetItemCount(gForm.RecordTypeTabs), 2);
    EXPECT_EQ(gRecordTypeTabTips.Text(1), u"BOOK(8)");
    EXPECT_EQ(gRecordTypeTabTips.Text(0), u"<b><c=33023>ALL</c></b>(8)");
    HWND tip = gRecordTypeTabTips.Tooltip();
    EXPECT_EQ(testing_support::TabTipText(gForm.RecordTypeTabs, tip, 1), L"BOOK(8)");
    // Tab 1's tip is drawn without the orange. Tab 0's tip shows "ALL(8)" with the markup taken
    // out, and draws the orange colour.
    EXPECT_FALSE(testing_support::TooltipDrawsColour(tip, RGB(255, 128, 0)));
    EXPECT_EQ(testing_support::TabTipText(gForm.RecordTypeTabs, tip, 0), L"ALL(8)");
    EXPECT_TRUE(testing_support::TooltipDrawsColour(tip, RGB(255, 128, 0)));
}

INSTANTIATE_TEST_SUITE_P(BothThreadModes, GeneratedPlugins, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Worker" : "UiThread"; });

// A BOOK group big enough to keep the worker busy for a while.
plugin_writer::Bytes ManyBooks(const plugin_writer::Layout& l)
{
    using namespace plugin_writer;
    Bytes books;
    // The ids run from 0x01000800 upward, one per record, and i also feeds the item data.
    for (std::uint32_t i = 0; i < 60000; ++i) {
        Bytes r = Record(l, "BOOK", 0x01000800 + i, ItemData("Book" + std::to_string(i), "A book", i));
        books.insert(books.end(), r.begin(), r.end());
    }
    return books;
}

TEST(ScanWhileBusy, SecondRequestAndGameTabChangeChangeNothing)
{
    using namespace plugin_writer;
    ScanWindow w(true);
    Layout l{true};
    const plugin_writer::Bytes books = ManyBooks(l);
    HeaderSpec h;
    h.masters = {"Oblivion.esm"};
    w.Put("Big.esp", Plugin(l, h, {TopGroup(l, "BOOK", books)}));
    w.List({{"Big.esp", "01"}});
    // The scan starts on the worker and returns at once, so the checks below run while it reads.
    ASSERT_TRUE(StartScan(ScanRequestFromLists(true)));
    EXPECT_TRUE(ScanActive());
    // The second request is refused because a scan is already running, and the first one goes on
    // unchanged.
    EXPECT_FALSE(StartScan(ScanRequestFromLists(true)));
    // The game tabs and the load-order list stay disabled for as long as the worker runs, so the
    // scan's game and list cannot change under it.
    EXPECT_FALSE(IsWindowEnabled(gForm.GameTabs));
    EXPECT_FALSE(IsWindowEnabled(gLoadOrderList));
    // A probe posted to the main window is answered while the worker runs.
    LRESULT probe = SendMessageW(gMainWindowHandle, WM_GETTEXTLENGTH, 0, 0);
    EXPECT_GE(probe, 0);
    w.WaitForEnd();
    // The last id is 0x01000800 + 59999 = 0x01000800 + 0xEA5F = 0x0100F25F.
    EXPECT_EQ(gAllRecordsView.Count(), 60000);
    EXPECT_EQ(Narrow(gAllRecordsView.Cell(59999, kColFormId)), "0100F25F");
}

// "BSA Loaded" and a search use the same archive set: a search asked for while "BSA Loaded"
// opens archives (between them the window answers clicks) is refused with a line, and runs
// when asked again afterwards.
TEST(ScanWhileBusy, ASearchAskedForDuringBsaLoadedIsRefusedWithALine)
{
    using namespace plugin_writer;
    ScanWindow w(true);
    InstallBrowserSeams();  // the plug-in list's menu picks too
    Layout l{false};
    w.Put("A.esp", Plugin(l, {}, {TopGroup(l, "BOOK", Record(l, "BOOK", 0x00000801, ItemData("B", "A book", 1)))}));
    w.List({{"A.esp", "01"}});
    for (const char* name : {"One.bsa", "Two.bsa"})
        w.Put(name, WriteBsa({{"meshes", std::string(name) + ".nif", {1, 2, 3}}}).bytes);
    // Game 4 is pointed at the scratch Data folder with a fresh archive set, so the archives
    // window lists One.bsa and Two.bsa.
    gDataFolders[4] = w.GameFolder() + "Data\\";
    gArchiveSets[4] = ArchiveSet{};
    gArchiveSets[4].SetDataFolder(gDataFolders[4]);
    SendMessageW(gForm.GameTabs, TCM_SETCURSEL, TabOfGame(4), 0);  // the archives window opens on it
    // The layout makes the button visible, so the click can land where it is seen.
    LayoutMainWindow();
    ASSERT_TRUE(ClickWhereSeen(gForm.LoadedArchivesButton));
    HWND window = LoadedArchivesWindowHandle();
    ASSERT_NE(window, nullptr);
    HWND list = GetDlgItem(window, kArchiveListId);
    ASSERT_EQ(ListViewGetItemCount(list), 2);
    // Item −1 applies the state to every row, so both archives are opened.
    ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);

    // The user picks "search all selected" while the archives open. (The records view may hold
    // what an earlier test of this process left: a refused search leaves it as it is.)
    const auto recordsBefore = gAllRecordsView.Count();
    // The menu command is posted, not sent. It waits in the queue and is handled while the
    // double-click is opening archives, which is when the window answers clicks.
    PostMessageW(gMainWindowHandle, WM_COMMAND, WPARAM(kMenuSearchAllSelected), 0);
    NMITEMACTIVATE dbl{};
    dbl.hdr = {list, UINT_PTR(kArchiveListId), UINT(NM_DBLCLK)};
    dbl.iItem = 0;
    SendMessageW(window, WM_NOTIFY, dbl.hdr.idFrom, LPARAM(&dbl));

    // The refused search starts nothing and leaves the records view as it was.
    EXPECT_FALSE(ScanActive());
    EXPECT_EQ(gAllRecordsView.Count(), recordsBefore);
    EXPECT_NE(LogText().find("\"BSA Loaded\" is still opening archives; the search was not started"), std::string::npos)
        << LogText();
    EXPECT_EQ(ScanWindow::ListCell(list, 0, 1), "YES");
    EXPECT_EQ(ScanWindow::ListCell(list, 1, 1), "YES");
    EXPECT_FALSE(LoadedArchivesBusy());
    DestroyWindow(window);
    // The opened archives are dropped, so the next scan and the later tests start from an empty
    // set for game 4.
    gArchiveSets[4] = ArchiveSet{};
    w.Scan();  // asked again, it runs
    EXPECT_EQ(gAllRecordsView.Count(), 1);
}

// While a search runs, "BSA Loaded" opens nothing and the options window keeps the game folder
// the search reads, each saying so.
TEST(ScanWhileBusy, BsaLoadedAndTheGameFolderWaitForTheSearch)
{
    using namespace plugin_writer;
    ScanWindow w(true);
    InstallScanSeams();
    Layout l{true};
    const plugin_writer::Bytes books = ManyBooks(l);
    HeaderSpec h;
    h.masters = {"Oblivion.esm"};
    w.Put("Big.esp", Plugin(l, h, {TopGroup(l, "BOOK", books)}));
    w.Put("One.bsa", WriteBsa({{"meshes", "one.nif", {1}}}).bytes);
    w.List({{"Big.esp", "01"}});
    gDataFolders[4] = w.GameFolder() + "Data\\";
    gArchiveSets[4] = ArchiveSet{};
    gArchiveSets[4].SetDataFolder(gDataFolders[4]);
    SendMessageW(gForm.GameTabs, TCM_SETCURSEL, TabOfGame(4), 0);
    // AskFolder answers with another folder. If the browse were not refused, the game folder would
    // change from this value.
    const std::string folderBefore = gGameFolders[4];
    TempDir elsewhere;
    ResetSettingsDialogs();
    gSettingsDialogs.AskFolder = [&](HWND, const WideText&) { return elsewhere.WPath(); };

    ASSERT_TRUE(StartScan(ScanRequestFromLists(true)));
    ASSERT_TRUE(ScanActive());
    ShowLoadedArchivesWindow();
    HWND list = GetDlgItem(LoadedArchivesWindowHandle(), kArchiveListId);
    ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
    NMITEMACTIVATE dbl{};
    dbl.hdr = {list, UINT_PTR(kArchiveListId), UINT(NM_DBLCLK)};
    SendMessageW(LoadedArchivesWindowHandle(), WM_NOTIFY, dbl.hdr.idFrom, LPARAM(&dbl));
    // The refusal checks below mean something only if the search was still running here. The skip
    // at the end covers the case where it was not.
    const bool wasSearching = ScanActive();
    EXPECT_EQ(gArchiveSets[4].FindArchive("One.bsa"), 0);
    EXPECT_NE(LogText().find("> BSA Loaded : a search is running; no archive was opened."), std::string::npos);
    DestroyWindow(LoadedArchivesWindowHandle());

    MessageBoxSeen refused;
    bool searchingWhenAsked = false;
    // Runs once the settings window is modal. The nested hook below answers the message box raised
    // by the browse click with OK.
    WhenModal([&] {
        HWND settings = ThreadWindow(kSettingsWindowClass);
        ASSERT_NE(settings, nullptr);
        if (!ScanActive())  // the first one ended while the window opened: another one runs now
            StartScan(ScanRequestFromLists(true));
        searchingWhenAsked = ScanActive();
        WhenModal([&] { refused = AnswerMessageBox(IDOK); });
        SendMessageW(GetDlgItem(settings, kSettingsGameFolderBrowseId), BM_CLICK, 0, 0);
        SendMessageW(settings, WM_CLOSE, 0, 0);
    });
    // Toolbar button 2 opens the settings window that the hook above waits for.
    ClickToolbarButton(gMainWindowHandle, gToolsToolbar, kToolsToolbarId, 2);
    w.WaitForEnd();
    ResetSettingsDialogs();
    // With a fast machine the worker may finish before either question is asked. The test then
    // skips instead of failing on timing.
    if (!wasSearching || !searchingWhenAsked)
        GTEST_SKIP() << "the search ended before the test could ask: " << wasSearching << searchingWhenAsked;
    EXPECT_EQ(gGameFolders[4], folderBefore);
    EXPECT_NE(refused.text.find(L"search is running"), std::wstring::npos) << refused.text;
    gArchiveSets[4] = ArchiveSet{};
}

TEST(ScanShutdown, ClosingDuringAWorkerScanEndsCleanlyWithTheSettingsWhole)
{
    using namespace plugin_writer;
    auto w = std::make_unique<ScanWindow>(true);
    InstallScanSeams();
    Layout l{true};
    const plugin_writer::Bytes books = ManyBooks(l);
    w->Put("Big.esp", Plugin(l, {}, {TopGroup(l, "BOOK", books)}));
    w->List({{"Big.esp", "01"}});
    ASSERT_TRUE(StartScan(ScanRequestFromLists(true)));
    // Lets the scan get going before the close arrives.
    Pump();
    fs::path ini = fs::path(w->Dir().Path()) / "Orvane" / "Orvane.ini";
    w->Close();  // WM_CLOSE while the worker reads or fills
    // Closing stops the worker and waits for it, so no scan is left running afterwards.
    EXPECT_FALSE(ScanActive());
    auto text = testing_support::ReadAll(ini);
    std::string saved(text.begin(), text.end());
    // The settings file is still written whole after the close, code-page line included.
    EXPECT_NE(saved.find("CodePage=1252"), std::string::npos);
}

TEST(ScanSummary, CountsEveryCheckedRowNamesTheFailuresAndFitsItsAreaAtTwoWidths)
{
    using namespace plugin_writer;
    ScanWindow w(true);
    const Layout l{true};
    HeaderSpec h;
    h.masters = {"Oblivion.esm"};
    w.Put("Good.esp", Plugin(l, h, {TopGroup(l, "BOOK", Record(l, "BOOK", 0x01000801, ItemData("Book", "A book", 5)))}));
    w.Put("NotAPlugin.esp", testing_support::Bytes("hello"));
    // Missing.esp is never written and NotAPlugin.esp is not a plug-in, so the summary counts
    // three rows and two failures.
    w.List({{"Missing.esp", "03"}, {"NotAPlugin.esp", "02"}, {"Good.esp", "01"}});
    SetViewMode(1);
    w.Scan();
    std::size_t narrower = 0;
    // The status text is checked at two window widths. At each width it must keep the figures and
    // fit the status area.
    for (int width : {1024, 1280}) {
        SetWindowPos(gMainWindowHandle, nullptr, 0, 0, width, 720, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
        const std::string text = WindowText(gForm.StatusArea);
        EXPECT_NE(text.find("MODs:3  Failed:2"), std::string::npos) << width << ": " << text;
        EXPECT_GE(gStatusArea->RightTextLeft(), 4) << width << ": " << text;  // not cut on the left
        RECT area{}, client{};
        GetWindowRect(gForm.StatusArea, &area);
        // MapWindowPoints turns the two corners of the screen rectangle into the main window's
        // client coordinates, so they can be compared with its client rectangle.
        MapWindowPoints(nullptr, gMainWindowHandle, reinterpret_cast<POINT*>(&area), 2);
        GetClientRect(gMainWindowHandle, &client);
        EXPECT_LE(area.right, client.right) << width;
        // The wider window must show a status text at least as long as the narrower one. The text
        // can be shortened to fit, but it never grows when the space shrinks.
        EXPECT_GE(text.size(), narrower) << width;
        narrower = text.size();
    }
}

} // namespace
