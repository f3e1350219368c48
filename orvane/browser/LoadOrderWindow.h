// The main window's side of the load order: the two plug-in lists (load order 10302, other
// plug-ins 10301), their editing and plugins.txt, backups, the master flag, the list events
// and menus, the plug-in summary and remarks.
#pragma once
#ifdef _WIN32
#include "core/files/FileSearch.h"
#include "core/text/WideText.h"
#include "gamedata/plugin/PluginHeader.h"
#include "gamedata/plugin/PluginHost.h"
#include "orvane/browser/LoadOrder.h"
#include "orvane/browser/PluginsTxt.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---- scan log box ----
// 8-bit text in the system code page; strike-out for a failed archive.
void ScanLogAppend(std::string_view text, std::uint32_t colour, bool strike = false);
// UTF-16 text in a colour and with character effects (UI thread).
void AppendScanLog(const WideText& text, COLORREF colour, DWORD effects);
// A piece of a log line: UTF-8 when it says so, else in the system code page.
void AppendScanLogPiece(const LogPiece& piece);
void ScanLogSet(const WideText& text);
// The red line saying a copy to the clipboard failed, in the UI language.
void LogClipboardFailure();

// ---- loader ----
void LoadPluginList();
// "Refresh MOD List": loads, then focuses the visible list.
void RefreshPluginLists();
// Nothing opens the running log, so nothing is written.
void WriteRunningLog(std::string_view text);
// True while LoadPluginList runs (a nested load is refused).
[[nodiscard]] bool PluginListLoading();
// One line of the log, in pieces.
using LogLine = std::vector<LogPiece>;
// After an edit wrote plugins.txt: both lists made again from it by the load's own code, from
// the files and headers the last load found (no plug-in is read again), so they show what
// the game loads (and what a refresh would show), check marks kept; the other list keeps the
// order it shows, a plug-in new to it on top. Only the rows that change are written. No row
// is selected afterwards. The load's notices that the edit brought about or that name the
// plug-in edited are handed back for the log.
[[nodiscard]] std::vector<LogLine> RelistAfterEdit(const std::string& edited);
// Appends the lines to the log, starting a line of their own.
void LogNotices(std::span<const LogLine> lines);
// The load order gLoadOrderList shows, game master first: row r shows entry size - 1 - r.
[[nodiscard]] const std::vector<LoadOrderEntry>& ShownLoadOrder();
// Whether a search folder held the plug-in at the last load.
[[nodiscard]] bool PluginOnDisk(const std::string& name);
// The status line while the current game's folder is not the game's: why its lists (plug-ins
// and code files) are empty and where the folder is set; false clears it when it shows.
void ShowGameNotFound(bool notFound);

// The plug-in reader's host in Orvane: files, the scan log in ScanLogBox, the game.
class OrvanePluginHost : public PluginReaderHost {
public:
    bool WriteScanLog(std::string_view text, std::uint32_t colour) override;
    std::string CurrentGameId() override;
    std::string DataFolder() override;
    std::uint32_t ProgramCodePage() override;
    StringsArchiveLookup* Archives() override;
};
extern OrvanePluginHost gOrvanePluginHost;

// What the loader read: plugins.txt as text and as lines (the writer keeps its other lines).
extern std::string gPluginsTxtText;
extern PluginsTxt gPluginsTxt;
extern bool gPluginsTxtUnreadable;

// Row flags kept in a plug-in row's item data.
inline constexpr LPARAM kRowLight = 0x1;
inline constexpr LPARAM kRowMissingMaster = 0x2;  // "Must": no file, never written
inline constexpr LPARAM kRowImplicit = 0x4;       // the game loads it first anyway: never written, never moved
inline constexpr LPARAM kRowMasterGroup = 0x8;    // loads with the masters, before every other plug-in
[[nodiscard]] LPARAM LoadOrderRowFlags(const LoadOrderEntry& entry);
// The header, group types, size and write time of a plug-in file, read at offsets through
// its own handle (a large plug-in's records are never read; the shared reader is untouched).
[[nodiscard]] std::optional<PluginFileInfo> ReadPluginFileInfo(const std::string& path);
// A message of the load-order commands in the UI language (chinese: Simplified; code page
// 950 shows it Traditional).
[[nodiscard]] WideText LoadOrderText(const char* english, std::u16string_view chinese);
// Writes a new file folder + stem + ".txt" (or stem + "-1.txt", ...), creating the folder;
// never over an existing file. Its path, or empty when it could not be written.
[[nodiscard]] WideText WriteNewBackupFile(const WideText& folder, const std::string& stem,
                                          std::span<const std::uint8_t> bytes);
