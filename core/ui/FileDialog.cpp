#include "FileDialog.h"

#include "TreeView.h"
#include "UiHandles.h"
#include "UiText.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>

std::array<FileDialog, 4> gFileDialogs;

namespace {

// The module that holds this code (the program, or a DLL that carries it).
HINSTANCE OwnModuleBase()
{
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&OwnModuleBase), &module))
        return module;
    return GetModuleHandleW(nullptr);
}

} // namespace

FileDialog::FileDialog()
    : instance_(OwnModuleBase()), fileName_(kFileNameUnits), fileTitle_(kFileNameUnits),
      flags_(OFN_EXPLORER | OFN_HIDEREADONLY)
{
}

void FileDialog::SetFileName(std::u16string_view name)
{
    // The buffer always keeps its terminator: a longer name is cut rather than left unended.
    std::fill(fileName_.begin(), fileName_.end(), L'\0');
    std::copy_n(name.begin(), std::min(name.size(), kFileNameUnits - 1), fileName_.begin());
}

void FileDialog::Setup(const WideText& title, const WideText& filter, DWORD filterIndex, const WideText& initialFolder,
                       const WideText& initialFileName, const WideText& defaultExtension, DWORD extraFlags)
{
    title_ = title.WStr();
    auto packed = PackDialogFilter(filter);
    filter_.assign(packed.begin(), packed.end());
    filterIndex_ = filterIndex;
    initialFolder_ = initialFolder.WStr();
    SetFileName(initialFileName.View());
    defaultExtension_ = defaultExtension.WStr();
    flags_ |= extraFlags;
}

WideText FileDialog::FileName() const
{
    return WideText::FromWide(fileName_.data());
}

bool FileDialog::ShowOpen(HWND owner) { return Show(owner, GetOpenFileNameW); }
bool FileDialog::ShowSave(HWND owner) { return Show(owner, GetSaveFileNameW); }

bool FileDialog::Show(HWND owner, BOOL(WINAPI* call)(LPOPENFILENAMEW))
{
    SetFileName(WideFileName(FileName()).View());
    std::fill(fileTitle_.begin(), fileTitle_.end(), L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = instance_;
    ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.data();
    ofn.nFilterIndex = filterIndex_;
    ofn.lpstrFile = fileName_.data();
    ofn.nMaxFile = DWORD(kFileNameUnits);
    ofn.lpstrFileTitle = fileTitle_.data();
    ofn.nMaxFileTitle = DWORD(kFileNameUnits);
    ofn.lpstrInitialDir = initialFolder_.c_str();
    ofn.lpstrTitle = title_.c_str();
    ofn.Flags = flags_;
    ofn.lpstrDefExt = defaultExtension_.c_str();
    bool chosen = call(&ofn) != FALSE;
    filterIndex_ = ofn.nFilterIndex;
    flags_ = ofn.Flags;
    fileOffset_ = ofn.nFileOffset;
    extensionOffset_ = ofn.nFileExtension;
    fileName_.back() = L'\0';
    return chosen;
}

namespace {

// The folder as the shell names it: whole, in its long form, with no trailing backslash
// but at a drive's root.
std::wstring ShellFolderPath(const std::wstring& folder)
{
    std::wstring full(32768, L'\0');
    DWORD n = GetFullPathNameW(folder.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n == 0 || n >= full.size())
        return folder;
    full.resize(n);
    std::wstring longForm(32768, L'\0');
    n = GetLongPathNameW(full.c_str(), longForm.data(), DWORD(longForm.size()));
    if (n > 0 && n < longForm.size())
        full.assign(longForm.c_str(), n);
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    return full;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

BOOL CALLBACK FindTreeControl(HWND child, LPARAM found)
{
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (lstrcmpiW(className, WC_TREEVIEWW) != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

// Selects the folder in the dialog's tree by the names the tree shows, level by level from
// the desktop down. Wine's dialog finds a folder given by path by comparing each level's item
// id with its tree's items byte for byte, and its file item ids carry the folder's last access
// time: reading the path updates that time on a folder that changed since it was last read,
// so the comparison loses the path there and the dialog stays at the drive.
void SelectFolderByShownNames(HWND dialog, const std::wstring& folder)
{
    HWND tree = nullptr;
    EnumChildWindows(dialog, FindTreeControl, reinterpret_cast<LPARAM>(&tree));
    UniqueItemIdList path(ILCreateFromPathW(folder.c_str()));
    if (!tree || !path)
        return;
    // The shown name of each level, from the folder up to the desktop's child.
    std::vector<std::wstring> names;
    for (UniqueItemIdList level(ILClone(path.Get())); level && !ILIsEmpty(level.Get()); ILRemoveLastID(level.Get())) {
        PWSTR name = nullptr;
        if (FAILED(SHGetNameFromIDList(level.Get(), SIGDN_NORMALDISPLAY, &name)))
            return;
        names.emplace_back(name);
        CoTaskMemFree(name);
    }
    HTREEITEM item = TreeViewGetRoot(tree);
    for (auto name = names.rbegin(); name != names.rend() && item; ++name) {
        TreeViewExpand(tree, item);
        HTREEITEM child = TreeViewGetChild(tree, item);
        while (child && TreeViewGetItemTextW(tree, child, true).WStr() != *name)
            child = TreeView_GetNextSibling(tree, child);
        item = child;
    }
    if (item) {
        TreeViewSelectItem(tree, item);
        TreeView_EnsureVisible(tree, item);
    }
}

// The folder to open at and the folder the dialog last told as selected.
struct FolderStart {
    std::wstring folder;
    std::wstring selected;
};

// Selects the initial folder once the dialog is up, and keeps track of the selection.
int CALLBACK FollowFolderSelection(HWND dialog, UINT msg, LPARAM param, LPARAM data)
{
    auto* start = reinterpret_cast<FolderStart*>(data);
    if (msg == BFFM_SELCHANGED) {
        wchar_t path[MAX_PATH] = {};
        start->selected = SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(param), path) ? path : L"";
    } else if (msg == BFFM_INITIALIZED) {
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start->folder.c_str()));
        if (!SamePath(start->selected, start->folder))
            SelectFolderByShownNames(dialog, start->folder);
    }
    return 0;
}

} // namespace

WideText ChooseFolder(const WideText& title, UINT extraFlags, HWND owner, const WideText& initialFolder)
{
    std::wstring titleText = title.WStr();
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = titleText.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | extraFlags;
    FolderStart start;
    if (!initialFolder.View().empty()) {
        start.folder = ShellFolderPath(initialFolder.WStr());
        info.lpfn = FollowFolderSelection;
        info.lParam = reinterpret_cast<LPARAM>(&start);
    }
    UniqueItemIdList chosen(SHBrowseForFolderW(&info));
    if (!chosen)
        return W(u"");
    std::vector<wchar_t> path(32768);
    if (!SHGetPathFromIDListEx(chosen.Get(), path.data(), DWORD(path.size()), GPFIDL_DEFAULT))
        return W(u"");
    return WideText::FromWide(path.data());
}
