/*
 * Handles the main window's resource list, NIF texture tree and node info tree: their selection
 * changes, clicks, tips and menu commands, which open, locate, copy or export game asset files.
 * InstallResourceActions puts AssetMainWindowProc in front of the previous main window procedure
 * and binds menu ids to the commands. AssetMainWindowProc sends WM_NOTIFY from the three controls
 * to the handlers here and passes every other message on. Files are looked for loose on disk first
 * and then inside BSA or BA2 archives. Texture tree items reach gNifTextureEntries through 1-based
 * item params, and every failure is reported with a file name and a reason.
 */
#include "orvane/assets/ResourceActions.h"

#include "orvane/assets/AssetDialogs.h"
#include "orvane/assets/AssetTexts.h"
#include "orvane/assets/Converters.h"
#include "orvane/assets/CurrentGame.h"
#include "orvane/assets/MusicControls.h"
#include "orvane/assets/NifResources.h"
#include "orvane/assets/OutsideTools.h"
#include "orvane/browser/TreeItemColours.h"
#include "orvane/codegen/RecordActions.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/LoadedArchivesWindow.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/Seams.h"

#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/ListViewSort.h"
#include "core/ui/TreeView.h"
#include "gamedata/archive/ArchiveKind.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/archive/ArchiveText.h"
#include "gamedata/archive/ExtractTarget.h"
#include "gamedata/game/AssetLocator.h"
#include "gamedata/game/GamePathSet.h"

#include <commctrl.h>

#include <array>
#include <filesystem>
#include <functional>

namespace {

// Last clicked sort column of the resource list; clicking it again flips gResourceListSortBit
// instead.
int gResourceListSortColumn = 0;
// While false the list sorts ascending, since the sort call receives its negation.
bool gResourceListSortBit = false;
// Set when the user declines the archive hint in OpenNodeInfoFile, and never cleared, so the hint
// stays off for the rest of the run.
bool gArchiveHintSuppressed = false;
// The export dialog's last file name: the folder of the next suggestion.
WideText gLastExportName;
// The procedure that was in gSeams.MainWindowProc before installation; every message
// AssetMainWindowProc does not handle itself goes here, so it must be set before the seam is
// replaced.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> gNextMainWindowProc;

// Column indices of the resource list, as read through ResourceCell.
enum Column : int { kSite = 0, kFormId = 1, kEditorId = 2, kPath = 3, kInfo = 4 };

// Code page 0 is used in both directions, so list text, paths and reader messages share one
// conversion.
WideText Sys(std::string_view text) { return CodePageToWideBare(text, 0); }
std::string Narrow(const WideText& text) { return WideToCodePage(text, 0); }
std::string Lower(std::string_view s) { return LowerArchiveText(s); }
// The lower-cased extension, which is what every kind comparison in this file ("nif", "dds", "xwm"
// and so on) is made against.
std::string KindOf(std::string_view path) { return Lower(ExtensionAfterDot(path)); }

bool IsFile(const std::string& path)
{
    // The error_code overload keeps filesystem errors from throwing: an unreadable or missing path
    // simply counts as no file.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(FsPathOf(path), ec);
}

void Fail(const std::string& file, const std::wstring& reason) { ReportToolFailure(Sys(file), reason); }

// A reader's message (system code page) as a reason.
std::wstring Reason(const std::string& message) { return Sys(message).WStr(); }

std::wstring NotFound() { return AssetUiText(AssetText::NotFoundAnywhere); }

// A mesh written with only some of its textures: how many were, and each one that was not.
void ReportTexturesNotWritten(const WideText& mesh, std::size_t total, const std::vector<TextureNotWritten>& missing)
{
    // The first count is total minus missing: with 5 textures and 2 not written the text reads 3
    // of 5, followed by one line per missing texture with its reason.
    std::wstring text = AssetUiText(AssetText::TexturesNotAllWritten,
                                    {mesh.WStr(), std::to_wstring(total - missing.size()), std::to_wstring(total)});
    for (const TextureNotWritten& t : missing)
        text += L"\r\n" + Sys(t.texture).WStr() + L" - " + t.reason;
    gAssetDialogs.Message(WideText::FromWide(text), MB_OK | MB_ICONWARNING, W(u"Messages"));
}

// The program started on the file, or Explorer on it when there is no program.
void StartViewer(const std::string& toolKind, const std::string& file)
{
    // An empty tool entry means no program is set for this kind, so Explorer opens the file
    // itself, with select false.
    const WideText tool = FindExternalTool(toolKind);
    std::wstring reason;
    const bool started = tool.IsEmptyStorage() ? StartExplorer(WidePathOf(file), false, &reason)
                                               : StartTool(tool, {WidePathOf(file)}, &reason);
    if (!started)
        Fail(file, reason);
}

// An archive browser on the entry, or Explorer with the archive selected.
void BrowseArchive(const std::string& archive, const std::string& entry, bool throughShell)
{
    // The browser is looked up by the archive's own extension, such as "bsa" or "ba2"; with none
    // set, Explorer shows the archive selected, and the entry name is not used.
    const WideText tool = FindExternalTool(KindOf(archive));
    std::wstring reason;
    bool started = false;
    if (tool.IsEmptyStorage())
        started = StartExplorer(WidePathOf(archive), true, &reason);
    else if (throughShell)
        started = ShellOpenTool(tool, {WidePathOf(archive), Sys(entry)}, &reason);
    else
        started = StartTool(tool, {WidePathOf(archive), Sys(entry)}, &reason);
    if (!started)
        Fail(archive, reason);
}

void CopyText(const std::string& text) { CopyUtf16ToClipboard(Sys(text)); }

int SelectedResourceRow()
{
    HWND list = gForm.ResourceList;
    // Index -1 starts the search before the first item; the result is -1 when no row is selected
    // or the list does not exist.
    return list ? int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
}

std::string ResourceCell(int row, int column) { return Narrow(ListViewGetItemText(gForm.ResourceList, row, column)); }

void SelectResourceRow(int row)
{
    HWND list = gForm.ResourceList;
    // Index -1 clears selection and focus from every row first, so exactly one row ends up
    // selected and focused.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

bool EndsWithNoCase(std::string_view text, std::string_view tail)
{
    // Only the text side is lowered, so tail must already be lower case, as the ".bsa" and ".ba2"
    // callers pass it.
    return text.size() >= tail.size() && Lower(text.substr(text.size() - tail.size())) == tail;
}

POINT CursorPoint()
{
    POINT p{};
    GetCursorPos(&p);
    return p;
}

// The suggestion of the export dialog: the last chosen folder, else the run folder.
WideText SuggestedExportName(const std::string& fileName)
{
    // Only the folder of the last chosen name is kept: after choosing "D:\out\a.png", the name
    // "b.dds" is suggested as "D:\out\b.dds". Before any export, or for a name without a slash,
    // the tool run folder is used.
    std::wstring folder = gLastExportName.WStr();
    const std::size_t slash = folder.find_last_of(L"\\/");
    folder = slash == std::wstring::npos ? ToolRunFolder().WStr() : folder.substr(0, slash);
    return WideText::FromWide(folder + L"\\" + Sys(fileName).WStr(), true);
}

// Asks for the export file; false when the user cancelled.
bool AskExportName(const std::string& extension, const std::string& fileName, WideText& chosen)
{
    // The filter label is the upper-cased extension and the pattern the lower-cased one, so "png"
    // gives "PNG|*.png" and the default extension ".png".
    std::string upper = extension;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string lower = Lower(extension);
    chosen = SuggestedExportName(fileName);
    if (!gAssetDialogs.ExportFile(Sys(upper + "|*." + lower), Sys("." + lower), chosen))
        return false;
    // Remembered only on acceptance, so a cancelled dialog keeps the previous folder for the next
    // suggestion.
    gLastExportName = chosen;
    return true;
}

std::wstring WithExtension(const std::wstring& path, const std::string& extension)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::size_t dot = path.find_last_of(L'.');
    // A dot counts only when it comes after the last separator: "x.dds" with "nif" gives "x.nif",
    // while "C:\a.b\file" keeps its whole name and gives "C:\a.b\file.nif".
    std::wstring stem = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? path.substr(0, dot) : path;
    return stem + L"." + Sys(extension).WStr();
}

// Writes beside the target and puts it in place; the failure is reported.
bool WriteExport(const WideText& target, std::span<const std::uint8_t> bytes)
{
    if (WriteFileBytesAtomic(target, bytes))
        return true;
    // GetLastError is read right after the failed write, so the reported text belongs to this
    // write.
    ReportToolFailure(target, SystemErrorText(GetLastError()));
    return false;
}

// The four "Export File" entries of the resource list menu; exactly one is in the menu while
// it is up, all four at other times (so captions can be set by id).
constexpr std::array<int, 4> kExportEntries = {kMenuResourceExportFile, kMenuResourceExportNifMenu,
                                                kMenuResourceExportSoundMenu, kMenuResourceExportTextureMenu};

// A menu item taken out by TakeExportEntries, with everything needed to put it back: id, submenu
// handle, caption and state.
struct MenuEntry {
    int id = 0;
    HMENU submenu = nullptr;
    std::wstring caption;
    UINT state = 0;
};

// Scans the top level only, returning the first position holding the id, or -1; items inside
// submenus are not searched.
int PositionOfId(HMENU menu, int id)
{
    for (int p = 0; p < GetMenuItemCount(menu); ++p) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID;
        if (GetMenuItemInfoW(menu, UINT(p), TRUE, &info) && int(info.wID) == id)
            return p;
    }
    return -1;
}

