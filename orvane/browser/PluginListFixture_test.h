// Test fixtures of the plug-in lists: a minimal plug-in file, and Orvane's real main window
// started in this process over a scratch Skyrim whose lists the first activation fills.
#pragma once

#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/LoadOrderWindow.h"

#include "core/files/PathHelpers.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/UiState.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/testing/PluginWriter.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainWindow.h"
#include "orvane/shell/Seams.h"
#include "orvane/shell/StartRoutine.h"

#include <commctrl.h>
#include <windows.h>

#include <string>
#include <vector>

namespace plugin_list_fixture {

// A plug-in of a TES4 header with masters and flags and nothing else.
inline std::vector<std::uint8_t> Plugin(const std::vector<std::string>& masters, std::uint32_t flags = 0)
{
    using namespace plugin_writer;
    Bytes data = Sub("HEDR", Cat({U32Bytes(0x3F733333), U32Bytes(0), U32Bytes(0x800)}));
    for (const std::string& m : masters) {
        Bytes mast = Cat({SubZ("MAST", m), Sub("DATA", Cat({U32Bytes(0), U32Bytes(0)}))});
        data.insert(data.end(), mast.begin(), mast.end());
    }
    Bytes file;
    PutText(file, "TES4");
    PutU32(file, std::uint32_t(data.size()));
    PutU32(file, flags);
    PutU32(file, 0);
    PutU32(file, 0);
    PutU32(file, 0);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

inline std::string Cell(HWND list, int row, int column)
{
    return WideToCodePage(ListViewGetItemText(list, row, column), 0);
}

// The "MOD Name" column top to bottom, comma-joined.
inline std::string Names(HWND list)
{
    std::string s;
    for (int r = 0; r < ListViewGetItemCount(list); ++r)
        s += (r ? "," : "") + Cell(list, r, 1);
    return s;
}

// Orvane's main window over a scratch Skyrim: Data holds A.esp, B.esp (master A.esp) and
// Other.esp, plugins.txt lists Skyrim.esm, A.esp, B.esp. Closed, with its message loop run
// out, when the object goes.
class OrvaneWindow {
public:
    OrvaneWindow()
    {
        dir_.Write("game/Data/A.esp", Plugin({}));
        dir_.Write("game/Data/B.esp", Plugin({"A.esp"}));
        dir_.Write("game/Data/Other.esp", Plugin({}));
        dir_.Write("profile/plugins.txt", "Skyrim.esm\nA.esp\nB.esp\n");
        const std::string base = PathTextOf(dir_.Path()) + "\\";
        dir_.Write("run/Orvane.ini", "[System]\r\nCodePage=1252\r\n[Options]\r\nGames=1\r\nEasyMode=0\r\n[PathSkyrim]\r\n1=" +
                                         base + "game\\\r\n2=" + base + "profile\\\r\n");
        ResetSeams();
        InstallBrowserSeams();
        RunStartUpIn(dir_.WPath("run"));
        for (int i = 0; i < 5; ++i)
            testing_support::PumpMessages();
        if (gMainWindowHandle && gCurrentGameId != "Skyrim") {
            SendMessageW(gForm.GameTabs, TCM_SETCURSEL, 1, 0);
            OnGameTabChanged();
        }
    }
    ~OrvaneWindow()
    {
        if (!gMainWindowHandle)
            return;
        SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
        MSG msg{};
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        gShuttingDown = false;  // the process goes on: later tests load lists without a window
    }
    OrvaneWindow(const OrvaneWindow&) = delete;
    OrvaneWindow& operator=(const OrvaneWindow&) = delete;

    const testing_support::TempDir& Dir() const { return dir_; }
    std::string PluginsTxt() const
    {
        auto bytes = testing_support::ReadAll(dir_.Path() / "profile" / "plugins.txt");
        return {bytes.begin(), bytes.end()};
    }

private:
    testing_support::TempDir dir_;
};

} // namespace plugin_list_fixture
