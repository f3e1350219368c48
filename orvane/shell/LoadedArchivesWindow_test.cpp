// The loaded-archives window over a scratch Skyrim Data folder of generated archives.
#include "orvane/shell/LoadedArchivesWindow.h"

#include "orvane/shell/AuxWindow.h"
#include "orvane/shell/MainWindowParts.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include "core/files/SystemServices.h"
#include "core/testing/MenuWatcher.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace orvane_fixture;

// One recorded call to gStartDetachedProcess.
struct Started {
    std::wstring program;
    std::wstring line;
};
std::vector<Started> gStarted;
bool RecordStart(const std::wstring& program, const std::wstring& line)
{
    // Reports success so the code under test carries on as if the process started.
    gStarted.push_back({program, line});
    return true;
}

class LoadedArchives : public ::testing::Test {
protected:
    void SetUp() override
    {
        orvane = std::make_unique<RunningOrvane>("");
        // Selecting a tab programmatically sends no TCN_SELCHANGE, so the handler is called
        // directly to make Skyrim current.
        SelectGameTab(1);  // Skyrim
        OnGameTabChanged();
        const std::vector<std::uint8_t> bsa =
            WriteBsa({{"meshes", "a.nif", {1, 2, 3}}, {"textures", "b.dds", std::vector<std::uint8_t>(3000, 7)}}).bytes;
        // The space in the name checks quoting for the viewer; the archive holds two files, one
        // 3000 bytes, which makes it the largest in the size sort.
        dir.Write("Data/a b.bsa", bsa);
        // Upper-case extension: listed as an archive, but it gets no external viewer.
        dir.Write("Data/X.BSA", WriteBsa({{"meshes", "x.nif", {9}}}).bytes);
        // Empty file: listed with size 0, and it fails to open.
        dir.Write("Data/e.bsa", "");
        // Not an archive, so it gets no row.
        dir.Write("Data/readme.txt", "not an archive");
        folder = WideToCodePage(dir.WPath("Data"), 0);
        // FillList expects a trailing separator on the stored folder.
        gDataFolders[1] = folder + "\\";
        gArchiveSets[1] = ArchiveSet{};
        gArchiveSets[1].SetDataFolder(gDataFolders[1]);
        // Opened under a lower-case name while the file is X.BSA; the listing test expects its row
        // to read YES.
        ASSERT_NE(gArchiveSets[1].OpenArchive(folder + "\\x.bsa"), 0);
        previousStart = gStartDetachedProcess;
        // No program is really started; starts are only recorded.
        gStartDetachedProcess = RecordStart;
        gStarted.clear();
    }
    void TearDown() override
    {
        gStartDetachedProcess = previousStart;
        if (HWND w = LoadedArchivesWindowHandle())
            DestroyWindow(w);
        // Resets the shared set so the next test opens nothing left over.
        gArchiveSets[1] = ArchiveSet{};
        orvane.reset();
    }
    // The button beside the game tabs, clicked where a user sees it.
    void ClickButton() { ASSERT_TRUE(ClickWhereSeen(gForm.LoadedArchivesButton)); }
    HWND List() const { return GetDlgItem(LoadedArchivesWindowHandle(), kArchiveListId); }
    // Keyed by archive name; the values are the Load, Size, File Path and hidden Bytes cells, in
    // that order.
    std::map<std::string, std::vector<std::string>> Rows() const
    {
        std::map<std::string, std::vector<std::string>> rows;
        for (int r = 0; r < ListViewGetItemCount(List()); ++r)
            rows[Cell(List(), r, 0)] = {Cell(List(), r, 1), Cell(List(), r, 2), Cell(List(), r, 3), Cell(List(), r, 4)};
        return rows;
    }
    std::vector<std::string> Column(int c) const
    {
        std::vector<std::string> out;
        for (int r = 0; r < ListViewGetItemCount(List()); ++r)
            out.push_back(Cell(List(), r, c));
        return out;
    }
    void Notify(UINT code, int column = 0)
    {
        NMLISTVIEW n{};
        // Sent to the window as if the list had raised it; iItem -1 means no particular row.
        n.hdr = {List(), UINT_PTR(kArchiveListId), code};
        n.iItem = -1;
        n.iSubItem = column;
        SendMessageW(LoadedArchivesWindowHandle(), WM_NOTIFY, n.hdr.idFrom, LPARAM(&n));
    }
    void SelectNames(std::initializer_list<const char*> names)
    {
        // Clears selection and focus on every row first. Each named row is then selected and
        // focused, so the last name given ends up as the current row.
        ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (const char* name : names)
            for (int r = 0; r < ListViewGetItemCount(List()); ++r)
                if (Cell(List(), r, 0) == name)
                    ListView_SetItemState(List(), r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }

    std::unique_ptr<RunningOrvane> orvane;
    TempDir dir;
    std::string folder;
    bool (*previousStart)(const std::wstring&, const std::wstring&) = nullptr;
};

TEST_F(LoadedArchives, ListsTheArchivesOfTheDataFolderWithTheirStateAndSize)
{
    ClickButton();
    HWND w = LoadedArchivesWindowHandle();
    ASSERT_NE(w, nullptr);
    // A second click must not make a second window.
    ClickButton();  // the same window to the front
    EXPECT_EQ(LoadedArchivesWindowHandle(), w);
    EXPECT_EQ(GetWindow(w, GW_OWNER), gMainWindowHandle);
    wchar_t caption[64]{};
    GetWindowTextW(w, caption, 64);
    EXPECT_STREQ(caption, L"BSA\\BA2 Loaded list");
    EXPECT_EQ(gLoadedArchivesGame, 1);
    const auto rows = Rows();
    // Three archives: both casings of the extension count.
    ASSERT_EQ(rows.size(), 3u);  // not readme.txt
    const auto size = [&](const char* name) {
        return std::to_string(std::filesystem::file_size(dir.Path() / "Data" / name));
    };
    EXPECT_EQ(rows.at("X.BSA"), (std::vector<std::string>{"YES", FormatByteSize(std::stoull(size("X.BSA"))),
                                                           folder + "\\X.BSA", size("X.BSA")}));
    EXPECT_EQ(rows.at("a b.bsa")[0], "NO");
    EXPECT_EQ(rows.at("a b.bsa")[3], size("a b.bsa"));
    // The empty file shows 0 bytes, both formatted and raw.
    EXPECT_EQ(rows.at("e.bsa"), (std::vector<std::string>{"NO", FormatByteSize(0), folder + "\\e.bsa", "0"}));
}

TEST_F(LoadedArchives, TheButtonStandsBesideTheGameTabsInBothViewsAt1024x768)
{
    // Both view modes are checked at 1024x768. The button must not pass half the window's width in
    // the advanced view, or the tools toolbar in the easy view.
    for (int advanced : {0, 1}) {
        SCOPED_TRACE(advanced ? "advanced" : "easy");
        SetViewMode(advanced);
        SetWindowPos(gMainWindowHandle, nullptr, 0, 0, 1024, 768, SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        RECT button{}, tabs{}, lastTab{}, tools{};
        GetWindowRect(gForm.LoadedArchivesButton, &button);
        GetWindowRect(gForm.GameTabs, &tabs);
        GetWindowRect(gToolsToolbar, &tools);
        const int count = int(SendMessageW(gForm.GameTabs, TCM_GETITEMCOUNT, 0, 0));
        ASSERT_GT(count, 0);
        SendMessageW(gForm.GameTabs, TCM_GETITEMRECT, count - 1, LPARAM(&lastTab));
        MapWindowPoints(gForm.GameTabs, nullptr, reinterpret_cast<POINT*>(&lastTab), 2);
        EXPECT_GE(button.right - button.left, 30);
        EXPECT_GE(button.bottom - button.top, 16);
        EXPECT_GE(button.left, std::min(lastTab.right, tabs.right));  // after the tabs, over none
        EXPECT_LE(button.top - lastTab.top, 2);                       // on their row
        EXPECT_LE(button.right, advanced ? tabs.left + 1024 / 2 : tools.left);
        ClickButton();
        HWND w = LoadedArchivesWindowHandle();
        ASSERT_NE(w, nullptr);
        DestroyWindow(w);
    }
}

TEST_F(LoadedArchives, AnArchiveThatCannotBeReadSaysWhyInTheList)
{
    // Written with a version the set does not read, then opened once as the preload would, so the
    // set keeps a reason for it.
    dir.Write("Data/New.bsa", WriteBsa({{"meshes", "n.nif", {1}}}, {105, 3}).bytes);
    EXPECT_EQ(gArchiveSets[1].OpenArchive(folder + "\\New.bsa"), 0);  // as the preload tried it
    ClickButton();
    EXPECT_EQ(Rows().at("New.bsa")[0], "not read: BSA version 105");
    // The column shows the reason whole.
    HWND list = List();
    const int width = ListViewGetColumnWidth(list, 1);
    EXPECT_GT(width, int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, LPARAM(L"not read: BSA version 105"))));
    SelectNames({"New.bsa"});
    Notify(NM_DBLCLK);
    // A failed load keeps the reason in the cell and adds the same reason to the log.
    EXPECT_EQ(Rows().at("New.bsa")[0], "not read: BSA version 105");
    EXPECT_NE(LogText().find("New.bsa NO ! not read: BSA version 105"), std::string::npos) << LogText();
}

