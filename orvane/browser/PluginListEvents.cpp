// The plug-in lists' events and menus, the summary of a selected plug-in, remarks,
// plugins.txt backups and the master flag.
#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/PluginScan.h"

#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"
#include "core/files/SystemServices.h"
#include "core/settings/IniDocument.h"
#include "core/text/CodePage.h"
#include "core/ui/FileDialog.h"
#include "core/ui/ListView.h"
#include "core/ui/ListViewSort.h"
#include "core/ui/StatusArea.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/plugin/PluginReader.h"
#include "orvane/browser/PluginSummary.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/Seams.h"

#include <commctrl.h>

#include <map>

// Path of the plug-in whose summary is shown: the root that holds it plus its name, or empty when
// no root holds it.
std::string gScanPluginPath;
// Header of the plug-in in the summary, reset to a default header whenever its file cannot be
// read.
PluginHeader gPluginHeader;

namespace {

// Call count per action name. The map is created on first use and lives for the rest of the
// process.
std::map<std::string, int, std::less<>>& ActionCounts()
{
    static std::map<std::string, int, std::less<>> counts;
    return counts;
}

PluginListActions PlaceholderActions()
{
    // Each action adds one to the count under its own name. The name is a string literal, so the
    // captured pointer stays valid.
    auto count = [](const char* name) { return [name] { ++ActionCounts()[name]; }; };
    return {count("SearchAllSelectedMods"), count("SearchEquipInfo"), count("ExportCodes"), count("CustomTypes"),
            count("CodeExcludedUnavailable")};
}

} // namespace

// By default each of the five actions only counts its calls in ActionCounts.
PluginListActions gPluginListActions = PlaceholderActions();