// Removes each export entry that is present, in kExportEntries order, recording it first; missing
// ids are skipped, so with none in the menu the result is empty. Captions longer than 255
// characters are cut to the buffer.
std::vector<MenuEntry> TakeExportEntries(HMENU menu)
{
    std::vector<MenuEntry> taken;
    for (int id : kExportEntries) {
        const int p = PositionOfId(menu, id);
        if (p < 0)
            continue;
        wchar_t buffer[256]{};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_STATE;
        info.dwTypeData = buffer;
        info.cch = 256;
        GetMenuItemInfoW(menu, UINT(p), TRUE, &info);
        taken.push_back({id, info.hSubMenu, buffer, info.fState});
        RemoveMenu(menu, UINT(p), MF_BYPOSITION);  // keeps the submenu
    }
    return taken;
}

// Inserts the entries one after another in their recorded order, or only the one whose id equals
// onlyId when that is non-zero.
void PutExportEntries(HMENU menu, const std::vector<MenuEntry>& entries, int onlyId)
{
    // After "Open File", "Open Directory" and the separator.
    const int at = PositionOfId(menu, kMenuResourceOpenFolder);
    // Without Open Directory in the menu, the entries go to the very top.
    UINT position = UINT(at < 0 ? 0 : at + 2);
    for (const MenuEntry& e : entries) {
        if (onlyId != 0 && e.id != onlyId)
            continue;
        std::wstring caption = e.caption;
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | (e.submenu ? MIIM_SUBMENU : 0u);
        info.wID = UINT(e.id);
        info.hSubMenu = e.submenu;
        info.fState = e.state;
        // The caption is copied into a local string because dwTypeData takes a writable pointer;
        // the menu keeps its own copy of the text.
        info.dwTypeData = caption.data();
        InsertMenuItemW(menu, position++, TRUE, &info);
    }
}

// Pops the menu up and runs the chosen item.
void PopUp(HMENU menu)
{
    // A zero id means the menu was dismissed without a choice, so nothing runs.
    if (const int id = gAssetDialogs.PopupMenu(menu, CursorPoint()); id != 0)
        RunMenuCommand(id);
}

