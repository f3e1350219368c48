/*
 * Runs one main window for browsing a BA2 archive and exporting its entries. Create registers the
 * single instance globally so the window procedure thunk and the tree's subclass procedure can
 * reach it, then Compose builds the toolbar, the owner-data list and the lazily filled tree.
 * OpenArchive reads a file into spare_ and swaps it into reader_ only on success; the list then
 * draws rows on demand from reader_, and the tree takes its folders from EntryTreeLevels. Opening
 * and exporting write extracted bytes to disk and collect failures, which are shown through the
 * replaceable calls in options_.seams.
 */
#include "Ba2BrowserWindow.h"

#include "Ba2BrowserModel.h"
#include "Ba2BrowserText.h"
#include "res/KestrinResources.h"
#include "core/files/FileIo.h"
#include "core/files/FileSearch.h"
#include "core/files/OutsideAddresses.h"
#include "core/files/Registry.h"
#include "core/files/SystemServices.h"
#include "core/files/FileInfo.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/ModalWindow.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/SelectionDrawing.h"
#include "core/ui/Toolbar.h"
#include "core/ui/TreeView.h"
#include "core/ui/UiResources.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/archive/ExtractTarget.h"

#include <shellapi.h>
#include <windowsx.h>

#include <array>
#include <filesystem>
#include <utility>

