// Marlune's window: the folder tree of one BSA archive on the left (filled from the
// archive's mirror folder), the files and sub-folders of the selected folder on the right,
// a progress bar while an archive loads, an edit box with the archive and entry and a
// "..." button that opens another archive.
#pragma once
#ifdef _WIN32
#include "BrowserMessages.h"
#include "BrowserSettings.h"
#include "MirrorFolder.h"
#include "core/text/WideText.h"
#include "core/ui/FileDialog.h"
#include "core/ui/ImageList.h"
#include "core/ui/WindowBase.h"
#include "gamedata/archive/BsaReader.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Everything the window asks of the user or starts outside itself; tests answer it.
struct BrowserDialogs {
    // The chosen path, empty when cancelled.
    std::function<WideText(HWND owner, const WideText& proposedName, const WideText& filter)> saveFile;
    // Opens at initialFolder; the chosen folder, empty when cancelled.
    std::function<WideText(HWND owner, const WideText& title, const WideText& initialFolder)> chooseFolder;
    // The dialog starts in initialFolder (empty: the system's choice) with proposedName filled in.
    std::function<WideText(HWND owner, const WideText& initialFolder, const WideText& proposedName)> openArchive;
    std::function<void(HWND owner, const WideText& text)> report;
    // Starts a program by its command line without waiting; whether it started.
    std::function<bool(const WideText& commandLine)> startProgram;
};

struct BsaBrowserOptions {
    std::vector<WideText> arguments;  // the archive, then optionally "folder\file" to select
    WideText programFolder;           // empty: the folder of the program file
    WideText tempFolder;              // empty: the system's temporary folder
    std::string settingsKey = std::string(kBrowserSettingsKey);
    BrowserDialogs dialogs;           // members left empty: the system's dialogs
    bool quitOnDestroy = false;       // the program's one window ends the message loop
};

// Control ids and menu commands.
enum BsaBrowserId : int {
    kBrowserTreeId = 101,
    kBrowserListId = 102,
    kBrowserProgressId = 103,
    kBrowserEditId = 104,
    kBrowserBrowseId = 105,
    kExportFileCommand = 201,
    kListViewCommand = 202,
};

// Sent (or posted) to open the archive and entry of the arguments; the window posts it to
// itself once it is shown.
inline constexpr UINT kBrowserFirstActivate = WM_APP + 16;

inline constexpr int kBrowserFormWidth = 873;
inline constexpr int kBrowserFormHeight = 655;
// The list's fixed columns in report view; "File Name" fills the rest of its width.
inline constexpr int kBrowserOffsetWidth = 60;
inline constexpr int kBrowserSizeWidth = 100;
inline constexpr int kBrowserHashWidth = 160;

// The bytes of file k written to the destination (created or replaced); nothing is written
// when the entry cannot be read or inflated, and the failure names the entry and why.
ArchiveStatus ExtractBsaEntry(BsaReader& reader, std::int32_t fileNumber, const WideText& destination);

class BsaBrowserWindow : public WindowBase {
public:
    explicit BsaBrowserWindow(BsaBrowserOptions options);
    ~BsaBrowserWindow() override;

    bool Create();

    void OpenArchive(const WideText& path);
    void OnFirstActivate();
    void OnTreeSelect();
    void OnListDoubleClick(int row);
    void OnExportFile();
    void OnListViewMenu();
    void OnBrowse();
    // The 0-based indexes of the selected rows, in row order.
    [[nodiscard]] std::vector<int> SelectedListItems() const;
    // The commands of the list's pop-up menu for a right click on that row (-1: none);
    // 0 stands for the separator.
    [[nodiscard]] std::vector<int> ListMenuCommands(int row) const;
    // Starts a viewer for an extracted file; false when none was started.
    bool OpenExtractedFile(const WideText& path);

