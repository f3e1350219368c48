// The code file lists, the load-order update of the files, and the saves and exports of the
// code boxes.
#include "orvane/codegen/CodeFiles.h"

#include "core/files/FileIo.h"
#include "core/settings/IniDocument.h"
#include "core/text/CodePage.h"
#include "core/ui/FileDialog.h"
#include "core/ui/ListView.h"
#include "core/ui/ListViewSort.h"
#include "core/ui/RichEdit.h"
#include "core/ui/SortCompare.h"
#include "core/ui/StatusArea.h"
#include "core/ui/UiState.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/archive/ExtractTarget.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/plugin/PluginReader.h"
#include "orvane/browser/LoadOrder.h"
#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/PluginScan.h"
#include "orvane/codegen/BatchCodeText.h"
#include "orvane/codegen/CodeText.h"
#include "orvane/codegen/RecordActions.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/GameTable.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/Seams.h"

#include <commctrl.h>
#include <richedit.h>
#include <shellapi.h>

#include <map>

// Set by SaveTypeCodeToBatchFile and cleared by every successful batch save, by a reload in
// FillCodeFileLists and by a No in CodeEditorsMayClose. SaveBatchEditor writes only while it is
// set, unless its caller passes evenUnchanged.
bool gBatchEditorModified = false;
// Decides whether SecondBoxMayBeReplaced asks before the box's text is dropped. It is cleared by a
// fresh load, by a save to the box's own file and by a No answer.
bool gSecondBoxModified = false;

// An assignable global std::function. The default shows a TXT save dialog with an overwrite
// prompt, starting in the current game's folder. It returns false on cancel and leaves path
// untouched. The static dialog object is kept from one call to the next.
std::function<bool(const WideText&, WideText&)> gCodeSaveDialog = [](const WideText& title, WideText& path) {
    static FileDialog dialog;
    // With no current game the dialog gets an empty starting folder.
    WideText folder = gCurrentGame >= 0 && std::size_t(gCurrentGame) < gGameFolders.size()
                          ? CodePageToWide(gGameFolders[std::size_t(gCurrentGame)], 0)
                          : WideText();
    dialog.Setup(title, W(u"TXT|*.txt"), 1, folder, W(u".txt"), W(u"txt"), OFN_OVERWRITEPROMPT);
    if (!dialog.ShowSave(gMainWindowHandle))
        return false;
    path = dialog.FileName();
    return true;
};

// Returns MessageBoxW's result minus one, so callers compare with IDYES - 1 and IDNO - 1 (IDYES,
// 6, comes back as 5). MB_TASKMODAL is used here only as a request for no owner window: the flag
// is stripped and the box gets a null owner.
std::function<int(const WideText&, UINT, const WideText&)> gCodeFileMessage = [](const WideText& text, UINT style,
                                                                                 const WideText& caption) {
    // A null owner keeps the box usable while the main window is gone, as at the exit's update.
    HWND owner = (style & MB_TASKMODAL) ? nullptr : gMainWindowHandle;
    return MessageBoxW(owner, text.WStr().c_str(), caption.WStr().c_str(), style & ~UINT(MB_TASKMODAL)) - 1;
};