// With save true it shows a Save dialog that asks before overwriting. Otherwise it shows an Open
// dialog that needs an existing file. fileName is the proposed name on entry. It is replaced only
// when the user confirms, and the return value says whether they did.
std::function<bool(bool, WideText&)> gPluginsTxtDialog = [](bool save, WideText& fileName) {
    static FileDialog dialog;  // one kept dialog: its file name stays between uses
    dialog.Setup(W(u"Plugins.txt - Options"), W(u"Text|*.txt"), 1, WideText(), fileName, W(u"txt"),
                 save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    bool ok = save ? dialog.ShowSave(gMainWindowHandle) : dialog.ShowOpen(gMainWindowHandle);
    if (ok)
        fileName = dialog.FileName();
    return ok;
};

namespace {

// Shared by BackupPluginsTxt and RestorePluginsTxt, so a restore opens on the backup last written
// or chosen.
WideText gBackupDialogFile;  // the shared dialog's file name

bool IsPluginList(HWND list)
{
    // The null check keeps a null handle from matching a list global that is itself null.
    return list && (list == gLoadOrderList || list == gOtherPluginList);
}

HWND VisibleList()
{
    return OtherPluginListShown() ? gOtherPluginList : gLoadOrderList;
}

void HideArrowButtons()
{
    for (HWND w : {gForm.MoveUpButton, gForm.MoveDownButton, gForm.RemoveFromListButton, gForm.MoveToListButton})
        if (w)
            ShowWindow(w, SW_HIDE);
}

std::string RowName(HWND list, int row)
{
    // Column 1 holds the plug-in name; code page 0 is used for the conversion.
    return WideToCodePage(ListViewGetItemText(list, row, 1), 0);
}

// Lets the window repaint; clicks and keys wait for the message loop, so that a click made
// while an edit of the lists runs acts once the edit is done, on the lists it left.
void PumpPending()
{
    (void)PumpPendingMessages(false);
}

// The plug-in's header as the summary shows it; the size (0 when it cannot be read).
std::int64_t ReadSummaryHeader(const std::string& path, PluginHeader& header)
{
    // Clearing the header first means every early return leaves an empty header.
    header = PluginHeader{};
    if (path.empty())
        return 0;
    // A running scan owns the shared reader and the caches: read the header on our own.
    if (ScanActive()) {
        // ReadPluginFileInfo opens its own file handle, so neither the caches nor the shared
        // reader are touched.
        std::optional<PluginFileInfo> info = ReadPluginFileInfo(path);
        if (!info)
            return 0;
        header = info->header;
        return info->size;
    }
    // The cache index is 1-based, so c <= 0 means no cache. A cached size of 0 falls through to
    // reading the file with the shared reader.
    std::int32_t c = FindOrAddPluginCache(path, true, false, gOrvanePluginHost);
    if (c > 0 && gPluginCaches[std::size_t(c - 1)].GetFileSize() > 0) {
        header = gPluginCaches[std::size_t(c - 1)].GetHeader();
        return gPluginCaches[std::size_t(c - 1)].GetFileSize();
    }
    std::string open = path;
    // The header is filled only when Open reports a positive size; otherwise it stays empty from
    // the reset above.
    std::int64_t size = gPluginReader.Open(open);
    if (size > 0)
        gPluginReader.GetHeader(header);
    return size;
}

} // namespace

void ShowPluginSummary(HWND list)
{
    int s = ListViewGetSelectionMark(list);
    // With no selection the arrow buttons go and the summary shown so far stays.
    if (s < 0) {
        HideArrowButtons();
        return;
    }
    std::string name = RowName(list, s);
    if (name.empty())
        return;
    std::string root = gPathResolver.FindRootOf(name);
    // No folder holds it: nothing to read, and never a path relative to the current folder.
    gScanPluginPath = root.empty() ? std::string() : root + name;
    std::int64_t size = ReadSummaryHeader(gScanPluginPath, gPluginHeader);
    if (size <= 0)
        gPluginHeader = PluginHeader{};
    ScanLogSet(W(u""));
    // The size text is empty for an unreadable file. The last argument tells the summary whether
    // any root holds the plug-in.
    for (const LogPiece& piece : ComposePluginSummary(size, size > 0 ? FormatByteSize(std::uint64_t(size)) : "",
                                                      gPluginHeader, name, !root.empty()))
        AppendScanLogPiece(piece);
    ShowRecordDetailPanel(false, false);
    if (gSaveToolbar)
        ShowWindow(gSaveToolbar, SW_HIDE);
    ShowStatusText(W(u""), 0, true);  // the second slot; the first keeps the version
    PumpPending();
}

void OnPluginLabelEditStart(HWND list)
{
    // The button that would act on the row being renamed is hidden while its label is edited.
    if (list == gOtherPluginList && gForm.MoveToListButton)
        ShowWindow(gForm.MoveToListButton, SW_HIDE);
    if (list == gLoadOrderList && gForm.RemoveFromListButton)
        ShowWindow(gForm.RemoveFromListButton, SW_HIDE);
}

WideText GetListEditText(HWND list)
{
    // LVM_GETEDITCONTROL gives null when no label edit is open, which yields empty text.
    HWND edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETEDITCONTROL, 0, 0));
    if (!edit)
        return WideText();
    int n = GetWindowTextLengthW(edit);
    // n + 1 leaves room for the terminating null that GetWindowTextW writes. The resize then drops
    // it.
    std::wstring text(std::size_t(n) + 1, L'\0');
    GetWindowTextW(edit, text.data(), n + 1);
    text.resize(std::size_t(n));
    return WideText::FromWide(text, true);
}

namespace {

// The edited text: the notification's (set when the edit ended with Enter), nothing when
// it was cancelled.
std::optional<WideText> EditedText(const NMLVDISPINFOW& info)
{
    if (!info.item.pszText)
        return std::nullopt;
    return WideText::FromWide(info.item.pszText, true);
}

} // namespace

void OnPluginLabelEdited(HWND list, const NMLVDISPINFOW& info)
{
    if (!IsPluginList(list))
        return;
    std::optional<WideText> text = EditedText(info);
    if (!text)
        return;
    WideText name = ListViewGetItemText(list, info.item.iItem, 1);
    // The remark is stored per game under the plug-in name, both as UTF-8. Empty text is written
    // too, which clears the remark; a cancelled edit returns above.
    WriteSetting("ModRemark" + gCurrentGameId, WideToUtf8(name), WideToUtf8(*text));
}

