// The main window's controls and the program-wide values the main window sets up, read by
// the record browser, the code generator and the asset browser.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"
#include "core/ui/TabTips.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern HWND gMainWindowHandle;

// Control ids of the main window. Toolbars, trees, plug-in lists and option boxes keep the
// ids other code tests for; the rest are ours.
enum MainControlId : int {
    kToolsToolbarId = 10001,
    kGameToolbarId = 10002,
    kSaveToolbarId = 10003,
    kResourceTreeId = 10201,
    kNodeInfoTreeId = 10202,
    kOtherPluginListId = 10301,
    kLoadOrderListId = 10302,
    kOptionButtonFirstId = 10501,  // 10501..10503
    kGameTabsId = 11001,
    kRecordTypeTabsId,
    kDetailTabsId,
    kRecordListId,
    kTypeRecordListId,
    kCodeFileAutoListId,
    kCodeFileOtherListId,
    kResourceListId,
    kRowHeightReferenceListId,
    kScanLogBoxId,
    kTypeCodeBoxId,
    kBatchCodeEditorId,
    kSecondCodeBoxId,
    kOtherPluginPanelId,
    kLoadOrderPanelId,
    kFrameLineBottomId,
    kFrameLineLeftId,
    kFrameLineRightId,
    kPageButtonId,
    kCodeFileSplitterId,
    kResourceSeparatorId,
    kScanProgressBarId,
    kStatusAreaId,
    kMusicNoteAreaId,
    kMusicCanvas1Id,
    kMusicCanvas2Id,
    kMoveUpButtonId,
    kMoveDownButtonId,
    kRemoveFromListButtonId,
    kMoveToListButtonId,
    kLoadedArchivesButtonId,
    kMusicButtonId,
};

// The form's controls by their names.
struct MainForm {
    HWND GameTabs = nullptr;         // one tab per game
    HWND RecordTypeTabs = nullptr;   // "ALL" and one per scanned record type
    HWND DetailTabs = nullptr;       // "Resources", "Node Info", "Batch Code", "TXT"
    HWND RecordList = nullptr;
    HWND TypeRecordList = nullptr;
    HWND CodeFileAutoList = nullptr;
    HWND CodeFileOtherList = nullptr;
    HWND ResourceList = nullptr;
    HWND RowHeightReferenceList = nullptr;  // hidden; measured for the row height only
    HWND ScanLogBox = nullptr;              // rich edit boxes
    HWND TypeCodeBox = nullptr;
    HWND BatchCodeEditor = nullptr;
    HWND SecondCodeBox = nullptr;
    HWND OtherPluginPanel = nullptr;  // frame of gOtherPluginList and MoveToListButton
    HWND LoadOrderPanel = nullptr;    // frame of gLoadOrderList and the up/down/remove buttons
    HWND FrameLineBottom = nullptr;
    HWND FrameLineLeft = nullptr;
    HWND FrameLineRight = nullptr;
    HWND PageButton = nullptr;  // "View of the MOD not being used." switch
    HWND CodeFileSplitter = nullptr;
    HWND ResourceSeparator = nullptr;
    HWND ScanProgressBar = nullptr;
    HWND StatusArea = nullptr;  // the status box; ShowStatusText draws in it
    HWND MusicNoteArea = nullptr;
    HWND MusicCanvas1 = nullptr;
    HWND MusicCanvas2 = nullptr;
    HWND MoveUpButton = nullptr;
    HWND MoveDownButton = nullptr;
    HWND RemoveFromListButton = nullptr;
    HWND MoveToListButton = nullptr;
    HWND LoadedArchivesButton = nullptr;
    HWND MusicButton = nullptr;
};
extern MainForm gForm;

// Native controls made at creation.
extern HWND gToolsToolbar;  // 10001: 3 "UpdateTXT", 2 "Options", 1 "Advanced" (check)
extern HWND gGameToolbar;   // 10002: 1 "PlayGame", 2 "Sponsors"
extern HWND gSaveToolbar;   // 10003: 1 "Save", 2 "Save as..."
extern HWND gResourceTree;
extern HWND gNodeInfoTree;
extern HWND gOtherPluginList;
extern HWND gLoadOrderList;
// The option boxes 1 "Show code text", 2 "There are [Player]", 3 "Append Item Name" at 0..2.
extern std::array<HWND, 3> gOptionButtons;
// The tool tips of the game tabs and of the record-type tabs (texts in the caption markup).
extern TabTips gGameTabTips;
extern TabTips gRecordTypeTabTips;

extern WNDPROC gMainWindowPrevProc;
extern WNDPROC gLoadOrderListPrevProc;
extern WNDPROC gOtherPluginListPrevProc;
struct SubclassEntry {
    WNDPROC previous = nullptr;
    HWND window = nullptr;
};
extern std::vector<SubclassEntry> gSubclassedControls;
extern bool gControlSubclassReady;

