/*
 * A window that browses a BSA archive: a folder tree on the left, an owner-data list on the right,
 * and a path box with a browse button below. Opening an archive checks the path, takes a mirror
 * folder in the temporary folder and makes one real folder there per archive folder, then fills
 * the tree by walking those folders on disk, so only folders that could be made inside the mirror
 * appear. Selecting a tree item rebuilds rows_, which the list reads back through LVN_GETDISPINFOW
 * and LVN_ODFINDITEMW. Double-clicking a file extracts it into the mirror and starts a viewer on
 * it. Messages, dialogs and program starts go through options_.dialogs when set, else the system's
 * own.
 */
#include "BsaBrowserWindow.h"

#include "BrowserMessages.h"
#include "BrowserRows.h"
#include "EntryExtraction.h"
#include "ViewerCommand.h"
#include "core/files/FileSearch.h"
#include "core/files/PathHelpers.h"
#include "core/files/SystemServices.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/ModalWindow.h"
#include "core/ui/MonitorPlacement.h"
#include "core/ui/SelectionDrawing.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/TreeView.h"
#include "core/ui/UiResources.h"
#include "core/ui/WindowCalls.h"
#include "core/ui/FileDrop.h"
#include "gamedata/archive/ArchiveText.h"
#include "gamedata/archive/ExtractTarget.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

namespace {

// Added to the tree's style in OnCreate, before its item height is set to 20.
constexpr UINT kTreeNonEvenHeight = 0x4000;  // TVS_NONEVENHEIGHT

// Types whose shell icons fill the list images 0 to 9 (0: any file), then a folder (10).
constexpr const wchar_t* kImageTypes[] = {L"file", L"x.nif", L"x.dds", L"x.txt", L"x.ini",
                                          L"x.wav", L"x.mp3", L"x.swf", L"x.psc", L"x.png"};

constexpr int kIconCellWidth = 160;
constexpr int kIconCellHeight = 80;

// Both conversions pass code page 0, so archive text and wide text convert by the same page either
// way.
std::wstring WideOf(std::string_view archiveText) { return CodePageToWide(archiveText, 0).WStr(); }
std::string ArchiveTextOf(const WideText& text) { return WideToCodePage(text, 0); }

// Letter by letter, as a list compares its own rows' texts with the letters typed on it.
std::wstring LowerCased(std::wstring_view text)
{
    std::wstring out(text);
    if (!out.empty())
        CharLowerBuffW(out.data(), DWORD(out.size()));
    return out;
}

bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    // The TRUE ignores case; the comparison is ordinal, letter by letter, with no locale rules.
    return CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
}

UniqueIcon ShellTypeIcon(const wchar_t* name, DWORD attributes, UINT size)
{
    SHFILEINFOW info{};
    // SHGFI_USEFILEATTRIBUTES takes the icon from the name's type and the given attributes alone,
    // so no such file needs to exist; a failed call yields an empty icon.
    if (!SHGetFileInfoW(name, attributes, &info, sizeof info, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | size))
        return UniqueIcon();
    return UniqueIcon(info.hIcon);
}