namespace {

// The one window that receives messages; Create sets it and the destructor clears it.
Ba2BrowserWindow* gBa2BrowserInstance = nullptr;

constexpr wchar_t kClassName[] = L"Kestrin_Ruvan_1.2";
// For example, 13 names list the first 10 and then a line of "...".
constexpr std::size_t kNamesInReport = 10;

WideText Wide(std::u16string_view s) { return WideText(s); }

// An empty path, such as one from a cancelled folder chooser, and a path whose attributes cannot
// be read both count as no directory.
bool IsDirectoryW(std::u16string_view path)
{
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(WideText(path).WStr().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CreateFolders(std::u16string_view path)
{
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing.
    std::filesystem::create_directories(ToFsPath(WideText(path)), ec);  // a failure shows in the write
}

// Only a backslash splits the path, so "C:\a\b.ba2" gives "C:\a", and a path with no backslash
// gives an empty string.
std::u16string ParentOf(std::u16string_view path)
{
    const auto slash = path.rfind(u'\\');
    return std::u16string(slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash));
}

std::u16string Decimal(std::uint64_t v) { return Int64ToDecimalWide(v, false, 0, false, true).Str(); }

// The children are collected before any caller recurses into them. If the lookup of the first
// child goes through TVM_GETNEXTITEM with TVGN_CHILD, the subclass fills an unopened folder first.
std::vector<HTREEITEM> TreeChildren(HWND tree, HTREEITEM item)
{
    std::vector<HTREEITEM> children;
    for (HTREEITEM c = TreeViewGetChild(tree, item); c; c = TreeView_GetNextSibling(tree, c))
        children.push_back(c);
    return children;
}

// Only messages whose window equals the instance's Handle() go to WindowProc. Any message that
// arrives before the instance knows its handle goes to the default main window procedure.
LRESULT CALLBACK Ba2BrowserWindowProcThunk(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    if (gBa2BrowserInstance && gBa2BrowserInstance->Handle() == window)
        return gBa2BrowserInstance->WindowProc(window, message, wp, lp);
    return HoverTrackingMainWindowProc(window, message, wp, lp);
}

// A missing or unloadable resource gives an empty icon instead of failing.
UniqueIcon IconResource(int id)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return {};
    return IconFromIcoBytes(std::span(static_cast<const std::uint8_t*>(bytes), SizeofResource(module, found)));
}

// Image is an index into toolbarImages_; see kToolbarIcons for the order.
struct ToolbarButtonRow {
    int id;  // 0 for a separator
    int image;
    BYTE style;
    BYTE state;
};
// Style 0x56 puts the two view buttons in one check group; 0x80 gives the language button
// its drop-down; 1095 shows its text as a tool tip only; 1099 is the hidden export counter.
constexpr ToolbarButtonRow kToolbarButtons[] = {
    {0, 0, 0, 0},
    {kCommandOpen, 0, 0x50, TBSTATE_ENABLED},
    {0, 0, 0, 0},
    {kCommandListView, 1, 0x56, TBSTATE_ENABLED | TBSTATE_CHECKED},
    {kCommandTreeView, 2, 0x56, TBSTATE_ENABLED},
    {0, 0, 0, 0},
    {kCommandExportSelected, 3, 0x50, TBSTATE_ENABLED},
    {kCommandExportAll, 4, 0x50, TBSTATE_ENABLED},
    {0, 0, 0, 0},
    {kCommandLanguage, 5, 0xD0, TBSTATE_ENABLED},
    {0, 0, 0, 0},
    {kCommandLink, 6, 0x10, TBSTATE_ENABLED},
    {kCommandCounter, 7, 0x50, TBSTATE_HIDDEN},
};
// The buttons whose text follows the language, in the order they are re-applied.
constexpr int kLanguageButtons[] = {kCommandOpen, kCommandListView, kCommandTreeView, kCommandExportSelected,
                                    kCommandExportAll, kCommandLanguage};
// The icons are added in this order in Compose, so a position here is the image number that
// kToolbarButtons uses, from 0 to 7.
constexpr int kToolbarIcons[] = {IDR_ICON_OPEN, IDR_ICON_LIST, IDR_ICON_TREE, IDR_ICON_EXPORT_SELECTED,
                                 IDR_ICON_EXPORT_ALL, IDR_ICON_LANGUAGE, IDR_ICON_LINK, IDR_ICON_COUNTER};

// The starting width and alignment of each list column; LayOut recomputes the width of the path
// column.
struct ListColumnRow {
    int width;
    int format;
};
// There must be exactly kColumnCount rows, because ApplyLanguage indexes this array by column.
constexpr std::array<ListColumnRow, kColumnCount> kListColumns = {{
    {500, LVCFMT_LEFT},
    {80, LVCFMT_LEFT},
    {60, LVCFMT_CENTER},
    {80, LVCFMT_CENTER},
    {60, LVCFMT_RIGHT},
}};

// The local copy keeps the text alive for the synchronous SendMessageW. The showWhileFocused flag
// decides whether the cue stays visible while the box has focus.
void SetCueBanner(HWND edit, const WideText& text, bool showWhileFocused)
{
    const std::wstring copy = text.WStr();
    SendMessageW(edit, EM_SETCUEBANNER, showWhileFocused, reinterpret_cast<LPARAM>(copy.c_str()));
}

void SetListColumnText(HWND list, int column, const WideText& text, int format)
{
    // pszText is not const, so the text is copied into a buffer that stays alive for the duration
    // of the call.
    std::wstring copy = text.WStr();
    LVCOLUMNW info{};
    // The format goes with the text: a header item given a text alone may fall back to the
    // left.
    info.mask = LVCF_TEXT | LVCF_FMT;
    info.fmt = format;
    info.pszText = copy.data();
    SendMessageW(list, LVM_SETCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
}

// With LVS_OWNERDATA the list stores no rows: ShowList sets only the count, and OnGetDispInfo
// supplies each cell. LVS_SHAREIMAGELISTS keeps the list from destroying listImages_ when it is
// destroyed.
HWND CreateEntryListView(HWND parent, int id, HFONT font)
{
    return CreateListView(parent, id,
                          {.style = LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDATA,
                           .width = 800,
                           .height = 660,
                           .font = font});
}

// Chinese first, then English, then the names concerned.
WideText FailureText(std::u16string_view chinese, std::u16string_view english, const std::vector<std::u16string>& names)
{
    // For example, with names {a, b} the text is chinese, english, a blank line, then a and b on
    // lines of their own.
    std::u16string text = std::u16string(chinese) + u"\r\n" + std::u16string(english) + u"\r\n";
    for (std::size_t i = 0; i < names.size() && i < kNamesInReport; ++i)
        text += u"\r\n" + names[i];
    if (names.size() > kNamesInReport)
        text += u"\r\n...";
    return WideText(text);
}

} // namespace

// Each member wraps one system call; the window reaches dialogs, the shell and message boxes only
// through options_.seams.
Ba2BrowserSeams SystemBa2BrowserSeams()
{
    return {
        .chooseFolder = [](const WideText& title, const WideText& initialFolder,
                           HWND owner) { return ChooseFolder(title, 0, owner, initialFolder); },
        .showOpen = [](FileDialog& dialog, HWND owner) { return dialog.ShowOpen(owner); },
        .showSave = [](FileDialog& dialog, HWND owner) { return dialog.ShowSave(owner); },
        .openWithShell =
            [](HWND owner, const WideText& target) {
                // Above 32 when a program was started.
                return INT_PTR(ShellExecuteW(owner, nullptr, target.WStr().c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
            },
        .showMessage =
            [](HWND owner, const WideText& text) { MessageBoxWide(text, MB_OK | MB_ICONWARNING, W(u"Kestrin"), owner); },
    };
}

Ba2BrowserWindow::Ba2BrowserWindow(Ba2BrowserOptions options) : options_(std::move(options)) {}

// closed_ is set on WM_DESTROY, so a window that is already destroyed is not destroyed a second
// time.
Ba2BrowserWindow::~Ba2BrowserWindow()
{
    if (window_ && !closed_)
        DestroyWindow(window_);
    if (gBa2BrowserInstance == this)
        gBa2BrowserInstance = nullptr;
}

// The instance is registered before Compose so the thunks can find it. If Compose fails, the
// unique_ptr deletes the browser and the destructor clears the global again.
std::unique_ptr<Ba2BrowserWindow> Ba2BrowserWindow::Create(Ba2BrowserOptions options)
{
    std::unique_ptr<Ba2BrowserWindow> browser(new Ba2BrowserWindow(std::move(options)));
    gBa2BrowserInstance = browser.get();
    if (!browser->Compose())
        return nullptr;
    return browser;
}

// Tries up to 100 consecutive numbers. Any error other than ERROR_ALREADY_EXISTS stops at once,
// which leaves workFolder_ empty and workFolderMade_ false; OpenEntryWithShell then refuses to
// write.
void Ba2BrowserWindow::MakeWorkFolder()
{
    // A folder of that name may be left from another program: only a folder made here is
    // ever deleted, so take the next number until one is new.
    const std::wstring temp = GetTempFolderWide().WStr();
    std::int64_t counter = ReadPerformanceCounter();
    for (int attempt = 0; attempt < 100; ++attempt, ++counter) {
        std::wstring folder = temp + Int64ToDecimalWide(std::uint64_t(counter), false, 0, true, true).WStr();
        if (CreateDirectoryW(folder.c_str(), nullptr)) {
            workFolder_ = std::move(folder);
            workFolderMade_ = true;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
}

bool Ba2BrowserWindow::Compose()
{
    // The language is set first so every GetUiText call below already returns the chosen language.
    // A codePage in the options takes precedence over the system ANSI code page.
    gBa2BrowserLanguage = LanguageOfCodePage(options_.codePage.value_or(GetACP()));

    // "Data" follows the value directly, as the game's installer writes it with a final "\".
    const std::string installed = RegistryReadText(4, "SOFTWARE\\Bethesda Softworks\\Fallout4", "Installed Path");
    // A missing value, or one that does not name a directory, leaves dataFolder_ empty.
    // SetupOpenDialog, called just below, falls back to dataFolder_ only when no archive is open.
    if (!installed.empty()) {
        dataFolder_ = installed + "Data";
        const auto info = QueryFileInfo(dataFolder_);
        if (!info || !(info->attributes & FILE_ATTRIBUTE_DIRECTORY))
            dataFolder_.clear();
    }
    MakeWorkFolder();
    SetupOpenDialog();

    font_ = CreateFontWithDefaults({.height = 12});
    treeImages_.Create(16, 16);
    listImages_.Create(16, 16);
    toolbarImages_.Create(16, 16);
    // The system folder's shell icon becomes image 0 of treeImages_, which InsertTreeItems gives
    // to every folder item.
    std::array<char, MAX_PATH> system{};
    GetSystemDirectoryA(system.data(), UINT(system.size()));
    treeImages_.AddShellIcon(system.data(), SHGFI_SMALLICON);
    for (int id : kToolbarIcons)
        toolbarImages_.AddIcon(IconResource(id));

    SplitCommandLine(options_.commandLine, args_, false);
    // args_[0] is the program itself; the optional second argument names the archive and the third
    // names an entry to select in it.
    if (args_.size() >= 2)
        startArchive_ = args_[1];
    if (args_.size() >= 3)
        startEntry_ = args_[2].Str();

    UniqueWindow window = CreateTopLevelWindow({.className = WideText::FromWide(kClassName),
                                                .text = W(u"Kestrin"),
                                                .width = 800,
                                                .height = 660,
                                                .windowProc = Ba2BrowserWindowProcThunk});
    // Create then returns null, and RunBa2Browser exits with 1.
    if (!window)
        return false;
    window_ = window.Release();
    // A dialog or message box that closes, or another program left, gives the keys back to the
    // list or tree that had them.
    KeepFocusAcrossActivation(window_);

    toolbar_ = CreateToolbar(window_, kToolbarId, 16, 16, {.font = font_.Get()});
    ToolbarSetImageList(toolbar_, toolbarImages_.Handle());
    for (const auto& row : kToolbarButtons) {
        if (row.id == 0) {
            ToolbarInsertButton(toolbar_, 0, BTNS_SEP, {.image = 8});
            continue;
        }
        WideText text = row.id == kCommandLink      ? W(u"VantorGAME")
                        : row.id == kCommandCounter ? W(u"")
                                                    : GetUiText(row.id);
        ToolbarInsertButton(toolbar_, row.id, row.style, {.state = row.state, .text = text, .image = row.image});
    }

    FixToolbarButtonWidths();
    languageMenu_.CreatePopup();
    // The menu ids are kCommandSimplified plus the language index, so WM_COMMAND gets the index
    // back by subtraction. This relies on the three language command ids being consecutive in
    // language order.
    for (int k = 0; k < 3; ++k)
        languageMenu_.AppendItemW(Wide(kLanguageMenuTexts[k]), UINT_PTR(kCommandSimplified + k));

    tree_ = CreateTreeView(window_, kTreeId, {.width = 800, .height = 660, .font = font_.Get()});
    TreeView_SetImageList(tree_, treeImages_.Handle(), TVSIL_NORMAL);
    pathBox_ = CreateEditBox(window_, kPathBoxId, {.exStyle = 0, .font = font_.Get()});
    SetCueBanner(pathBox_, GetUiText(kPathBoxId), false);
    // The list is the view shown first; the tree and its path box appear only when the tree view
    // is chosen.
    ShowNativeWindow(tree_, SW_HIDE);
    ShowNativeWindow(pathBox_, SW_HIDE);

    list_ = CreateEntryListView(window_, kListId, font_.Get());
    SetClipStyles(list_, false, true);
    for (int k = 0; k < kColumnCount; ++k)
        ListViewInsertColumn(list_, GetUiText(3000 + k), {.width = kListColumns[k].width, .format = kListColumns[k].format});
    ListView_SetImageList(list_, listImages_.Handle(), LVSIL_SMALL);

    DragAcceptFiles(window_, TRUE);
    exportMenu_.CreatePopup();
    exportMenu_.AppendItemW(GetUiText(kCommandExportFromLocation), kCommandExportFromLocation);

    // Both messages are posted, so they are handled only once the message loop runs: the first
    // lays out the controls, which read the client area themselves; the second, with -1 in both
    // parameters, opens the archive given on the command line.
    PostMessageW(window_, WM_SIZE, 0, 0);
    PostMessageW(window_, WM_USER, WPARAM(-1), LPARAM(-1));
    // The subclass is installed last; until oldTreeProc_ is set, the subclass procedure hands
    // every message to DefWindowProcW.
    oldTreeProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(tree_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TreeSubclassProcThunk)));
    return true;
}

LRESULT CALLBACK Ba2BrowserWindow::TreeSubclassProcThunk(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    Ba2BrowserWindow* self = gBa2BrowserInstance;
    if (!self || !self->oldTreeProc_)
        return DefWindowProcW(window, message, wp, lp);
    // Whoever walks the tree (exports, lookups by path) finds a folder's items there even
    // before it was opened.
    if (message == TVM_GETNEXTITEM && wp == TVGN_CHILD && lp)
        self->FillTreeFolder(reinterpret_cast<HTREEITEM>(lp));
    // A right click selects the item under it before NM_RCLICK reaches the main window.
    if (message == WM_RBUTTONDOWN) {
        // The hit test uses the mouse position in tree client coordinates, as WM_RBUTTONDOWN
        // delivers it.
        const auto hit = TreeViewItemFromPoint(window, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), false);
        if (hit.item)
            TreeViewSelectItem(window, hit.item);
    }
    return CallWindowProcW(self->oldTreeProc_, window, message, wp, lp);
}

LRESULT Ba2BrowserWindow::WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_USER:
        // The -1 pair marks the start-up message posted by Compose, so other WM_USER messages do
        // nothing here; it is also skipped while an export runs.
        if (wp == WPARAM(-1) && lp == LPARAM(-1) && !exporting_)
            OpenStartArchive();
        break;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wp));
        return 0;
    case WM_SIZE:
        LayOut();
        break;
    case WM_COMMAND:
        // Items picked from the popup menus arrive as WM_COMMAND; toolbar buttons arrive below as
        // NM_CLICK.
        if (LOWORD(wp) == kCommandExportFromLocation)
            ExportFromLocation(kCommandExportFromLocation);
        else if (LOWORD(wp) >= kCommandSimplified && LOWORD(wp) <= kCommandEnglish)
            ApplyLanguage(LOWORD(wp) - kCommandSimplified);
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        if (header->idFrom == kToolbarId && header->code == NM_CLICK) {
            // dwItemSpec carries the command id of the clicked button.
            OnToolbarCommand(int(reinterpret_cast<const NMMOUSE*>(lp)->dwItemSpec));
        } else if (header->idFrom == kToolbarId && header->code == TBN_DROPDOWN) {
            const auto* drop = reinterpret_cast<const NMTOOLBARW*>(lp);
            if (drop->iItem == kCommandLanguage)
                ShowLanguageMenu(drop->rcButton);
            return TBDDRET_DEFAULT;
        } else if (header->idFrom == kTreeId && header->code == TVN_ITEMEXPANDINGW) {
            FillTreeFolder(reinterpret_cast<const NMTREEVIEWW*>(lp)->itemNew.hItem);
        } else if (header->idFrom == kTreeId && header->code == TVN_SELCHANGEDW) {
            // The path box always shows the full path of the newly selected item.
            SetControlTextWide(pathBox_, WideText(TreeItemPath(reinterpret_cast<const NMTREEVIEWW*>(lp)->itemNew.hItem)));
        } else if (header->idFrom == kTreeId && header->code == NM_RCLICK) {
            ShowTreeContextMenu(TreeViewGetSelection(tree_));
            // A nonzero answer tells the tree the right click was handled, so no default handling
            // follows the menu.
            return 1;
        } else if (header->idFrom == kTreeId && header->code == NM_DBLCLK) {
            if (HTREEITEM item = TreeViewGetSelection(tree_))
                OpenEntryWithShell(std::int32_t(TreeViewGetItemParam(tree_, item)));
        } else if (header->idFrom == kListId && header->code == NM_DBLCLK) {
            const int row = reinterpret_cast<const NMITEMACTIVATE*>(lp)->iItem;
            // List rows start at 0 while entry numbers start at 1, so row 0 opens entry 1.
            if (row >= 0)
                OpenEntryWithShell(row + 1);
        } else if (header->idFrom == kListId && header->code == LVN_DELETEALLITEMS) {
            return TRUE;  // no LVN_DELETEITEM per row: the rows hold nothing to free
        } else if (header->idFrom == kTreeId && header->code == NM_CUSTOMDRAW) {
            // An empty answer leaves the drawing to the default handling.
            if (const auto answer = DrawTreeSelectionHighlighted(*reinterpret_cast<NMTVCUSTOMDRAW*>(lp)))
                return *answer;
        } else if (header->idFrom == kListId && header->code == NM_CUSTOMDRAW) {
            if (const auto answer = DrawListSelectionHighlighted(*reinterpret_cast<NMLVCUSTOMDRAW*>(lp)))
                return *answer;
        } else if (header->idFrom == kListId && header->code == LVN_GETDISPINFOW) {
            OnGetDispInfo(*reinterpret_cast<NMLVDISPINFOW*>(lp));
            return 1;
        }
        break;
    }
    case WM_DESTROY:
        // closed_ stops PumpPendingMessages and the destructor's DestroyWindow. Only a folder that
        // MakeWorkFolder created is removed.
        closed_ = true;
        if (workFolderMade_)
            RemoveFolderTree(WideText::FromWide(workFolder_));
        break;
    default:
        break;
    }
    // Every message that does not return early above also reaches HoverTrackingMainWindowProc.
    return HoverTrackingMainWindowProc(window, message, wp, lp);
}

