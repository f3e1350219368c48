// Test fixture: Orvane's real main window over a scratch Oblivion game folder, with rows in
// the load-order list and the scan driven to its end.
#pragma once

#include "orvane/browser/PluginScan.h"
#include "orvane/browser/RecordLists.h"
#include "orvane/browser/RecordTypeTable.h"

#include "core/files/PathResolver.h"
#include "core/testing/TestSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/plugin/PluginReader.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/Seams.h"
#include "orvane/shell/StartRoutine.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace scan_fixture {

using testing_support::TempDir;

// Dispatches every message already queued and returns as soon as the queue is empty; it never
// blocks.
inline void Pump()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

inline std::string Narrow(const std::u16string& s)
{
    return WideToUtf8(WideText(s));
}

// Reads the caption of tab i of the record-type tabs; a caption longer than 127 characters comes
// back cut.
inline std::string TabText(int i)
{
    wchar_t buffer[128]{};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 128;
    TabCtrl_GetItem(gForm.RecordTypeTabs, i, &item);
    return WideToUtf8(WideText::FromWide(buffer));
}

// A control's text with every line break as "\n".
inline std::string WindowText(HWND h)
{
    int n = GetWindowTextLengthW(h);
    std::wstring text(std::size_t(n) + 1, L'\0');
    GetWindowTextW(h, text.data(), n + 1);
    text.resize(wcslen(text.c_str()));
    std::string out = WideToUtf8(WideText::FromWide(text));
    std::string joined;
    // A CR LF pair keeps only its LF, and a lone CR becomes LF, so "a\r\nb\rc" gives "a\nb\nc".
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
            continue;
        joined += out[i] == '\r' ? '\n' : out[i];
    }
    return joined;
}

inline std::string LogText()
{
    return WindowText(gForm.ScanLogBox);
}

struct ListRow {
    std::string name;
    std::string index;
    // List gives a checked row state image 2 and an unchecked row state image 1.
    bool checked = true;
};

// Orvane started over a scratch game folder of Oblivion with the given plug-ins in its Data
// folder and in the load-order list (first-loaded at the bottom).
class ScanWindow {
public:
    // Writes an ini that picks the code page and whether a worker thread is used
    // (NotUseMultiThreaded=0 when worker is true). It then starts the program in the scratch run
    // folder and pumps the start-up messages. Finally it points game slot 4 at the scratch Game
    // folder with an empty archive list and empties the plug-in caches and reader.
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
        // The path is converted with code page 0 and ends in a backslash, so the Data root below
        // is simply appended to it.
        gameFolder_ = WideToCodePage(dir_.WPath("Game"), 0) + "\\";
        gGameFolders[4] = gameFolder_;
        gGameCodePages[4] = 1252;
        gArchiveLists[4] = "";
        gPathResolver.SetRoots({gameFolder_ + "Data\\"});
        gPluginCaches.clear();
        gPluginReader.Reset();
    }
    ~ScanWindow() { Close(); }
    // Runs the message loop until GetMessage returns WM_QUIT or fails, so the window's teardown
    // has finished before the caches are emptied.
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
    // Writes the bytes as a file in the scratch game's Data folder. PutReal copies a file from the
    // real test data folder there under a new name.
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
            // Rows go in the given order. Column 0 stays empty, column 1 takes the name and column
            // 2 the index, both converted with code page 0.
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
        // Waits at most 60 seconds. Each round sleeps up to 20 ms or until input arrives, then
        // pumps. The assertion below fails the test if the scan is still active after that.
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
    // The program's run folder inside the scratch directory, where the ini is written.
    WideText run_;
    // The scratch Game folder as a code-page path ending in a backslash.
    std::string gameFolder_;
};


} // namespace scan_fixture