// Selected tree item of a tree, the item under the cursor first (a right click does not
// select by itself).
void SelectItemUnderCursor(HWND tree)
{
    POINT p = CursorPoint();
    // The hit test needs client coordinates, and only a hit on the item itself selects it; clicks
    // on blank space or indentation leave the selection as it was.
    ScreenToClient(tree, &p);
    TVHITTESTINFO hit{};
    hit.pt = p;
    if (HTREEITEM item = TreeView_HitTest(tree, &hit); item && (hit.flags & TVHT_ONITEM))
        TreeView_SelectItem(tree, item);
}

// Returns the 1-based position of the item in gNodeInfoItems, or 0 when it is not there; the same
// index addresses gNodeInfoColours at k - 1.
int NodeInfoIndex(HTREEITEM item)
{
    for (std::size_t k = 0; k < gNodeInfoItems.size(); ++k)
        if (gNodeInfoItems[k] == item)
            return int(k + 1);
    return 0;
}

// A node naming a file: found (0x0080FF) or of a file kind (0x008000).
bool IsFileNode(int k)
{
    // Index 0 (an unknown item) and indices past the colour table are never file nodes.
    if (k < 1 || std::size_t(k) > gNodeInfoColours.size())
        return false;
    const COLORREF c = gNodeInfoColours[std::size_t(k - 1)].text;
    return c == 0x0080FF || c == 0x008000;
}

std::string SelectedNodeValue()
{
    // Returns the text after the first colon of a file node, without trimming:
    // "Texture:textures\a.dds" gives "textures\a.dds". The result is empty with no selection, for
    // a non-file node, or when the text has no colon.
    HTREEITEM item = gNodeInfoTree ? TreeViewGetSelection(gNodeInfoTree) : nullptr;
    if (!item || !IsFileNode(NodeInfoIndex(item)))
        return {};
    const std::string text = TreeViewGetItemTextA(gNodeInfoTree, item);
    const std::size_t colon = text.find(':');
    return colon == std::string::npos ? std::string() : text.substr(colon + 1);
}

// The texture item of the selection: a root with children, or the parent of a child.
HTREEITEM SelectedTextureItem()
{
    HTREEITEM item = gResourceTree ? TreeViewGetSelection(gResourceTree) : nullptr;
    if (!item)
        return nullptr;
    // A child always yields its parent; a root counts only when it has children, otherwise the
    // result is null.
    if (HTREEITEM parent = TreeViewGetParent(gResourceTree, item))
        return parent;
    return TreeViewGetChild(gResourceTree, item) ? item : nullptr;
}

const NifTextureEntry* EntryOfItem(HTREEITEM item)
{
    // Item params are 1-based indices into gNifTextureEntries; a null item, param 0 or an index
    // past the end gives null.
    const LPARAM k = item ? TreeViewGetItemParam(gResourceTree, item) : 0;
    return k >= 1 && std::size_t(k) <= gNifTextureEntries.size() ? &gNifTextureEntries[std::size_t(k - 1)] : nullptr;
}

// The tip of an archive texture's child "<archive>:<size>": what its number is.
bool FillTextureTip(NMTVGETINFOTIPW& tip)
{
    // A tip is made only for children of textures that have no loose path. A root has no parent
    // and so no entry; returning false leaves the tip to the next procedure.
    const NifTextureEntry* entry = EntryOfItem(TreeViewGetParent(gResourceTree, tip.hItem));
    if (!entry || !entry->GetLoosePath().empty() || !tip.pszText || tip.cchTextMax < 1)
        return false;
    const std::string text = TreeViewGetItemTextA(gResourceTree, tip.hItem);
    // The number is taken after the last colon, so colons earlier in the archive name do not cut
    // it.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    // The label and the unit are each picked by ChooseUiTextWide from its two given forms, with
    // the stored number placed between them.
    const std::wstring shown =
        ChooseUiTextWide("Size stored in the archive (packed): ",
                         "\xd4\xda\xb5\xb5\xb0\xb8\xd6\xd0\xb4\xe6\xb4\xa2\xa3\xa8\xd1\xb9\xcb\xf5\xba\xf3\xa3\xa9\xb5\xc4\xb4"
                         "\xf3\xd0\xa1\xa3\xba")
            .WStr() +
        Sys(text.substr(colon + 1)).WStr() + ChooseUiTextWide(" bytes", "\x20\xd7\xd6\xbd\xda").WStr();
    // The copy is cut to fit cchTextMax characters, terminator included.
    lstrcpynW(tip.pszText, shown.c_str(), tip.cchTextMax);
    return true;
}

void SetEnabled(HMENU menu, int id, bool enabled)
{
    EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

} // namespace

void OnResourceListSelectionChanged()
{
    const int row = SelectedResourceRow();
    // With no row selected, the separator and the texture tree are hidden and the tree is emptied
    // before the page is laid out again.
    if (row < 0) {
        ShowWindow(gForm.ResourceSeparator, SW_HIDE);
        if (gResourceTree)
            ShowWindow(gResourceTree, SW_HIDE);
        ClearResourceTree();
        LayoutResourcesPage();
        return;
    }
    const std::string path = ResourceCell(row, kPath);
    // Only NIF rows fill the texture tree; the list path is relative to the meshes folder, hence
    // the prefix, and the Info column tells LoadNifResource where the file came from.
    if (KindOf(path) == "nif")
        LoadNifResource("meshes\\" + path, ResourceCell(row, kInfo), -1, 0);
    else
        ClearResourceTree();
    // A mesh without textures leaves the tree empty, and an empty tree is hidden as well.
    if (gResourceTree && TreeView_GetCount(gResourceTree) == 0)
        ShowWindow(gResourceTree, SW_HIDE);
    LayoutResourcesPage();
}

void OnResourceListHeaderClick(int column)
{
    // A click on the same column reverses the order; a new column keeps the current direction.
    if (column == gResourceListSortColumn)
        gResourceListSortBit = !gResourceListSortBit;
    else
        gResourceListSortColumn = column;
    ListViewSortByColumn(gForm.ResourceList, column, kSortText, !gResourceListSortBit);
}

