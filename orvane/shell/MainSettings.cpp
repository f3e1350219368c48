/*
 * Reads the saved settings into the main window and its globals at start, and writes the window's
 * state back when it closes. ApplyStartSettingsPart1, Part2 and Part3 are called in that order
 * during creation, between the steps that make the controls they touch. The menu checks, toolbar
 * buttons and game tabs must already exist when each part runs. SaveMainWindowState reverses what
 * Part2 reads: the window box goes to "Window/Site" and the checked record action goes to
 * "Options/Menu4" as an offset from kMenuTryToOpen. OnMainWindowDestroyed runs the shutdown steps
 * in a fixed order, ending with the save.
 */
#include "GameTable.h"
#include "MainForm.h"
#include "MainMenus.h"
#include "MainWindowParts.h"
#include "Seams.h"
#include "StartRoutine.h"
#include "core/files/FileSearch.h"
#include "core/settings/IniDocument.h"
#include "core/text/CodePage.h"
#include "core/ui/Toolbar.h"
#include "core/ui/UiState.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/game/GamePathSet.h"

#include <commctrl.h>

namespace {

// Reads a setting as an integer. The default is text, so it passes through the same parse as a
// stored value.
int IntSetting(std::string_view section, std::string_view key, std::string_view defaultValue = {})
{
    return ParseIntText(ReadSetting(section, key, defaultValue));
}

// Splits at every comma and keeps empty middle parts, so positions stay aligned. For example,
// "10,20,,40" gives {"10","20","","40"}. A trailing comma adds no empty part: "1,2," gives
// {"1","2"}. Empty text gives no parts.
std::vector<std::string> SplitAtComma(const std::string& text)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            if (start < text.size())
                parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

} // namespace

void ApplyStartSettingsPart1()
{
    gNifViewerPath = ReadSetting("Path", "4");
    gDdsViewerPath = ReadSetting("Path", "5");
    gGenderPreference = IntSetting("View", "Sex");
    gExportNifMode = IntSetting("View", "ExportNIF");
    gExportDdsMode = IntSetting("View", "ExportDDS");
    // The three option boxes default to unchecked, checked, checked when their key is missing.
    // Only a stored 1 checks a box.
    const char* defaults[3] = {"0", "1", "1"};
    for (int i = 1; i <= 3; ++i)
        ButtonSetCheck(gOptionButtons[size_t(i - 1)],
                       IntSetting("Options", std::to_string(i), defaults[i - 1]) == 1 ? BST_CHECKED : BST_UNCHECKED);
    gUpdateSetPlayer = IntSetting("Normally", "UpdateSetPlyaer");
}

