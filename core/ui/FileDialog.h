// The system's open and save dialogs around a kept record: set up once (title, filter,
// default extension), shown many times, remembering the last chosen file name. And the
// shell's folder browser.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>
#include <commdlg.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

class FileDialog {
public:
    // Units of the file name buffer, its terminator included.
    static constexpr std::size_t kFileNameUnits = 520;

    FileDialog();

    // filter: "description|pattern|..."; filterIndex is 1-based; extraFlags add to the flags
    // of every earlier set-up. The initial name is kept whole until the next show.
    void Setup(const WideText& title, const WideText& filter, DWORD filterIndex, const WideText& initialFolder,
               const WideText& initialFileName, const WideText& defaultExtension, DWORD extraFlags);
    // True when the user chose a file; the name offered is the last one without its folder.
    bool ShowOpen(HWND owner);
    bool ShowSave(HWND owner);
    // The file name buffer up to its first NUL: the full chosen path after a successful show.
    [[nodiscard]] WideText FileName() const;

    DWORD Flags() const { return flags_; }
    DWORD FilterIndex() const { return filterIndex_; }
    [[nodiscard]] const std::wstring& InitialFolder() const { return initialFolder_; }
    // The filter as the dialog takes it: NUL-separated pairs, ending in two NULs.
    [[nodiscard]] std::wstring PackedFilter() const { return std::wstring(filter_.begin(), filter_.end()); }

private:
    bool Show(HWND owner, BOOL(WINAPI* call)(LPOPENFILENAMEW));
    void SetFileName(std::u16string_view name);

    HINSTANCE instance_;
    std::vector<wchar_t> filter_;
    DWORD filterIndex_ = 0;
    std::vector<wchar_t> fileName_;
    std::vector<wchar_t> fileTitle_;
    std::wstring initialFolder_;
    std::wstring title_;
    DWORD flags_;
    WORD fileOffset_ = 0;
    WORD extensionOffset_ = 0;
    std::wstring defaultExtension_;
};

// The four shared dialogs of the program, made empty at start.
extern std::array<FileDialog, 4> gFileDialogs;

// The chosen folder, or an empty text when the user cancelled. The dialog returns file-system
// folders only, has an edit box and the new style, plus extraFlags (BIF_...); it opens at
// initialFolder when one is given.
[[nodiscard]] WideText ChooseFolder(const WideText& title, UINT extraFlags, HWND owner,
                                    const WideText& initialFolder = WideText());
#endif