void Ba2BrowserWindow::FixToolbarButtonWidths()
{
    // Some toolbars wrap by the widest button's width unless each button states its own, so
    // every button is given the width its text needs now.
    for (const auto& row : kToolbarButtons) {
        if (row.id == 0)
            continue;
        // Clearing the width first lets the toolbar measure the button from its current text; the
        // rectangle read back is then fixed as the button's own width. Doing it in the other order
        // would keep the old width.
        ToolbarSetButtonInfo(toolbar_, row.id, {.width = WORD(0)});
        RECT rect{};
        const LRESULT index = SendMessageW(toolbar_, TB_COMMANDTOINDEX, row.id, 0);
        if (SendMessageW(toolbar_, TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&rect)))
            ToolbarSetButtonInfo(toolbar_, row.id, {.width = WORD(rect.right - rect.left)});
    }
}

// The tree and the list share the same area, since only one of them is visible at a time. The tree
// leaves a 16-pixel strip at the bottom for the path box.
void Ba2BrowserWindow::LayOut()
{
    const RECT client = GetClientRectCopy(window_);
    // The toolbar wraps its buttons at its own width, so it takes the window's first.
    MoveNativeWindow(toolbar_, std::nullopt, std::nullopt, client.right, std::nullopt);
    ToolbarAutoSize(toolbar_);
    const int top = GetWindowHeight(toolbar_);
    const int width = client.right;
    const int area = client.bottom - top;
    MoveNativeWindow(tree_, 0, top, width, area - 16);
    MoveNativeWindow(pathBox_, 0, top + area - 16, width, 16);
    MoveNativeWindow(list_, 0, top, width, area);
    int others = 0;
    for (int k = 1; k < kColumnCount; ++k)
        others += ListViewGetColumnWidth(list_, k);
    // The path column takes the remaining width: with a width of 800 and the other columns at 80,
    // 60, 80 and 60, it gets 800 - 40 - 280 = 480.
    ListViewSetColumnWidth(list_, kColumnPath, width - 40 - others);
}

