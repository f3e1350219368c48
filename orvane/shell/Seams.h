// Calls that go up the library stack (shell -> browser -> codegen, and between those) go
// through this one table: the lower library calls gSeams.X(...), the library that owns X
// fills the member in its install function (InstallBrowserSeams, InstallCodegenSeams, ...),
// and Orvane.exe installs them all before the start routine. Until then every member is a
// do-nothing placeholder that counts its calls, so the shell runs and tests alone.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct Seams {
    // ---- load order and record browser (orvane/browser) ----
    // Loads the current game's plug-in lists; gCurrentGame, gCurrentGameId and the path set
    // already name that game.
    std::function<void()> LoadPluginList;
    // The main window's procedure; the placeholder is ShellMainWindowProc (MainForm.h),
    // which a fuller procedure should call for what it does not answer itself.
    std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> MainWindowProc;
    // Shows the selected tab of RecordTypeTabs again.
    std::function<void()> OnRecordTypeTabChanged;
    // The constant tables, built once each, in this order, at creation.
    std::function<void()> BuildRecordTypeTable;
    std::function<void()> BuildInsertCommandTable;
    std::function<void()> BuildBodySlotTables;
    // Appends a line to the running log when that file is open (it never is).
    std::function<void(std::string_view)> WriteRunningLog;
    // Runs after gShuttingDown is set and before anything is torn down: stops a running
    // scan worker and waits for it, pumping messages so the worker's calls to the UI end.
    std::function<void()> StopScanAndWait;
    // True while a scan runs (what the scan locks must not be used meanwhile).
    std::function<bool()> ScanActive;
    // A cell of a record list as it shows it; the placeholder asks the list control.
    std::function<std::u16string(HWND list, int row, int column)> RecordListCell;

    // ---- console code generator (orvane/codegen) ----
    // Codes for one record type ("" for every type) of the plug-ins of the last scan.
    std::function<WideText(std::string_view type, std::uint32_t command, bool playerPrefix, bool appendName,
                           bool leaveOutUnavailable, std::uint32_t codePage)>
        BuildCodesForType;
    std::function<std::uint32_t(std::string_view type)> CommandMaskOfType;
    // 1 when an action ran.
    std::function<int(std::uint32_t mask, bool anyCommand, bool noOpen)> RunRecordAction;
    // A notification of RecordList or TypeRecordList the code generator answers (double
    // click, keys, right click, selection); true when it did.
    std::function<bool(HWND list, const NMHDR* header)> OnRecordListEvent;
    // Rewrites the automatically updated code files of the current game.
    std::function<void()> UpdateAutoCodeFiles;
    // withoutDialog: writes the box into the game folder under fileName; else asks.
    std::function<void(HWND box, const WideText& fileName, bool withoutDialog)> SaveCodeBox;
    // Fills both code file lists for the current game (the loader calls it).
    std::function<void()> RefreshCodeFileLists;

    // ---- asset browser and media ----
    std::function<void(int easyView)> MusicSetViewMode;
    std::function<void()> MusicClose;
    std::function<int()> MusicDeviceCount;
    std::function<std::string(int device)> MusicDeviceName;
    std::function<int(std::uint32_t volume, bool useGiven)> SetMusicVolume;
    // The main window's file-drop callback.
    std::function<int(int count, int index, const WideText& path, const WideText& extension)> OnFilesDropped;
    std::function<void()> OnMusicAnimationTimer;
    // Forgets the game-music dialog's file, so the next one starts in the game's Data folder.
    std::function<void()> ClearGameMusicDialogFile;
    // Kind "nif", "dds", "xwm", "bsa" or "ba2"; true and path filled when found.
    std::function<bool(std::string_view kind, WideText* path)> FindExternalTool;
    // Fills the node-info page and/or the resources page for the selected row of list
    // (RecordList or TypeRecordList).
    std::function<void(HWND list, bool nodeInfo, bool resources)> FillRecordDetailPanel;
    // "Try to Open...": opens the preferred model of the selected record, else its first file.
    std::function<void()> TryOpenRecordResource;
};

extern Seams gSeams;

// Puts every member back to its placeholder and the call counts to 0.
void ResetSeams();
// How often the placeholder of the member with this name ran since the last reset.
[[nodiscard]] int PlaceholderCallCount(std::string_view member);
#endif
