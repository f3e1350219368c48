// The scan on the real main window over a scratch game tree, on the worker and on the UI thread.
#include "orvane/browser/PluginScan.h"

#include "orvane/browser/RecordLists.h"
#include "orvane/browser/RecordTypeTable.h"

#include "core/files/PathResolver.h"
#include "core/testing/TestSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/plugin/PluginReader.h"
#include "gamedata/testing/PluginWriter.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/Seams.h"
#include "orvane/shell/StartRoutine.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

void Pump()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::string Narrow(const std::u16string& s)
{
    return WideToUtf8(WideText(s));
}

std::string TabText(int i)
{
    wchar_t buffer[128]{};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 128;
    TabCtrl_GetItem(gForm.RecordTypeTabs, i, &item);
    return WideToUtf8(WideText::FromWide(buffer));
}

std::string LogText()
{
    int n = GetWindowTextLengthW(gForm.ScanLogBox);
    std::wstring text(std::size_t(n) + 1, L'\0');
    GetWindowTextW(gForm.ScanLogBox, text.data(), n + 1);
    text.resize(std::size_t(n));
    std::string out = WideToUtf8(WideText::FromWide(text));
    std::erase(out, '\r');
    return out;
}

struct ListRow {
    std::string name;
    std::string index;
    bool checked = true;
};

// Orvane started over a scratch game folder of Oblivion with the given plug-ins in its Data
// folder and in the load-order list (first-loaded at the bottom).
class ScanWindow {
public:
    ScanWindow(bool worker, std::uint32_t codePage = 1252)
    {
        ResetSeams();
        run_ = dir_.WPath("Orvane");
        dir_.Write("Orvane/Orvane.ini", "[System]\r\nCodePage=" + std::to_string(codePage) +
                                            "\r\n[Options]\r\nNotUseMultiThreaded=" + (worker ? "0" : "1") + "\r\n");
        RunStartUpIn(run_);
        for (int i = 0; i < 5; ++i)
            Pump();
        BuildRecordTypeTable();
        BuildBodySlotTables();
        SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);  // lists, not code
        gCurrentGame = 4;
        gCurrentGameId = "Oblivion";
        gameFolder_ = WideToCodePage(dir_.WPath("Game"), 0) + "\\";
        gGameFolders[4] = gameFolder_;
        gGameCodePages[4] = 1252;
        gArchiveLists[4] = "";
        gPathResolver.SetRoots({gameFolder_ + "Data\\"});
        gPluginCaches.clear();
        gPluginReader.Reset();
    }
    ~ScanWindow() { Close(); }
    void Close()
    {
        if (gMainWindowHandle) {
            SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
            MSG msg{};
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
        }
        gPluginCaches.clear();
        gPluginReader.Reset();
    }
    void Put(const std::string& name, std::span<const std::uint8_t> bytes) { dir_.Write("Game/Data/" + name, bytes); }
    void PutReal(const std::string& relative, const std::string& name)
    {
        auto bytes = testing_support::ReadAll(testing_support::RealDataDir() / relative);
        Put(name, bytes);
    }
    void List(const std::vector<ListRow>& plugins)
    {
        ListViewClear(gLoadOrderList);
        for (const ListRow& p : plugins) {
            int row = ListViewInsertItem(gLoadOrderList, W(u""), std::nullopt, {.stateImage = p.checked ? 2 : 1});
            ListViewSetItemText(gLoadOrderList, row, 1, CodePageToWide(p.name, 0));
            ListViewSetItemText(gLoadOrderList, row, 2, CodePageToWide(p.index, 0));
        }
    }
    // Scans the checked rows and waits for the end.
    void Scan()
    {
        ASSERT_TRUE(StartScan(ScanRequestFromLists(true)));
        WaitForEnd();
    }
    void WaitForEnd()
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ScanActive() && std::chrono::steady_clock::now() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
        ASSERT_FALSE(ScanActive());
    }
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < gAllRecordsView.Count(); ++i)
            out.push_back(Narrow(gAllRecordsView.Cell(i, column)));
        return out;
    }
    // The cell as the list control shows it.
    static std::string ListCell(HWND list, int row, int column) { return WideToUtf8(ListViewGetItemText(list, row, column)); }
    const TempDir& Dir() const { return dir_; }
    std::string GameFolder() const { return gameFolder_; }

private:
    TempDir dir_;
    WideText run_;
    std::string gameFolder_;
};

class OblivionPair : public ::testing::TestWithParam<bool> {};