std::u16string Ba2BrowserWindow::EntryName(std::int32_t index) const { return DecodeEntryName(reader_.Name(index)); }

std::u16string Ba2BrowserWindow::EntryLabel(std::int32_t index) const
{
    std::u16string name = EntryName(index);
    // An unnamed entry 7 is shown as "#7".
    return name.empty() ? u"#" + Decimal(std::uint64_t(index)) : name;
}

// The icon depends only on the lowercased extension of the last name part: "Meshes\A.NIF" gives
// ".nif", and a name with no dot gives ".". Each image list has its own cache because the tree and
// the list use separate image lists.
int Ba2BrowserWindow::FileTypeIcon(ImageList& images, std::unordered_map<std::u16string, int>& cache,
                                   std::u16string_view name)
{
    const auto parts = SplitEntryName(name);
    const std::u16string_view file = parts.empty() ? std::u16string_view() : parts.back();
    const auto dot = file.rfind(u'.');
    std::u16string key = u"." + std::u16string(dot == std::u16string_view::npos ? std::u16string_view() : file.substr(dot + 1));
    for (auto& c : key)
        c = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    const int index = images.AddFileTypeIcon(WideToCodePage(WideText(key), 0), SHGFI_SMALLICON);
    cache.emplace(key, index);
    return index;
}

