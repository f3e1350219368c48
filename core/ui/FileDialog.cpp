#include "FileDialog.h"

#include "UiHandles.h"
#include "UiText.h"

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

// Selects the initial folder once the dialog is up.
int CALLBACK SelectInitialFolder(HWND dialog, UINT msg, LPARAM, LPARAM data)
{
    if (msg == BFFM_INITIALIZED && data)
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

} // namespace

WideText ChooseFolder(const WideText& title, UINT extraFlags, HWND owner, const WideText& initialFolder)
{
    std::wstring titleText = title.WStr();
    std::wstring initial = initialFolder.WStr();
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = titleText.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | extraFlags;
    if (!initial.empty()) {
        info.lpfn = SelectInitialFolder;
        info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
    }
    UniqueItemIdList chosen(SHBrowseForFolderW(&info));
    if (!chosen)
        return W(u"");
    std::vector<wchar_t> path(32768);
    if (!SHGetPathFromIDListEx(chosen.Get(), path.data(), DWORD(path.size()), GPFIDL_DEFAULT))
        return W(u"");
    return WideText::FromWide(path.data());
}