WideText ProgramFolderOfModule()
{
    // The buffer is cut to the length returned; the result is the executable's folder without its
    // trailing backslash, or empty when the path holds none.
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    path.resize(n);
    const auto slash = path.find_last_of(L'\\');
    return WideText::FromWide(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}

WideText Concat(std::initializer_list<std::u16string_view> parts)
{
    std::u16string out;
    for (auto p : parts)
        out += p;
    return WideText(out);
}

std::u16string_view FileNameOf(std::u16string_view path)
{
    const auto slash = path.find_last_of(u'\\');
    // A path without a backslash is a name on its own.
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string_view FolderOf(std::u16string_view path)
{
    const auto slash = path.find_last_of(u'\\');
    // A path without a backslash has an empty folder, which ExportStartFolder and OnBrowse then
    // pass on as the start folder.
    return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
}

bool FileExists(const WideText& path)
{
    const DWORD attributes = GetFileAttributesW(path.WStr().c_str());
    // Only a non-folder counts, so a directory named like a viewer is not taken for it.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool StartDetached(const WideText& commandLine)
{
    std::wstring text = commandLine.WStr();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command-line buffer, hence the mutable copy; both handles
    // are closed at once, so the program runs on untracked.
    if (!CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

WideText ExplorerPath()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
    // If the call fails (0) or needs more than MAX_PATH, the folder part is empty and the result
    // is just "\explorer.exe".
    return WideText::FromWide(std::wstring(folder, n < MAX_PATH ? n : 0) + L"\\explorer.exe");
}

WideText ArchiveMessage(std::string_view text) { return CodePageToWide(text, 0); }

bool IsRootFolderName(std::string_view name)
{
    // A folder named "" or "." stands for the archive's root: it gets no mirror folder or tree
    // item, and its files are listed with the root.
    return name.empty() || name == ".";
}

} // namespace

ArchiveStatus ExtractBsaEntry(BsaReader& reader, std::int32_t fileNumber, const WideText& destination)
{
    EntryBytes entry = ExtractBsaEntryBytes(reader, fileNumber);
    if (!entry.Ok())
        return entry.status;
    // A write failure is reported as CannotOpen, naming the entry's full name and the destination
    // in archive text.
    if (WriteBytesToFile(destination, entry.bytes) < 0)
        return ArchiveFailure(ArchiveError::CannotOpen, "entry \"" + reader.FullName(fileNumber) +
                                                            "\": cannot write " + WideToCodePage(destination, 0));
    return {};
}

BsaBrowserWindow::BsaBrowserWindow(BsaBrowserOptions options) : options_(std::move(options))
{
    // An empty programFolder becomes the executable's own folder, which Create searches for
    // viewers.
    if (options_.programFolder.View().empty())
        options_.programFolder = ProgramFolderOfModule();
}

BsaBrowserWindow::~BsaBrowserWindow()
{
    if (Handle())
        DestroyWindow(Handle());
}

bool BsaBrowserWindow::Create()
{
    // A null gDefaultControlFont means the shared UI resources are not made yet.
    if (!gDefaultControlFont)
        InitUiResources();
    // The .exe files under the program folder are gathered once; OpenExtractedFile looks viewers
    // up in this list, so a program added later is not found until the next run.
    exeList_ = FindFilesInTree(options_.programFolder, W(u"*.exe"));
    if (!CreateWindowOfClass(L"Marlune", 0, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, title_.WStr().c_str(), 50, 50,
                             kBrowserFormWidth, kBrowserFormHeight, nullptr, nullptr))
        return false;
    ShowWindow(Handle(), SW_SHOW);
    UpdateWindow(Handle());
    // Posted, not called: the command-line archive is opened from the message queue after the
    // shown window has painted, OnMessage routing it to OnFirstActivate.
    PostMessageW(Handle(), kBrowserFirstActivate, 0, 0);
    return true;
}

bool BsaBrowserWindow::OnCreate(const CREATESTRUCTW&)
{
    CreateControls();
    // A dialog or message box that closes, or another program left, gives the keys back to the
    // tree or list that had them.
    KeepFocusAcrossActivation(Handle());
    ApplyExplorerTheme(tree_);
    RegisterFileDrop(Handle(), [this](int, int, const WideText& path, const WideText&) { OpenArchive(path); });

    const BrowserPlacement placement =
        ReadBrowserPlacement(options_.settingsKey, kBrowserFormWidth, kBrowserFormHeight);
    MoveWindow(Handle(), placement.x, placement.y, placement.width, placement.height, TRUE);
    KeepWindowOnMonitor(Handle(), true);
    // OnListViewMenu toggles the view, so this one call turns the list, created in the icon view,
    // into the report view.
    if (placement.reportView)
        OnListViewMenu();

    SetWindowLongPtrW(tree_, GWL_STYLE, GetWindowLongPtrW(tree_, GWL_STYLE) | kTreeNonEvenHeight);
    SendMessageW(tree_, TVM_SETITEMHEIGHT, 20, 0);
    // Without a temporary root, OpenArchive reports that no archive can be shown.
    haveTempRoot_ = mirrors_.Prepare(options_.tempFolder);
    return true;
}

void BsaBrowserWindow::CreateControls()
{
    // Starting positions only; OnSize lays the controls out whenever the window is sized.
    tree_ = CreateTreeView(Handle(), kBrowserTreeId, {.x = 8, .y = 8, .width = 300, .height = 560});
    // LVS_OWNERDATA: the list holds only a count and asks FillDisplayInfo and FindRow for texts
    // and matches.
    list_ = CreateListView(Handle(), kBrowserListId,
                           {.style = LVS_ICON | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_AUTOARRANGE | LVS_OWNERDATA,
                            .listExStyle = LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP,
                            .x = 316, .y = 8, .width = 540, .height = 560, .exStyle = WS_EX_CLIENTEDGE});
    // Created hidden over the edit row; OpenArchive shows it only while an archive loads.
    progress_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 8, 580, 840, 24, Handle(),
                                reinterpret_cast<HMENU>(INT_PTR(kBrowserProgressId)), GetModuleHandleW(nullptr), nullptr);
    // Wide enough cells that a usual entry name ("background_glow01.dds") reads whole in the icon view.
    ListView_SetIconSpacing(list_, kIconCellWidth, kIconCellHeight);
    edit_ = CreateEditBox(Handle(), kBrowserEditId, {.x = 8, .y = 584, .width = 808, .height = 22});
    browse_ = CreateButton(Handle(), kBrowserBrowseId, {.x = 824, .y = 584, .width = 32, .height = 22, .caption = W(u"...")});

    struct Column {
        const char16_t* title;
        int format;
        int width;
    };
    // Every width but the name's is a fixed constant, so WidenNameColumn can give the name column
    // the rest.
    const Column columns[] = {{u"File Name", LVCFMT_LEFT, 200},
                              {u"Offset", LVCFMT_CENTER, kBrowserOffsetWidth},
                              {u"Size", LVCFMT_CENTER, kBrowserSizeWidth},
                              {u"Hash", LVCFMT_RIGHT, kBrowserHashWidth}};
    for (const Column& c : columns)
        ListViewInsertColumn(list_, W(c.title), {.width = c.width, .format = c.format});
    CreateImageLists();
}

void BsaBrowserWindow::CreateImageLists()
{
    // Tree image 0 is a folder and 1 an archive: LoadArchive gives the root 1 and FillFolderTree
    // gives folders 0.
    treeImages_.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2);
    treeImages_.AddIcon(ShellTypeIcon(L"folder", FILE_ATTRIBUTE_DIRECTORY, SHGFI_SMALLICON));
    treeImages_.AddIcon(ShellTypeIcon(L"x.bsa", FILE_ATTRIBUTE_NORMAL, SHGFI_SMALLICON));
    TreeView_SetImageList(tree_, treeImages_.Handle(), TVSIL_NORMAL);

    largeImages_.Create(32, 32, ILC_COLOR32 | ILC_MASK, 11);
    smallImages_.Create(16, 16, ILC_COLOR32 | ILC_MASK, 11);
    // Large and small lists are filled in one order, so an index means the same type in both
    // views: 0 to 9 from kImageTypes, matching FileIconForExtension's numbers, then 10,
    // kFolderImage.
    for (const wchar_t* type : kImageTypes) {
        largeImages_.AddIcon(ShellTypeIcon(type, FILE_ATTRIBUTE_NORMAL, SHGFI_LARGEICON));
        smallImages_.AddIcon(ShellTypeIcon(type, FILE_ATTRIBUTE_NORMAL, SHGFI_SMALLICON));
    }
    largeImages_.AddIcon(ShellTypeIcon(L"folder", FILE_ATTRIBUTE_DIRECTORY, SHGFI_LARGEICON));
    smallImages_.AddIcon(ShellTypeIcon(L"folder", FILE_ATTRIBUTE_DIRECTORY, SHGFI_SMALLICON));
    ListView_SetImageList(list_, largeImages_.Handle(), LVSIL_NORMAL);
    ListView_SetImageList(list_, smallImages_.Handle(), LVSIL_SMALL);
}

void BsaBrowserWindow::OnSize(int width, int height)
{
    // Tree and list leave 48 pixels at the bottom for the progress bar and edit row, both placed
    // 32 pixels above the bottom.
    MoveWindow(tree_, 8, 8, 300, height - 48, TRUE);
    MoveWindow(list_, 316, 8, width - 324, height - 48, TRUE);
    // Runs after the list is resized, since the name column's width comes from the list's new
    // client width.
    WidenNameColumn();
    MoveWindow(progress_, 8, height - 32, width - 16, 24, TRUE);
    const RECT edit = GetWindowRectCopy(edit_);
    // The edit box keeps its height and the button its size; at a width of 800 the box spans 8 to
    // 752 and the button starts at 752.
    MoveWindow(edit_, 8, height - 32, width - 56, edit.bottom - edit.top, TRUE);
    const RECT button = GetWindowRectCopy(browse_);
    MoveWindow(browse_, width - 48, height - 32, button.right - button.left, button.bottom - button.top, TRUE);
}

void BsaBrowserWindow::WidenNameColumn()
{
    ListViewSetColumnWidth(list_, 0, GetClientWidth(list_) - kBrowserOffsetWidth - kBrowserSizeWidth - kBrowserHashWidth);
}

std::optional<LRESULT> BsaBrowserWindow::OnMessage(UINT msg, WPARAM, LPARAM)
{
    if (msg == kBrowserFirstActivate) {
        OnFirstActivate();
        return 0;
    }
    return std::nullopt;
}

void BsaBrowserWindow::OnFirstActivate()
{
    // A second delivery of the message does nothing.
    if (firstActivateDone_)
        return;
    firstActivateDone_ = true;
    if (options_.arguments.empty())
        return;
    // The first argument names the archive and the second an entry of it; the entry is looked for
    // only if the archive did open.
    OpenArchive(options_.arguments[0]);
    if (options_.arguments.size() > 1 && reader_.IsOpen())
        SelectEntry(options_.arguments[1]);
}

void BsaBrowserWindow::Report(const WideText& text) const
{
    if (options_.dialogs.report)
        options_.dialogs.report(Handle(), text);
    else
        MessageBoxWide(text, MB_OK | MB_ICONWARNING, W(u"Marlune"), Handle());
}

bool BsaBrowserWindow::StartProgram(const WideText& commandLine) const
{
    return options_.dialogs.startProgram ? options_.dialogs.startProgram(commandLine) : StartDetached(commandLine);
}

std::optional<PathProblem> BsaBrowserWindow::ProblemOfPath(const WideText& path)
{
    const std::u16string_view text = path.View();
    // A path ending in a separator is taken for a folder without asking the file system.
    if (!text.empty() && (text.back() == u'\\' || text.back() == u'/'))
        return PathProblem::Folder;
    const DWORD attributes = GetFileAttributesW(path.WStr().c_str());
    // Any failure of GetFileAttributesW, not only a missing file, counts as Missing.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathProblem::Missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return PathProblem::Folder;
    return std::nullopt;
}

void BsaBrowserWindow::OpenArchive(const WideText& path)
{
    // busy_ holds for the whole load, so a file dropped meanwhile is ignored.
    if (busy_)
        return;
    if (const auto problem = ProblemOfPath(path)) {
        // GetACP picks the message's language from the system code page.
        Report(WideText(PathProblemText(*problem, path.View(), GetACP())));
        return;
    }
    // A file that is no readable archive leaves the archive shown in place.
    if (reader_.IsOpen()) {
        // The new file is tried in a separate reader, so the shown archive is given up only when
        // it opens; with nothing shown, LoadArchive reports any failure itself.
        BsaReader probe;
        if (const ArchiveStatus status = probe.Open(path); !status.Ok()) {
            Report(CannotOpenText(path, status));
            return;
        }
    }
    busy_ = true;
    SendMessageW(progress_, PBM_SETPOS, 0, 0);
    ShowWindow(progress_, SW_SHOW);
    archivePath_ = WideText(path.View());
    SetWindowTextW(Handle(), (title_.WStr() + L" >  " + archivePath_.WStr()).c_str());
    // The system takes "/" for "\" in paths, so the name ends at either.
    const auto slash = archivePath_.View().find_last_of(u"\\/");
    // With no separator in the path, the whole path is taken as the name.
    archiveName_ = WideText(slash == std::u16string_view::npos ? archivePath_.View() : archivePath_.View().substr(slash + 1));
    SetControlTextWide(edit_, archiveName_);
    UpdateWindow(Handle());

    // The old mirror is deleted in the background unless it is, by path text, the folder the new
    // archive gets; that folder is reused once any pending deletion of it ends.
    const auto mirror = mirrors_.MirrorFor(archiveName_);
    if (!mirror_.View().empty() && (!mirror || !PathTextEqual(mirror_.View(), mirror->View())))
        mirrors_.DeleteInBackground(mirror_);
    // mirror_ stays empty when no mirror is made, and LoadArchive then opens nothing.
    mirror_ = {};
    if (!haveTempRoot_) {
        Report(W(u"Marlune has no temporary folder to mirror the archive's folders in; the archive is not shown."));
    } else if (!mirror) {
        Report(Concat({u"No mirror folder can be made for the archive name \"", archiveName_.View(),
                       u"\" inside ", WindowFolder().View(), u"; the archive is not shown."}));
    } else {
        mirrors_.WaitForDeletion(*mirror);
        mirror_ = *mirror;
        CreateFolderChain(mirror_);
    }
    // LoadArchive always runs, so even without a mirror the old archive's tree and list are
    // emptied.
    LoadArchive();
    ShowWindow(progress_, SW_HIDE);
}

WideText BsaBrowserWindow::CannotOpenText(const WideText& path, const ArchiveStatus& status)
{
    return Concat({u"Cannot open the archive ", path.View(), u":\r\n", ArchiveMessage(status.message).View()});
}

void BsaBrowserWindow::LoadArchive()
{
    // Redraw stays off while the tree is emptied and refilled; every path below turns it back on
    // and invalidates the tree.
    SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
    TreeView_DeleteAllItems(tree_);
    rows_.clear();
    currentFolder_ = {};
    // The list is emptied before the reader lets go, since rows' file numbers index the reader's
    // records in FillDisplayInfo.
    ShowRows();
    reader_.Reset();
    if (!mirror_.View().empty()) {
        const ArchiveStatus status = reader_.Open(archivePath_);
        if (!status.Ok()) {
            Report(CannotOpenText(archivePath_, status));
        } else {
            const auto& folders = reader_.FolderRecords();
            SendMessageW(progress_, PBM_SETRANGE32, 0, LPARAM(folders.size()));
            std::size_t unsafe = 0;
            std::string firstUnsafe;
            for (std::size_t i = 0; i < folders.size(); ++i) {
                // The progress bar moves once every 64 folders rather than every folder.
                if ((i & 63) == 0)
                    SendMessageW(progress_, PBM_SETPOS, WPARAM(i), 0);
                if (IsRootFolderName(folders[i].name))
                    continue;
                // A name that starts at the archive's root would be made without its separator,
                // where the reader does not find it: such a folder is hidden like one that
                // leaves the mirror.
                const bool rooted = folders[i].name.front() == '\\' || folders[i].name.front() == '/';
                // JoinInsideFolder gives no path for a name that leads out of mirror_; such
                // folders are counted and hidden.
                const auto target = rooted ? std::nullopt : JoinInsideFolder(mirror_, CodePageToWide(folders[i].name, 0));
                if (!target) {
                    // Only the first skipped name is kept for the message; the rest are only
                    // counted.
                    if (unsafe++ == 0)
                        firstUnsafe = folders[i].name;
                    continue;
                }
                CreateFolderChain(*target);
            }
            // The tree is filled from folders now on disk, not from the archive's records, so
            // skipped folders never appear in it.
            const HTREEITEM root = TreeViewInsertItem(tree_, TVI_ROOT, archiveName_, {.image = 1});
            FillFolderTree(mirror_, root);
            // The root's files show at once (an archive may hold nothing else).
            TreeViewSelectItem(tree_, root);
            if (unsafe > 0)
                Report(Concat({WideText::FromWide(std::to_wstring(unsafe)).View(),
                               u" folder(s) of the archive have names that lead out of its mirror folder and are "
                               u"not shown, the first: \"",
                               CodePageToWide(firstUnsafe, 0).View(), u"\""}));
        }
    }
    // Cleared before OpenArchive hides the progress bar, letting the next open through.
    busy_ = false;
    SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(tree_, nullptr, TRUE);
}

void BsaBrowserWindow::FillFolderTree(const WideText& folder, HTREEITEM rootItem)
{
    struct Pending {
        std::u16string path;
        HTREEITEM item;
        bool root;
    };
    // An explicit stack instead of recursion; each folder's children are inserted in
    // ListSubfolders' order when it is popped, so the order the stack pops in does not change
    // sibling order.
    std::vector<Pending> stack{{folder.Str(), rootItem, true}};
    while (!stack.empty()) {
        const Pending top = std::move(stack.back());
        stack.pop_back();
        for (const WideText& name : ListSubfolders(WideText(top.path))) {
            const HTREEITEM child = TreeViewInsertItem(tree_, top.item, name, {.image = 0});
            stack.push_back({top.path + u"\\" + name.Str(), child, false});
        }
        // Only the root is expanded; deeper levels stay closed.
        if (top.root)
            TreeViewExpand(tree_, top.item);
    }
}

WideText BsaBrowserWindow::TreeFolderPath(HTREEITEM item) const
{
    std::u16string path;
    // The walk stops short of the root, whose text is the archive name, so the root gives "" and
    // root > meshes > armor gives "meshes\armor".
    for (HTREEITEM i = item; i && TreeViewGetParent(tree_, i); i = TreeViewGetParent(tree_, i)) {
        const std::u16string text = TreeViewGetItemTextW(tree_, i, true).Str();
        path = path.empty() ? text : text + u"\\" + path;
    }
    return WideText(path);
}

void BsaBrowserWindow::OnTreeSelect()
{
    currentFolder_ = TreeFolderPath(TreeViewGetSelection(tree_));
    rows_.clear();
    if (!currentFolder_.View().empty())
        rows_.push_back({L"..", kFolderImage, -1});
    BsaFolderRecord record;
    std::vector<std::string> children;
    const bool root = currentFolder_.View().empty();
    const auto& files = reader_.FileRecords();
    const auto addFiles = [&](const BsaFolderRecord& folder) {
        for (std::int32_t k : folder.fileNumbers) {
            // File numbers are 1-based, so k picks FileRecords[k - 1].
            const std::string_view name = files[std::size_t(k - 1)].name;
            rows_.push_back({WideOf(name), FileIconForExtension(ExtensionOfName(name)), k});
        }
    };
    // Only the sub-folders the tree shows: the others are hidden (and counted) at open.
    std::vector<std::wstring> shown;
    const HTREEITEM selected = TreeViewGetSelection(tree_);
    for (HTREEITEM c = selected ? TreeViewGetChild(tree_, selected) : nullptr; c; c = TreeView_GetNextSibling(tree_, c))
        shown.push_back(TreeViewGetItemTextW(tree_, c, true).WStr());
    const auto isShown = [&](const std::wstring& name) {
        // Case is ignored, as the tree's texts come from folders read back from disk.
        return std::any_of(shown.begin(), shown.end(), [&](const std::wstring& s) { return SameTextIgnoringCase(s, name); });
    };
    // At the root the folder's own record is not listed; the loop below adds the files of the ""
    // and "." folders instead.
    if (reader_.ListFolder(ArchiveTextOf(currentFolder_), &record, &children, nullptr)) {
        for (const std::string& child : children) {
            if (!IsRootFolderName(child) && isShown(WideOf(child)))
                rows_.push_back({WideOf(child), kFolderImage, -1});
        }
        if (!root)
            addFiles(record);
    }
    // Files stored in a folder named "" or "." sit at the archive's root: list them with it.
    if (root) {
        for (const BsaFolderRecord& folder : reader_.FolderRecords()) {
            if (IsRootFolderName(folder.name))
                addFiles(folder);
        }
    }
    ShowRows();
    WidenNameColumn();
    if (!archiveName_.View().empty())
        ShowSelectedEntryPath();
}

void BsaBrowserWindow::ShowRows()
{
    // The list keeps no rows of its own, only their count and the selection: it asks for the
    // texts and images of the rows it draws. A list that held each row spent about a second
    // under wine making and deleting a folder of 20,000 files.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list_);
    // Only the count is set; texts are asked for per drawn row through LVN_GETDISPINFOW.
    ListView_SetItemCount(list_, int(rows_.size()));
    // The icons are placed while the list does not draw: placed as it draws, each would have
    // been redrawn on its own (seconds under wine for 20,000). The report view has no places.
    ListView_Arrange(list_, LVA_DEFAULT);
    // No row is marked after the rows change, so CurrentRow gives -1 until one is picked.
    ListView_SetSelectionMark(list_, -1);
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
}

void BsaBrowserWindow::FillDisplayInfo(LVITEMW& item) const
{
    // A row number outside rows_ is left unanswered.
    if (item.iItem < 0 || std::size_t(item.iItem) >= rows_.size())
        return;
    const ListRow& row = rows_[std::size_t(item.iItem)];
    if (item.mask & LVIF_IMAGE)
        item.iImage = item.iSubItem == 0 ? row.image : -1;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return;
    std::wstring text;
    if (item.iSubItem == 0) {
        text = row.text;
    } else if (row.value > 0) {
        const FileRowTexts texts = FileRowTextsOf(reader_.FileRecords()[std::size_t(row.value - 1)]);
        const std::string* column[] = {&texts.offset, &texts.size, &texts.hash};
        // Columns 1 to 3 take offset, size and hash; any higher column stays empty.
        if (item.iSubItem <= 3)
            text.assign(column[item.iSubItem - 1]->begin(), column[item.iSubItem - 1]->end());
    }
    // Cut to cchTextMax - 1 characters so the terminator fits: with cchTextMax 5, "abcdefg" is
    // given as "abcd".
    const std::size_t n = std::min(text.size(), std::size_t(item.cchTextMax - 1));
    std::copy_n(text.data(), n, item.pszText);
    item.pszText[n] = L'\0';
}

int BsaBrowserWindow::FindRow(const NMLVFINDITEMW& find) const
{
    const LVFINDINFOW& what = find.lvfi;
    // Only string searches are answered; any other kind, or an empty list, gives -1.
    if (!(what.flags & (LVFI_STRING | LVFI_PARTIAL)) || !what.psz || rows_.empty())
        return -1;
    const std::size_t count = rows_.size();
    // A start outside the rows falls back to row 0.
    const std::size_t start = find.iStart > 0 && std::size_t(find.iStart) < count ? std::size_t(find.iStart) : 0;
    const std::wstring typed = LowerCased(what.psz);
    // With LVFI_WRAP every row is tried once, wrapping past the end: count 5 from start 3 tries
    // rows 3, 4, 0, 1, 2; without it only rows 3 and 4.
    const std::size_t tries = (what.flags & LVFI_WRAP) ? count : count - start;
    for (std::size_t k = 0; k < tries; ++k) {
        const std::size_t row = (start + k) % count;
        const std::wstring& text = rows_[row].text;
        // A partial search takes a row that begins with the typed letters, a whole search needs
        // equal length too; both compare lower-cased.
        const bool fits = (what.flags & LVFI_PARTIAL) ? text.size() >= typed.size() : text.size() == typed.size();
        if (fits && LowerCased(std::wstring_view(text).substr(0, typed.size())) == typed)
            return int(row);
    }
    return -1;
}

int BsaBrowserWindow::CurrentRow() const
{
    const int row = ListViewGetSelectionMark(list_);
    // The mark can point past rows_ after they change, hence the range check.
    return row >= 0 && std::size_t(row) < rows_.size() ? row : -1;
}

std::int32_t BsaBrowserWindow::FileNumberOfRow(int row) const
{
    if (row < 0 || std::size_t(row) >= rows_.size())
        return -1;
    const std::int32_t k = rows_[std::size_t(row)].value;
    // Folder rows (-1) and numbers past the reader's records give -1.
    return k >= 1 && std::size_t(k) <= reader_.FileRecords().size() ? k : -1;
}

std::vector<int> BsaBrowserWindow::SelectedListItems() const
{
    std::vector<int> rows;
    // Each next row lies further on; a list that answers otherwise (none made) ends the walk.
    for (int i = ListView_GetNextItem(list_, -1, LVNI_SELECTED); i >= 0 && (rows.empty() || i > rows.back());
         i = ListView_GetNextItem(list_, i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

void BsaBrowserWindow::ShowSelectedEntryPath()
{
    std::u16string path = currentFolder_.Str();
    const int row = CurrentRow();
    if (row >= 0) {
        const std::u16string text = WideText::FromWide(rows_[std::size_t(row)].text).Str();
        path = path.empty() ? text : path + u"\\" + text;
    }
    SetControlTextWide(edit_, Concat({archiveName_.View(), u" -> ", path}));
}

HTREEITEM BsaBrowserWindow::TreeItemOfFolder(std::string_view folderPath) const
{
    // Starts at the root item and walks down one path part at a time, matching children's texts
    // without case; a part not found gives null.
    HTREEITEM item = TreeViewGetRoot(tree_);
    // An entry of the folder named "" or "." is found at the root, where its row is listed.
    for (std::string_view part : SplitArchivePath(folderPath)) {
        if (!item)
            break;
        if (IsRootFolderName(part))
            continue;
        const std::wstring want = WideOf(part);
        HTREEITEM child = TreeViewGetChild(tree_, item);
        while (child && !SameTextIgnoringCase(TreeViewGetItemTextW(tree_, child, true).WStr(), want))
            child = TreeView_GetNextSibling(tree_, child);
        item = child;
    }
    return item;
}

void BsaBrowserWindow::SelectEntry(const WideText& entry)
{
    // "/" is as good a separator as "\" to whoever typed the name.
    std::string text = ArchiveTextOf(entry);
    std::replace(text.begin(), text.end(), '/', '\\');
    std::string fullName;
    std::int32_t k = reader_.FindFile(text, true, &fullName);
    // The reader looks in named folders only; a root entry sits in the folder "" or ".".
    if (k == 0) {
        // Root folders are searched with the lower-cased name, and fullName becomes that bare
        // name.
        const std::string name = LowerArchiveText(text);
        for (const BsaFolderRecord& folder : reader_.FolderRecords()) {
            if (IsRootFolderName(folder.name) && (k = reader_.FindFileInFolder(folder, name)) != 0)
                break;
        }
        fullName = name;
    }
    if (k == 0) {
        // Not a file: perhaps a folder of the archive.
        while (!text.empty() && text.back() == '\\')
            text.pop_back();
        // An empty name finds no folder and is reported as missing.
        if (HTREEITEM folder = text.empty() ? nullptr : TreeItemOfFolder(text))
            TreeViewSelectItem(tree_, folder);
        else
            Report(WideText(EntryMissingText(entry.View(), GetACP())));
        return;
    }
    HTREEITEM item = TreeItemOfFolder(FolderOfPath(fullName));
    // A file whose folder was hidden at open has no tree item and is not selected.
    if (!item)
        return;
    // Selecting the folder rebuilds rows_, in which the file's row is then looked for by its
    // number.
    TreeViewSelectItem(tree_, item);
    const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const ListRow& r) { return r.value == k; });
    if (row == rows_.end())
        return;
    const int index = int(row - rows_.begin());
    // Selected, focused and marked, since CurrentRow and ShowSelectedEntryPath read the mark.
    ListView_SetItemState(list_, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetSelectionMark(list_, index);
    ListViewEnsureVisible(list_, index, false);
    ShowSelectedEntryPath();
}

void BsaBrowserWindow::OnListDoubleClick(int row)
{
    if (row < 0 || std::size_t(row) >= rows_.size())
        return;
    const std::int32_t k = FileNumberOfRow(row);
    if (k > 0) {
        const std::string name(reader_.FileRecords()[std::size_t(k - 1)].name);
        const std::string folder = ArchiveTextOf(currentFolder_);
        // The file goes to the same relative path under the mirror that its folder was made at.
        const auto target = JoinInsideFolder(mirror_, CodePageToWide(folder.empty() ? name : folder + "\\" + name, 0));
        // With no mirror, or a name leading out of it, nothing is extracted.
        if (mirror_.View().empty() || !target) {
            Report(Concat({u"The entry \"", CodePageToWide(reader_.FullName(k), 0).View(),
                           u"\" has a name that leads out of the mirror folder; it is not extracted."}));
            return;
        }
        const ArchiveStatus status = ExtractBsaEntry(reader_, k, *target);
        if (!status.Ok()) {
            Report(ArchiveMessage(status.message));
            return;
        }
        // When no viewer starts, Explorer is started with the file selected instead.
        if (!OpenExtractedFile(*target))
            StartProgram(ExplorerSelectCommandLine(ExplorerPath(), *target));
        return;
    }
    const std::wstring& text = rows_[std::size_t(row)].text;
    const HTREEITEM selected = TreeViewGetSelection(tree_);
    // ".." selects the tree's parent; a folder row selects the child whose text matches without
    // case.
    if (text == L"..") {
        if (const HTREEITEM parent = TreeViewGetParent(tree_, selected))
            TreeViewSelectItem(tree_, parent);
        return;
    }
    for (HTREEITEM child = TreeViewGetChild(tree_, selected); child; child = TreeView_GetNextSibling(tree_, child)) {
        if (SameTextIgnoringCase(TreeViewGetItemTextW(tree_, child, true).WStr(), text)) {
            TreeViewSelectItem(tree_, child);
            return;
        }
    }
}

bool BsaBrowserWindow::OpenExtractedFile(const WideText& path)
{
    // The extension is taken from the file name alone, so a dot in a folder name is never read as
    // one.
    const std::string extension = LowerArchiveText(ArchiveTextOf(WideText(FileNameOf(path.View()))));
    // Viewers are tried in the order given; the first found in exeList_, present on disk and
    // started wins.
    for (std::u16string_view program : ViewersForExtension(ExtensionOfName(extension))) {
        const WideText found = FindProgramInExeList(exeList_, program);
        if (!found.View().empty() && FileExists(found) && StartProgram(ViewerCommandLine(found, path)))
            return true;
    }
    return false;
}

std::vector<int> BsaBrowserWindow::ListMenuCommands(int row) const
{
    // A 0 stands for a separator; Export File is offered only on a file row.
    if (FileNumberOfRow(row) > 0)
        return {kExportFileCommand, 0, kListViewCommand};
    return {kListViewCommand};
}

void BsaBrowserWindow::ShowListMenu(int row)
{
    HMENU menu = CreatePopupMenu();
    for (int command : ListMenuCommands(row)) {
        if (command == 0)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else if (command == kExportFileCommand)
            AppendMenuW(menu, MF_STRING, UINT_PTR(command), L"Export File");
        else
            AppendMenuW(menu, MF_STRING | (reportView_ ? MF_CHECKED : 0), UINT_PTR(command), L"List View");
    }
    POINT at{};
    GetCursorPos(&at);
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, so the choice is handled
    // through OnCommand here; 0 means the menu was dismissed.
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr);
    DestroyMenu(menu);
    if (chosen != 0)
        OnCommand(WORD(chosen), 0, nullptr);
}

void BsaBrowserWindow::OnListViewMenu()
{
    reportView_ = !reportView_;
    // Only the view bits are swapped; OnTreeSelect then rebuilds rows and widths for the new view.
    const LONG_PTR style = GetWindowLongPtrW(list_, GWL_STYLE) & ~LONG_PTR(LVS_TYPEMASK);
    SetWindowLongPtrW(list_, GWL_STYLE, style | (reportView_ ? LVS_REPORT : LVS_ICON));
    OnTreeSelect();
    if (!archiveName_.View().empty())
        ShowSelectedEntryPath();
}

void BsaBrowserWindow::OnExportFile()
{
    const std::vector<int> selected = SelectedListItems();
    // One selected file is exported through a save dialog and a single folder row does nothing;
    // any other count asks for a folder.
    if (selected.size() == 1) {
        if (const std::int32_t k = FileNumberOfRow(selected[0]); k > 0)
            ExportOne(k);
        return;
    }
    ExportToFolder(selected);
}

// The last export folder, else the archive's own: never a folder the user did not pick.
WideText BsaBrowserWindow::ExportStartFolder() const
{
    return WideText(lastExportFolder_.empty() ? FolderOf(archivePath_.View()) : std::u16string_view(lastExportFolder_));
}

void BsaBrowserWindow::ExportOne(std::int32_t fileNumber)
{
    const std::string_view name = reader_.FileRecords()[std::size_t(fileNumber - 1)].name;
    const std::wstring wideName = WideOf(name);
    const WideText folder = ExportStartFolder();
    const WideText proposed = Concat({folder.View(), u"\\", WideText::FromWide(wideName).View()});
    // The filter reads like "NIF File|*.nif": the upper-cased extension labels it, the lower-case
    // one is the pattern.
    const std::string extension = LowerArchiveText(ExtensionOfName(name));
    std::string upper = extension;
    // Only a to z are raised; other bytes stay as they are.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
    const WideText filter = CodePageToWide(upper + " File|*." + extension, 0);

    WideText chosen;
    if (options_.dialogs.saveFile) {
        chosen = options_.dialogs.saveFile(Handle(), proposed, filter);
    } else {
        saveDialog_.Setup(W(u"Export File"), filter, 1, folder, proposed, CodePageToWide(extension, 0), 0);
        if (saveDialog_.ShowSave(Handle()))
            chosen = saveDialog_.FileName();
    }
    if (chosen.View().empty())
        return;
    // The path and folder are kept even if the export then fails, so the next dialog starts there.
    lastExportPath_ = chosen;
    lastExportFolder_ = FolderOf(chosen.View());
    const ArchiveStatus status = ExtractBsaEntry(reader_, fileNumber, chosen);
    if (!status.Ok())
        Report(Concat({u"Export failed: ", ArchiveMessage(status.message).View()}));
}

void BsaBrowserWindow::ExportToFolder(const std::vector<int>& rows)
{
    const WideText title = W(u"Select the export file storage directory");
    const WideText start = ExportStartFolder();
    const WideText folder = options_.dialogs.chooseFolder ? options_.dialogs.chooseFolder(Handle(), title, start)
                                                          : ChooseFolder(title, 0, Handle(), start);
    if (folder.View().empty())
        return;
    lastExportFolder_ = folder.Str();
    std::vector<std::string> failures;
    std::size_t written = 0;
    // Claim fails for a path already taken in this export, which is reported as a failure instead
    // of overwriting.
    ExportTargets targets;
    for (int row : rows) {
        const std::int32_t k = FileNumberOfRow(row);
        if (k <= 0)
            continue;
        const std::string_view name = reader_.FileRecords()[std::size_t(k - 1)].name;
        const auto target = JoinInsideFolder(folder, CodePageToWide(name, 0));
        // A name leading out of the folder, a path claimed before, or a failed extraction each
        // count as a failure with its message; the other files go on.
        const ArchiveStatus status =
            !target ? ArchiveFailure(ArchiveError::Corrupt, "entry \"" + reader_.FullName(k) +
                                                                "\": its name leads out of the export folder")
            : !targets.Claim(*target)
                ? ArchiveFailure(ArchiveError::Corrupt, "entry \"" + reader_.FullName(k) +
                                                            "\": another entry was already written under its name")
                : ExtractBsaEntry(reader_, k, *target);
        if (status.Ok())
            ++written;
        else
            failures.push_back(status.message);
    }
    std::u16string text = CodePageToWide(std::to_string(written), 0).Str() + u" file(s) were exported to " +
                          folder.Str() + u".";
    if (!failures.empty()) {
        std::string more = std::to_string(failures.size()) + " file(s) were not exported:";
        // At most 10 messages are listed, then "..." if more remain.
        for (std::size_t i = 0; i < failures.size() && i < 10; ++i)
            more += "\r\n" + failures[i];
        if (failures.size() > 10)
            more += "\r\n...";
        text += u"\r\n\r\n" + ArchiveMessage(more).Str();
    }
    Report(WideText(text));
}

void BsaBrowserWindow::OnBrowse()
{
    // With the box empty the dialog proposes "*.bsa" in the program folder; otherwise the archive
    // now open.
    const WideText proposed = GetControlTextWide(edit_).View().empty()
                                  ? Concat({options_.programFolder.View(), u"\\*.bsa"})
                                  : archivePath_;
    // The dialog keeps only the name part of the proposal: it starts in the proposal's folder.
    const WideText folder(FolderOf(proposed.View()));
    WideText chosen;
    if (options_.dialogs.openArchive) {
        chosen = options_.dialogs.openArchive(Handle(), folder, proposed);
    } else {
        openDialog_.Setup(W(u""), W(u"BSAfile|*.bsa"), 1, folder, proposed, W(u"bsa"), 0);
        if (openDialog_.ShowOpen(Handle()))
            chosen = openDialog_.FileName();
    }
    if (!chosen.View().empty())
        OpenArchive(chosen);
}

std::optional<LRESULT> BsaBrowserWindow::OnCommand(WORD id, WORD code, HWND)
{
    switch (id) {
    case kExportFileCommand: OnExportFile(); return 0;
    case kListViewCommand: OnListViewMenu(); return 0;
    case kBrowserBrowseId:
        // The button acts only on a click notification.
        if (code == BN_CLICKED)
            OnBrowse();
        return 0;
    default: return std::nullopt;
    }
}

std::optional<LRESULT> BsaBrowserWindow::ListCustomDraw(NMLVCUSTOMDRAW& draw) const
{
    switch (draw.nmcd.dwDrawStage) {
    // Asks for a notification per row so that each selected row can be colored.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        const int row = int(draw.nmcd.dwItemSpec);
        const bool selected = ListView_GetItemState(list_, row, LVIS_SELECTED) & LVIS_SELECTED;
        // Cleared so the list draws no highlight of its own; selected rows are drawn white on
        // green instead.
        draw.nmcd.uItemState = 0;  // no highlight of the system's own
        if (selected) {
            draw.clrText = RGB(0xFF, 0xFF, 0xFF);
            draw.clrTextBk = RGB(0x00, 0x80, 0x00);
        }
        return CDRF_DODEFAULT;
    }
    default: return std::nullopt;
    }
}

std::optional<LRESULT> BsaBrowserWindow::OnNotify(const NMHDR& header)
{
    if (header.hwndFrom == tree_ && header.code == TVN_SELCHANGEDW) {
        OnTreeSelect();
        return 0;
    }
    if (header.hwndFrom == tree_ && header.code == NM_CUSTOMDRAW)
        return DrawTreeSelectionHighlighted(*reinterpret_cast<NMTVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
    if (header.hwndFrom != list_)
        return std::nullopt;
    // Display info and drawing write into the notification's structures, so the const header is
    // cast away.
    auto& mutableHeader = const_cast<NMHDR&>(header);
    switch (header.code) {
    case NM_CUSTOMDRAW: return ListCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(mutableHeader));
    case LVN_GETDISPINFOW: FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW&>(mutableHeader).item); return 0;
    // The found row, or -1, is the answer the list reads.
    case LVN_ODFINDITEMW: return FindRow(reinterpret_cast<const NMLVFINDITEMW&>(header));
    case LVN_ODSTATECHANGED: ShowSelectedEntryPath(); return 0;  // a range picked with Shift
    case LVN_ITEMCHANGED:
        // The box names the row just selected, which the list makes its mark only afterwards.
        ListViewMarkNewSelection(list_, reinterpret_cast<const NMLISTVIEW&>(header));
        ShowSelectedEntryPath();
        return 0;
    case NM_DBLCLK: OnListDoubleClick(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem); return 0;
    case NM_RCLICK:
        ShowListMenu(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
        // Handled: else the list asks for a context menu where the pointer stands once the
        // menu closes, and on the caption that opens the window menu.
        return 1;
    default: return std::nullopt;
    }
}

void BsaBrowserWindow::SavePlacement()
{
    RECT rect = GetWindowRectCopy(Handle());
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // For a minimized window the rectangle on screen is not the one to restore; the normal one is
    // moved by the work area's offset from its monitor, e.g. +40 for a 40-pixel taskbar on the
    // left.
    if (IsIconic(Handle()) && GetWindowPlacement(Handle(), &placement)) {
        // The restored rectangle is in work-area coordinates.
        rect = placement.rcNormalPosition;
        RECT monitor{};
        RECT work{};
        if (GetMonitorBounds(FindWindowMonitor(Handle()), monitor, &work))
            OffsetRect(&rect, work.left - monitor.left, work.top - monitor.top);
    }
    WriteBrowserPlacement(options_.settingsKey, {int(rect.left), int(rect.top), int(rect.right - rect.left),
                                                 int(rect.bottom - rect.top), reportView_});
}

void BsaBrowserWindow::OnDestroy()
{
    // The placement is saved before the reader closes and the mirror folders are removed.
    SavePlacement();
    reader_.Reset();
    mirrors_.RemoveAll();
    if (options_.quitOnDestroy)
        PostQuitMessage(0);
}

std::vector<WideText> MarluneCommandLine()
{
    int count = 0;
    // Argument 0, the program, is skipped; if parsing fails the list is empty, and LocalFree frees
    // the array CommandLineToArgvW allocated.
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<WideText> out;
    for (int i = 1; arguments && i < count; ++i)
        out.push_back(WideText::FromWide(arguments[i]));
    LocalFree(arguments);
    return out;
}

int RunBsaBrowser(BsaBrowserOptions options)
{
    // Forced on, so destroying the window ends the message loop run below.
    options.quitOnDestroy = true;
    BsaBrowserWindow window(std::move(options));
    if (!window.Create())
        return 1;
    return RunMessageLoop();
}