TEST_F(LoadedArchives, SizeSortsByBytesAndASecondClickReverses)
{
    ClickButton();
    gLoadedArchivesSortColumn = 0;
    gLoadedArchivesSortDescending = false;
    Notify(LVN_COLUMNCLICK, 2);
    // Ascending by raw bytes: the empty file, then X.BSA with one small entry, then the two-entry
    // archive.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"e.bsa", "X.BSA", "a b.bsa"}));
    Notify(LVN_COLUMNCLICK, 2);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a b.bsa", "X.BSA", "e.bsa"}));
    Notify(LVN_COLUMNCLICK, 0);  // another column keeps the direction
    EXPECT_TRUE(gLoadedArchivesSortDescending);
    // Column 0 sorts descending by name because the direction carried over from the second click.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"X.BSA", "e.bsa", "a b.bsa"}));
}

TEST_F(LoadedArchives, DoubleClickOpensEverySelectedArchiveThatOpens)
{
    ClickButton();
    SelectNames({"a b.bsa", "e.bsa"});
    Notify(NM_DBLCLK);
    const auto rows = Rows();
    EXPECT_EQ(rows.at("a b.bsa")[0], "YES");
    EXPECT_EQ(rows.at("e.bsa")[0], "not read: not a BSA archive (file too short)");  // empty: it does not open
    EXPECT_NE(LogText().find("> BSA Loaded : e.bsa NO ! not read: not a BSA archive (file too short)"), std::string::npos)
        << LogText();
    EXPECT_NE(gArchiveSets[1].FindArchive(folder + "\\a b.bsa"), 0);
    // The tab already shown is not filled again; another tab and back is.
    ListViewSetItemText(List(), 0, 1, W(u"changed"));
    // Reselects the tab already shown and sends TCN_SELCHANGE: OnTabChanged refills only for a
    // different tab, so the edited cell survives.
    SendMessageW(GetDlgItem(LoadedArchivesWindowHandle(), kArchiveTabsId), TCM_SETCURSEL,
                 SendMessageW(GetDlgItem(LoadedArchivesWindowHandle(), kArchiveTabsId), TCM_GETCURSEL, 0, 0), 0);
    NMHDR change{GetDlgItem(LoadedArchivesWindowHandle(), kArchiveTabsId), UINT_PTR(kArchiveTabsId), UINT(TCN_SELCHANGE)};
    SendMessageW(LoadedArchivesWindowHandle(), WM_NOTIFY, change.idFrom, LPARAM(&change));
    EXPECT_EQ(Cell(List(), 0, 1), "changed");
}