void OnResourceListRightClick()
{
    const int row = SelectedResourceRow();
    HMENU menu = MainMenuHandle(MainMenu::ResourceList);
    if (row < 0 || !menu)
        return;
    const std::string source = ResourceCell(row, kInfo);
    // The Info column gives the file's source: "Alone", an archive name, or "Null" for a file
    // found nowhere; only loose and archive sources can be opened or exported.
    const bool opens = source == "Alone" || EndsWithNoCase(source, ".bsa") || EndsWithNoCase(source, ".ba2");
    SetEnabled(menu, kMenuResourceOpenFile, opens);
    SetEnabled(menu, kMenuResourceOpenFolder, opens);
    SetEnabled(menu, kMenuResourceCopyFormId, true);
    SetEnabled(menu, kMenuResourceCopyEditorId, true);
    SetEnabled(menu, kMenuResourceCopyRelativePath, true);
    // A file found nowhere has no absolute path.
    SetEnabled(menu, kMenuResourceCopyAbsolutePath, source != "Null");
    // Picks the one export entry that fits the row's kind; sounds get their own entry only when an
    // "xwm" tool is set, otherwise the plain Export File entry. When the row cannot be opened, no
    // export entry is shown.
    int shown = 0;
    if (opens) {
        const std::string kind = KindOf(ResourceCell(row, kPath));
        if (kind == "nif")
            shown = kMenuResourceExportNifMenu;
        else if (kind == "dds")
            shown = kMenuResourceExportTextureMenu;
        else if ((kind == "wav" || kind == "xwm") && !FindExternalTool("xwm").IsEmptyStorage())
            shown = kMenuResourceExportSoundMenu;
        else
            shown = kMenuResourceExportFile;
    }
    // All export entries leave the menu and at most one returns for the pop-up. Afterwards that
    // one is removed again before all four go back, so none appears twice and captions can again
    // be set by id.
    const std::vector<MenuEntry> entries = TakeExportEntries(menu);
    if (shown != 0)
        PutExportEntries(menu, entries, shown);
    const int id = gAssetDialogs.PopupMenu(menu, CursorPoint());
    TakeExportEntries(menu);
    PutExportEntries(menu, entries, 0);
    // The command runs only after the menu is whole again.
    if (id != 0)
        RunMenuCommand(id);
}

// Action 1 opens the selected tree texture in the viewer and action 2 exports it in format. Either
// one first needs the texture as a file: its loose copy, or one written out of its archive.
// Returns the path used, or empty after reporting a failure.
std::string OpenTreeResource(int action, std::string_view format)
{
    HWND tree = gResourceTree;
    HTREEITEM selected = tree ? TreeViewGetSelection(tree) : nullptr;
    if (!selected)
        return {};
    HTREEITEM node = nullptr;
    LPARAM k = 0;
    // A selected child is an archive item of its parent texture; a selected root stands for its
    // first child.
    if (HTREEITEM parent = TreeViewGetParent(tree, selected)) {
        node = selected;
        k = TreeViewGetItemParam(tree, parent);
    } else {
        node = TreeViewGetChild(tree, selected);
        k = TreeViewGetItemParam(tree, selected);
    }
    // k is the texture's index into gNifTextureEntries and j the child's item index inside that
    // entry; both are 1-based.
    const LPARAM j = node ? TreeViewGetItemParam(tree, node) : 0;
    if (!node || k < 1 || j < 1 || std::size_t(k) > gNifTextureEntries.size())
        return {};
    const NifTextureEntry& entry = gNifTextureEntries[std::size_t(k - 1)];
    std::string result;
    std::wstring why;
    // A loose file that exists on disk is used before any archive copy.
    if (IsFile(entry.GetLoosePath())) {
        result = entry.GetLoosePath();
    } else {
        const std::string text = TreeViewGetItemTextA(tree, node);
        const std::size_t colon = text.find(':');
        // The child's text begins with the archive name before its first colon; only BSA and BA2
        // archives can be extracted from.
        const std::string archive = colon == std::string::npos ? std::string() : text.substr(0, colon);
        const std::string kind = KindOf(archive);
        std::string stored = entry.GetArchivePath();
        // Separators are turned into backslashes before the name is joined under a game folder.
        for (char& c : stored)
            if (c == '/')
                c = '\\';
        std::optional<std::string> target;
        // Export always extracts into the game's temp folder. For viewing, gExportDdsMode 0 uses
        // the temp folder and 1 the Data folder, while any other mode leaves the target empty.
        if (action == 2 || gExportDdsMode == 0)
            target = JoinInsideFolder(AtCurrentGame(gGameTempFolders), stored);
        else if (gExportDdsMode == 1)
            target = JoinInsideFolder(AtCurrentGame(gDataFolders), stored);
        if ((kind == "bsa" || kind == "ba2") && entry.HasItem(int(j))) {
            if (!target) {
                // With no target, the reason depends only on the mode: in modes 0 and 1 the join
                // was refused, otherwise extraction is off.
                why = AssetUiText(gExportDdsMode == 1 || gExportDdsMode == 0 ? AssetText::NameLeavesFolder
                                                                             : AssetText::TextureExtractionOff);
            } else if (IsFile(*target) && (action == 2 || gExportDdsMode == 1)) {
                // For export, or in Data folder mode, a file already at the target is reused as it
                // is; in temp mode 0, viewing writes it again from the archive.
                result = *target;  // a Data folder file is never replaced
            } else if (WriteFileCreatingFolders(WidePathOf(*target), entry.GetItem(int(j)))) {
                result = *target;
            } else {
                why = AssetUiText(AssetText::CannotWrite, {Reason(*target)});
            }
        } else {
            why = NotFound();
        }
    }
    // Failures name the texture's path in its archive, not the extracted file.
    const std::string name = entry.GetArchivePath();
    if (result.empty()) {
        Fail(name, why);
        return {};
    }
    if (action == 1) {
        StartViewer("dds", result);
    } else if (action == 2) {
        WideText chosen;
        if (!AskExportName(std::string(format), StripExtension(FileNameOfPath(result)) + "." + Lower(format), chosen))
            return result;
        // "DDS" is matched case-sensitively, as kFormats passes it, and is copied byte for byte;
        // every other format goes through ConvertTexture.
        if (format == "DDS") {
            const std::vector<std::uint8_t> bytes = ReadFileBytesWide(WidePathOf(result));
            if (bytes.empty())
                Fail(result, AssetUiText(AssetText::TextureUnreadable));
            else
                WriteExport(chosen, bytes);
        } else {
            ConvertTexture(WidePathOf(result), Sys(format), chosen);  // reports its own failure
        }
    }
    return result;
}