extern bool gSuppressGameTabEvents;
extern float gSplitterRatio;  // share of the plug-in lists in the advanced view, 0.2..0.8
extern std::uint32_t gCpuMhz;
// Record-list column numbers: type, FormID, editor id, name, English, info 1, info 2,
// flags, record index, plug-in cache.
extern std::array<int, 10> gRecordListColumns;

// Settings read at creation.
extern bool gNotUseMultiThreaded;     // the scan runs on the UI thread
extern std::string gTypeFilter;       // "|"-joined record types a scan reads, or "*"
extern int gEasyMode;                 // 1 easy view, 0 advanced view
extern std::string gBatchFileStem;    // default "orv"
extern int gUpdateSetPlayer;
extern bool gUpdateTxtOnExit;
extern int gExportNifMode;
extern int gExportDdsMode;
extern int gGenderPreference;         // 1 male model first
extern std::string gNifViewerPath;    // system code page
extern std::string gDdsViewerPath;
extern std::uint32_t gMusicVolume;    // 0..0xFFFF
extern int gMusicDevice;

// What the record browser keeps and the shell resets or reads.
extern WideText gSelectedPluginName;         // empty when none
extern std::string gSelectedPluginIndexText; // "--" when none
extern int gSelectedPluginRow;               // -1 when none
extern std::vector<std::pair<std::string, std::int32_t>> gTypeCounts;  // of the last scan
extern std::uint32_t gScanCodePage;          // 0: the system code page

// What the code generator keeps and the shell sets at start.
extern std::uint32_t gTypeCodeCommand;  // 1: "Add"
extern WideText gSecondCodeBoxFile;

// Pop-up menu items the shell sets at start and saves at exit.
enum MainMenuItemId : int {
    kMenuTryToOpen = 20001,  // the record action group, in [Options] Menu4 order
    kMenuAdd,
    kMenuEquip,
    kMenuRemove,
    kMenuPlaceatme,
    kMenuSetAV,
    kMenuSetAC,
    kMenuModpcs,
    kMenuModpca,
    kMenuForceAV,
    kMenuMoveTo,
    kMenuSetEssential,
    kMenuPrid,
    kMenuCodeExcludedUnavailable,
    kMenuItemsExcludedUnavailable,
    kMenuAddFormIdCommand,  // "Add(Item,Spell,Shout,Perk,Music) [FormID] #"

    // Every other item, one id per command: the plug-in list menu and the list-switch menu
    // share the ids of their four common items.
    kMenuSearchAllSelected,
    kMenuSearchEquipInfo,
    kMenuExportEquipCodes,
    kMenuCustomTypes,
    kMenuMasterFlag,
    kMenuBackupPluginsTxt,
    kMenuRestorePluginsTxt,
    kMenuShowOtherMods,
    kMenuSelectAllInverse,
    kMenuRemoveAllChecks,
    kMenuRefreshModList,
    kMenuOpenPluginFolder,
    kMenuCopyModName,

    kMenuRecordFind,
    kMenuGoToNpc,
    kMenuPridAfterCode,  // submenu
    kMenuPridAfterBat,
    kMenuPridAfterContent,
    kMenuPridNotAdditional,
    kMenuCopyFormId,
    kMenuCopyEditorId,
    kMenuCopyName,
    kMenuBatchEditWeight,
    kMenuBatchEditDefense,
    kMenuExportDataSegment,  // submenu
    kMenuExportDataOriginal,
    kMenuExportDataUnpacked,

    kMenuResourceOpenFile,
    kMenuResourceOpenFolder,
    kMenuResourceExportFile,
    kMenuResourceExportNifMenu,  // submenu
    kMenuResourceExportNifOnly,
    kMenuResourceExportNifRelative,
    kMenuResourceExportNifBeside,
    kMenuResourceExportSoundMenu,  // submenu
    kMenuResourceExportWav,
    kMenuResourceExportXwm,
    kMenuResourceExportTextureMenu,  // submenu
    kMenuResourceExportDds,
    kMenuResourceExportBmp,
    kMenuResourceExportPng,
    kMenuResourceExportJpg,
    kMenuResourceExportTga,
    kMenuResourceExportHdr,
    kMenuResourceExportPfm,
    kMenuResourceCopyRelativePath,
    kMenuResourceCopyAbsolutePath,
    kMenuResourceCopyFormId,
    kMenuResourceCopyEditorId,

    kMenuTreeOpenTexture,
    kMenuTreeOpenTextureFolder,
    kMenuTreeExportTextures,  // submenu
    kMenuTreeExportDds,
    kMenuTreeExportBmp,
    kMenuTreeExportPng,
    kMenuTreeExportJpg,
    kMenuTreeExportTga,
    kMenuTreeExportHdr,
    kMenuTreeExportPfm,
    kMenuTreeCopyRelativePath,
    kMenuTreeCopyAbsolutePath,