TEST_F(LoadedArchives, TheViewerGetsTheArchiveAsOneQuotedArgumentElseExplorerSelectsIt)
{
    // The viewer is known only for the lower-case kind "bsa", so X.BSA falls back to Explorer.
    gSeams.FindExternalTool = [](std::string_view kind, WideText* path) {
        if (kind != "bsa")
            return false;
        *path = W(u"C:\\Tools dir\\Marlune.exe");
        return true;
    };
    ClickButton();
    SelectNames({"a b.bsa"});
    OpenArchiveInViewer();
    SelectNames({"X.BSA"});  // "BSA" in capitals: the viewer search knows only "bsa"
    OpenArchiveInViewer();
    ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    OpenArchiveInViewer();  // no current row: nothing
    // Two starts: the call with no current row started nothing.
    ASSERT_EQ(gStarted.size(), 2u);
    EXPECT_EQ(gStarted[0].program, L"C:\\Tools dir\\Marlune.exe");
    EXPECT_EQ(gStarted[0].line, L"\"C:\\Tools dir\\Marlune.exe\" \"" + dir.WPath("Data").WStr() + L"\\a b.bsa\"");
    wchar_t windows[MAX_PATH]{};
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(gStarted[1].program, std::wstring(windows) + L"\\explorer.exe");
    EXPECT_EQ(gStarted[1].line,
              L"\"" + std::wstring(windows) + L"\\explorer.exe\" /select,\"" + dir.WPath("Data").WStr() + L"\\X.BSA\"");
}

// A right click on a row opens the row's menu and nothing else (no window menu where the
// pointer stands), and its last item opens the archive in the viewer.
TEST_F(LoadedArchives, ARightClickOpensTheRowsMenuAlone)
{
    // A tool is returned for every kind, so the menu's viewer item always starts it.
    gSeams.FindExternalTool = [](std::string_view, WideText* path) {
        *path = W(u"C:\\Tools\\Marlune.exe");
        return true;
    };
    ClickButton();
    SelectNames({"a b.bsa"});
    int row = 0;
    while (row < ListViewGetItemCount(List()) && Cell(List(), row, 0) != "a b.bsa")
        ++row;
    testing_support::MenuWatcher menu({VK_UP, VK_RETURN});  // the last item: "Marlune"
    // The click lands on the row's own point, so the menu opens over the selected row.
    ASSERT_TRUE(menu.Show([&] { testing_support::RightClick(List(), testing_support::RowPoint(List(), row)); }));
    EXPECT_EQ(testing_support::MenuWatcher::Joined(menu.items), "BSA Loaded|-|Marlune");
    ASSERT_EQ(gStarted.size(), 1u);
    EXPECT_EQ(gStarted[0].line, L"\"C:\\Tools\\Marlune.exe\" \"" + dir.WPath("Data").WStr() + L"\\a b.bsa\"");
}

} // namespace