void OnResourceTreeDoubleClick() { OpenTreeResource(1); }

void OnResourceTreeRightClick()
{
    HWND tree = gResourceTree;
    HMENU menu = MainMenuHandle(MainMenu::ResourceTree);
    if (!tree || !menu)
        return;
    SelectItemUnderCursor(tree);
    HTREEITEM item = TreeViewGetSelection(tree);
    if (!item)
        return;
    // Open, Open Folder and Export act on a texture root with children; Copy Absolute Path needs a
    // child, since it reads the parent's entry.
    const bool isChild = TreeViewGetParent(tree, item) != nullptr;
    const bool rootWithChildren = !isChild && TreeViewGetChild(tree, item) != nullptr;
    for (int id : {int(kMenuTreeOpenTexture), int(kMenuTreeOpenTextureFolder), int(kMenuTreeExportTextures)})
        SetEnabled(menu, id, rootWithChildren);
    // Its command copies only from a child item.
    SetEnabled(menu, kMenuTreeCopyAbsolutePath, isChild);
    PopUp(menu);
}

void OnNodeInfoTreeDoubleClick()
{
    HTREEITEM item = gNodeInfoTree ? TreeViewGetSelection(gNodeInfoTree) : nullptr;
    const int k = item ? NodeInfoIndex(item) : 0;
    // Any node listed in gNodeInfoItems passes this check; OpenNodeInfoFile then returns early
    // unless the node names a file.
    if (k >= 1 && std::size_t(k) <= gNodeInfoColours.size())
        OpenNodeInfoFile();
}

void OpenNodeInfoFile()
{
    const std::string value = SelectedNodeValue();
    if (value.empty())
        return;
    // Here both flags of FindGameAsset are true, unlike OpenNodeInfoFolder, which passes false for
    // both and then searches the archives itself.
    GameAsset asset = FindGameAsset(value, true, true);
    if (asset.found) {
        OpenFileByKind(asset.path, Lower(asset.extension), false);
        return;
    }
    // A failed search reports its message; a plain miss goes on to the archive hint.
    if (!asset.status.Ok()) {
        Fail(value, Reason(asset.status.message));
        return;
    }
    static const std::array<std::string_view, 6> kAsked = {"dds", "nif", "xwm", "wav", "mp3", "ogg"};
    // The hint is offered only for texture, mesh and sound kinds, and only until the user has
    // turned it off.
    if (gArchiveHintSuppressed || std::find(kAsked.begin(), kAsked.end(), KindOf(value)) == kAsked.end())
        return;
    const int answer = gAssetDialogs.Message(
        MultiByteToWideText("\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xA3\xAC\xCB\xFC\xBF\xC9"
                            "\xC4\xDC\xCA\xC7\xD4\xDA\xC4\xB3\xB8\xF6\xCE\xB4\xB1\xBB\xBC\xD3\xD4\xD8\xB5\xC4" "BSA"
                            "\xCE\xC4\xBC\xFE\xD6\xD0\xA1\xA3\r\n\r\n\xCA\xC7 = \xB2\xE9\xBF\xB4\xD2\xD1\xBC\xD3\xD4"
                            "\xD8\xB5\xC4" "BSA" "\xC1\xD0\xB1\xED\xA1\xA3\r\n\xB7\xF1 = \xB2\xBB\xD4\xD9\xB3\xF6"
                            "\xCF\xD6\xCF\xE0\xCD\xAC\xB5\xC4\xCC\xE1\xCA\xBE\xA1\xA3",
                            936),
        MB_YESNOCANCEL | MB_ICONQUESTION, MultiByteToWideText("\xCC\xE1\xCA\xBE\xA3\xA1", 936));
    // One answer opens the loaded archives window and another sets gArchiveHintSuppressed so the
    // question is not asked again; any other answer does nothing.
    if (answer == IDYES - 1)
        ShowLoadedArchivesWindow();
    else if (answer == IDNO - 1)
        gArchiveHintSuppressed = true;
}

void OpenNodeInfoFolder()
{
    const std::string value = SelectedNodeValue();
    if (value.empty())
        return;
    GameAsset loose = FindGameAsset(value, false, false);
    if (loose.found) {
        OpenFileByKind(loose.path, Lower(loose.extension), true);
        return;
    }
    ArchiveSet* set = CurrentArchiveSet();
    if (!set)
        return;
    // Fallout4 is searched in BA2 archives, every other game in BSA archives.
    const int kind = gCurrentGameId == "Fallout4" ? kArchiveBa2 : kArchiveBsa;
    ArchiveLookup hit;
    // A non-zero result means the entry was found; hit then holds the archive path and the entry's
    // full name for the browser.
    std::int32_t found = set->ExtractByPath(kind, value, true, EntryData::None, hit);
    const std::string ext = KindOf(value);
    // A sound missing under its own name is tried once more under AlternateSoundName's name, when
    // that name is not empty.
    if (!found && (ext == "wav" || ext == "xwm" || ext == "mp3" || ext == "ogg")) {
        const std::string other = AlternateSoundName(value, ext, gCurrentGameId);
        if (!other.empty())
            found = set->ExtractByPath(kind, other, true, EntryData::None, hit);
    }
    if (found)
        BrowseArchive(hit.archivePath, hit.fullName, false);
}