void ApplyStartSettingsPart2()
{
    RECT r{};
    GetWindowRect(gMainWindowHandle, &r);
    // Starts from the window's current box, so a "Site" value with fewer than four parts changes
    // only the leading ones. For example, "100,50" moves the window and keeps its size.
    int box[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    std::vector<std::string> parts = SplitAtComma(ReadSetting("Window", "Site"));
    for (size_t i = 0; i < parts.size() && i < 4; ++i)
        box[i] = ParseIntText(parts[i]);
    SetWindowPos(gMainWindowHandle, nullptr, box[0], box[1], box[2], box[3], SWP_NOZORDER | SWP_NOACTIVATE);
    // The saved box may come from another monitor layout, so it is pulled back onto a monitor
    // after being applied.
    FitWindowToMonitor(gMainWindowHandle, true);

    gSelectedPluginRow = -1;
    int action = IntSetting("Options", "Menu4");
    // The stored action is an offset from kMenuTryToOpen. For example, 3 checks kMenuTryToOpen +
    // 3. A value of 0, a missing value or anything outside 1..10 checks kMenuTryToOpen itself.
    CheckRecordAction(action >= 1 && action <= 10 ? kMenuTryToOpen + action : kMenuTryToOpen);
    // Only an explicit "0" turns the exclusion off. A missing key leaves both items checked.
    bool excluded = ReadSetting("Options", "Menu5") != "0";
    SetMenuItemChecked(kMenuCodeExcludedUnavailable, excluded);
    SetMenuItemChecked(kMenuItemsExcludedUnavailable, excluded);
    gTypeFilter = ReadSetting("Filter", "General");
    if (gTypeFilter.empty())
        gTypeFilter = gDefaultRecordTypes;
}

std::uint32_t MusicVolumeFromSetting(std::string_view text)
{
    // A volume of "0" is the user's silence; only a missing, unreadable or negative value
    // means full volume.
    size_t i = 0;
    // Leading spaces are skipped so that " 0" still reads as silence. A first character that is
    // not a digit, such as in "" or "-5", gives 0xFFFF.
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return 0xFFFF;
    int value = ParseIntText(text);
    return value < 0 ? 0xFFFF : std::uint32_t(value);
}

void ApplyStartSettingsPart3()
{
    // Every game's support item is captioned with its game id and checked from "GameSupport". The
    // game's tab is shown or hidden to match, so an unsupported game has no tab.
    for (int g = 0; g < kGameCount; ++g) {
        int id = GameSupportItemId(g);
        SetMenuItemCaption(id, CodePageToWideBare(gGameIds[size_t(g)], 0));
        bool supported = ReadSetting("GameSupport", gGameIds[size_t(g)]) != "0";
        SetMenuItemChecked(id, supported);
        ShowGameTab(g, supported);
    }
    int saved = IntSetting("Options", "Games");
    // A saved game is used only if it is in range and its tab is still shown. Otherwise the first
    // visible tab is selected.
    if (saved < 0 || saved >= kGameCount || TabOfGame(saved) < 0) {
        SendMessageW(gForm.GameTabs, TCM_SETCURSEL, 0, 0);
    } else {
        SelectGameTab(saved);
    }
    // The current game is read back from the tab control rather than taken from the setting, so it
    // always matches what is displayed. It falls back to game 0 if the selected tab maps to no
    // game.
    int game = GameOfTab(int(SendMessageW(gForm.GameTabs, TCM_GETCURSEL, 0, 0)));
    gCurrentGame = game < 0 ? 0 : game;
    gCurrentGameId = gGameIds[size_t(gCurrentGame)];

    ToolbarSetButtonInfo(gGameToolbar, 1, {.image = gCurrentGame});
    gTypeCodeCommand = 1;
    SetMenuItemChecked(kMenuAddFormIdCommand, true);
    gUpdateTxtOnExit = ReadSetting("Normally", "Updates-txt") != "0";
    gBatchFileStem = ReadSetting("Normally", "Batch-txt");
    if (gBatchFileStem.empty())
        gBatchFileStem = "orv";
    gEasyMode = ReadSetting("Options", "EasyMode") != "0" ? 1 : 0;
    // Button 1 of the tools toolbar is the "Advanced" check button. It is checked whenever easy
    // mode is off, and the view mode is then taken from its state.
    if (!gEasyMode)
        ToolbarSetStateBits(gToolsToolbar, 1, TBSTATE_CHECKED);
    SetViewMode(ToolbarIsButtonChecked(gToolsToolbar, 1) ? 1 : 0);
    gNotUseMultiThreaded = ReadSetting("Options", "NotUseMultiThreaded") != "0";
    gMusicVolume = MusicVolumeFromSetting(ReadSetting("Options", "MusicOutVolume"));
}

bool SaveMainWindowState()
{
    // The position is not written while the window is minimized or maximized, so the stored box
    // stays the restored size.
    if (gMainWindowHandle && !IsIconic(gMainWindowHandle) && !IsZoomed(gMainWindowHandle)) {
        RECT r{};
        GetWindowRect(gMainWindowHandle, &r);
        WriteSetting("Window", "Site",
                     std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) +
                         "," + std::to_string(r.bottom - r.top));
    }
    int action = CheckedRecordAction();
    // Only actions from kMenuTryToOpen to kMenuMoveTo are stored, as the offset that
    // ApplyStartSettingsPart2 adds back.
    if (action >= kMenuTryToOpen && action <= kMenuMoveTo)
        WriteSetting("Options", "Menu4", std::to_string(action - kMenuTryToOpen));
    WriteSetting("ORV", "Ver", gProgramVersion);
    if (SaveSettingsFile(gSettingsPath))
        return true;
    // The old file is still whole (the save goes through a temporary file); say where.
    WideText text = WideConcat(ChooseUiTextWide("The settings could not be saved:\r\n",
                                                "\xC9\xE8\xD6\xC3\xCE\xDE\xB7\xA8\xB1\xA3\xB4\xE6\xA3\xBA\r\n"),
                               gSettingsPath);
    MessageBoxW(gMainWindowHandle, text.WStr().c_str(), L"Orvane", MB_OK | MB_ICONWARNING);
    return false;
}

void OnMainWindowDestroyed()
{
    // The flag is set first so that code still running during shutdown can see that the program is
    // ending.
    gShuttingDown = true;
    // A scan worker may still be calling into the windows: it stops and is waited for
    // before anything goes.
    gSeams.StopScanAndWait();
    // The code files are updated before the settings are saved, and the scan has already stopped
    // by then.
    if (gUpdateTxtOnExit)
        gSeams.UpdateAutoCodeFiles();
    SaveMainWindowState();
    // The per-game temporary folders are removed only after everything that might read them has
    // finished.
    for (const std::string& folder : gGameTempFolders)
        RemoveFolderTree(CodePageToWideBare(folder, 0));
    gSeams.MusicClose();
}