    kMenuNodeOpenFile,
    kMenuNodeOpenFolder,

    kMenuLogCopy,
    kMenuLogCopyAll,

    kMenuTypeCodeFind,
    kMenuTypeCodeSaveToBatch,  // "Save to orv.txt"
    kMenuTypeCodeExportTxt,
    kMenuTypeCodeCopySelected,
    kMenuTypeCodeCopyAll,
    kMenuEquipFormIdCommand,
    kMenuRemoveFormIdCommand,
    kMenuPlaceatmeCommand,
    kMenuSetAVCommand,
    kMenuSetACCommand,
    kMenuModPcSCommand,
    kMenuModPcACommand,
    kMenuForceAVCommand,
    kMenuMoveToCommand,
    kMenuSetEssentialCommand,
    kMenuPridCommand,
    kMenuTypeCodeEditable,  // "Make can be edited"

    kMenuInsertCommand,  // submenu
    kMenuInsertCommand1,
    kMenuInsertCommand16 = kMenuInsertCommand1 + 15,
    kMenuBulkEdit,  // submenu
    kMenuBulkSetNumber,
    kMenuBulkPlayerAdded,
    kMenuBulkPlayerDeleted,
    kMenuBulkAddToRemove,
    kMenuBulkRemoveToAdd,
    kMenuEditorCopy,
    kMenuEditorCopyAll,
    kMenuEditorPaste,
    kMenuEditorUndo,
    kMenuEditorCut,
    kMenuEditorDelete,
    kMenuEditorDeleteAll,

    kMenuAutoListReadTxt,
    kMenuAutoListToNotUpdate,
    kMenuAutoListOpenFolder,
    kMenuAutoListRefresh,
    kMenuAutoListAddComment,
    kMenuAutoListCopyBat,

    kMenuOtherListReadTxt,
    kMenuOtherListToAutoUpdate,
    kMenuOtherListOpenFolder,
    kMenuOtherListRefresh,
    kMenuOtherListCreateTxt,
    kMenuOtherListDeleteToRecycle,
    kMenuOtherListAddComment,
    kMenuOtherListCopyBat,
    kMenuOtherListUpdateCode,

    kMenuMusicPlay,
    kMenuMusicExportWav,
    kMenuMusicExportXwm,
    kMenuMusicExportMp3,

    kMenuGame1,  // "GAME1" (Oblivion) .. "GAME5" (Fallout 4)
    kMenuGame5 = kMenuGame1 + 4,

    kMenuRecordCommandsEnd,  // the separator under the record menu's commands, out with them
};
// The pop-up menu that holds a menu item id (the shell makes every pop-up of the form).
[[nodiscard]] HMENU MenuOfItem(int itemId);
[[nodiscard]] bool MenuItemChecked(int itemId);
void SetMenuItemChecked(int itemId, bool checked);
// The checked item of the record action group: kMenuTryToOpen..kMenuPrid.
[[nodiscard]] int CheckedRecordAction();
void CheckRecordAction(int itemId);

// Main window handlers others call.
void LayoutMainWindow();
// Places the four arrow buttons beside the selected row of a plug-in list; restricted:
// none beside excludedRow.
void PlaceListArrowButtons(HWND list, bool restricted, int excludedRow);
// True when the last left click on the plug-in list found the focus elsewhere, or found it
// given back with the front and not clicked since: such a click only brings the user back to
// the list and opens no note editor, even on the selected row (the editor would open half a
// second later and take the keys the user types next).
[[nodiscard]] bool PluginListClickGaveFocus(HWND list);
// Around each edit by an arrow button (its click, or a press taken for one): where the button
// stood, and when the edit ended. Presses the user aimed at that button which then reach
// another button or the list of its frame are dropped, or, made while a move (repeats) ran,
// click it again.
void ArrowActionBegins(HWND button, bool repeats);
void ArrowActionEnded();
void OnGameTabChanged();
void SetViewMode(int advanced);
void OnOptionCheckBoxClick(HWND box, int n);
void OnToolsToolbarClick(HWND toolbar, int commandId);
void OnGameToolbarClick(HWND toolbar, int commandId);
void OnSaveToolbarClick(HWND toolbar, int commandId);
void ApplyMainWindowFonts();
// Writes the window state into the settings and the settings file; false when the file
// could not be written (the user has been told).
bool SaveMainWindowState();
// The shell's part of the main window procedure: toolbar clicks, option boxes, the
// minimum size; everything else goes to gMainWindowPrevProc.
LRESULT ShellMainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
#endif