// Turns a 0-based row into entry row + 1. An invalid entry gives no text and image -1. Columns
// other than the path come from the record head, read as DX10 when the archive type is "DX10".
std::optional<std::u16string> Ba2BrowserWindow::ListItemText(int row, int column, int& image)
{
    image = -1;
    const std::int32_t index = row + 1;
    if (!reader_.IsValidIndex(index))
        return std::nullopt;
    if (column == kColumnPath) {
        std::u16string name = EntryName(index);
        image = FileTypeIcon(listImages_, listIconOfType_, name);
        return name;
    }
    return EntryCellText(reader_.RecordHead(index), reader_.ArchiveType() == "DX10", index, column);
}

void Ba2BrowserWindow::OnGetDispInfo(NMLVDISPINFOW& info)
{
    LVITEMW& item = info.item;
    if (!(item.mask & (LVIF_TEXT | LVIF_IMAGE)))
        return;
    int image = -1;
    const auto text = ListItemText(item.iItem, item.iSubItem, image);
    // An empty cell gets no image either (the list would draw image 0 there).
    if (item.mask & LVIF_IMAGE)
        item.iImage = image;
    if (!text)
        return;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        // The copy is cut to fit the buffer along with its terminator: with cchTextMax at 260, a
        // 300-character text copies 259 characters and then a zero.
        const std::size_t n = std::min<std::size_t>(text->size(), std::size_t(item.cchTextMax - 1));
        // On Windows wchar_t and char16_t are both 16 bits, so the characters are copied
        // unchanged.
        std::copy_n(text->data(), n, reinterpret_cast<char16_t*>(item.pszText));
        item.pszText[n] = L'\0';
    }
}

void Ba2BrowserWindow::OnDropFiles(HDROP drop)
{
    // owned releases the drop handle on every return path, including the early return during an
    // export.
    UniqueDrop owned(drop);
    // A new archive must not replace the one an export is reading.
    if (exporting_)
        return;
    // The index 0xFFFFFFFF asks for the number of dropped files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The buffer is sized to the name's length plus one for the terminator, then shrunk to the
        // number of characters copied.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), UINT(path.size())));
        const WideText wide = WideText::FromWide(path);
        // The first dropped path that exists is opened and the rest are ignored; it also becomes
        // startArchive_.
        if (GetFileFindInfoW(wide)) {
            startArchive_ = wide;
            OpenArchive(wide);
            return;
        }
    }
}

void Ba2BrowserWindow::OpenStartArchive()
{
    // An entry is selected only when an archive was given, it opened, and an entry name was given
    // too.
    if (startArchive_.View().empty() || !OpenArchive(startArchive_) || startEntry_.empty())
        return;
    SelectStartEntry();
}

void Ba2BrowserWindow::SelectStartEntry()
{
    bool found = false;
    // Every entry whose name matches is selected, so duplicate names all get selected, and the
    // last match is the one left scrolled into view.
    for (std::int32_t i = 1; i <= reader_.FileCount(); ++i) {
        if (EntryNamesEqual(EntryName(i), startEntry_)) {
            SetListViewRowSelected(list_, i - 1);
            ListViewEnsureVisible(list_, i - 1);
            found = true;
        }
    }
    if (!found)
        options_.seams.showMessage(window_, FailureText(u"这个 BA2 文件中没有这个名称的条目。",
                                                        u"The BA2 archive holds no entry of this name.",
                                                        {startEntry_}));
}

bool Ba2BrowserWindow::OpenArchive(const WideText& path)
{
    if (exporting_)
        return false;
    const auto found = GetFileFindInfoW(path);
    if (!found) {
        options_.seams.showMessage(window_, FailureText(u"这个 BA2 文件不存在。", u"This BA2 archive does not exist.",
                                                        {path.Str()}));
        return false;
    }
    if (found->attributes & FILE_ATTRIBUTE_DIRECTORY) {
        options_.seams.showMessage(window_, FailureText(u"这是一个文件夹，不是 BA2 文件。",
                                                        u"This is a folder, not a BA2 archive.", {path.Str()}));
        return false;
    }
    // Read into the spare reader: a file that does not open leaves the shown archive alone.
    const ArchiveStatus status = spare_.Open(path);
    if (!status.Ok()) {
        options_.seams.showMessage(window_, FailureText(u"无法打开这个 BA2 文件。", u"The BA2 archive could not be opened.",
                                                        {path.Str(), CodePageToWide(status.message, 0).Str()}));
        return false;
    }
    // All tree items are deleted, so the unfilled-folder map and the context item would otherwise
    // hold handles to deleted items; both are cleared before the new reader takes over.
    TreeViewDeleteItem(tree_, TVI_ROOT);
    treeLevels_.reset();
    unfilledFolders_.clear();
    contextItem_ = nullptr;
    contextEntry_ = 0;
    contextPath_.clear();
    SetControlTextWide(pathBox_, W(u""));
    ListViewClear(list_);
    std::swap(reader_, spare_);
    // After the swap, spare_ holds the previous archive, which is released here.
    spare_.Reset();
    SetControlTextWide(window_, WideConcat(W(u"Kestrin - "), path));
    // Rebuilds whichever view was shown last for the new archive: the list count, or a fresh tree,
    // since its root was just deleted.
    OnToolbarCommand(view_);
    ReportNamelessEntries();
    return true;
}

void Ba2BrowserWindow::ReportNamelessEntries()
{
    std::vector<std::u16string> nameless;
    for (std::int32_t i = 1; i <= reader_.FileCount(); ++i) {
        if (reader_.Name(i).empty())
            nameless.push_back(EntryLabel(i));
    }
    if (nameless.empty())
        return;
    const std::u16string count = Decimal(nameless.size());
    options_.seams.showMessage(
        window_, FailureText(u"有 " + count + u" 个条目没有名称：列表中显示为空，无法导出或打开。",
                             count + u" entr(ies) have no name: listed without one, they cannot be exported or opened.",
                             nameless));
}

void Ba2BrowserWindow::SetupOpenDialog()
{
    // Starts in the folder of the open archive, and in the game's Data folder when none is open.
    // It runs again before each Open and on each language change, so the folder and the title stay
    // current.
    std::u16string folder = ParentOf(reader_.PathWide().View());
    if (folder.empty())
        folder = CodePageToWide(dataFolder_, 0).Str();
    fileDialog_.Setup(GetUiText(1), W(u"BA2 (*.ba2)|*.ba2"), 1, WideText(folder), W(u""), W(u"ba2"), 0);
}

