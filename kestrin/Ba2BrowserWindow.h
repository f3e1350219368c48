// Kestrin's main window: the entries of one BA2 archive as an owner-data list or a folder
// tree, the language switch, opening an entry with its program, and exports of selected,
// all or a tree item's entries into a folder.
#pragma once
#ifdef _WIN32
#include "Ba2BrowserModel.h"
#include "Win32Menu.h"
#include "core/text/WideText.h"
#include "core/ui/FileDialog.h"
#include "core/ui/ImageList.h"
#include "core/ui/UiHandles.h"
#include "gamedata/archive/Ba2Reader.h"
#include "gamedata/archive/ExtractTarget.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Control and command ids.
enum Ba2BrowserId {
    kToolbarId = 10000,
    kTreeId = 10001,
    kPathBoxId = 10002,
    kListId = 10003,
    kCommandOpen = 1000,
    kCommandListView = 1001,
    kCommandTreeView = 1002,
    kCommandExportSelected = 1011,
    kCommandExportAll = 1012,
    kCommandLanguage = 1091,
    kCommandLink = 1095,
    kCommandCounter = 1099,
    kCommandExportFromLocation = 501,
    kCommandSimplified = 9100,
    kCommandTraditional = 9101,
    kCommandEnglish = 9102,
};

// Everything that waits for a person or leaves the program: tests answer these.
struct Ba2BrowserSeams {
    // Opens at initialFolder; empty when cancelled.
    std::function<WideText(const WideText& title, const WideText& initialFolder, HWND owner)> chooseFolder;
    std::function<bool(FileDialog& dialog, HWND owner)> showOpen;
    std::function<bool(FileDialog& dialog, HWND owner)> showSave;
    // Default verb; false when no program was started for the target.
    std::function<bool(HWND owner, const WideText& target)> openWithShell;
    std::function<void(HWND owner, const WideText& text)> showMessage;
};
[[nodiscard]] Ba2BrowserSeams SystemBa2BrowserSeams();

struct Ba2BrowserOptions {
    WideText commandLine;                    // the program path first, as GetCommandLineW gives it
    std::optional<std::uint32_t> codePage;   // GetACP when absent
    Ba2BrowserSeams seams = SystemBa2BrowserSeams();
};

class Ba2BrowserWindow {
public:
    // The window with its controls; the layout and the start archive follow from the two
    // messages it posts to itself. Nothing when the window cannot be made.
    static std::unique_ptr<Ba2BrowserWindow> Create(Ba2BrowserOptions options);
    ~Ba2BrowserWindow();
    Ba2BrowserWindow(const Ba2BrowserWindow&) = delete;
    Ba2BrowserWindow& operator=(const Ba2BrowserWindow&) = delete;

    [[nodiscard]] HWND Handle() const { return window_; }
    [[nodiscard]] HWND Toolbar() const { return toolbar_; }
    [[nodiscard]] HWND Tree() const { return tree_; }
    [[nodiscard]] HWND PathBox() const { return pathBox_; }
    [[nodiscard]] HWND List() const { return list_; }
    [[nodiscard]] int View() const { return view_; }
    [[nodiscard]] const Ba2Reader& Reader() const { return reader_; }
    [[nodiscard]] const std::wstring& WorkFolder() const { return workFolder_; }
    [[nodiscard]] const std::string& DataFolder() const { return dataFolder_; }
    [[nodiscard]] const Win32Menu& LanguageMenu() const { return languageMenu_; }
    [[nodiscard]] const Win32Menu& ExportMenu() const { return exportMenu_; }
    [[nodiscard]] bool Closed() const { return closed_; }

