/*
 * Handles the main window's toolbar clicks and option check boxes, and switches between the easy
 * and the advanced view. Each handler reads the game tables at gCurrentGame, the controls in gForm
 * and the settings globals, and hands the work to gSeams. Saving picks the visible code box. For
 * the batch editor it first checks that the file named by gBatchFileStem stays a bare name inside
 * the current game folder. View and option changes are written to the settings at once.
 */
#include "GameTable.h"
#include "MainForm.h"
#include "MainMenus.h"
#include "MainWindowParts.h"
#include "Seams.h"
#include "SettingsWindow.h"
#include "SponsorsWindow.h"
#include "core/files/FileInfo.h"
#include "core/files/FileSearch.h"
#include "core/files/SystemServices.h"
#include "core/settings/IniDocument.h"
#include "core/text/CodePage.h"
#include "core/ui/MonitorPlacement.h"
#include "core/ui/RichEdit.h"
#include "core/ui/StatusArea.h"
#include "core/ui/Toolbar.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/archive/ExtractTarget.h"
#include "gamedata/game/GamePathSet.h"

#include <commctrl.h>

namespace {

bool Visible(HWND h) { return IsShownControl(h); }

} // namespace

// Command 1 is the "Advanced" check button: its new checked state picks the advanced view (1) or
// the easy view (0).
void OnToolsToolbarClick(HWND toolbar, int commandId)
{
    switch (commandId) {
    case 1:
        SetViewMode(ToolbarIsButtonChecked(toolbar, 1) ? 1 : 0);
        break;
    case 2:
        OpenSettingsWindow(gMainWindowHandle);
        break;
    case 3:
        gSeams.UpdateAutoCodeFiles();
        break;
    default:
        break;
    }
}

// Command 1 starts the current game, trying the loader before the executable in the game folder.
// The first one that exists is opened; nothing runs when neither exists or no game is current.
void OnGameToolbarClick(HWND, int commandId)
{
    if (commandId == 1) {
        if (gCurrentGame < 0 || size_t(gCurrentGame) >= gGameFolders.size())
            return;
        const std::string& folder = gGameFolders[size_t(gCurrentGame)];
        for (const std::string* name : {&gGameLoaderNames[size_t(gCurrentGame)], &gGameExeNames[size_t(gCurrentGame)]})
            if (FileExists(folder + *name)) {
                ShellExecuteText(nullptr, std::nullopt, folder + *name, std::nullopt, std::nullopt, SW_SHOWNORMAL);
                return;
            }
    }
    if (commandId == 2)
        OpenSponsorsWindow(gMainWindowHandle);
}

// Builds stem + ".txt" and accepts it only as a bare file name inside the current game folder,
// with no drive colon and no forward or back slash. For example, "orv" gives "orv.txt", while
// "..\orv" fails. A null name only checks, and on false name is left untouched.
bool BatchFileNameInsideGameFolder(const std::string& stem, WideText* name)
{
    if (gCurrentGame < 0 || size_t(gCurrentGame) >= gGameFolders.size())
        return false;
    // The stem comes from the settings file: a stem with "..\" or a drive would write the
    // code outside the game folder.
    const std::string file = stem + ".txt";
    if (!JoinInsideFolder(gGameFolders[size_t(gCurrentGame)], file) || file.find(':') != std::string::npos ||
        file.find('/') != std::string::npos || file.find('\\') != std::string::npos)
        return false;
    if (name)
        *name = Utf8ToWide(file, true);
    return true;
}

void OnSaveToolbarClick(HWND, int commandId)
{
    // The batch editor wins when both boxes are shown; with neither shown, no command does
    // anything.
    HWND box = Visible(gForm.BatchCodeEditor) ? gForm.BatchCodeEditor
               : Visible(gForm.SecondCodeBox) ? gForm.SecondCodeBox
                                              : nullptr;
    if (!box)
        return;
    // Command 2 ("Save as...") passes no name and false, whichever box is shown.
    if (commandId == 2) {
        gSeams.SaveCodeBox(box, {}, false);
        return;
    }
    if (commandId != 1)
        return;
    // Command 1 saves the second code box to its own file and the batch editor to the stem's file.
    // A rejected stem saves nothing and tells the user in the status box.
    if (box == gForm.SecondCodeBox) {
        gSeams.SaveCodeBox(box, gSecondCodeBoxFile, true);
        return;
    }
    WideText name;
    if (!BatchFileNameInsideGameFolder(gBatchFileStem, &name)) {
        ShowStatusText(ChooseUiTextWide("Batch file name leaves the game folder; not saved.",
                                        "\xC5\xFA\xB4\xA6\xC0\xED\xCE\xC4\xBC\xFE\xC3\xFB\xB2\xBB\xD4\xDA"
                                        "\xD3\xCE\xCF\xB7\xC4\xBF\xC2\xBC\xC4\xDA\xA3\xAC\xCE\xB4\xB1\xA3\xB4\xE6"),
                       255, true);
        return;
    }
    gSeams.SaveCodeBox(box, name, true);
}