WideText Ba2BrowserWindow::ExportStartFolder() const
{
    // The folder of the last export takes precedence over the archive's folder.
    return WideText(!lastExportFolder_.empty() ? lastExportFolder_ : ParentOf(reader_.PathWide().View()));
}

void Ba2BrowserWindow::ShowList()
{
    // The item count is the only data an owner-data list holds; the two flags keep the current
    // scroll position. The invalidate and update repaint the rows at once.
    SendMessageW(list_, LVM_SETITEMCOUNT, WPARAM(reader_.FileCount()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    InvalidateRect(list_, nullptr, TRUE);
    UpdateWindow(list_);
    ShowNativeWindow(list_, SW_SHOWNORMAL);
    SetWindowZOrder(list_, HWND_TOP, false, false);
    ShowNativeWindow(tree_, SW_HIDE);
    ShowNativeWindow(pathBox_, SW_HIDE);
    view_ = kCommandListView;
}

void Ba2BrowserWindow::ShowTree()
{
    // The tree is built once per archive, because OpenArchive empties it.
    if (!TreeViewGetRoot(tree_))
        BuildEntryTree();
    ShowNativeWindow(tree_, SW_SHOWNORMAL);
    ShowNativeWindow(pathBox_, SW_SHOWNORMAL);
    ShowNativeWindow(list_, SW_HIDE);
    view_ = kCommandTreeView;
}

void Ba2BrowserWindow::OnToolbarCommand(int id)
{
    switch (id) {
    case kCommandOpen:
        // No new archive may be chosen while an export reads the current one.
        if (exporting_)
            break;
        SetupOpenDialog();
        if (options_.seams.showOpen(fileDialog_, window_)) {
            const WideText chosen = fileDialog_.FileName();
            if (!chosen.View().empty())
                OpenArchive(chosen);
        }
        break;
    case kCommandListView:
    case kCommandTreeView:
        // The check is set here as well as by the click, because OpenArchive also calls this to
        // restore the view.
        SendMessageW(toolbar_, TB_CHECKBUTTON, id, TRUE);
        if (id == kCommandListView)
            ShowList();
        else
            ShowTree();
        break;
    case kCommandExportSelected:
        ExportSelected();
        break;
    case kCommandExportAll:
        ExportAll();
        break;
    case kCommandLink:
        options_.seams.openWithShell(window_, Utf8ToWide(kForumAddress, false));
        break;
    default:
        break;
    }
}

void Ba2BrowserWindow::BuildEntryTree()
{
    // Only the top level now; a folder's items when it is first opened or walked.
    unfilledFolders_.clear();
    // The lambda reads reader_ through this, so treeLevels_ must be rebuilt whenever reader_
    // changes; OpenArchive resets it.
    treeLevels_ = std::make_unique<EntryTreeLevels>(reader_.FileCount(),
                                                    [this](std::int32_t k) { return reader_.Name(k); });
    // Redraw is off while items are inserted, then turned back on and the tree repainted once.
    SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
    InsertTreeItems(TVI_ROOT, treeLevels_->Items(EntryTreeLevels::kTopLevel));
    if (HTREEITEM first = TreeViewGetRoot(tree_))
        TreeViewExpand(tree_, first);
    SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(tree_, nullptr, TRUE);
}

void Ba2BrowserWindow::InsertTreeItems(HTREEITEM parent, const std::vector<EntryTreeItem>& items)
{
    for (const EntryTreeItem& item : items) {
        // Entry 0 marks a folder. A folder is inserted with hasChildren set so it shows an expand
        // button before its items exist, and it is recorded with its EntryTreeLevels folder number
        // for later filling.
        const bool folder = item.entry == 0;
        const int image = folder ? 0 : FileTypeIcon(treeImages_, treeIconOfType_, item.text);
        HTREEITEM made = TreeViewInsertItem(tree_, parent, WideText(item.text),
                                            {.image = image,
                                             .lParam = item.entry,
                                             .hasChildren = folder ? std::optional<bool>(true) : std::nullopt});
        if (folder && made)
            unfilledFolders_.emplace(made, item.folder);
    }
}

void Ba2BrowserWindow::FillTreeFolder(HTREEITEM item)
{
    // Only folders still in the map are filled. The entry is erased before the insert, so each
    // folder is filled once and a re-entrant call during the insert does nothing.
    const auto found = unfilledFolders_.find(item);
    if (found == unfilledFolders_.end() || !treeLevels_)
        return;
    const std::int32_t folder = found->second;
    unfilledFolders_.erase(found);
    InsertTreeItems(item, treeLevels_->Items(folder));
}

std::u16string Ba2BrowserWindow::TreeItemPath(HTREEITEM item) const
{
    std::u16string path;
    // Walks up from the item to the root: items "a", "b", "c.dds" give "a\b\c.dds".
    for (HTREEITEM i = item; i; i = TreeViewGetParent(tree_, i)) {
        const std::u16string text = TreeViewGetItemTextW(tree_, i, true).Str();
        path = path.empty() ? text : text + u"\\" + path;
    }
    return path;
}

// Keeps the item, its path and its entry number for ExportFromLocation, which runs after the menu
// closes.
void Ba2BrowserWindow::SetContextItem(HTREEITEM item)
{
    contextItem_ = item;
    contextPath_ = item ? TreeItemPath(item) : std::u16string();
    contextEntry_ = item ? std::int32_t(TreeViewGetItemParam(tree_, item)) : 0;
    SetControlTextWide(pathBox_, WideText(contextPath_));
}

void Ba2BrowserWindow::ShowTreeContextMenu(HTREEITEM item)
{
    if (!item)
        return;
    SetContextItem(item);
    exportMenu_.TrackPopup(window_);
}

void Ba2BrowserWindow::MarkLanguage()
{
    const UINT current = gBa2BrowserLanguage == kLanguageSimplified    ? kCommandSimplified
                         : gBa2BrowserLanguage == kLanguageTraditional ? kCommandTraditional
                                                                       : kCommandEnglish;
    // Puts the radio mark on the current language before the menu opens.
    languageMenu_.CheckRadioItem(kCommandSimplified, kCommandEnglish, current);
}

void Ba2BrowserWindow::ShowLanguageMenu(const RECT& buttonRect)
{
    const RECT bar = GetWindowRectCopy(toolbar_);
    MarkLanguage();
    // The button rectangle is relative to the toolbar, so it is shifted by the toolbar's window
    // origin to place the menu under the button.
    languageMenu_.TrackPopup(window_, bar.left + buttonRect.left, bar.top + buttonRect.bottom, 0);
}

void Ba2BrowserWindow::ApplyLanguage(int language)
{
    // language is 0 to 2, matching Ba2BrowserLanguageIndex.
    gBa2BrowserLanguage = language;
    SetupOpenDialog();
    for (int id : kLanguageButtons)
        ToolbarSetButtonText(toolbar_, id, GetUiText(id));
    SetCueBanner(pathBox_, GetUiText(kPathBoxId), false);
    for (int k = 0; k < kColumnCount; ++k)
        SetListColumnText(list_, k, GetUiText(3000 + k), kListColumns[std::size_t(k)].format);
    exportMenu_.SetItemTextW(kCommandExportFromLocation, GetUiText(kCommandExportFromLocation));
    MarkLanguage();
    // Longer button texts may wrap the toolbar onto another row.
    FixToolbarButtonWidths();
    LayOut();
}

// Extracts the entry, writes it under its own name inside the work folder, and asks the shell to
// open it. An entry that extracts to zero bytes is skipped silently.
void Ba2BrowserWindow::OpenEntryWithShell(std::int32_t index)
{
    if (!reader_.IsValidIndex(index))
        return;
    const std::u16string name = EntryName(index);
    const EntryBytes data = reader_.Extract(index);
    if (data.Ok() && data.bytes.empty())
        return;
    const auto target = JoinInsideFolder(WideText::FromWide(workFolder_), WideText(name));
    std::u16string reason;
    // Only the first reason applies, in this order: failed extraction, no name, a name that leads
    // outside the work folder or no work folder at all, then a failed write.
    if (!data.Ok()) {
        reason = CodePageToWide(data.status.message, 0).Str();
    } else if (name.empty()) {
        reason = GetUiText(kTextNoName).Str();
    } else if (!target || workFolder_.empty()) {
        reason = GetUiText(kTextNameLeavesFolder).Str();
    } else {
        CreateFolders(ParentOf(target->Str()));
        if (WriteBytesToFile(*target, data.bytes) < 0)
            reason = GetUiText(kTextCannotWrite).Str() + u": " + target->Str();
    }
    if (!reason.empty()) {
        options_.seams.showMessage(window_, FailureText(u"无法打开这个文件。", u"The file could not be opened.",
                                                        {EntryLabel(index) + u": " + reason}));
        return;
    }
    if (!options_.seams.openWithShell(window_, *target))
        options_.seams.showMessage(window_, FailureText(u"没有能打开这个文件的程序。",
                                                        u"No program could be started for this file.",
                                                        {target->Str()}));
}

void Ba2BrowserWindow::WriteExport(const std::u16string& label, const WideText& target, std::int32_t index,
                                   ExportReport& report)
{
    // A target already claimed earlier in the same export, for example by a second entry with the
    // same name, is not written again.
    if (!report.targets.Claim(target)) {
        report.failed.push_back(label + u": " + GetUiText(kTextSameName).Str());
        return;
    }
    const EntryBytes data = reader_.Extract(index);
    if (!data.Ok()) {
        report.failed.push_back(label + u": " + CodePageToWide(data.status.message, 0).Str());
        return;
    }
    CreateFolders(ParentOf(target.Str()));
    if (WriteBytesToFile(target, data.bytes) < 0) {
        report.failed.push_back(label + u": " + GetUiText(kTextCannotWrite).Str());
        return;
    }
    ++report.written;
}

// Returns true only if this call raised report.written. A nameless entry, or one whose name would
// leave root, is recorded as failed without being extracted.
bool Ba2BrowserWindow::ExportEntry(const std::u16string& root, std::int32_t index, ExportReport& report)
{
    const std::u16string name = EntryName(index);
    if (name.empty()) {
        report.failed.push_back(EntryLabel(index) + u": " + GetUiText(kTextNoName).Str());
        return false;
    }
    const auto target = JoinInsideFolder(WideText(root), WideText(name));
    if (!target) {
        report.failed.push_back(name + u": " + GetUiText(kTextNameLeavesFolder).Str());
        return false;
    }
    const std::int32_t before = report.written;
    WriteExport(name, *target, index, report);
    return report.written > before;
}

void Ba2BrowserWindow::ExportTreeFolder(const std::u16string& root, HTREEITEM item, std::optional<std::u16string> name,
                                      ExportReport& report)
{
    // A given name replaces the item's own text for this item only, as ExportFromLocation does
    // with the name chosen in its dialog; children always use their own texts.
    const std::u16string text = name ? *name : TreeViewGetItemTextW(tree_, item, true).Str();
    const auto target = JoinInsideFolder(WideText(root), WideText(text));
    const auto entry = std::int32_t(TreeViewGetItemParam(tree_, item));
    if (!target) {
        report.failed.push_back(TreeItemPath(item) + u": " + GetUiText(kTextNameLeavesFolder).Str());
        return;
    }
    // A file item is written under the joined name; a folder item becomes a directory, and its
    // children are exported into it recursively.
    if (entry != 0) {
        WriteExport(TreeItemPath(item), *target, entry, report);
        return;
    }
    CreateFolders(target->Str());
    for (HTREEITEM child : TreeChildren(tree_, item))
        ExportTreeFolder(target->Str(), child, std::nullopt, report);
}

void Ba2BrowserWindow::BeginExport()
{
    exporting_ = true;
    // Disabling the control that has the keys takes them from it: they go back at the end.
    const HWND focus = GetFocus();
    // Only the list or the tree is remembered; focus in any other control is not given back.
    keysBeforeExport_ = focus == list_ || focus == tree_ ? focus : nullptr;
    EnableNativeWindow(toolbar_, false);
    EnableNativeWindow(list_, false);
    EnableNativeWindow(tree_, false);
}

void Ba2BrowserWindow::EndExport()
{
    // The controls are enabled again before the keys are given back, because a disabled window
    // cannot take them.
    EnableNativeWindow(toolbar_, true);
    EnableNativeWindow(list_, true);
    EnableNativeWindow(tree_, true);
    exporting_ = false;
    if (keysBeforeExport_)
        GiveKeysBack(window_, keysBeforeExport_);
}

void Ba2BrowserWindow::SetCounter(const std::u16string& text)
{
    ToolbarSetButtonText(toolbar_, kCommandCounter, WideText(text));
}

void Ba2BrowserWindow::ReportExport(const std::u16string& folder, const ExportReport& report)
{
    const std::u16string written = Decimal(std::uint64_t(report.written));
    std::u16string text = FailureText(u"已导出 " + written + u" 个文件到这个文件夹：",
                                      written + u" file(s) were exported to this folder:", {folder})
                              .Str();
    if (!report.failed.empty()) {
        const std::u16string count = Decimal(report.failed.size());
        text += u"\r\n\r\n" + FailureText(u"有 " + count + u" 个文件没有导出。", count + u" file(s) were not exported.",
                                          report.failed)
                                .Str();
    }
    options_.seams.showMessage(window_, WideText(text));
}

// Peeking without removing leaves WM_QUIT in the queue for the main loop. Returns false once the
// window has been destroyed during the pump, and the export then stops without calling EndExport.
bool Ba2BrowserWindow::PumpPendingMessages()
{
    MSG msg{};
    while (!closed_ && PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT || GetMessageW(&msg, nullptr, 0, 0) <= 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return !closed_;
}

void Ba2BrowserWindow::ExportSelected()
{
    // The controls are disabled before the folder dialog opens, so nothing else can start while it
    // is up.
    BeginExport();
    const std::u16string root = options_.seams.chooseFolder(GetUiText(2), ExportStartFolder(), window_).Str();
    ExportReport report;
    const bool chosen = IsDirectoryW(root);
    if (chosen) {
        lastExportFolder_ = root;
        ToolbarClearStateBits(toolbar_, kCommandCounter, TBSTATE_HIDDEN);
        if (view_ == kCommandListView) {
            const int rows = ListViewGetItemCount(list_);
            // Rows are checked by entry number: row i - 1 is entry i.
            for (int i = 1; i <= rows; ++i) {
                if (ListView_GetItemState(list_, i - 1, LVIS_SELECTED) && reader_.IsValidIndex(i))
                    ExportEntry(root, i, report);
                // Every tenth row updates the counter and handles pending messages, so with 25
                // rows the counter shows 10 and then 20.
                if (i % 10 == 0) {
                    SetCounter(Decimal(std::uint64_t(i)));
                    if (!PumpPendingMessages())
                        return;
                }
            }
            options_.seams.openWithShell(window_, WideText(root));
        } else if (HTREEITEM item = TreeViewGetSelection(tree_)) {
            ExportTreeFolder(root, item, std::nullopt, report);
        }
        ToolbarSetStateBits(toolbar_, kCommandCounter, TBSTATE_HIDDEN);
    }
    EndExport();
    // The report appears after the controls are enabled again, and only if a folder was chosen.
    if (chosen)
        ReportExport(root, report);
}

void Ba2BrowserWindow::ExportAll()
{
    BeginExport();
    const std::u16string root = options_.seams.chooseFolder(GetUiText(2), ExportStartFolder(), window_).Str();
    if (!IsDirectoryW(root)) {
        EndExport();
        return;
    }
    lastExportFolder_ = root;
    const std::int32_t count = reader_.FileCount();
    // The counter reads like "20/57" and ends at "57/57".
    const std::u16string total = u"/" + Decimal(std::uint64_t(count));
    ToolbarClearStateBits(toolbar_, kCommandCounter, TBSTATE_HIDDEN);
    ExportReport report;
    for (std::int32_t i = 1; i <= count; ++i) {
        ExportEntry(root, i, report);
        if (i % 10 == 0) {
            SetCounter(Decimal(std::uint64_t(i)) + total);
            if (!PumpPendingMessages())
                return;
        }
    }
    options_.seams.openWithShell(window_, WideText(root));
    SetCounter(Decimal(std::uint64_t(count)) + total);
    ToolbarSetStateBits(toolbar_, kCommandCounter, TBSTATE_HIDDEN);
    EndExport();
    ReportExport(root, report);
}

void Ba2BrowserWindow::ExportFromLocation(int id)
{
    if (id != kCommandExportFromLocation || !contextItem_)
        return;
    FileDialog dialog;
    // The save dialog picks both a folder and a name, starting with the item's text as the file
    // name.
    dialog.Setup(Wide(kExportFromLocationTitle), W(u""), 0, ExportStartFolder(),
                 TreeViewGetItemTextW(tree_, contextItem_, false), W(u""), 0);
    if (!options_.seams.showSave(dialog, window_))
        return;
    const std::u16string chosen = dialog.FileName().Str();
    const std::u16string folder = ParentOf(chosen);
    if (!IsDirectoryW(folder))
        return;
    // Everything after the folder and its backslash: "D:\out\textures" gives folder "D:\out" and
    // name "textures".
    const std::u16string name = chosen.substr(folder.size() + 1);
    lastExportFolder_ = folder;
    ExportReport report;
    ExportTreeFolder(folder, contextItem_, name, report);
    // A file is shown in the folder that holds it, a folder is opened itself.
    if (contextEntry_ != 0)
        options_.seams.openWithShell(window_, WideText(folder));
    else if (const auto made = JoinInsideFolder(WideText(folder), WideText(name)); made && IsDirectoryW(made->Str()))
        options_.seams.openWithShell(window_, *made);
    ReportExport(folder, report);
}

// The browser lives until the message loop ends; the return value is 1 when the window could not
// be created and the loop's own result otherwise.
int RunBa2Browser()
{
    EnableDpiAwareness();
    Ba2BrowserOptions options;
    options.commandLine = WideText::FromWide(GetCommandLineW());
    auto browser = Ba2BrowserWindow::Create(std::move(options));
    if (!browser)
        return 1;
    return RunMessageLoop();
}