void OnCodeFileLabelEdited(HWND list, const NMLVDISPINFOW& info)
{
    std::optional<WideText> text = EditedText(info);
    if (!text)
        return;
    // This does not check the list's identity. The remark goes under CodeFunctionRemark, keyed by
    // the text of column 1.
    WriteSetting("CodeFunctionRemark" + gCurrentGameId, WideToUtf8(ListViewGetItemText(list, info.item.iItem, 1)),
                 WideToUtf8(*text));
}

void OnPluginListClick(HWND list)
{
    if (!IsPluginList(list))
        return;
    ShowRecordDetailPanel(false, false);
    for (HWND w : {gForm.TypeCodeBox, gForm.RecordList, gForm.TypeRecordList, gForm.RecordTypeTabs})
        if (w)
            ShowWindow(w, SW_HIDE);
    // Row and name are remembered only when a row is selected. A click on empty space keeps the
    // previous ones.
    int row = ListViewGetSelectionMark(list);
    if (row >= 0) {
        gSelectedPluginRow = row;
        gSelectedPluginName = ListViewGetItemText(list, row, 1);
    }
    LayoutMainWindow();
    PumpPending();
}

void OnPluginListDoubleClick(HWND list, int row, UINT keyFlags)
{
    if (!IsPluginList(list) || row < 0)
        return;
    // The flags are compared exactly, so Alt combined with another modifier key runs
    // SearchEquipInfo.
    if (keyFlags == LVKF_ALT)
        gPluginListActions.SearchAllSelectedMods();
    else
        gPluginListActions.SearchEquipInfo();
    // The scan row and name are set after the action has been called.
    gScanRow = row;
    gScanPluginName = RowName(list, row);
    // A double-click in the other list drops the load order list's selection mark.
    if (list == gOtherPluginList)
        ListViewSetSelectionMark(gLoadOrderList, -1);
}

void SetShowOtherChecked(bool checked)
{
    SetMenuItemChecked(kMenuShowOtherMods, checked);  // both menus' items
}

HMENU PluginListMenu()
{
    return MainMenuHandle(MainMenu::PluginList);
}

HMENU ListSwitchMenu()
{
    return MainMenuHandle(MainMenu::ListSwitch);
}

HMENU MenuForRightClick(HWND list)
{
    // With no selection the menu switches lists. With a selection it acts on the plug-in.
    return ListViewGetSelectionMark(list) < 0 ? ListSwitchMenu() : PluginListMenu();
}

void OnPluginListRightClick(HWND list)
{
    if (!IsPluginList(list))
        return;
    HMENU menu = MenuForRightClick(list);
    if (menu == ListSwitchMenu())
        HideArrowButtons();
    POINT p{};
    GetCursorPos(&p);
    if (!menu)
        return;
    // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND. It returns
    // 0 when the menu is dismissed.
    int id = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, gMainWindowHandle, nullptr);
    if (id)
        RunPluginMenuCommand(id);
}

bool RunPluginMenuCommand(int id)
{
    // Capture-free lambdas convert to plain function pointers, so every case fits one pointer.
    void (*run)() = nullptr;
    switch (id) {
    case kMenuSearchAllSelected: run = [] { gPluginListActions.SearchAllSelectedMods(); }; break;
    case kMenuSearchEquipInfo: run = [] { gPluginListActions.SearchEquipInfo(); }; break;
    case kMenuExportEquipCodes: run = [] { gPluginListActions.ExportCodes(); }; break;
    case kMenuCustomTypes: run = [] { gPluginListActions.CustomTypes(); }; break;
    case kMenuCodeExcludedUnavailable: run = [] { gPluginListActions.CodeExcludedUnavailable(); }; break;
    case kMenuMasterFlag: run = ToggleMasterFlag; break;
    case kMenuBackupPluginsTxt: run = BackupPluginsTxt; break;
    case kMenuRestorePluginsTxt: run = RestorePluginsTxt; break;
    case kMenuShowOtherMods: run = ToggleOtherPluginList; break;
    case kMenuSelectAllInverse: run = SelectAllOrInvert; break;
    case kMenuRemoveAllChecks: run = ClearAllChecks; break;
    case kMenuRefreshModList: run = RefreshPluginLists; break;
    case kMenuOpenPluginFolder: run = OpenPluginFolder; break;
    case kMenuCopyModName: run = CopyPluginName; break;
    // An id outside this menu returns false, so the caller can route it elsewhere.
    default: return false;
    }
    // The scan owns the lists, the reader and the caches until its end.
    if (!ScanActive())
        run();
    // A known id returns true even when a running scan skipped it, so the command is swallowed
    // rather than passed on.
    return true;
}