void OnNodeInfoTreeRightClick()
{
    HMENU menu = MainMenuHandle(MainMenu::NodeInfoTree);
    if (!gNodeInfoTree || !menu)
        return;
    SelectItemUnderCursor(gNodeInfoTree);
    HTREEITEM item = TreeViewGetSelection(gNodeInfoTree);
    const bool file = item && IsFileNode(NodeInfoIndex(item));
    SetEnabled(menu, kMenuNodeOpenFile, file);
    SetEnabled(menu, kMenuNodeOpenFolder, file);
    PopUp(menu);
}

void OpenFileByKind(const std::string& file, const std::string& kind, bool select)
{
    // With select set, any kind is shown selected in Explorer. Otherwise meshes go to the nif
    // viewer, sounds to PlayMusicFile and known image kinds to the dds viewer; any other kind does
    // nothing.
    if (select) {
        std::wstring reason;
        if (!StartExplorer(WidePathOf(file), true, &reason))
            Fail(file, reason);
        return;
    }
    if (kind == "nif") {
        StartViewer("nif", file);
    } else if (kind == "xwm" || kind == "wav" || kind == "mp3" || kind == "ogg") {
        // When playing fails, only xwm falls back to having Explorer open the file; the other
        // sound kinds get no further action here.
        if (!PlayMusicFile(WidePathOf(file), Sys(kind)) && kind == "xwm") {
            std::wstring reason;
            if (!StartExplorer(WidePathOf(file), false, &reason))
                Fail(file, reason);
        }
    } else {
        static const std::array<std::string_view, 9> kImages = {"dds", "bmp", "jpg", "png", "tga",
                                                                 "ppm", "dib", "hdr", "pfm"};
        if (std::find(kImages.begin(), kImages.end(), kind) != kImages.end())
            StartViewer("dds", file);
    }
}

void OpenResourceFile()
{
    const int row = SelectedResourceRow();
    if (row < 0)
        return;
    const std::string path = ResourceCell(row, kPath);
    // Meshes are extracted by LoadNifResource with the current NIF and DDS export modes. No file
    // with an empty reason means mesh extraction is off.
    if (KindOf(path) == "nif") {
        std::wstring reason;
        const std::string mesh = LoadNifResource("meshes\\" + path, ResourceCell(row, kInfo), gExportNifMode,
                                                 gExportDdsMode, nullptr, &reason);
        if (IsFile(mesh))
            StartViewer("nif", mesh);
        else
            Fail(path, reason.empty() ? AssetUiText(AssetText::MeshExtractionOff) : reason);
        return;
    }
    GameAsset asset = FindGameAsset(path, true, true);
    if (asset.found)
        OpenFileByKind(asset.path, Lower(asset.extension), false);
    else
        Fail(path, asset.status.Ok() ? NotFound() : Reason(asset.status.message));
}

void OpenResourceFolder()
{
    const int row = SelectedResourceRow();
    if (row < 0)
        return;
    const std::string path = ResourceCell(row, kPath);
    const std::string source = ResourceCell(row, kInfo);
    const std::string kind = KindOf(path);
    // The loose copy is tried first; in the archive the entry name gets "meshes\" for NIFs and
    // "Textures\" for DDS files, and other kinds keep the list path.
    const std::string loose = gPathResolver.Resolve(path, true);
    const std::string entry = kind == "nif" ? "meshes\\" + path : kind == "dds" ? "Textures\\" + path : path;
    if (IsFile(loose)) {
        OpenFileByKind(loose, kind, true);
        return;
    }
    // When no loose file exists and the source is no archive ("Alone" or "Null"), nothing happens.
    if (EndsWithNoCase(source, ".bsa") || EndsWithNoCase(source, ".ba2")) {
        const std::string archive = gPathResolver.Resolve(source, false);
        if (IsFile(archive))
            BrowseArchive(archive, entry, false);
        else
            Fail(source, AssetUiText(AssetText::ArchiveFileNotFound));
    }
}

void TryOpenRecordResource()
{
    // A record must be selected in the detail list. Rows whose Site names "Male" or "Female" are
    // preferred by gGenderPreference (1 prefers Male, anything else Female), falling back to the
    // other; rows found nowhere are skipped.
    HWND records = DetailRecordList();
    HWND list = gForm.ResourceList;
    if (!records || !list || SendMessageW(records, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) < 0)
        return;
    int male = -1;
    int female = -1;
    const int rows = ListViewGetItemCount(list);
    for (int r = 0; r < rows; ++r) {
        if (ResourceCell(r, kInfo) == "Null")
            continue;
        const std::string site = ResourceCell(r, kSite);
        // Only the first matching row of each kind is kept.
        if (male < 0 && site.find("Male") != std::string::npos)
            male = r;
        if (female < 0 && site.find("Female") != std::string::npos)
            female = r;
    }
    int chosen = gGenderPreference == 1 ? male : female;
    if (chosen < 0)
        chosen = gGenderPreference == 1 ? female : male;
    if (chosen >= 0) {
        SelectResourceRow(chosen);
        OpenResourceFile();
    } else {
        // With no gendered row, the first row that FindGameAsset finds is selected and opened.
        bool opened = false;
        for (int r = 0; r < rows && !opened; ++r) {
            if (ResourceCell(r, kInfo) == "Null")
                continue;
            GameAsset asset = FindGameAsset(ResourceCell(r, kPath), true, true);
            if (!asset.found)
                continue;
            SelectResourceRow(r);
            OpenFileByKind(asset.path, Lower(asset.extension), false);
            opened = true;
        }
        // Nothing of the record could be opened: say so for its first file found nowhere.
        if (!opened && rows > 0) {
            // Picks the first "Null" row, or row 0 when there is none: with rows Alone, Null, Null
            // the second row is selected and reported.
            int missing = 0;
            while (missing < rows && ResourceCell(missing, kInfo) != "Null")
                ++missing;
            if (missing == rows)
                missing = 0;
            SelectResourceRow(missing);
            Fail(ResourceCell(missing, kPath), NotFound());
        }
    }
    CheckRecordAction(kMenuTryToOpen);
    // Switches to the resources page only when a row is selected and another page is showing;
    // OnDetailTabChanged is called directly, since setting the tab from code sends no change
    // notification.
    if (SelectedResourceRow() >= 0 && gForm.DetailTabs && TabCtrl_GetCurSel(gForm.DetailTabs) != kPageResources) {
        TabCtrl_SetCurSel(gForm.DetailTabs, kPageResources);
        OnDetailTabChanged();
    }
}