namespace {

// True only for the span of UpdateBatchCodeFiles. The list commands, fills, sorts, saves and
// exports return early while it is set, because the update pumps messages and the UI can call back
// into this code.
bool gBusy = false;
// Set by RequestCloseAfterUpdate. The end of UpdateBatchCodeFiles clears it and posts WM_CLOSE to
// the main window.
bool gCloseAfterBusy = false;
// Where an editor's text belongs: a save after a game change writes the file the text came
// from, in the encoding it was read in, never a namesake in the new game's folder or form.
struct EditorFile {
    // A non-empty path is the one place SaveBatchEditor and WriteEditorFile write this editor's
    // text.
    WideText path;  // empty: none yet (the batch editor's game was not installed)
    // The form, code page and line ends the file was read in, or the game's form for a new file.
    // The text goes back in it.
    CodeFileEncoding encoding;
    bool partial = false;  // read only in part: never written
    // Index of the game whose folder the path belongs to. SaveBatchEditor uses it to build a path
    // when none is set yet.
    int game = -1;
};
// Belongs to BatchCodeEditor and is set by FillCodeFileLists, SaveBatchEditor and
// SaveTypeCodeToBatchFile.
EditorFile gBatchFile;
// Belongs to SecondCodeBox and is set by OpenCodeFileInSecondBox.
EditorFile gSecondFile;
// Keeps ReportSaveFailure to one report. ReportKeptText sets it, and a successful batch save or a
// reload clears it.
bool gSaveFailureReported = false;

// One sort state per list: gSort[0] for the auto list, gSort[1] for the other list. A click on the
// sorted column flips ascending, and a click on a new column keeps the direction.
struct SortState {
    int column = 0;
    bool ascending = false;
};
SortState gSort[2];

// True when gCurrentGame indexes gGameFolders. Every use of the game folder in this file checks it
// first.
bool HasGame()
{
    return gCurrentGame >= 0 && std::size_t(gCurrentGame) < gGameFolders.size();
}

WideText GameFolder()
{
    return HasGame() ? CodePageToWide(gGameFolders[std::size_t(gCurrentGame)], 0) : WideText();
}

// Falls back to gProgramCodePage when there is no game or gGameCodePages is shorter than
// gGameFolders.
std::uint32_t GameCodePage()
{
    return HasGame() && std::size_t(gCurrentGame) < gGameCodePages.size() ? gGameCodePages[std::size_t(gCurrentGame)]
                                                                           : gProgramCodePage;
}

std::u16string Str(const WideText& w)
{
    return std::u16string(w.View());
}

WideText Wide(std::u16string_view s)
{
    return WideText(s);
}

// An ordinal comparison that ignores case, with explicit lengths so no terminating NUL is needed.
// All file-name matching here goes through it, apart from the two exact comparisons in
// FillCodeFileLists and SortCodeFileList.
bool SameNoCase(std::u16string_view a, std::u16string_view b)
{
    return CompareStringOrdinal(reinterpret_cast<LPCWCH>(a.data()), int(a.size()), reinterpret_cast<LPCWCH>(b.data()),
                                int(b.size()), TRUE) == CSTR_EQUAL;
}

// The batch editor's file name in the game folder. A stem of "batch" gives u"batch.txt". It is
// always the other list's row 0.
std::u16string DefaultName()
{
    return Str(Utf8ToWide(gBatchFileStem + ".txt", true));
}

// Names from the settings, the rows and the stem stay inside the game folder ("Data\" is
// allowed); others are refused without a word.
std::optional<WideText> PathOf(std::u16string_view name)
{
    // No game or an empty name gives no path.
    if (!HasGame() || name.empty())
        return std::nullopt;
    return JoinInsideFolder(GameFolder(), Wide(name));
}

// nullopt for a missing path or a directory, so callers use it both as an existence test and as a
// size. High part 1 with low part 0 gives 4294967296.
std::optional<std::uint64_t> FileSize(const WideText& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.WStr().c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Like GameCodePage, but for any game index. SaveBatchEditor needs the code page of the editor's
// own game, which may no longer be the current one.
std::uint32_t CodePageOfGame(int game)
{
    return game >= 0 && std::size_t(game) < gGameCodePages.size() ? gGameCodePages[std::size_t(game)]
                                                                    : gProgramCodePage;
}

// A file as the code boxes and the update read it; complete is false also for a file that
// is there but could not be read.
CodeFileText ReadFileAt(const WideText& path)
{
    std::optional<std::uint64_t> size = FileSize(path);
    if (size && *size > kCodeFileSizeCap) {
        CodeFileText partial;
        partial.complete = false;
        return partial;
    }
    std::vector<std::uint8_t> bytes = size ? ReadFileBytesWide(path) : std::vector<std::uint8_t>();
    CodeFileText text = ReadCodeFile(bytes, GameCodePage(), gProgramCodePage);
    // A non-empty file whose read returned no bytes (locked, for example) must not count as read
    // whole, or a save would empty it.
    if (size && *size > 0 && bytes.empty())
        text.complete = false;
    return text;
}

// The rich edit's text can carry trailing NULs. They are cut so they are neither written to files
// nor compared.
std::u16string BoxText(HWND box)
{
    std::u16string text = Str(RichEditGetText(box));
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

// The result is offset by one, as gCodeFileMessage returns it.
int Message(std::u16string_view text, UINT style, std::u16string_view caption)
{
    return gCodeFileMessage(Wide(text), style, Wide(caption));
}

// Digits and '-' are ASCII, so a byte-by-byte widening is exact: 12 gives u"12".
std::u16string LineText(int line)
{
    std::string n = std::to_string(line);
    return std::u16string(n.begin(), n.end());
}

// ---- the lists ----

HWND AutoList() { return gForm.CodeFileAutoList; }
HWND OtherList() { return gForm.CodeFileOtherList; }

int SelectedRow(HWND list)
{
    // WPARAM(-1) starts the search before the first item, so this is the lowest selected row. It
    // is -1 with no selection or no list.
    return list ? int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
}

std::u16string Cell(HWND list, int row, int column)
{
    return Str(ListViewGetItemText(list, row, column));
}

// Column 0 holds the title and column 1 the file name, which every lookup in this file reads. The
// name is set only when the insert succeeded.
int AddRow(HWND list, std::u16string_view title, std::u16string_view name, int index = -1)
{
    int row = ListViewInsertItem(list, Wide(title), index < 0 ? std::nullopt : std::optional<int>(index));
    if (row >= 0)
        ListViewSetItemText(list, row, 1, Wide(name));
    return row;
}

void SelectRow(HWND list, int row)
{
    // Clearing all rows first makes the given row the list's only selection; it is also focused,
    // marked and scrolled into view.
    SetListViewRowSelected(list, std::nullopt, false);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListViewSetSelectionMark(list, row);
    ListViewEnsureVisible(list, row);
}

int FindRow(HWND list, std::u16string_view name)
{
    // Returns the first row whose column-1 name matches ignoring case, or -1.
    for (int i = 0, n = ListViewGetItemCount(list); i < n; ++i)
        if (SameNoCase(Cell(list, i, 1), name))
            return i;
    return -1;
}

void DeleteRowsNamed(HWND list, std::u16string_view name, int keepFirst = 0)
{
    // Walks from the end so a deletion never shifts a row not yet visited. With keepFirst 1, row 0
    // of the other list (the default file) is never deleted.
    for (int i = ListViewGetItemCount(list) - 1; i >= keepFirst; --i)
        if (SameNoCase(Cell(list, i, 1), name))
            ListView_DeleteItem(list, i);
}

std::u16string RowZeroTitle()
{
    // The title of the default file's row, in the UI language.
    return ChooseUiText16(u"Batch Code", u"默认编辑", u"默認編輯");
}

void WriteAutoSetting()
{
    // Rebuilds AutoUpdateTXT from column 1 in list order, each name followed by a comma: two rows
    // give "a.txt,b.txt,". An empty list writes an empty value.
    std::string value;
    for (int i = 0, n = ListViewGetItemCount(AutoList()); i < n; ++i)
        value += WideToUtf8(Wide(Cell(AutoList(), i, 1))) + ",";
    WriteSetting("AutoUpdateTXT", gCurrentGameId, value);
}

std::u16string StoredTitle(std::u16string_view name)
{
    // A title is looked up by file name in the "CodeFunctionRemark" section of the current game.
    // Callers take an empty result as no title.
    return Str(Utf8ToWide(ReadSetting("CodeFunctionRemark" + gCurrentGameId, WideToUtf8(Wide(name))), true));
}

void SetReadMode(bool read)
{
    // The double-click mode is kept in the menu check marks: reading checks both Read items,
    // moving checks both Move items. OnCodeFileListDoubleClick reads them back.
    SetMenuItemChecked(CodeFileItem(CodeFileCommand::ReadAuto), read);
    SetMenuItemChecked(CodeFileItem(CodeFileCommand::ReadOther), read);
    SetMenuItemChecked(CodeFileItem(CodeFileCommand::MoveToOther), !read);
    SetMenuItemChecked(CodeFileItem(CodeFileCommand::MoveToAuto), !read);
}

std::u16string AfterLastSlash(std::u16string_view path)
{
    // Only backslashes split the path. A path with none comes back whole.
    std::size_t slash = path.rfind(u'\\');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// Shows a page of DetailTabs as a click on it would.
void SelectDetailPage(int page)
{
    if (!gForm.DetailTabs)
        return;
    // TabCtrl_SetCurSel sends no selection-change notification, so OnDetailTabChanged is called
    // directly.
    TabCtrl_SetCurSel(gForm.DetailTabs, page);
    OnDetailTabChanged();
}

// Once until a save succeeds: the window loses activation often.
void ReportSaveFailure(std::u16string_view text)
{
    if (gSaveFailureReported)
        return;
    gSaveFailureReported = true;
    // The text goes to the scan log and to the status line, both in red.
    ScanLogAppend("\r\n> " + WideToCodePage(Wide(text), 0) + "\r\n", kLogRed);
    ShowStatusText(Wide(text), kLogRed, true);
}

// ---- writing ----

enum class WriteResult { Written, Refused, Failed };

// A read-only file is the user's "keep this": never replaced (the atomic replace would not ask).
bool ReadOnly(const WideText& path)
{
    // A missing file has INVALID_FILE_ATTRIBUTES and counts as writable.
    DWORD attributes = GetFileAttributesW(path.WStr().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

std::u16string EncodingName(const CodeFileEncoding& encoding)
{
    // Both UTF-8 forms are named alike. Every form other than UTF-8 and a code page is named
    // UTF-16. Code page 1252 gives "code page 1252".
    switch (encoding.form) {
    case CodeFileForm::Utf8:
    case CodeFileForm::Utf8Mark: return u"UTF-8";
    case CodeFileForm::CodePage: break;
    default: return u"UTF-16";
    }
    return ChooseUiText16(u"code page ", u"代码页 ", u"代碼頁 ") + LineText(int(encoding.codePage));
}

// The text in the encoding; a character it cannot hold refuses the whole save (no default
// characters), its line named in *why. *why says in the UI language why nothing was written.
WriteResult WriteText(std::u16string_view text, const WideText& path, const CodeFileEncoding& encoding,
                      std::u16string* why)
{
    int line = 0;
    // Encoding comes first, so a text that cannot be held leaves the file as it was, read-only or
    // not.
    std::optional<std::vector<std::uint8_t>> bytes = EncodeCodeFile(text, encoding, &line);
    if (!bytes) {
        const std::u16string name = EncodingName(encoding);
        *why = ChooseUiText16(u"line " + LineText(line) + u" holds characters that " + name + u" cannot hold",
                              u"第 " + LineText(line) + u" 行含有 " + name + u" 无法保存的字符",
                              u"第 " + LineText(line) + u" 行含有 " + name + u" 無法保存的字元");
        return WriteResult::Refused;
    }
    // A read-only file counts as Failed, not Refused, since the text itself could be encoded.
    if (ReadOnly(path)) {
        *why = ChooseUiText16(u"the file is read-only", u"文件是只读的", u"檔案是唯讀的");
        return WriteResult::Failed;
    }
    if (!WriteFileBytesAtomic(path, *bytes)) {
        // GetLastError is read right after the failed write, before any other call can replace it.
        const std::u16string code = LineText(int(GetLastError()));
        *why = ChooseUiText16(u"Windows refused the write (error " + code + u")", u"系统拒绝写入（错误 " + code + u"）",
                              u"系統拒絕寫入（錯誤 " + code + u"）");
        return WriteResult::Failed;
    }
    return WriteResult::Written;
}

std::u16string PartialReason()
{
    return ChooseUiText16(u"it was read only in part (binary or too large), so writing it would lose the rest",
                          u"它只读取了一部分（二进制或过大），写入会丢失其余内容",
                          u"它只讀取了一部分（二進位或過大），寫入會遺失其餘內容");
}

std::u16string NotSavedText(std::u16string_view path, std::u16string_view why)
{
    // The path and the reason become one sentence in the UI language.
    return ChooseUiText16(u"Not saved: " + std::u16string(path) + u" : " + std::u16string(why) + u".",
                          u"未保存：" + std::u16string(path) + u" ：" + std::u16string(why) + u"。",
                          u"未保存：" + std::u16string(path) + u" ：" + std::u16string(why) + u"。");
}

// An editor's text written to the file it belongs to; false with *why when it was not.
bool WriteEditorFile(HWND box, const EditorFile& file, std::u16string* why)
{
    // A partly read file would lose its unread rest, so it is never written.
    if (file.partial) {
        *why = PartialReason();
        return false;
    }
    // FitLineEnds gives the box's text the file's own line ends before encoding, so a file read
    // with one style keeps it.
    return WriteText(FitLineEnds(BoxText(box), file.encoding.lineEnds), file.path, file.encoding, why) ==
           WriteResult::Written;
}

std::u16string FailedToSave()
{
    return ChooseUiText16(u"Failed to save!", u"保存失败！", u"保存失敗！");
}

// Why nothing is written in a game's folder that is not the game's, naming the setting to fill.
std::u16string NotTheGamesFolder(int game)
{
    // The key names the setting to fill: a game id of "X" gives "[PathX] 1=", and an unknown game
    // gives "[Path] 1=".
    const bool known = game >= 0 && std::size_t(game) < gGameIds.size();
    const std::u16string key = u"[Path" + (known ? Str(CodePageToWide(gGameIds[std::size_t(game)], 0)) : u"") + u"] 1=";
    return ChooseUiText16(
        u"this is not the game's folder (no Data folder, or another game's program); set it in Orvane.ini: " + key,
        u"这不是游戏的文件夹（没有 Data 文件夹，或有另一个游戏的程序）；请在 Orvane.ini 中设置 " + key,
        u"這不是遊戲的資料夾（沒有 Data 資料夾，或有另一個遊戲的程式）；請在 Orvane.ini 中設定 " + key);
}

// Update Code, "UpdateTXT" and "Create TXT file" write nothing while the current game's folder
// is not the game's: true after saying so (at the exit, silently).
bool RefusedOutsideTheGame(std::u16string_view caption)
{
    // Decided only by GameFolderHoldsGame for the current game.
    if (GameFolderHoldsGame(gCurrentGame))
        return false;
    if (!gShuttingDown) {
        const std::u16string folder = Str(GameFolder());
        Message(ChooseUiText16(u"Nothing was written: " + folder + u" : " + NotTheGamesFolder(gCurrentGame) + u".",
                               u"未写入任何内容：" + folder + u" ：" + NotTheGamesFolder(gCurrentGame) + u"。",
                               u"未寫入任何內容：" + folder + u" ：" + NotTheGamesFolder(gCurrentGame) + u"。"),
                MB_OK | MB_ICONERROR, caption);
    }
    return true;
}

// Unchanged also covers a missing editor window.
enum class BatchSave { Saved, Unchanged, Failed };

// BatchCodeEditor's text written to the file it belongs to, when changed (or always, for the
// Save button); Failed with *failure naming the file and why, also while its game's folder is
// not the game's (saved once it is). The one way the editor's text reaches a file.
BatchSave SaveBatchEditor(std::u16string* failure, bool evenUnchanged = false)
{
    // The early return means an unmodified editor is never written, except for the Save button's
    // forced save.
    if ((!gBatchEditorModified && !evenUnchanged) || !gForm.BatchCodeEditor)
        return BatchSave::Unchanged;
    // No path yet: one is built from the folder of the editor's own game, which may differ from
    // the current game after a tab switch.
    if (gBatchFile.path.View().empty()) {
        const int game = gBatchFile.game;
        const bool known = game >= 0 && std::size_t(game) < gGameFolders.size();
        const std::u16string folder = known ? Str(CodePageToWide(gGameFolders[std::size_t(game)], 0)) : u"";
        std::optional<WideText> path = JoinInsideFolder(Wide(folder), Wide(DefaultName()));
        // The folder test comes before the path test, so a folder that is not the game's is
        // reported as such even when the name also leads outside it.
        if (!GameFolderHoldsGame(game)) {
            *failure = NotSavedText(folder + DefaultName(), NotTheGamesFolder(game));
            return BatchSave::Failed;
        }
        if (!path) {
            *failure = NotSavedText(folder + DefaultName(),
                                    ChooseUiText16(u"the batch file name of the settings leads out of the game's folder",
                                                   u"设置中的批处理文件名指向游戏文件夹之外",
                                                   u"設定中的批次檔名指向遊戲資料夾之外"));
            return BatchSave::Failed;
        }
        // The text was typed while the folder was not the game's: a file there now was never
        // read into the editor, and its text is not replaced.
        if (FileSize(*path).value_or(0) > 0) {
            *failure = NotSavedText(path->View(), ChooseUiText16(u"the file holds text that the editor never showed",
                                                                 u"该文件含有编辑框从未显示过的文本",
                                                                 u"該檔案含有編輯框從未顯示過的文字"));
            return BatchSave::Failed;
        }
        // Once set, the path and the game's encoding stay, so later saves go to the same file
        // without these checks.
        gBatchFile.path = *path;
        gBatchFile.encoding = GameEncoding(CodePageOfGame(game));
    }
    std::u16string why;
    if (!WriteEditorFile(gForm.BatchCodeEditor, gBatchFile, &why)) {
        *failure = NotSavedText(gBatchFile.path.View(), why);
        return BatchSave::Failed;
    }
    // Both flags are cleared only after a write succeeded. A failed save keeps the text marked as
    // modified.
    gBatchEditorModified = false;
    gSaveFailureReported = false;
    return BatchSave::Saved;
}

// The batch editor keeps a text that could not be saved; the user is told in the log and a box.
void ReportKeptText(std::u16string_view failure)
{
    // Setting the flag keeps the next loss of activation from logging the same failure again
    // through ReportSaveFailure.
    gSaveFailureReported = true;
    const std::u16string text =
        std::u16string(failure) + u"\r\n" +
        ChooseUiText16(u"The text stays in the editor until it can be saved.", u"文本保留在编辑框中，直到可以保存。",
                       u"文字保留在編輯框中，直到可以儲存。");
    ScanLogAppend("\r\n> " + WideToCodePage(Wide(text), 0) + "\r\n", kLogRed);
    Message(text, MB_OK | MB_ICONERROR, u"Messages");
}

// True when SecondCodeBox's text may be replaced or dropped: unchanged, saved (Yes) or
// discarded (No); Cancel, or a save that failed, keeps it.
bool SecondBoxMayBeReplaced()
{
    // A box whose name was refused has no path. Its text cannot be saved, so it is dropped without
    // a question.
    if (!gSecondBoxModified || !gForm.SecondCodeBox || gSecondFile.path.View().empty())
        return true;
    const std::u16string name = Str(gSecondCodeBoxFile);
    const int answer = Message(
        ChooseUiText16(u"Save the changes to " + name + u"?\r\nYes saves them, No discards them, Cancel keeps them.",
                       u"是否保存对 " + name + u" 的修改？\r\n“是”保存，“否”放弃修改，“取消”保留修改。",
                       u"是否儲存對 " + name + u" 的修改？\r\n「是」儲存，「否」放棄修改，「取消」保留修改。"),
        MB_YESNOCANCEL | MB_ICONQUESTION, u"Messages");
    // Message returns MessageBoxW's result minus one. Cancel, or closing the box, falls through to
    // the keep case below.
    if (answer == IDNO - 1) {
        gSecondBoxModified = false;
        return true;
    }
    if (answer != IDYES - 1)
        return false;
    std::u16string why;
    // Yes writes to the box's own file in its own encoding. A failed write keeps the text and
    // blocks the replace.
    if (!WriteEditorFile(gForm.SecondCodeBox, gSecondFile, &why)) {
        Message(FailedToSave() + u"\r\n" + NotSavedText(gSecondFile.path.View(), why), MB_OK | MB_ICONERROR,
                u"Messages");
        return false;
    }
    gSecondBoxModified = false;
    return true;
}

// An exported file of the game folder or its Data folder joins the automatically updated ones.
void RegisterExportedFile(std::u16string_view path)
{
    std::u16string name = AfterLastSlash(path);
    std::u16string folder = Str(GameFolder());
    std::u16string listName;
    if (SameNoCase(path, folder + name))
        listName = name;
    else if (SameNoCase(path, folder + u"Data\\" + name))
        listName = u"Data\\" + name;
    else
        return;
    if (SameNoCase(listName, DefaultName())) {
        SelectRow(OtherList(), 0);  // the default file keeps its row
        return;
    }
    // The name leaves the other list, with row 0 kept, and joins the auto list once. A new row
    // gets its stored title or "New", and the name is appended to AutoUpdateTXT.
    DeleteRowsNamed(OtherList(), listName, 1);
    int existing = FindRow(AutoList(), listName);
    if (existing >= 0) {
        SelectRow(AutoList(), existing);
        return;
    }
    std::u16string title = StoredTitle(listName);
    int row = AddRow(AutoList(), title.empty() ? u"New" : title, listName);
    SelectRow(AutoList(), row);
    const std::string utf8 = WideToUtf8(Wide(listName));
    WriteSetting("AutoUpdateTXT", gCurrentGameId,
                 AppendSettingListItem(ReadSetting("AutoUpdateTXT", gCurrentGameId), utf8));
}

void RemoveFromCodeAssociated(std::u16string_view name)
{
    // FindSection returns 0 for a missing section, and section lines count from 1.
    const std::string section = "CodeAssociated" + gCurrentGameId;
    const std::int32_t s = gSettings.FindSection(section);
    if (s == 0)
        return;
    const std::string item = WideToUtf8(Wide(name));
    // The name is removed from every key line in the game's CodeAssociated section whose value
    // list holds it. The key part up to valueAt stays unchanged.
    for (std::int32_t j = 1; j <= gSettings.SectionLineCount(s); ++j) {
        const std::string line = gSettings.SectionLine(s, j);
        const auto keyLine = SplitIniKeyLine(line);
        if (keyLine && SettingListHas(keyLine->value, item))
            gSettings.SetSectionLine(s, j, line.substr(0, keyLine->valueAt) + RemoveSettingListItem(keyLine->value, item));
    }
}

// ---- the update ----

struct UpdateRun {
    // Maps a plug-in's file name to the text in column 2 of its load-order row.
    PluginIndexLookup lookup;
    RebaseOptions options;
};

UpdateRun PrepareUpdate()
{
    // One header map per run: the load-order list is read once, top row first.
    auto map = std::make_shared<std::map<std::u16string, std::u16string, std::less<>>>();
    if (gLoadOrderList)
        for (int i = 0, n = ListViewGetItemCount(gLoadOrderList); i < n; ++i) {
            std::u16string name = Str(ListViewGetItemText(gLoadOrderList, i, 1));
            // Only ASCII A-Z are lowered, so "Skyrim.esm" is stored as "skyrim.esm". The lookup
            // finds a name only when it is given in that lowered form.
            for (char16_t& c : name)
                if (c >= u'A' && c <= u'Z')
                    c = char16_t(c + 32);
            // emplace keeps the first entry for a repeated name, so the higher row in the load
            // order wins.
            map->emplace(std::move(name), Str(ListViewGetItemText(gLoadOrderList, i, 2)));
        }
    UpdateRun run;
    run.lookup = [map](std::u16string_view name) -> std::optional<std::u16string> {
        auto it = map->find(name);
        if (it == map->end())
            return std::nullopt;
        return it->second;
    };
    run.options.setPlayer = gUpdateSetPlayer != 0;
    run.options.playerChecked = gOptionButtons[1] && ButtonGetCheck(gOptionButtons[1]) == BST_CHECKED;
    // lightGame comes from the load-order options for the current game and the plugins.txt star
    // setting.
    run.options.lightGame = LoadOrderOptionsFor(gCurrentGameId, gPluginsTxt.star).lightPlugins;
    return run;
}

// An editor's whole text replaced, its caret and first shown line kept; the change this
// notifies is no edit of the user's: the modified flag becomes stayModified.
void ReplaceEditorText(HWND box, std::u16string_view text, bool* modified, bool stayModified)
{
    CHARRANGE caret{};
    // The selection and the first visible line are read before the text is replaced, which resets
    // both.
    SendMessageW(box, EM_EXGETSEL, 0, LPARAM(&caret));
    const LRESULT firstLine = SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
    RichEditSetText(box, Wide(text));
    SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&caret));
    SendMessageW(box, EM_LINESCROLL, 0, firstLine - SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    *modified = stayModified;
}

// The update rewrote the file at path: an editor showing it shows the written text, or, with
// unsaved edits, its own text rebased the same way and still unsaved (a later save would
// otherwise put the old indexes back).
void ShowUpdatedFile(const WideText& path, std::u16string_view written, const CodeFileEncoding& encoding,
                     const UpdateRun& run)
{
    // Lines up with CodeEditorsMayClose, which runs before the exit's update.
    if (gShuttingDown)
        return;  // the editors' text was saved or dropped before the exit's update
    struct Editor {
        HWND box;
        EditorFile* file;
        bool* modified;
    };
    for (const Editor& e : {Editor{gForm.BatchCodeEditor, &gBatchFile, &gBatchEditorModified},
                            Editor{gForm.SecondCodeBox, &gSecondFile, &gSecondBoxModified}}) {
        // An editor counts only when it exists and its own file's path matches the written path,
        // ignoring case.
        if (!e.box || !IsWindow(e.box) || e.file->path.View().empty() || !SameNoCase(e.file->path.View(), path.View()))
            continue;
        if (!*e.modified) {
            // An unmodified editor takes the written text, and the file's read encoding with it.
            // partial is cleared, since the file was just read whole.
            ReplaceEditorText(e.box, written, e.modified, false);
            e.file->encoding = encoding;
            e.file->partial = false;
            continue;
        }
        // A modified editor rebases its own text with the same lookup and options and stays
        // modified, so the user still decides whether to save it.
        if (std::optional<std::u16string> rebased = RebaseCodeText(BoxText(e.box), run.lookup, run.options)) {
            ReplaceEditorText(e.box, *rebased, e.modified, true);
            continue;
        }
        // Reached when the editor's text could not be rebased (RebaseCodeText gave nothing). The
        // file is written, but the editor keeps its old indexes and the user is warned.
        const std::u16string file = Str(path);
        Message(ChooseUiText16(u"Updated " + file + u", but not the unsaved text the editor shows of it: a code line "
                               u"there has no header line (#xxx.esp) above it. Saving that text writes its old "
                               u"load-order indexes back.",
                               u"已更新 " + file + u"，但编辑框中该文件未保存的文本未更新：其中有代码行上方没有"
                               u"（#xxx.esp）索引头。保存该文本会写回旧的序号。",
                               u"已更新 " + file + u"，但編輯框中該檔案未儲存的文字未更新：其中有代碼行上方沒有"
                               u"（#xxx.esp）索引頭。儲存該文字會寫回舊的序號。"),
                MB_OK | MB_ICONWARNING, u"Messages");
    }
}

// Left is nothing to do and is never reported. NoHeader is reported only by
// UpdateSelectedCodeFile. Failed carries a reason in *why.
enum class UpdateResult { Written, Left, NoHeader, Failed };

UpdateResult UpdateFile(std::u16string_view name, const UpdateRun& run, std::u16string* why)
{
    std::optional<WideText> path = PathOf(name);
    // Refused names and missing files return Left before any read.
    if (!path || !FileSize(*path))
        return UpdateResult::Left;  // refused names and missing files: nothing to update
    CodeFileText read = ReadFileAt(*path);
    // An incomplete read (too large, binary or locked) is never rewritten, since the rest of the
    // file would be lost.
    if (!read.complete) {
        *why = ChooseUiText16(u"read only in part (binary, too large or locked); not written",
                              u"只读取了一部分（二进制、过大或被锁定），未写入", u"只讀取了一部分（二進位、過大或被鎖定），未寫入");
        return UpdateResult::Failed;
    }
    // A text where RebaseCodeText gives nothing (a code line with no header line above it) is left
    // as it was.
    std::optional<std::u16string> rebased = RebaseCodeText(read.text, run.lookup, run.options);
    if (!rebased)
        return UpdateResult::NoHeader;
    // A result that is empty or only a line break is not written, so such a file is never emptied.
    if (rebased->empty() || *rebased == u"\r\n" || *rebased == u"\n")
        return UpdateResult::Left;
    // The file goes back in the form it was read in.
    std::u16string reason;
    if (WriteText(*rebased, *path, read.encoding, &reason) != WriteResult::Written) {
        *why = reason + ChooseUiText16(u"; not written", u"，未写入", u"，未寫入");
        return UpdateResult::Failed;
    }
    // Runs after the write succeeded, so the editors show only text that is on disk.
    ShowUpdatedFile(*path, *rebased, read.encoding, run);
    return UpdateResult::Written;
}

void ShowUpdateFailures(const std::vector<std::u16string>& failures)
{
    if (failures.empty())
        return;
    std::u16string text = ChooseUiText16(u"These code files were not updated:", u"这些代码文件未更新：",
                                         u"這些代碼檔案未更新：");
    for (const std::u16string& f : failures)
        text += u"\r\n" + f;
    // Each entry reads "name : why". With the main window gone the box is task-modal, which
    // gCodeFileMessage shows without an owner.
    Message(text, MB_OK | MB_ICONERROR | (IsWindow(gMainWindowHandle) ? 0 : MB_TASKMODAL), u"Update fails !");
}

} // namespace

// ---- lists ----

int CodeFileItem(CodeFileCommand command)
{
    // The order must follow CodeFileCommand: entry n is the menu id of command n. The assert below
    // checks only the count, not the order.
    static constexpr int ids[] = {
        kMenuAutoListReadTxt,    kMenuOtherListReadTxt,    kMenuAutoListToNotUpdate, kMenuOtherListToAutoUpdate,
        kMenuAutoListCopyBat,    kMenuOtherListCopyBat,    kMenuOtherListUpdateCode, kMenuAutoListOpenFolder,
        kMenuOtherListOpenFolder, kMenuAutoListRefresh,    kMenuOtherListRefresh,    kMenuOtherListCreateTxt,
        kMenuOtherListDeleteToRecycle, kMenuAutoListAddComment, kMenuOtherListAddComment,
    };
    // Fails the build when CodeFileCommand and this table differ in length.
    static_assert(std::size(ids) == std::size_t(CodeFileCommand::Count));
    return ids[std::size_t(command)];
}

void ShowCodeFileItem(CodeFileCommand command, bool show)
{
    // Menus cannot hide an item: it is taken out and put back at its place, under "Read TXT files".
    static std::wstring caption;
    // Only the CodeFileOther menu is edited. A missing menu or a zero id does nothing.
    HMENU menu = MainMenuHandle(MainMenu::CodeFileOther);
    const int id = CodeFileItem(command);
    if (!menu || !id)
        return;
    // GetMenuState returns UINT(-1) for an id the menu does not hold.
    const bool present = GetMenuState(menu, UINT(id), MF_BYCOMMAND) != UINT(-1);
    if (present) {
        wchar_t buffer[512]{};
        GetMenuStringW(menu, UINT(id), buffer, 512, MF_BYCOMMAND);
        // One static caption serves every command, so a put-back item takes the caption last read
        // from an item that was present.
        caption = buffer;
    }
    if (present && !show)
        DeleteMenu(menu, UINT(id), MF_BYCOMMAND);
    else if (!present && show)
        InsertMenuW(menu, 1,
                    MF_BYPOSITION | MF_STRING |
                        (MenuItemChecked(CodeFileItem(CodeFileCommand::ReadOther)) ? MF_UNCHECKED : MF_CHECKED),
                    UINT_PTR(id), caption.c_str());
}

void ShowSecondCodeBoxInPanel()
{
    // Shows the code box in the record detail panel when the detail tabs are not visible, and
    // shows the save toolbar with it.
    ShowRecordDetailPanel(false, true);
    if (gSaveToolbar)
        ShowWindow(gSaveToolbar, SW_SHOW);
    LayoutMainWindow();  // the status line makes room for the toolbar
}

void AttachCodeBoxEvents()
{
    for (HWND box : {gForm.ScanLogBox, gForm.TypeCodeBox, gForm.BatchCodeEditor, gForm.SecondCodeBox})
        if (box) {
            LPARAM mask = SendMessageW(box, EM_GETEVENTMASK, 0, 0);
            // The new events are ORed into the existing mask, so other notifications stay and
            // calling this at every fill does no harm.
            SendMessageW(box, EM_SETEVENTMASK, 0, mask | ENM_MOUSEEVENTS | ENM_KEYEVENTS | ENM_CHANGE);
        }
    // Titles are edited in place ("Add Comment").
    for (HWND list : {gForm.CodeFileAutoList, gForm.CodeFileOtherList})
        if (list)
            SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_EDITLABELS);
}


// Returns bare file names, without the folder, and never directories, the dot entries or a recycle
// bin. An empty folder gives an empty list, and a missing trailing backslash is added.
std::vector<WideText> FindFilesInFolder(const WideText& folder, const WideText& pattern)
{
    std::vector<WideText> names;
    std::u16string base = Str(folder);
    if (base.empty())
        return names;
    if (base.back() != u'\\')
        base += u'\\';
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((Wide(base + Str(pattern))).WStr().c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring_view name = data.cFileName;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L".." ||
            name == L"$recycle.bin" || name == L"$Recycle.Bin")
            continue;
        names.push_back(WideText::FromWide(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

int FillCodeFileLists()
{
    // Returns 0 while the update runs, before any save or list change.
    if (gBusy)
        return 0;
    AttachCodeBoxEvents();
    // The text the user typed goes to its own file first; one that cannot stays in the editor.
    std::u16string failure;
    // The editor's typed text is saved before the editor's text is reloaded below, which would
    // otherwise drop it.
    const bool keepText = SaveBatchEditor(&failure) == BatchSave::Failed;
    if (!AutoList() || !OtherList())
        return 0;
    ListViewClear(AutoList());
    ListViewClear(OtherList());
    const std::u16string defaultName = DefaultName();
    // The default file always takes row 0 of the other list, whether or not the file exists.
    // Sorting, moving, deleting and registering all keep that row.
    AddRow(OtherList(), RowZeroTitle(), defaultName);
    // A folder that is not the game's has nothing listed, as nothing of it is loaded.
    const bool gameFolder = HasGame() && GameFolderHoldsGame(gCurrentGame);
    std::vector<WideText> files = gameFolder ? FindFilesInFolder(GameFolder(), W(u"*.txt")) : std::vector<WideText>();
    if (HasGame() && !gameFolder)
        ShowGameNotFound(true);

    // Text that could not be saved stays in the editor, together with its file record. The failure
    // is reported once the lists are filled.
    if (!keepText) {
        // A file not there yet, or empty, is written in the game's form.
        gBatchFile = EditorFile{WideText(), GameEncoding(GameCodePage()), false, gCurrentGame};
        std::u16string text;
        std::optional<WideText> path = PathOf(defaultName);
        if (path && gameFolder) {
            gBatchFile.path = *path;
            // An empty or missing file is not read: it will be written in the game's encoding set
            // above.
            if (FileSize(*path).value_or(0) > 0) {
                CodeFileText read = ReadFileAt(*path);
                text = read.text;
                gBatchFile.partial = !read.complete;
                gBatchFile.encoding = read.encoding;
            }
        }
        if (gForm.BatchCodeEditor)
            RichEditSetText(gForm.BatchCodeEditor, Wide(text));
        gBatchEditorModified = false;
        gSaveFailureReported = false;
    }

    // The match against AutoUpdateTXT is exact, byte for byte in UTF-8, unlike the
    // case-insensitive matches elsewhere.
    const std::vector<std::string> autoNames = SplitSettingList(ReadSetting("AutoUpdateTXT", gCurrentGameId));
    for (const WideText& file : files) {
        std::u16string name = Str(file);
        if (SameNoCase(name, defaultName))
            continue;
        const std::string utf8 = WideToUtf8(file);
        bool automatic = std::find(autoNames.begin(), autoNames.end(), utf8) != autoNames.end();
        AddRow(automatic ? AutoList() : OtherList(), StoredTitle(name), name);
    }
    if (keepText)
        ReportKeptText(failure);
    // The count includes the default file when it exists in the folder, although it takes no new
    // row.
    return int(files.size());
}

void OpenCodeFileInSecondBox(const WideText& nameText)
{
    // Cancel, or a failed save of the box's unsaved text, leaves the box as it is.
    if (!SecondBoxMayBeReplaced())
        return;
    std::u16string name = Str(nameText);
    std::optional<WideText> path = PathOf(name);
    CodeFileText read;
    // A refused name gives an empty path and partial true, so the box's text can never be written
    // anywhere.
    gSecondFile = EditorFile{path ? *path : WideText(), GameEncoding(GameCodePage()), !path, gCurrentGame};
    // A missing or empty file shows an empty box. The path is kept, so a later save creates the
    // file in the game's encoding.
    if (path && FileSize(*path).value_or(0) > 0) {
        read = ReadFileAt(*path);
        gSecondFile.encoding = read.encoding;
        gSecondFile.partial = !read.complete;
    }
    if (gForm.SecondCodeBox)
        RichEditSetText(gForm.SecondCodeBox, Wide(read.text));
    gSecondBoxModified = false;
    ShowStatusText(Wide(name), 0, false);
    // The name goes to the status line's first part and its second part is cleared.
    ShowStatusText(WideText(), 0, true);
    gSecondCodeBoxFile = Wide(name);
    if (!gForm.DetailTabs)
        return;
    ShowCodeFilePage(true);
    std::wstring caption = Wide(name).WStr();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    // Tab 3 shows the file's name as its caption.
    TabCtrl_SetItem(gForm.DetailTabs, 3, &item);
    // With the tabs visible the page is shown there; otherwise the box is shown in the detail
    // panel.
    if (IsWindowVisible(gForm.DetailTabs)) {
        SelectDetailPage(3);
        return;
    }
    ShowSecondCodeBoxInPanel();
}

namespace {

void MoveToAutoUpdateList()
{
    // The double-click mode switches to moving even when no row is selected.
    SetReadMode(false);
    int row = SelectedRow(OtherList());
    // The default file's row never moves to the auto list.
    if (row < 0 || SameNoCase(Cell(OtherList(), row, 1), DefaultName()))
        return;
    std::u16string title = Cell(OtherList(), row, 0), name = Cell(OtherList(), row, 1);
    int added = AddRow(AutoList(), title, name);
    ListView_DeleteItem(OtherList(), row);
    WriteAutoSetting();
    SelectRow(AutoList(), added);
    SetFocus(AutoList());
}

void MoveToOtherList()
{
    SetReadMode(false);
    int row = SelectedRow(AutoList());
    if (row < 0)
        return;
    std::u16string title = Cell(AutoList(), row, 0), name = Cell(AutoList(), row, 1);
    std::size_t dot = name.rfind(u'.');
    // Only names ending in .txt (in any case) move back to the other list.
    if (dot == std::u16string::npos || !SameNoCase(std::u16string_view(name).substr(dot + 1), u"txt"))
        return;
    // Inserted at index 1, below the default file's row.
    int added = AddRow(OtherList(), title, name, 1);
    ListView_DeleteItem(AutoList(), row);
    WriteAutoSetting();
    SelectRow(OtherList(), added);
    SetFocus(OtherList());
}

void ReadTxtFile(HWND list)
{
    SetReadMode(true);
    int row = SelectedRow(list);
    if (row < 0)
        return;
    // Each read clears the other list's selection, so only one row across both lists stays
    // selected.
    if (list == AutoList()) {
        SetListViewRowSelected(OtherList(), std::nullopt, false);
        OpenCodeFileInSecondBox(Wide(Cell(list, row, 1)));
        return;
    }
    // Row 0 is the default file: its page, tab 2, is shown instead of the second box.
    if (row == 0)
        SelectDetailPage(2);
    else
        OpenCodeFileInSecondBox(Wide(Cell(list, row, 1)));
    SetListViewRowSelected(AutoList(), std::nullopt, false);
}

void CopyBatCommand(HWND list)
{
    int row = SelectedRow(list);
    if (row < 0)
        return;
    // The command is built from the row's file name (column 1) and its title (column 0).
    CopyUtf16ToClipboard(Wide(BatCommandForFile(Cell(list, row, 1), Cell(list, row, 0))));
}

void OpenTxtDirectory(HWND list)
{
    int row = SelectedRow(list);
    if (row < 0)
        return;
    std::optional<WideText> path = PathOf(Cell(list, row, 1));
    // Only an existing file is shown in Explorer.
    if (path && FileSize(*path))
        ExplorerSelect(WideToCodePage(*path, 0), gMainWindowHandle, true);
}

void CreateCodeFile()
{
    WideText chosen;
    if (!HasGame() || RefusedOutsideTheGame(u"Messages") || !gCodeSaveDialog(W(u"Save equip code"), chosen))
        return;
    std::u16string path = Str(chosen);
    std::size_t slash = path.rfind(u'\\');
    // Only a file directly in the game folder is accepted, compared ignoring case. Any other
    // choice does nothing.
    if (slash == std::u16string::npos || !SameNoCase(path.substr(0, slash + 1), Str(GameFolder())))
        return;
    std::u16string name = path.substr(slash + 1);
    // An existing file is never emptied: its row is selected instead.
    if (FileSize(chosen)) {
        for (HWND list : {OtherList(), AutoList()}) {
            int row = FindRow(list, name);
            if (row >= 0) {
                SelectRow(list, row);
                return;
            }
        }
        // An existing file with no row gets a new row under the default file's row.
        SelectRow(OtherList(), AddRow(OtherList(), u"New", name, 1));
        return;
    }
    // A new file is created with zero bytes.
    if (!WriteFileBytesAtomic(chosen, {}))
        return;
    SelectRow(OtherList(), AddRow(OtherList(), u"New", name, 1));
}

void DeleteCodeFileToRecycleBin()
{
    int row = SelectedRow(OtherList());
    // A row index of 0 or -1 does nothing.
    if (row <= 0)
        return;  // the default file's row stays
    std::optional<WideText> path = PathOf(Cell(OtherList(), row, 1));
    if (!path)
        return;
    std::wstring from = path->WStr();
    from.push_back(L'\0');  // a double-NUL list
    SHFILEOPSTRUCTW op{};
    op.hwnd = gMainWindowHandle;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // FOF_ALLOWUNDO sends the file to the recycle bin. The other flags suppress every
    // confirmation, progress and error window.
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    const bool deleted = SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
    // The row also goes when the file was already gone, so a stale row does not remain.
    if (deleted || !FileSize(*path)) {
        ListView_DeleteItem(OtherList(), row);
        SetListViewRowSelected(OtherList(), std::nullopt, false);
    }
}

// True only while EditTitle's LVM_EDITLABELW send is running. CodeFileTitleEditAllowed reports it,
// so a title edit can begin only through the Add Comment command.
bool gTitleEditAsked = false;

void EditTitle(HWND list)
{
    int row = SelectedRow(list);
    if (row < 0)
        return;
    SetFocus(list);
    gTitleEditAsked = true;
    // The label edit starts inside this send, which is why the flag is cleared right after it.
    SendMessageW(list, LVM_EDITLABELW, WPARAM(row), 0);
    gTitleEditAsked = false;
}

void SortCodeFileList(HWND list, int column)
{
    SortState& s = gSort[list == AutoList() ? 0 : 1];
    if (column == s.column)
        s.ascending = !s.ascending;
    else
        s.column = column;
    std::optional<std::pair<std::u16string, std::u16string>> first;
    // The default row is found by an exact comparison, lifted out before the sort and put back at
    // 0, so it stays on top.
    if (list == OtherList() && ListViewGetItemCount(list) > 0 && Cell(list, 0, 1) == DefaultName()) {
        first = {Cell(list, 0, 0), Cell(list, 0, 1)};
        ListView_DeleteItem(list, 0);
    }
    ListViewSortByColumn(list, column, kSortText, !s.ascending);
    if (first)
        AddRow(list, first->first, first->second, 0);
}

} // namespace

bool RunCodeFileCommand(CodeFileCommand command)
{
    // Commands are swallowed while the update runs and still count as handled.
    if (gBusy)
        return true;
    switch (command) {
    case CodeFileCommand::ReadAuto: ReadTxtFile(AutoList()); break;
    case CodeFileCommand::ReadOther: ReadTxtFile(OtherList()); break;
    case CodeFileCommand::MoveToOther: MoveToOtherList(); break;
    case CodeFileCommand::MoveToAuto: MoveToAutoUpdateList(); break;
    case CodeFileCommand::CopyBatAuto: CopyBatCommand(AutoList()); break;
    case CodeFileCommand::CopyBatOther: CopyBatCommand(OtherList()); break;
    case CodeFileCommand::UpdateCode: UpdateSelectedCodeFile(); break;
    case CodeFileCommand::OpenFolderAuto: OpenTxtDirectory(AutoList()); break;
    case CodeFileCommand::OpenFolderOther: OpenTxtDirectory(OtherList()); break;
    case CodeFileCommand::RefreshAuto:
    case CodeFileCommand::RefreshOther: FillCodeFileLists(); break;
    case CodeFileCommand::Create: CreateCodeFile(); break;
    case CodeFileCommand::Delete: DeleteCodeFileToRecycleBin(); break;
    case CodeFileCommand::CommentAuto: EditTitle(AutoList()); break;
    case CodeFileCommand::CommentOther: EditTitle(OtherList()); break;
    // false only for a command outside this switch.
    default: return false;
    }
    return true;
}

bool CodeFileTitleEditAllowed()
{
    return gTitleEditAsked;
}

void OnCodeFileListHeaderClick(HWND list, int column)
{
    if (!gBusy)
        SortCodeFileList(list, column);
}

void OnCodeFileListSelect(HWND list)
{
    // A selection in one list clears the other list's, so the commands act on a single row.
    if (SelectedRow(list) >= 0)
        SetListViewRowSelected(list == AutoList() ? OtherList() : AutoList(), std::nullopt, false);
}

void OnCodeFileListDoubleClick(HWND list)
{
    const bool automatic = list == AutoList();
    // Acts as the menu check marks set by SetReadMode say: read, or move to the other list. With
    // neither checked nothing happens.
    if (MenuItemChecked(CodeFileItem(automatic ? CodeFileCommand::ReadAuto : CodeFileCommand::ReadOther)))
        RunCodeFileCommand(automatic ? CodeFileCommand::ReadAuto : CodeFileCommand::ReadOther);
    else if (MenuItemChecked(CodeFileItem(automatic ? CodeFileCommand::MoveToOther : CodeFileCommand::MoveToAuto)))
        RunCodeFileCommand(automatic ? CodeFileCommand::MoveToOther : CodeFileCommand::MoveToAuto);
}

void SetCodeFileMenuStates(HWND list)
{
    // With no selection the row is -1, which grays every item below. A selected row 0 shows
    // MoveToAuto, grayed, and grays Delete.
    const int row = SelectedRow(list);
    auto enable = [](CodeFileCommand c, bool on) {
        int id = CodeFileItem(c);
        EnableMenuItem(MenuOfItem(id), UINT(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    if (list == AutoList()) {
        for (CodeFileCommand c : {CodeFileCommand::OpenFolderAuto, CodeFileCommand::CommentAuto, CodeFileCommand::MoveToOther})
            enable(c, row >= 0);
        return;
    }
    // MoveToAuto is taken out of the menu with no selection and put back when there is one.
    ShowCodeFileItem(CodeFileCommand::MoveToAuto, row >= 0);
    for (CodeFileCommand c : {CodeFileCommand::OpenFolderOther, CodeFileCommand::CommentOther})
        enable(c, row >= 0);
    // Row 0, the default file, can never be deleted.
    enable(CodeFileCommand::Delete, row > 0);
    if (row >= 0)
        enable(CodeFileCommand::MoveToAuto, row > 0);
}

// ---- the update ----

bool CodeFilesBusy()
{
    return gBusy;
}

void RequestCloseAfterUpdate()
{
    gCloseAfterBusy = true;
}

void UpdateBatchCodeFiles()
{
    // Nothing is written outside a folder that holds the game, and a running update is not started
    // twice.
    if (gBusy || !HasGame() || RefusedOutsideTheGame(u"Update fails !"))
        return;
    gBusy = true;
    // The tabs are enabled again at the end only if they were enabled before, so a game change
    // cannot happen during the run.
    const bool tabsEnabled = gForm.GameTabs && IsWindowEnabled(gForm.GameTabs);
    if (gForm.GameTabs)
        EnableWindow(gForm.GameTabs, FALSE);
    HWND bar = gForm.ScanProgressBar;
    const std::vector<std::string> names = SplitSettingList(ReadSetting("AutoUpdateTXT", gCurrentGameId));
    if (bar) {
        // The bar runs from 0 to the number of names. Three names step it to 1, 2 and 3.
        SendMessageW(bar, PBM_SETRANGE32, 0, LPARAM(names.size()));
        SendMessageW(bar, PBM_SETPOS, 0, 0);
        ShowWindow(bar, SW_SHOW);
    }
    // The bar is painted before the load-order list is read.
    PumpPendingMessages();
    // Read once, so every file in the run gets the same load-order indexes.
    const UpdateRun run = PrepareUpdate();
    std::vector<std::u16string> failures;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (bar)
            SendMessageW(bar, PBM_SETPOS, WPARAM(i + 1), 0);
        PumpPendingMessages();
        // Setting names are UTF-8. The wide name is what the failure list shows.
        std::u16string name = Str(Utf8ToWide(names[i], true)), why;
        if (UpdateFile(name, run, &why) == UpdateResult::Failed)
            failures.push_back(name + u" : " + why);
    }
    if (gForm.GameTabs && tabsEnabled)
        EnableWindow(gForm.GameTabs, TRUE);
    if (bar)
        ShowWindow(bar, SW_HIDE);
    // gBusy is cleared before the failures are shown, so the UI works again behind the box.
    gBusy = false;
    ShowUpdateFailures(failures);
    // A close asked for during the run is acted on only now, after every file has been handled.
    if (gCloseAfterBusy) {
        gCloseAfterBusy = false;
        if (IsWindow(gMainWindowHandle))
            PostMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
    }
}

void UpdateSelectedCodeFile()
{
    int row = SelectedRow(OtherList());
    // Any row of the other list can be updated, including the default file's row 0.
    if (row < 0 || gBusy || RefusedOutsideTheGame(u"Update fails !"))
        return;
    std::u16string name = Cell(OtherList(), row, 1), why;
    switch (UpdateFile(name, PrepareUpdate(), &why)) {
    case UpdateResult::NoHeader:
        Message(ChooseUiText16(u"A code line of " + name +
                                   u" has no header line (#xxx.esp) above it naming its plug-in, so its load-order "
                                   u"index cannot be found. The file was not changed.",
                               u"失败原因可能是没有（#xxx.esp）作为序号的索引头，这将无法定位要更新的代码使用的MOD所需的序号。",
                               u"失敗原因可能是沒有（#xxx.esp）作為序號的索引頭，這將無法定位要更新的代碼使用的MOD所需的序號。"),
                MB_OK, u"Update fails !");
        break;
    case UpdateResult::Failed: ShowUpdateFailures({name + u" : " + why}); break;
    // Written and Left need no message.
    default: break;
    }
}

// ---- saving and exporting ----

void SaveCodeText(HWND box, const WideText& fileName, bool quick)
{
    if (gBusy || !box || !HasGame())
        return;
    std::u16string why;
    // The Save button's forced save writes the batch editor's text only to its own file, never to
    // fileName.
    if (quick && box == gForm.BatchCodeEditor) {
        // Only to the file its text belongs to, which may be another game's, or none yet.
        if (SaveBatchEditor(&why, true) == BatchSave::Failed)
            ReportKeptText(why);
        return;
    }
    if (quick) {
        const std::u16string name = Str(fileName);
        EditorFile file;
        // The second box's own file keeps its read encoding and partial flag. Any other name is
        // written in the current game's encoding.
        if (box == gForm.SecondCodeBox && name == Str(gSecondCodeBoxFile) && !gSecondFile.path.View().empty()) {
            file = gSecondFile;
        } else {
            std::optional<WideText> path = PathOf(name);
            if (!path)
                return;
            file = EditorFile{*path, GameEncoding(GameCodePage()), false, gCurrentGame};
        }
        if (!WriteEditorFile(box, file, &why)) {
            Message(FailedToSave() + u"\r\n" + NotSavedText(file.path.View(), why), MB_OK | MB_ICONERROR, u"Messages");
            return;
        }
        // The flag is cleared only when the written file is the second box's own. Saving to
        // another name leaves its unsaved state alone.
        if (box == gForm.SecondCodeBox && file.path.View() == gSecondFile.path.View()) {
            gSecondBoxModified = false;
        }
        return;
    }
    WideText chosen;
    if (!gCodeSaveDialog(W(u"Save equip code"), chosen))
        return;
    // A save-as writes in the game's encoding, whatever encoding the box's text was read in.
    if (WriteText(BoxText(box), chosen, GameEncoding(GameCodePage()), &why) != WriteResult::Written) {
        Message(FailedToSave() + u"\r\n" + NotSavedText(chosen.View(), why), MB_OK | MB_ICONERROR, u"Messages");
        return;
    }
    const std::u16string name = AfterLastSlash(chosen.View());
    // The chosen name is removed from every CodeAssociated list of the current game.
    RemoveFromCodeAssociated(name);
    if (SameNoCase(name, DefaultName())) {
        SelectRow(OtherList(), 0);
        return;
    }
    // Rows with the saved name are removed from both lists, with row 0 kept, and the file gets a
    // fresh "New" row under the default row.
    DeleteRowsNamed(AutoList(), name);
    DeleteRowsNamed(OtherList(), name, 1);
    SelectRow(OtherList(), AddRow(OtherList(), u"New", name, 1));
}

void SaveBatchEditorOnDeactivate(HWND activated)
{
    // Orvane's own message boxes, dialogs and windows take the front while the user is still
    // at work here: a save then would write over what such a box reports, as the update
    // Update Code has just written.
    DWORD process = 0;
    // A null window, or one owned by another process, counts as the user leaving, and the editor
    // is saved.
    const bool ownWindow = activated && GetWindowThreadProcessId(activated, &process) &&
                           process == GetCurrentProcessId();
    if (gBusy || ownWindow)
        return;
    std::u16string failure;
    // Repeated failures at each deactivation are reported once, through ReportSaveFailure.
    if (SaveBatchEditor(&failure) == BatchSave::Failed)
        ReportSaveFailure(FailedToSave() + u" " + failure);
}

bool CodeEditorsMayClose()
{
    // The second box is settled first. Its Cancel, or its failed save, keeps the program open.
    if (!SecondBoxMayBeReplaced())
        return false;
    // The loop repeats until the save works, the user drops the text (No) or keeps the program
    // open (Cancel or closing the box).
    for (;;) {
        std::u16string failure;
        if (SaveBatchEditor(&failure) != BatchSave::Failed)
            return true;
        const int answer = Message(
            failure + u"\r\n" +
                ChooseUiText16(u"Yes tries again, No discards the text, Cancel keeps Orvane open.",
                               u"“是”重试，“否”放弃文本，“取消”保持程序打开。",
                               u"「是」重試，「否」放棄文字，「取消」保持程式開啟。"),
            MB_YESNOCANCEL | MB_ICONWARNING, u"Messages");
        if (answer == IDNO - 1) {
            gBatchEditorModified = false;
            return true;
        }
        if (answer != IDYES - 1)
            return false;
    }
}

void SaveTypeCodeToBatchFile()
{
    if (gBusy || !gForm.TypeCodeBox || !gForm.BatchCodeEditor)
        return;
    // Typed text goes to its own file first, as at a tab switch; text that cannot be saved is
    // replaced only when the user says so.
    std::u16string held;
    // The first save keeps earlier typed text from being overwritten without a word. Only a Yes
    // lets the replace go on after a failure.
    if (SaveBatchEditor(&held) == BatchSave::Failed) {
        const int answer = Message(
            held + u"\r\n" +
                ChooseUiText16(u"Replace the text the editor holds with the code box's? Yes replaces it (the held text "
                               u"is then gone), No keeps it.",
                               u"是否用代码框的文本替换编辑框中保留的文本？“是”替换（保留的文本将丢失），“否”保留。",
                               u"是否用代碼框的文字替換編輯框中保留的文字？「是」替換（保留的文字將遺失），「否」保留。"),
            MB_YESNO | MB_ICONWARNING, u"Messages");
        if (answer != IDYES - 1)
            return;
    }
    // The editor is marked modified, so the save below writes the new text.
    RichEditSetText(gForm.BatchCodeEditor, Wide(BoxText(gForm.TypeCodeBox)));
    gBatchEditorModified = true;
    // The editor may have held text that could not be saved (another game's, or one typed for a
    // folder that was not the game's then): the new text is the current game's default file's.
    if (gBatchFile.game != gCurrentGame || gBatchFile.path.View().empty()) {
        gBatchFile = EditorFile{WideText(), GameEncoding(GameCodePage()), false, gCurrentGame};
        std::optional<WideText> path = PathOf(DefaultName());
        if (path && GameFolderHoldsGame(gCurrentGame))
            gBatchFile.path = *path;  // replaced whole, as the command says
    }
    std::u16string failure;
    if (SaveBatchEditor(&failure) == BatchSave::Failed)
        Message(FailedToSave() + u"\r\n" + failure, MB_OK | MB_ICONERROR, u"Messages");
}

void ExportTypeCodeText()
{
    if (gBusy || !gForm.TypeCodeBox || !HasGame())
        return;
    const std::u16string text = BoxText(gForm.TypeCodeBox);
    WideText chosen;
    if (!gCodeSaveDialog(W(u"Save equip code"), chosen))
        return;
    std::u16string why;
    CodeFileEncoding encoding = GameEncoding(GameCodePage());
    // finalZero asks the encoder for a trailing zero in the written file.
    encoding.finalZero = true;  // the game's UTF-8 form has it too
    WriteResult result = WriteText(text, chosen, encoding, &why);
    if (result == WriteResult::Refused) {
        // MB_TASKMODAL makes gCodeFileMessage show the box with no owner window.
        Message(NotSavedText(chosen.View(), why), MB_OK | MB_ICONERROR | MB_TASKMODAL, u"Error");
        return;
    }
    if (result == WriteResult::Failed) {
        Message(u"Save File : " + Str(chosen) + u" -> Failed!", MB_OK | MB_TASKMODAL, u"Error");
        return;
    }
    // Only a written file reaches the lists.
    RegisterExportedFile(chosen.View());
}

void ExportCodesOfPlugins()
{
    if (gBusy || ScanActive() || !HasGame())
        return;
    // The codes come from whichever plug-in list is shown, and a row must be selected there.
    HWND list = OtherPluginListShown() ? gOtherPluginList : gLoadOrderList;
    if (!list || SelectedRow(list) < 0)
        return;
    for (HWND w : {gForm.MoveUpButton, gForm.MoveDownButton, gForm.RemoveFromListButton, gForm.MoveToListButton})
        if (w)
            ShowWindow(w, SW_HIDE);
    // With no scan yet, a scan is run on the UI thread. A scan that does not start, or is still
    // running afterwards, ends the export.
    if (gPluginReader.ScanState() == 0) {
        // No scan yet: the selected plug-in is scanned first, here on the UI thread.
        ScanRequest request = ScanRequestFromLists(false);
        request.onWorker = false;
        if (!StartScan(std::move(request)) || ScanActive())
            return;
    }
    // The codes are built in the scan's code page when it is valid, and otherwise in the game's.
    // The file is written in the game's encoding below.
    const std::uint32_t codePage = gScanCodePage && IsValidCodePage(gScanCodePage) ? gScanCodePage : GameCodePage();
    WideText codes = gSeams.BuildCodesForType(
        "ARMO|CLOT|WEAP|AMMO|BOOK|SPEL|SHOU|WOOP|PERK|SLGM", 0x1,
        gOptionButtons[1] && ButtonGetCheck(gOptionButtons[1]) == BST_CHECKED,
        gOptionButtons[2] && ButtonGetCheck(gOptionButtons[2]) == BST_CHECKED,
        MenuItemChecked(kMenuCodeExcludedUnavailable), codePage);
    WideText chosen;
    if (!gCodeSaveDialog(ChooseUiTextWide("Save equip code.", "\xB1\xA3\xB4\xE6\xB4\xFA\xC2\xEB\xCE\xC4\xB1\xBE\xA1\xA3"),
                         chosen))
        return;
    std::u16string text = Str(codes);
    // The built text may end in NULs, which are cut before writing, as BoxText does.
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    std::u16string why;
    // No finalZero here, unlike ExportTypeCodeText.
    WriteResult result = WriteText(text, chosen, GameEncoding(GameCodePage()), &why);
    if (result == WriteResult::Refused) {
        Message(NotSavedText(chosen.View(), why), MB_OK | MB_ICONERROR, u"Error");
        return;
    }
    if (result == WriteResult::Failed) {
        Message(u"Save File :" + Str(chosen) + u" -> Failed!", MB_OK, u"Error");
        return;
    }
    // A file written in the game folder or its Data folder joins the auto-updated list.
    RegisterExportedFile(chosen.View());
}