void SetPluginMenuCommands()
{
    // The menu bar's items also go through RunPluginMenuCommand, so the scan check applies to them
    // as well.
    for (int id : {kMenuSearchAllSelected, kMenuSearchEquipInfo, kMenuExportEquipCodes, kMenuCustomTypes,
                   kMenuCodeExcludedUnavailable, kMenuMasterFlag, kMenuBackupPluginsTxt, kMenuRestorePluginsTxt,
                   kMenuShowOtherMods, kMenuSelectAllInverse, kMenuRemoveAllChecks, kMenuRefreshModList,
                   kMenuOpenPluginFolder, kMenuCopyModName})
        SetMenuCommand(id, [id] { RunPluginMenuCommand(id); });
}

void PlacePluginListArrows(HWND list)
{
    // The load order list gets true and its last row index; the other list gets false and -1.
    if (list == gLoadOrderList)
        PlaceListArrowButtons(list, true, ListViewGetItemCount(list) - 1);
    else if (list == gOtherPluginList)
        PlaceListArrowButtons(list, false, -1);
}

void OnPluginListItemChanged(HWND list)
{
    if (!IsPluginList(list))
        return;
    PlacePluginListArrows(list);
    // The arrows are placed before the summary runs. The summary hides them again when nothing is
    // selected.
    ShowPluginSummary(list);
}

void OnOtherListColumnClick(HWND list, int column)
{
    // Both statics are shared by every call. The same column flips the direction; a new column
    // keeps the current one. Example: column 2 ascending, column 2 again gives descending, then
    // column 4 stays descending.
    static int lastColumn = 0;
    static bool descending = false;
    if (list != gOtherPluginList)
        return;
    if (column == lastColumn)
        descending = !descending;
    else
        lastColumn = column;
    if (gForm.MoveToListButton)
        ShowWindow(gForm.MoveToListButton, SW_HIDE);
    // Column 3 sorts as whole numbers, so 9 comes before 10 rather than after it as text.
    ListViewSortByColumn(list, column, column == 3 ? kSortWholeNumber : kSortText, descending);
}

void CopyPluginName()
{
    HWND list = VisibleList();
    int s = ListViewGetSelectionMark(list);
    if (s < 0)
        return;
    if (!PutTextOnClipboard(gMainWindowHandle, ListViewGetItemText(list, s, 1).View()))
        LogClipboardFailure();
}

INT_PTR ExplorerSelect(const std::string& path, HWND owner, bool noRedirection)
{
    PVOID old = nullptr;
    // Redirection is reverted only when it was asked for and the disable call succeeded; the &&
    // skips the call otherwise.
    BOOL redirected = noRedirection && Wow64DisableWow64FsRedirection(&old);
    // The path is one argument in quotes, whatever spaces or commas it holds.
    INT_PTR result = ShellExecuteText(owner, "open", "explorer.exe", "/select, \"" + path + "\"");
    if (redirected)
        Wow64RevertWow64FsRedirection(old);
    return result;
}

void OpenPluginFolder()
{
    HWND list = VisibleList();
    int s = ListViewGetSelectionMark(list);
    if (s < 0)
        return;
    std::string path = gPathResolver.Resolve(RowName(list, s), false);
    std::error_code error;
    // Only an existing regular file is shown in Explorer.
    if (path.empty() || !std::filesystem::is_regular_file(FsPathOf(path), error))
        return;
    ExplorerSelect(path, gMainWindowHandle, true);
}