TEST_P(OblivionPair, ListsBothPluginsBooksWithLoadOrderFormIds)
{
    ORV_REQUIRE_REALDATA("testing-plugins/Oblivion/Data/Blank.esm");
    ScanWindow w(GetParam());
    w.PutReal("testing-plugins/Oblivion/Data/Blank.esm", "Blank.esm");
    w.PutReal("testing-plugins/Oblivion/Data/Blank - Master Dependent.esm", "Blank - Master Dependent.esm");
    w.List({{"Blank - Master Dependent.esm", "02"}, {"Blank.esm", "01"}, {"Oblivion.esm", "00", false}});
    w.Scan();

    ASSERT_EQ(gAllRecordsView.Count(), 17);
    ASSERT_EQ(gTypeCounts.size(), 1u);
    EXPECT_EQ(gTypeCounts[0], (std::pair<std::string, std::int32_t>{"BOOK", 17}));
    EXPECT_EQ(TabCtrl_GetItemCount(gForm.RecordTypeTabs), 2);
    EXPECT_EQ(TabText(1), "Books(17)");
    EXPECT_EQ(gTypeTabHints[1], u"BOOK(17)");
    EXPECT_EQ(gTypeTabHints[0], u"<b><c=33023>ALL</c></b>(17)");
    std::vector<std::string> ids = w.Column(kColFormId);
    std::vector<std::string> dependent(ids.begin() + 9, ids.end());
    EXPECT_EQ(dependent, (std::vector<std::string>{"01000CF0", "01000CF1", "01000CF2", "01000CF3", "02000CEA", "02000CEB",
                                                   "02000CEC", "02000CED"}));
    EXPECT_EQ(ids[0].substr(0, 2), "01");
    // The virtual list answers with the same cells.
    EXPECT_TRUE(IsWindowVisible(gForm.RecordList));
    EXPECT_EQ(ListViewGetItemCount(gForm.RecordList), 17);
    EXPECT_EQ(ScanWindow::ListCell(gForm.RecordList, 12, kColFormId), "01000CF3");
    EXPECT_EQ(ScanWindow::ListCell(gForm.RecordList, 12, kColType), "BOOK");
    EXPECT_EQ(gScannedFiles.size(), 2u);
    EXPECT_TRUE(IsWindowEnabled(gLoadOrderList));
    EXPECT_TRUE(IsWindowEnabled(gForm.GameTabs));

    // The type tab: its own list, built from the row model.
    SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);
    TabCtrl_SetCurSel(gForm.RecordTypeTabs, 1);
    OnRecordTypeTabChanged();
    EXPECT_TRUE(IsWindowVisible(gForm.TypeRecordList));
    EXPECT_FALSE(IsWindowVisible(gForm.RecordList));
    EXPECT_EQ(ListViewGetItemCount(gForm.TypeRecordList), 17);
    EXPECT_EQ(ScanWindow::ListCell(gForm.TypeRecordList, 16, kColFormId), "02000CED");

    // Loaded behind another plug-in: new indexes, the caches reused.
    w.List({{"Blank - Master Dependent.esm", "03"}, {"Blank.esm", "02"}, {"Other.esp", "01", false}});
    w.Scan();
    std::vector<std::string> again = w.Column(kColFormId);
    ASSERT_EQ(again.size(), 17u);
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
    bytes.resize(bytes.size() / 2);
    w.Put("Cut.esm", bytes);
    w.Put("NotAPlugin.esp", testing_support::Bytes("hello"));
    w.List({{"Cut.esm", "04"}, {"NotAPlugin.esp", "03"}, {"Missing.esp", "02"}, {"Blank.esm", "01"}});
    w.Scan();
    std::string log = LogText();
    EXPECT_NE(log.find("> Read the file NotAPlugin.esp failed !"), std::string::npos);
    EXPECT_NE(log.find("> Read the file Missing.esp failed !"), std::string::npos);
    EXPECT_EQ(gScannedFiles.size(), 2u);  // Blank.esm and what the cut file held
    std::vector<std::string> ids = w.Column(kColFormId);
    ASSERT_GE(ids.size(), 9u);
    EXPECT_EQ(ids[0].substr(0, 2), "01");
}

INSTANTIATE_TEST_SUITE_P(BothThreadModes, OblivionPair, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Worker" : "UiThread"; });

TEST(ScanWhileBusy, SecondRequestAndGameTabChangeChangeNothing)
{
    using namespace plugin_writer;
    ScanWindow w(true);
    // A generated plug-in big enough to keep the worker busy for a while.
    Layout l{true};
    Bytes books;
    for (std::uint32_t i = 0; i < 60000; ++i) {
        Bytes r = Record(l, "BOOK", 0x01000800 + i, ItemData("Book" + std::to_string(i), "A book", i));
        books.insert(books.end(), r.begin(), r.end());
    }
    HeaderSpec h;
    h.masters = {"Oblivion.esm"};
    w.Put("Big.esp", Plugin(l, h, {TopGroup(l, "BOOK", books)}));
    w.List({{"Big.esp", "01"}});
    ASSERT_TRUE(StartScan(ScanRequestFromLists(true)));
    EXPECT_TRUE(ScanActive());
    EXPECT_FALSE(StartScan(ScanRequestFromLists(true)));
    EXPECT_FALSE(IsWindowEnabled(gForm.GameTabs));
    EXPECT_FALSE(IsWindowEnabled(gLoadOrderList));
    // A probe posted to the main window is answered while the worker runs.
    LRESULT probe = SendMessageW(gMainWindowHandle, WM_GETTEXTLENGTH, 0, 0);
    EXPECT_GE(probe, 0);
    w.WaitForEnd();
    EXPECT_EQ(gAllRecordsView.Count(), 60000);
    EXPECT_EQ(Narrow(gAllRecordsView.Cell(59999, kColFormId)), "0100F25F");
}

TEST(ScanShutdown, ClosingDuringAWorkerScanEndsCleanlyWithTheSettingsWhole)
{
    using namespace plugin_writer;
    auto w = std::make_unique<ScanWindow>(true);
    InstallScanSeams();
    Layout l{true};
    Bytes books;
    for (std::uint32_t i = 0; i < 60000; ++i) {
        Bytes r = Record(l, "BOOK", 0x01000800 + i, ItemData("Book" + std::to_string(i), "A book", i));
        books.insert(books.end(), r.begin(), r.end());
    }
    w->Put("Big.esp", Plugin(l, {}, {TopGroup(l, "BOOK", books)}));
    w->List({{"Big.esp", "01"}});
    ASSERT_TRUE(StartScan(ScanRequestFromLists(true)));
    Pump();
    fs::path ini = fs::path(w->Dir().Path()) / "Orvane" / "Orvane.ini";
    w->Close();  // WM_CLOSE while the worker reads or fills
    EXPECT_FALSE(ScanActive());
    auto text = testing_support::ReadAll(ini);
    std::string saved(text.begin(), text.end());
    EXPECT_NE(saved.find("CodePage=1252"), std::string::npos);
}

} // namespace