// The current game's load-order rules, as the last load found them.
extern LoadOrderOptions gLoadOrderOptions;

// ---- editing (both lists, plugins.txt) ----
void MovePluginUp();
void MovePluginDown();
void AddToLoadOrder();
void RemoveFromLoadOrder();
enum class PluginsTxtWrite { Written, Unchanged, Refused };
// Writes plugins.txt for the load order given (game master first; the rows no line stands
// for, a missing master or one of the game's own masters, are left out). Unchanged: the file
// holds those bytes already and is not written. Refused: the user was told why, nothing was
// written.
[[nodiscard]] PluginsTxtWrite WritePluginsTxt(std::span<const LoadOrderEntry* const> order);
void ToggleOtherPluginList();
[[nodiscard]] bool OtherPluginListShown();
void SelectAllOrInvert();
void ClearAllChecks();
void SetListViewCheckState(HWND list, int row, bool useRow, int stateImage);
// The full path of the current game's plugins.txt.
[[nodiscard]] std::string PluginsTxtPath();

// ---- backups and the master flag ----
void BackupPluginsTxt();
void RestorePluginsTxt();
void ToggleMasterFlag();
// <program folder>\PluginsBak\<game id>\ (UTF-16).
[[nodiscard]] WideText BackupFolder();

// ---- summary and remarks ----
extern std::string gScanPluginPath;  // the plug-in last summarised
extern PluginHeader gPluginHeader;
void ShowPluginSummary(HWND list);
void OnPluginLabelEditStart(HWND list);
// The notification's item text is null when the edit was cancelled: the remark stays.
void OnPluginLabelEdited(HWND list, const NMLVDISPINFOW& info);
void OnCodeFileLabelEdited(HWND list, const NMLVDISPINFOW& info);
[[nodiscard]] WideText GetListEditText(HWND list);

// ---- events and menus ----
LRESULT LoadOrderMainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// NM_CUSTOMDRAW of the code file, record and resource lists and the two trees: the
// notification's result; nullopt for any other notification (the plug-in lists draw as
// the system does).
[[nodiscard]] std::optional<LRESULT> OnMainWindowCustomDraw(NMHDR& header);
void OnPluginListClick(HWND list);
void OnPluginListDoubleClick(HWND list, int row, UINT keyFlags);
void OnPluginListRightClick(HWND list);
void OnPluginListItemChanged(HWND list);
// The arrow buttons beside the list's selected row (the load order's bottom row, the game's
// master, has none), or none.
void PlacePluginListArrows(HWND list);
void OnOtherListColumnClick(HWND list, int column);
void CopyPluginName();
void OpenPluginFolder();
// Starts Explorer with the file selected; the shell's result (above 32 on success).
INT_PTR ExplorerSelect(const std::string& path, HWND owner, bool noRedirection);

// The plug-in list menu ("菜单1ESP") and the list-switch menu ("菜单4切换MOD"); their items
// are the shell's kMenu... ids.
[[nodiscard]] HMENU PluginListMenu();
void SetShowOtherChecked(bool checked);
[[nodiscard]] HMENU ListSwitchMenu();
// Runs a menu command of either menu; false for an id of neither.
bool RunPluginMenuCommand(int id);
// Sets the shell's handlers of the two menus' items.
void SetPluginMenuCommands();
// The menu a right click on the list pops up.
[[nodiscard]] HMENU MenuForRightClick(HWND list);

// Scans and code exports of the record browser, started from the plug-in lists; until the
// scan fills them they count their calls.
struct PluginListActions {
    std::function<void()> SearchAllSelectedMods;
    std::function<void()> SearchEquipInfo;
    std::function<void()> ExportCodes;
    std::function<void()> CustomTypes;
    std::function<void()> CodeExcludedUnavailable;
};
extern PluginListActions gPluginListActions;
extern int gScanRow;
extern std::string gScanPluginName;

// Questions and messages of the load order go through here (tests answer them): the
// pressed button's id minus 1, as MessageBoxWide gives it.
extern std::function<int(const WideText& text, UINT style, const WideText& caption)> gLoadOrderMessage;
// The shared "Plugins.txt - Options" dialog: shows it (save or open) with fileName and
// returns whether the user confirmed, fileName then holding the choice.
extern std::function<bool(bool save, WideText& fileName)> gPluginsTxtDialog;

// Fills gSeams with the load order's members and makes gPluginReader use Orvane's host.
void InstallLoadOrderSeams();
#endif