// path is either an existing file or a resource-list path relative to its game folder. An empty
// format keeps the file's own kind. nifMode -1 writes the mesh alone, while other values are
// passed to ExportNifTextures for the mesh's textures.
void ExportResourceFile(const std::string& path, const std::string& format, int nifMode)
{
    std::string source;
    std::string kind = KindOf(path);
    if (IsFile(path)) {
        source = path;
    } else {
        // Relative list paths get the mesh or texture folder prefix before the search, and the
        // found file's extension then sets the kind.
        const std::string relative = kind == "nif" ? "meshes\\" + path : kind == "dds" ? "textures\\" + path : path;
        GameAsset asset = FindGameAsset(relative, true, true);
        if (!asset.found) {
            Fail(path, asset.status.Ok() ? NotFound() : Reason(asset.status.message));
            return;
        }
        source = asset.path;
        kind = Lower(asset.extension);
    }
    const std::string fileName = FileNameOfPath(source);
    WideText chosen;
    // Without a format, the filter and the name keep the source's own kind and file name. With
    // one, the name takes the format's extension: "helm.dds" exported as "PNG" suggests
    // "helm.png".
    if (!AskExportName(format.empty() ? kind : format,
                       format.empty() ? fileName : StripExtension(fileName) + "." + Lower(format), chosen))
        return;
    const std::string target = Lower(format);
    // The file is read only after the dialog is accepted, and an empty read counts as unreadable.
    const std::vector<std::uint8_t> bytes = ReadFileBytesWide(WidePathOf(source));
    if (bytes.empty()) {
        Fail(source, AssetUiText(AssetText::FileEmptyOrUnreadable));
        return;
    }
    std::wstring reason;
    // DDS to any other image format goes through ConvertTexture; a "DDS" export of a DDS lowers to
    // "dds" and falls through to the plain copy below.
    if (kind == "dds" && !format.empty() && target != "dds") {
        ConvertTexture(WidePathOf(source), Sys(format), chosen);  // reports its own failure
    } else if ((kind == "xwm" && target == "wav") || (kind == "wav" && target == "xwm")) {
        // A failed wav/xwm conversion is reported only when it returned a reason.
        if (!EncodeXwma(WidePathOf(source), chosen, &reason) && !reason.empty())
            ReportToolFailure(chosen, reason);
    } else if (kind == "nif") {
        // The mesh always gets a .nif name. Its textures come from gNifTextureEntries, the entries
        // of the NIF last loaded into the tree, and are written into the mesh's folder.
        const WideText mesh = WideText::FromWide(WithExtension(chosen.WStr(), "nif"), true);
        if (WriteExport(mesh, bytes) && nifMode != -1) {
            const std::string folder = ParentFolder(Narrow(mesh));
            const std::vector<TextureNotWritten> missing = ExportNifTextures(gNifTextureEntries, nifMode, folder);
            if (!missing.empty())
                ReportTexturesNotWritten(mesh, gNifTextureEntries.size(), missing);
        }
    } else if (kind == "dds" || kind == "xwm" || kind == "wav") {
        WriteExport(chosen, bytes);
    } else {
        // Any other kind is copied as is, under the chosen name with the source's own extension.
        WriteExport(WideText::FromWide(WithExtension(chosen.WStr(), kind), true), bytes);
    }
}