void BackupPluginsTxt()
{
    std::string path = PluginsTxtPath();
    std::vector<std::uint8_t> bytes = ReadFileBytesWide(CodePageToWideBare(path, 0));
    std::error_code error;
    // Empty bytes from a file that exists still back up as an empty file. Only a missing file
    // stops the backup.
    if (bytes.empty() && !std::filesystem::is_regular_file(FsPathOf(path), error)) {
        // An empty copy of a missing file would later restore as an empty load order.
        gLoadOrderMessage(WideConcat(LoadOrderText("There is no plugins.txt to back up:\r\n", u"没有可备份的 plugins.txt：\r\n"),
                                     CodePageToWideBare(path, 0)),
                          MB_OK | MB_ICONWARNING, W(u"plugins.txt"));
        return;
    }
    WideText folder = BackupFolder();
    // Failure to create the folder is ignored here; a failed write is reported below.
    std::filesystem::create_directories(ToFsPath(folder), error);
    SYSTEMTIME t{};
    GetLocalTime(&t);
    // The proposed name sits in the backup folder and is built from the local date and time.
    gBackupDialogFile =
        WideConcat(folder, CodePageToWideBare(BackupFileName(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond), 0));
    WideText chosen = gBackupDialogFile;
    // On cancel the proposed name stays in gBackupDialogFile for the next dialog.
    if (!gPluginsTxtDialog(true, chosen))
        return;
    gBackupDialogFile = chosen;
    // The chosen name is kept before writing, so even a failed write leaves the dialog on it.
    if (!WriteFileBytesAtomic(chosen, bytes))
        gLoadOrderMessage(WideConcat(LoadOrderText("The backup could not be written:\r\n", u"无法写入备份：\r\n"), chosen),
                          MB_OK | MB_ICONWARNING, W(u"plugins.txt"));
}

void RestorePluginsTxt()
{
    WideText folder = BackupFolder();
    std::error_code error;
    std::filesystem::create_directories(ToFsPath(folder), error);
    // The dialog opens in this game's backup folder: on the backup last chosen when it lies
    // there, else on the folder itself.
    const bool inFolder = !gBackupDialogFile.View().empty() &&
                          ToFsPath(gBackupDialogFile).parent_path() == ToFsPath(folder).parent_path();
    if (!inFolder)
        gBackupDialogFile = WideConcat(folder, W(u"*.txt"));
    WideText chosen = gBackupDialogFile;
    if (!gPluginsTxtDialog(false, chosen))
        return;
    gBackupDialogFile = chosen;
    std::vector<std::uint8_t> bytes = ReadFileBytesWide(chosen);
    // This applies the same rule as the backup: an existing empty file counts as readable.
    bool readable = !bytes.empty() || std::filesystem::is_regular_file(ToFsPath(chosen), error);
    std::string target = PluginsTxtPath();
    WideText wideTarget = CodePageToWideBare(target, 0);
    // The file being replaced is kept too, so a wrong choice can be undone.
    std::vector<std::uint8_t> current = ReadFileBytesWide(wideTarget);
    if (!current.empty()) {
        SYSTEMTIME t{};
        GetLocalTime(&t);
        std::string stem = BackupFileName(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
        // The last four characters of the generated name are dropped before it gets the
        // before-restore- prefix.
        stem.resize(stem.size() - 4);
        // An empty returned name means the current file was not kept, so plugins.txt is left
        // untouched.
        if (WriteNewBackupFile(folder, "before-restore-" + stem, current).View().empty()) {
            gLoadOrderMessage(WideConcat(LoadOrderText("The current plugins.txt could not be kept in the backup folder, "
                                                       "so nothing was restored:\r\n",
                                                       u"无法将当前的 plugins.txt 保存到备份文件夹，因此未作恢复：\r\n"),
                                         folder),
                              MB_OK | MB_ICONWARNING, W(u"plugins.txt"));
            return;
        }
    }
    // The target's folder is created so that the write can succeed when plugins.txt did not exist
    // yet.
    std::filesystem::create_directories(ToFsPath(wideTarget).parent_path(), error);
    // An unreadable choice is reported only here, after the current plugins.txt has already been
    // kept.
    if (!readable || !WriteFileBytesAtomic(wideTarget, bytes)) {
        gLoadOrderMessage(WideConcat(LoadOrderText("plugins.txt could not be restored:\r\n", u"无法恢复 plugins.txt：\r\n"),
                                     wideTarget),
                          MB_OK | MB_ICONWARNING, W(u"plugins.txt"));
        return;
    }
    // Reloading rebuilds both lists from the restored plugins.txt.
    LoadPluginList();
}