    LRESULT WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    void OpenStartArchive();
    // A path that is missing, a folder or no readable archive is reported and leaves the
    // archive shown (and the caption naming it) as it was; true when the archive opened.
    bool OpenArchive(const WideText& path);
    void OnToolbarCommand(int id);
    void ApplyLanguage(int language);
    // Radio-marks the current language in the language pop-up.
    void MarkLanguage();
    void ShowLanguageMenu(const RECT& buttonRect);
    // The tree's top level, its first folder opened.
    void BuildEntryTree();
    // Inserts a folder item's items the first time it is opened or walked.
    void FillTreeFolder(HTREEITEM item);
    // The tree item that the pop-up item 501 exports (set by a right click).
    void SetContextItem(HTREEITEM item);
    void ShowTreeContextMenu(HTREEITEM item);
    void ExportFromLocation(int id);
    void OpenEntryWithShell(std::int32_t index);
    // Column 0's image index comes back through image (-1 for the other columns).
    [[nodiscard]] std::optional<std::u16string> ListItemText(int row, int column, int& image);
    [[nodiscard]] std::u16string TreeItemPath(HTREEITEM item) const;

private:
    explicit Ba2BrowserWindow(Ba2BrowserOptions options);
    bool Compose();
    void MakeWorkFolder();
    void FixToolbarButtonWidths();
    void LayOut();
    void OnGetDispInfo(NMLVDISPINFOW& info);
    void OnDropFiles(HDROP drop);
    void ShowList();
    void ShowTree();
    void InsertTreeItems(HTREEITEM parent, const std::vector<EntryTreeItem>& items);
    int FileTypeIcon(ImageList& images, std::unordered_map<std::u16string, int>& cache, std::u16string_view name);
    std::u16string EntryName(std::int32_t index) const;
    // The name, or "#index" for an entry stored without one.
    std::u16string EntryLabel(std::int32_t index) const;
    void SelectStartEntry();
    void ReportNamelessEntries();
    void SetupOpenDialog();
    // Where export dialogs open: the last export folder, else the archive's folder.
    WideText ExportStartFolder() const;

    // Exports: every entry that was not written is remembered and reported at the end.
    struct ExportReport {
        std::int32_t written = 0;
        std::vector<std::u16string> failed;
        ExportTargets targets;
    };
    // Writes one entry's bytes to its claimed target, or tells why not.
    void WriteExport(const std::u16string& label, const WideText& target, std::int32_t index, ExportReport& report);
    bool ExportEntry(const std::u16string& root, std::int32_t index, ExportReport& report);
    void ExportTreeFolder(const std::u16string& root, HTREEITEM item, std::optional<std::u16string> name,
                        ExportReport& report);
    void ExportSelected();
    void ExportAll();
    void BeginExport();
    void EndExport();
    // The closing message: how many files went to which folder, and what was not written.
    void ReportExport(const std::u16string& folder, const ExportReport& report);
    void SetCounter(const std::u16string& text);
    // Lets the window repaint and be closed during a long export; false once it is closed.
    bool PumpPendingMessages();

    static LRESULT CALLBACK TreeSubclassProcThunk(HWND window, UINT message, WPARAM wp, LPARAM lp);

    Ba2BrowserOptions options_;
    HWND window_ = nullptr;
    HWND toolbar_ = nullptr;
    HWND tree_ = nullptr;
    HWND pathBox_ = nullptr;
    HWND list_ = nullptr;
    WNDPROC oldTreeProc_ = nullptr;
    UniqueFont font_;
    ImageList treeImages_;
    ImageList listImages_;
    ImageList toolbarImages_;
    std::unordered_map<std::u16string, int> treeIconOfType_;
    std::unordered_map<std::u16string, int> listIconOfType_;
    FileDialog fileDialog_;
    Win32Menu languageMenu_;
    Win32Menu exportMenu_;
    Ba2Reader reader_;
    // The archive shown before, closed: its tables keep their room for the next open, which
    // then fills memory it has instead of taking fresh pages for every entry and freeing the
    // old ones.
    Ba2Reader spare_;
    std::vector<WideText> args_;
    WideText startArchive_;
    std::u16string startEntry_;
    std::string dataFolder_;
    std::u16string lastExportFolder_;
    std::wstring workFolder_;
    bool workFolderMade_ = false;
    int view_ = kCommandListView;
    bool closed_ = false;
    bool exporting_ = false;
    HWND keysBeforeExport_ = nullptr;  // the list or tree that had the keys as an export began
    std::unique_ptr<EntryTreeLevels> treeLevels_;
    std::unordered_map<HTREEITEM, std::int32_t> unfilledFolders_;  // folder items not filled yet
    HTREEITEM contextItem_ = nullptr;
    std::int32_t contextEntry_ = 0;
    std::u16string contextPath_;
};

// The program: module set-up, the window from the process's command line, the message loop.
int RunBa2Browser();
#endif