namespace {

LRESULT AssetMainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Only WM_NOTIFY from the three controls is handled. LVN_ITEMCHANGED, tip requests that
    // FillTextureTip declines and all other codes still reach gNextMainWindowProc.
    if (msg == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        HWND from = header->hwndFrom;
        if (from && from == gForm.ResourceList) {
            switch (header->code) {
            case LVN_ITEMCHANGED: {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lp);
                // Acts only when the selected bit itself changed, so focus-only changes do not
                // reload the tree; selecting and deselecting both do.
                if ((change->uChanged & LVIF_STATE) && ((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
                    OnResourceListSelectionChanged();
                break;
            }
            case LVN_COLUMNCLICK: OnResourceListHeaderClick(reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem); return 0;
            case NM_RCLICK: OnResourceListRightClick(); return 1;  // one pop-up per right click
            case NM_DBLCLK:
                if (SelectedResourceRow() >= 0)
                    OpenResourceFile();
                return 0;
            default: break;
            }
        } else if (from && from == gResourceTree) {
            // Returns 0 once the tip is filled; otherwise the request goes on to the next
            // procedure.
            if (header->code == TVN_GETINFOTIPW && FillTextureTip(*reinterpret_cast<NMTVGETINFOTIPW*>(lp)))
                return 0;
            if (header->code == NM_DBLCLK) {
                OnResourceTreeDoubleClick();
                // Returning 1 marks the click as handled, as for the right clicks below.
                return 1;
            }
            if (header->code == NM_RCLICK) {
                OnResourceTreeRightClick();
                return 1;
            }
        } else if (from && from == gNodeInfoTree) {
            if (header->code == NM_DBLCLK) {
                OnNodeInfoTreeDoubleClick();
                return 1;
            }
            if (header->code == NM_RCLICK) {
                OnNodeInfoTreeRightClick();
                return 1;
            }
        }
    }
    return gNextMainWindowProc(hwnd, msg, wp, lp);
}

std::string SelectedPath()
{
    const int row = SelectedResourceRow();
    return row < 0 ? std::string() : ResourceCell(row, kPath);
}

void ExportSelected(const std::string& format, int nifMode)
{
    const std::string path = SelectedPath();
    if (!path.empty())
        ExportResourceFile(path, format, nifMode);
}

} // namespace

void InstallResourceActions()
{
    using Proc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
    // target<Proc> is null when the seam holds anything but a plain function pointer; then it is
    // wrapped as well. Checking for AssetMainWindowProc stops a second call from chaining the
    // procedure to itself, which would recurse without end.
    const Proc* current = gSeams.MainWindowProc.target<Proc>();
    if (!current || *current != AssetMainWindowProc) {
        gNextMainWindowProc = gSeams.MainWindowProc;
        gSeams.MainWindowProc = AssetMainWindowProc;
    }
    // The detail panel reaches TryOpenRecordResource through this seam.
    gSeams.TryOpenRecordResource = TryOpenRecordResource;

    SetMenuCommand(kMenuResourceOpenFile, OpenResourceFile);
    SetMenuCommand(kMenuResourceOpenFolder, OpenResourceFolder);
    // The plain Export File entry and the NIF relative entry both pass mode 0; the "only" entry
    // passes -1 and the beside entry 1.
    SetMenuCommand(kMenuResourceExportFile, [] { ExportSelected("", 0); });
    SetMenuCommand(kMenuResourceExportNifOnly, [] { ExportSelected("", -1); });
    SetMenuCommand(kMenuResourceExportNifRelative, [] { ExportSelected("", 0); });
    SetMenuCommand(kMenuResourceExportNifBeside, [] { ExportSelected("", 1); });
    SetMenuCommand(kMenuResourceExportWav, [] { ExportSelected("wav", 0); });
    SetMenuCommand(kMenuResourceExportXwm, [] { ExportSelected("xwm", 0); });
    struct Format {
        int listId, treeId;
        const char* name;
    };
    // Each image format binds two commands: the list one exports the selected row, the tree one
    // extracts the selected texture and exports it through OpenTreeResource action 2.
    static constexpr Format kFormats[] = {
        {kMenuResourceExportDds, kMenuTreeExportDds, "DDS"}, {kMenuResourceExportBmp, kMenuTreeExportBmp, "BMP"},
        {kMenuResourceExportPng, kMenuTreeExportPng, "PNG"}, {kMenuResourceExportJpg, kMenuTreeExportJpg, "JPG"},
        {kMenuResourceExportTga, kMenuTreeExportTga, "TGA"}, {kMenuResourceExportHdr, kMenuTreeExportHdr, "HDR"},
        {kMenuResourceExportPfm, kMenuTreeExportPfm, "PFM"},
    };
    for (const Format& f : kFormats) {
        const std::string name = f.name;
        // Each lambda captures its own std::string copy of the name.
        SetMenuCommand(f.listId, [name] { ExportSelected(name, 0); });
        SetMenuCommand(f.treeId, [name] { OpenTreeResource(2, name); });
    }
    for (auto [id, column] : {std::pair{kMenuResourceCopyFormId, kFormId}, std::pair{kMenuResourceCopyEditorId, kEditorId},
                              std::pair{kMenuResourceCopyRelativePath, kPath}})
        SetMenuCommand(id, [column] {
            if (const int row = SelectedResourceRow(); row >= 0)
                CopyText(ResourceCell(row, column));
        });
    // Where the file really is: the loose file, or the archive's path and the entry in it.
    SetMenuCommand(kMenuResourceCopyAbsolutePath, [] {
        const std::string path = SelectedPath();
        if (path.empty())
            return;
        // An empty place text means the file was found neither loose nor in an archive.
        if (const std::string place = AssetPlaceText(LocateAsset(path)); !place.empty())
            CopyText(place);
        else
            Fail(path, NotFound());
    });
    SetMenuCommand(kMenuTreeOpenTexture, [] { OpenTreeResource(1); });
    SetMenuCommand(kMenuTreeOpenTextureFolder, [] {
        // SelectedTextureItem gives the root, so this works from a root or a child. A loose
        // texture is shown in Explorer; otherwise its archive is opened through the shell on the
        // root's text.
        HTREEITEM item = SelectedTextureItem();
        const NifTextureEntry* entry = EntryOfItem(item);
        if (!entry)
            return;
        if (IsFile(entry->GetLoosePath()))
            OpenFileByKind(entry->GetLoosePath(), "dds", true);
        else if (IsFile(entry->GetArchiveName()))
            BrowseArchive(entry->GetArchiveName(), TreeViewGetItemTextA(gResourceTree, item), true);
    });
    SetMenuCommand(kMenuTreeCopyRelativePath, [] {
        if (HTREEITEM item = SelectedTextureItem())
            CopyText(TreeViewGetItemTextA(gResourceTree, item));
    });
    SetMenuCommand(kMenuTreeCopyAbsolutePath, [] {
        // Only a selected child has a parent; for a root, EntryOfItem returns null and nothing is
        // copied.
        HTREEITEM selected = gResourceTree ? TreeViewGetSelection(gResourceTree) : nullptr;
        HTREEITEM parent = selected ? TreeViewGetParent(gResourceTree, selected) : nullptr;
        const NifTextureEntry* entry = EntryOfItem(parent);
        if (!entry)
            return;
        // Where the texture really is, as the resource list gives it: the loose file, or the
        // archive's path and the entry's path inside it.
        AssetPlace place;
        place.loosePath = entry->GetLoosePath();
        place.archivePath = entry->GetArchiveName();
        place.entryName = entry->GetArchivePath();
        if (const std::string text = AssetPlaceText(place); !text.empty())
            CopyText(text);
        else
            Fail(entry->GetArchivePath(), NotFound());
    });
    SetMenuCommand(kMenuNodeOpenFile, OpenNodeInfoFile);
    SetMenuCommand(kMenuNodeOpenFolder, OpenNodeInfoFolder);
}