// Any nonzero argument gives the advanced view, which shows toolbar buttons 2 and 3 and widens the
// window. The easy view hides them and checks the first option box.
void SetViewMode(int advanced)
{
    gEasyMode = advanced ? 0 : 1;
    if (gEasyMode) {
        for (int id : {2, 3})
            ToolbarSetStateBits(gToolsToolbar, id, TBSTATE_HIDDEN);
        gSeams.MusicSetViewMode(1);
        LayoutMainWindow();
        ButtonSetCheck(gOptionButtons[0], BST_CHECKED);
    } else {
        for (int id : {2, 3})
            ToolbarClearStateBits(gToolsToolbar, id, TBSTATE_HIDDEN);
        RECT r{};
        GetWindowRect(gMainWindowHandle, &r);
        // A window 800 pixels wide with its left edge at 100 becomes 100..1100 before it is fitted
        // to the work area. A maximized window keeps its size.
        if (IsZoomed(gMainWindowHandle) || r.right - r.left >= 1000)
            LayoutMainWindow();
        else {
            // Wider now, and moved back (or shrunk) into the work area of its monitor; the
            // size change lays it out.
            RECT wider{r.left, r.top, r.left + 1000, r.bottom};
            // When the monitor's rectangles are not found, the widened rectangle is used as it is.
            if (MonitorRects m = GetMonitorRects(MonitorOfWindow(gMainWindowHandle)); m.ok)
                wider = PlaceRectInside(wider, m.work, true);
            SetWindowPos(gMainWindowHandle, nullptr, wider.left, wider.top, wider.right - wider.left,
                         wider.bottom - wider.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        gSeams.MusicSetViewMode(0);
        ButtonSetCheck(gOptionButtons[0], BST_UNCHECKED);
    }
    if (WideLength(gSelectedPluginName) > 0)
        gSeams.OnRecordTypeTabChanged();
    WriteSetting("Options", "EasyMode", gEasyMode ? "1" : "0");
}

// Writes option box n to [Options] under the key n, then refreshes what the record view shows. Box
// 1 goes through the record-type tab handler, and boxes 2 and 3 rebuild the type code text here.
// Nothing is refreshed while no record view is shown.
void OnOptionCheckBoxClick(HWND box, int n)
{
    const bool checked = ButtonGetCheck(box) == BST_CHECKED;
    WriteSetting("Options", std::to_string(n), checked ? "1" : "0");
    const bool recordView = Visible(gForm.TypeCodeBox) || Visible(gForm.RecordList) || Visible(gForm.TypeRecordList);
    if (n == 1) {
        if (recordView)
            gSeams.OnRecordTypeTabChanged();
        return;
    }
    if ((n != 2 && n != 3) || !recordView)
        return;
    // Tab 0 is "ALL" and leaves the type empty; tab i names gTypeCounts[i - 1], so tab 3 gives the
    // third scanned type.
    int tab = int(SendMessageW(gForm.RecordTypeTabs, TCM_GETCURSEL, 0, 0));
    std::string type;
    if (tab > 0 && size_t(tab - 1) < gTypeCounts.size())
        type = gTypeCounts[size_t(tab - 1)].first;
    // Uses the scan's code page when it is set and valid, else the current game's, else 0.
    std::uint32_t codePage = gScanCodePage && IsValidCodePage(gScanCodePage)
                                 ? gScanCodePage
                                 : (gCurrentGame >= 0 && size_t(gCurrentGame) < gGameCodePages.size()
                                        ? gGameCodePages[size_t(gCurrentGame)]
                                        : 0);
    WideText code = gSeams.BuildCodesForType(type, gTypeCodeCommand, ButtonGetCheck(gOptionButtons[1]) == BST_CHECKED,
                                             ButtonGetCheck(gOptionButtons[2]) == BST_CHECKED,
                                             MenuItemChecked(kMenuCodeExcludedUnavailable), codePage);
    RichEditSetText(gForm.TypeCodeBox, code);
}