    HWND Tree() const { return tree_; }
    HWND List() const { return list_; }
    HWND EditBox() const { return edit_; }
    HWND ProgressBar() const { return progress_; }
    [[nodiscard]] const WideText& MirrorFolder() const { return mirror_; }
    [[nodiscard]] const WideText& WindowFolder() const { return mirrors_.WindowFolder(); }
    [[nodiscard]] const WideText& CurrentFolder() const { return currentFolder_; }
    [[nodiscard]] bool ReportView() const { return reportView_; }
    [[nodiscard]] const std::vector<WideText>& ExeList() const { return exeList_; }
    BsaReader& Reader() { return reader_; }

protected:
    bool OnCreate(const CREATESTRUCTW&) override;
    std::optional<LRESULT> OnCommand(WORD id, WORD code, HWND control) override;
    std::optional<LRESULT> OnNotify(const NMHDR& header) override;
    void OnSize(int width, int height) override;
    void OnDestroy() override;
    std::optional<LRESULT> OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    struct ListRow {
        std::wstring text;
        int image = 0;
        std::int32_t value = -1;  // the 1-based file number; -1 for ".." and folders
    };

    void CreateControls();
    void CreateImageLists();
    void LoadArchive();
    // Folder (a trailing "\" included) or missing path; nothing for an existing file.
    static std::optional<PathProblem> ProblemOfPath(const WideText& path);
    static WideText CannotOpenText(const WideText& path, const ArchiveStatus& status);
    void FillFolderTree(const WideText& folder, HTREEITEM rootItem);
    // Selects the entry's folder and its row, or the folder the text names; says so when
    // the text names neither.
    void SelectEntry(const WideText& entry);
    // The tree item of a folder path below the root ("\"-separated, case ignored).
    [[nodiscard]] HTREEITEM TreeItemOfFolder(std::string_view folderPath) const;
    void ShowRows();
    void ShowSelectedEntryPath();
    void WidenNameColumn();
    void ShowListMenu(int row);
    WideText ExportStartFolder() const;
    void ExportOne(std::int32_t fileNumber);
    void ExportToFolder(const std::vector<int>& rows);
    void SavePlacement();
    [[nodiscard]] WideText TreeFolderPath(HTREEITEM item) const;
    [[nodiscard]] int CurrentRow() const;
    [[nodiscard]] std::int32_t FileNumberOfRow(int row) const;
    [[nodiscard]] std::optional<LRESULT> ListCustomDraw(NMLVCUSTOMDRAW& draw) const;
    void FillDisplayInfo(LVITEMW& item) const;
    // Letters typed on the list: the row from the search's start on (round to the first row
    // when it asks so) whose text begins with them, or is them, case ignored; -1 for none.
    [[nodiscard]] int FindRow(const NMLVFINDITEMW& find) const;
    void Report(const WideText& text) const;
    bool StartProgram(const WideText& commandLine) const;

    BsaBrowserOptions options_;
    std::vector<WideText> exeList_;
    BsaReader reader_;
    MirrorFolders mirrors_;
    bool haveTempRoot_ = false;
    bool busy_ = false;
    bool reportView_ = false;
    bool firstActivateDone_ = false;
    WideText title_ = W(u"Marlune ");
    WideText archivePath_;
    WideText archiveName_;
    WideText mirror_;
    WideText currentFolder_;
    WideText lastExportPath_;
    std::u16string lastExportFolder_;  // of the last export of either kind
    std::vector<ListRow> rows_;
    HWND tree_ = nullptr;
    HWND list_ = nullptr;
    HWND progress_ = nullptr;
    HWND edit_ = nullptr;
    HWND browse_ = nullptr;
    ImageList treeImages_;
    ImageList largeImages_;
    ImageList smallImages_;
    FileDialog openDialog_;
    FileDialog saveDialog_;
};

// The arguments of the program's command line (the program itself left out).
[[nodiscard]] std::vector<WideText> MarluneCommandLine();
// The start: collects the programs beside Marlune, opens the window, runs the message
// loop; the loop's exit code.
int RunBsaBrowser(BsaBrowserOptions options);
#endif
