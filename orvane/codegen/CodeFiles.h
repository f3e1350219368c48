// The batch code files of the current game: the two code file lists, the load-order update,
// saves and exports of the code boxes, and the menus of the four code boxes.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Set by every change of BatchCodeEditor's text, cleared when the text is saved or a fill of
// the lists loads the default file again.
extern bool gBatchEditorModified;
// Set by every change of SecondCodeBox's text, cleared when it is read from or saved to its file.
extern bool gSecondBoxModified;

// Fills both lists for the current game (saving a modified batch editor first) and loads the
// default file into BatchCodeEditor; the number of "*.txt" files in the game folder.
int FillCodeFileLists();
void OpenCodeFileInSecondBox(const WideText& name);
// The files of one folder matching the pattern, in the file system's order; no folders.
[[nodiscard]] std::vector<WideText> FindFilesInFolder(const WideText& folder, const WideText& pattern);

void UpdateBatchCodeFiles();
void UpdateSelectedCodeFile();
// True while the update runs: commands that change files, lists or the game wait for it.
[[nodiscard]] bool CodeFilesBusy();

void SaveCodeText(HWND box, const WideText& fileName, bool quick);
// The main window lost the front to the window given: the batch editor's text goes to its
// file when that window is not Orvane's own (none, or another program's).
void SaveBatchEditorOnDeactivate(HWND activated);
// Before the program closes: asks about unsaved text of the code editors; false when the
// user keeps the program open.
[[nodiscard]] bool CodeEditorsMayClose();
void SaveTypeCodeToBatchFile();
void ExportTypeCodeText();
void ExportCodesOfPlugins();

void InsertUserCommand(int n);

// The commands of the two code file lists' menus, in the order of their items.
enum class CodeFileCommand {
    ReadAuto, ReadOther, MoveToOther, MoveToAuto, CopyBatAuto, CopyBatOther, UpdateCode, OpenFolderAuto,
    OpenFolderOther, RefreshAuto, RefreshOther, Create, Delete, CommentAuto, CommentOther, Count
};
[[nodiscard]] int CodeFileItem(CodeFileCommand command);
// True when the command is one of the lists' (it ran unless the update is busy).
bool RunCodeFileCommand(CodeFileCommand command);
void ShowCodeFileItem(CodeFileCommand command, bool show);
void SetCodeFileMenuStates(HWND list);
// A title is edited in place only when "Add Comment" asks: the lists would open the editor
// half a second after a click on the selected row, and the lists' keys would then go to it.
[[nodiscard]] bool CodeFileTitleEditAllowed();
void OnCodeFileListHeaderClick(HWND list, int column);
void OnCodeFileListSelect(HWND list);
void OnCodeFileListDoubleClick(HWND list);
// SecondCodeBox in the place of the hidden detail panel, with the save toolbar.
void ShowSecondCodeBoxInPanel();
void RequestCloseAfterUpdate();

// The code generator's part of the main window procedure, in front of the browser's.
LRESULT CodegenMainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Gives the four code boxes the events their menus, keys and change tracking need.
void AttachCodeBoxEvents();
// The members of the seam table and the plug-in lists' actions these fill.
void InstallCodeFileSeams();

// Tests answer these: the save dialog (title; the chosen full path), the messages (the
// pressed button's id minus 1) and the number entry (nothing when cancelled).
extern std::function<bool(const WideText& title, WideText& path)> gCodeSaveDialog;
extern std::function<int(const WideText& text, UINT style, const WideText& caption)> gCodeFileMessage;
extern std::function<std::optional<std::int64_t>()> gCodeNumberEntry;
extern std::function<void()> gOpenFindWindow;
#endif
