// The menus and keys of the four code boxes and of the two code file lists, and the code
// generator's part of the main window procedure.
#include "orvane/shell/FindWindow.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/NumberEntryWindow.h"
#include "orvane/codegen/CodeFiles.h"

#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/RichEdit.h"
#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/RecordTypeTable.h"
#include "orvane/codegen/BatchCodeText.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/Seams.h"

#include <commctrl.h>
#include <richedit.h>

// Wires the right-click menus and shortcut keys of the scan log box, the type code box, the batch
// code editor and the second code box, and of the auto and other code file lists, into the main
// window. CodegenMainWindowProc sees main window messages before the procedure it was chained in
// front of. It sends EN_MSGFILTER notifications from a code box to OnCodeBoxMessage and code file
// list notifications to the code file handlers, and while CodeFilesBusy() it drops clicks,
// commands and list or tab actions. InstallCodeFileSeams does the chaining and registers the menu
// commands through SetBoxMenuCommands, so the pop-up items do nothing before it runs. Editing
// commands act on whichever code editor is visible, the batch editor first, and mark that editor
// modified.
std::function<std::optional<std::int64_t>()> gCodeNumberEntry = [] {
    // Gives nothing when the number window could not open or was not accepted, and SetNumbers then
    // leaves the editor as it is.
    if (!OpenNumberEntryWindow(gMainWindowHandle) || !gNumberEntryAccepted)
        return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(gNumberEntryValue);
};
// Both the type code box's Find item and Ctrl+F in that box go through this.
std::function<void()> gOpenFindWindow = [] { OpenFindContentWindow(); };

namespace {

// The procedure that sat in gSeams before InstallCodeFileSeams; when it is empty, messages fall
// through to ShellMainWindowProc.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> gNextMainWindowProc;

bool ExactlyCtrl()
{
    // The high bit set means the key is down; Ctrl counts only alone, so Ctrl+Shift+F or
    // Ctrl+Alt+V do not match.
    auto down = [](int k) { return (GetKeyState(k) & 0x8000) != 0; };
    return down(VK_CONTROL) && !down(VK_SHIFT) && !down(VK_MENU);
}

bool Shown(HWND h)
{
    return h && IsWindowVisible(h);
}

HWND VisibleCodeEditor()
{
    // The batch editor wins when both are shown; nullptr when neither is, which every editor
    // command takes as nothing to do.
    return Shown(gForm.BatchCodeEditor) ? gForm.BatchCodeEditor : Shown(gForm.SecondCodeBox) ? gForm.SecondCodeBox : nullptr;
}

void Changed(HWND editor)
{
    // Only the two code editors carry a modified flag; the log and type code boxes pass through
    // unmarked.
    if (editor && editor == gForm.BatchCodeEditor)
        gBatchEditorModified = true;
    if (editor && editor == gForm.SecondCodeBox)
        gSecondBoxModified = true;
}

bool HasSelection(HWND box)
{
    CHARRANGE range{};
    SendMessageW(box, EM_EXGETSEL, 0, LPARAM(&range));
    // Equal ends mean a bare caret with no selection.
    return range.cpMax != range.cpMin;
}

void SelectAll(HWND box)
{
    // The range 0 to -1 selects the whole text.
    CHARRANGE all{0, -1};
    SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&all));
}

// Text only: formatting, pictures and objects on the clipboard never reach the box.
bool CanPastePlain(HWND box)
{
    // The clipboard must hold Unicode text and the box must accept that format; EM_PASTESPECIAL
    // with CF_UNICODETEXT then pastes only that text.
    return IsClipboardFormatAvailable(CF_UNICODETEXT) && SendMessageW(box, EM_CANPASTE, CF_UNICODETEXT, 0) != 0;
}

void PastePlain(HWND box)
{
    // Checked again here because the key shortcuts call this without the menu's graying.
    if (!CanPastePlain(box))
        return;
    SendMessageW(box, EM_PASTESPECIAL, CF_UNICODETEXT, 0);
    Changed(box);
}

void Enable(int id, bool on)
{
    // A zero id is skipped.
    if (id)
        EnableMenuItem(MenuOfItem(id), UINT(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

int Popup(MainMenu menu)
{
    POINT p{};
    GetCursorPos(&p);
    // TPM_RETURNCMD makes the menu return the chosen id instead of posting WM_COMMAND, or 0 when
    // it is dismissed; TPM_NONOTIFY keeps it from sending notifications to the main window.
    return int(TrackPopupMenu(MainMenuHandle(menu), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, p.x, p.y, 0,
                              gMainWindowHandle, nullptr));
}

// The edit function gets the editor's whole text and the flag and returns the new text, which
// replaces all of it.
void RunBulkEdit(std::u16string (*edit)(std::u16string_view, bool), bool flag)
{
    HWND editor = VisibleCodeEditor();
    if (!editor)
        return;
    RichEditSetText(editor, WideText(edit(RichEditGetText(editor).View(), flag)));
    Changed(editor);
}

void SetNumbers()
{
    HWND editor = VisibleCodeEditor();
    if (!editor)
        return;
    // Asked only once a shown editor is known, so the number window never opens with no editor to
    // change.
    std::optional<std::int64_t> number = gCodeNumberEntry();
    if (!number)
        return;
    // With 3 entered, "additem 01000800 1" and "additem 01000801 7" both end in 3.
    RichEditSetText(editor, WideText(SetCodeAmounts(RichEditGetText(editor).View(), *number)));
    Changed(editor);
}

void CopyAll(HWND box)
{
    SelectAll(box);
    // The whole text is left selected after the copy.
    SendMessageW(box, WM_COPY, 0, 0);
}

void ToggleTypeCodeEditable()
{
    HWND box = gForm.TypeCodeBox;
    // The check mark holds the state: checked means editable, so the box's read-only flag is
    // always set to its opposite.
    const bool editable = !MenuItemChecked(kMenuTypeCodeEditable);
    SetMenuItemChecked(kMenuTypeCodeEditable, editable);
    SendMessageW(box, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
    RichEditSetText(box, RichEditGetText(box));
}

// Runs an editing message on the visible code editor.
void OnEditor(UINT message)
{
    if (HWND editor = VisibleCodeEditor()) {
        SendMessageW(editor, message, 0, 0);
        // Copy leaves the text as it is, so only the other messages mark the editor modified, even
        // when they changed nothing.
        if (message != WM_COPY)
            Changed(editor);
    }
}

void SetBoxMenuCommands()
{
    // Each command is stored under its menu id; PopupAndRun later runs it by the id the pop-up
    // returned.
    SetMenuCommand(kMenuLogCopy, [] { SendMessageW(gForm.ScanLogBox, WM_COPY, 0, 0); });
    SetMenuCommand(kMenuLogCopyAll, [] { CopyAll(gForm.ScanLogBox); });
    SetMenuCommand(kMenuTypeCodeFind, [] { gOpenFindWindow(); });
    SetMenuCommand(kMenuTypeCodeSaveToBatch, SaveTypeCodeToBatchFile);
    SetMenuCommand(kMenuTypeCodeExportTxt, ExportTypeCodeText);
    SetMenuCommand(kMenuTypeCodeCopySelected, [] { SendMessageW(gForm.TypeCodeBox, WM_COPY, 0, 0); });
    SetMenuCommand(kMenuTypeCodeCopyAll, [] { CopyAll(gForm.TypeCodeBox); });
    SetMenuCommand(kMenuTypeCodeEditable, ToggleTypeCodeEditable);
    // The 16 insert items are taken as consecutive ids from kMenuInsertCommand1, and n is captured
    // by value, so item n inserts table row n.
    for (int n = 1; n <= 16; ++n)
        SetMenuCommand(kMenuInsertCommand1 + n - 1, [n] { InsertUserCommand(n); });
    SetMenuCommand(kMenuBulkSetNumber, SetNumbers);
    // The flag picks the direction of the same edit: true for player added and remove to add,
    // false for player deleted and add to remove.
    SetMenuCommand(kMenuBulkPlayerAdded, [] { RunBulkEdit(EditPlayerPrefixes, true); });
    SetMenuCommand(kMenuBulkPlayerDeleted, [] { RunBulkEdit(EditPlayerPrefixes, false); });
    SetMenuCommand(kMenuBulkAddToRemove, [] { RunBulkEdit(SwapAddRemove, false); });
    SetMenuCommand(kMenuBulkRemoveToAdd, [] { RunBulkEdit(SwapAddRemove, true); });
    SetMenuCommand(kMenuEditorCopy, [] { OnEditor(WM_COPY); });
    SetMenuCommand(kMenuEditorCopyAll, [] {
        if (HWND editor = VisibleCodeEditor())
            CopyAll(editor);
    });
    SetMenuCommand(kMenuEditorPaste, [] {
        if (HWND editor = VisibleCodeEditor())
            PastePlain(editor);
    });
    SetMenuCommand(kMenuEditorUndo, [] { OnEditor(EM_UNDO); });
    SetMenuCommand(kMenuEditorCut, [] { OnEditor(WM_CUT); });
    SetMenuCommand(kMenuEditorDelete, [] { OnEditor(WM_CLEAR); });
    SetMenuCommand(kMenuEditorDeleteAll, [] {
        if (HWND editor = VisibleCodeEditor()) {
            SelectAll(editor);
            // The whole selection is cleared through OnEditor so the editor is also marked
            // modified.
            OnEditor(WM_CLEAR);
        }
    });
    // One item per code file command, from 0 up to Count, each running its own command.
    for (int c = 0; c < int(CodeFileCommand::Count); ++c)
        SetMenuCommand(CodeFileItem(CodeFileCommand(c)), [c] { RunCodeFileCommand(CodeFileCommand(c)); });
}

void PopupAndRun(MainMenu menu)
{
    // 0 means the menu was dismissed with no choice.
    if (int chosen = Popup(menu))
        RunMenuCommand(chosen);
}

void OnScanLogMenu()
{
    // Copy is grayed without a selection; Copy All stays enabled.
    Enable(kMenuLogCopy, HasSelection(gForm.ScanLogBox));
    PopupAndRun(MainMenu::ScanLog);
}

void OnTypeCodeMenu()
{
    Enable(kMenuTypeCodeCopySelected, HasSelection(gForm.TypeCodeBox));
    PopupAndRun(MainMenu::TypeCode);
}

// The item states are set from this box just before each pop-up, since the two code editors share
// one menu.
void OnCodeEditorMenu(HWND box)
{
    const bool selected = HasSelection(box);
    Enable(kMenuEditorCopy, selected);
    Enable(kMenuEditorCut, selected);
    Enable(kMenuEditorDelete, selected);
    Enable(kMenuEditorPaste, CanPastePlain(box));
    Enable(kMenuEditorUndo, SendMessageW(box, EM_CANUNDO, 0, 0) != 0);
    PopupAndRun(MainMenu::CodeEditors);
}

// The mouse and key events of a code box; true when the box must not see the message.
bool OnCodeBoxMessage(HWND box, const MSGFILTER& filter)
{
    // Any right click in a code box opens its menu, and returning true keeps the rich edit from
    // handling the button itself.
    if (filter.msg == WM_RBUTTONUP) {
        if (box == gForm.ScanLogBox)
            OnScanLogMenu();
        else if (box == gForm.TypeCodeBox)
            OnTypeCodeMenu();
        else
            OnCodeEditorMenu(box);
        return true;
    }
    if (filter.msg != WM_KEYDOWN)
        return false;
    const WPARAM key = filter.wParam;
    // Ctrl+S is swallowed with nothing done, so the box never gets it; Ctrl+F opens the find
    // window.
    if (box == gForm.TypeCodeBox && ExactlyCtrl() && (key == 'F' || key == 'S')) {
        if (key == 'F')
            gOpenFindWindow();
        return true;
    }
    // In the scan log box Ctrl+F runs the plug-in list's custom types action instead of find.
    if (box == gForm.ScanLogBox && ExactlyCtrl() && key == 'F') {
        gPluginListActions.CustomTypes();
        return true;
    }
    if (box == gForm.BatchCodeEditor || box == gForm.SecondCodeBox) {
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        // Ctrl+V and Shift+Insert both paste plain text and are swallowed, so the editor's own
        // paste never brings formatting in.
        if ((ExactlyCtrl() && key == 'V') || (shift && key == VK_INSERT)) {
            PastePlain(box);
            return true;
        }
    }
    return false;
}

bool IsCodeBox(HWND h)
{
    // The four boxes whose EN_MSGFILTER notifications OnCodeBoxMessage handles.
    return h && (h == gForm.ScanLogBox || h == gForm.TypeCodeBox || h == gForm.BatchCodeEditor ||
                 h == gForm.SecondCodeBox);
}

bool IsCodeFileList(HWND h)
{
    return h && (h == gForm.CodeFileAutoList || h == gForm.CodeFileOtherList);
}

void OnCodeFileListMenu(HWND list)
{
    // Item states are set for this list first; each list has its own menu.
    SetCodeFileMenuStates(list);
    PopupAndRun(list == gForm.CodeFileAutoList ? MainMenu::CodeFileAuto : MainMenu::CodeFileOther);
}

bool OnCodeFileListKey(HWND list, WORD key)
{
    const bool automatic = list == gForm.CodeFileAutoList;
    auto run = [&](CodeFileCommand autoCommand, CodeFileCommand otherCommand) {
        // Each key names one command for the auto list and one for the other list; true stops the
        // key, false lets it go on. Example: Backspace in the other list runs MoveToAuto.
        return RunCodeFileCommand(automatic ? autoCommand : otherCommand);
    };
    switch (key) {
    case VK_RETURN: return run(CodeFileCommand::ReadAuto, CodeFileCommand::ReadOther);
    case VK_BACK: return run(CodeFileCommand::MoveToOther, CodeFileCommand::MoveToAuto);
    case VK_F5: return run(CodeFileCommand::RefreshAuto, CodeFileCommand::RefreshOther);
    case VK_F2: return run(CodeFileCommand::CommentAuto, CodeFileCommand::CommentOther);
    // Insert, Delete and Ctrl+R work only in the other list; in the auto list these keys pass on.
    case VK_INSERT: return !automatic && RunCodeFileCommand(CodeFileCommand::Create);
    case VK_DELETE: return !automatic && RunCodeFileCommand(CodeFileCommand::Delete);
    case 'C': return ExactlyCtrl() && run(CodeFileCommand::CopyBatAuto, CodeFileCommand::CopyBatOther);
    case 'R': return !automatic && ExactlyCtrl() && RunCodeFileCommand(CodeFileCommand::UpdateCode);
    default: return false;
    }
}

// What the user does to lists, tabs and buttons waits while the update runs.
bool IsUserAction(UINT code)
{
    switch (code) {
    case NM_CLICK:
    case NM_DBLCLK:
    case NM_RCLICK:
    case NM_RETURN:
    case LVN_KEYDOWN:
    case LVN_COLUMNCLICK:
    case LVN_BEGINLABELEDITW:
    case LVN_BEGINLABELEDITA:
    case TCN_SELCHANGING:
    case TCN_KEYDOWN: return true;
    default: return false;
    }
}

} // namespace

void InsertUserCommand(int n)
{
    HWND editor = VisibleCodeEditor();
    // n is 1-based; with no visible editor, or n outside 1 to the table's size, nothing happens.
    if (!editor || n < 1 || std::size_t(n) > InsertCommandTable.size())
        return;
    const InsertCommandRow& row = InsertCommandTable[std::size_t(n - 1)];
    // The stored command is in the program's code page and is converted to UTF-16.
    std::u16string line = CodePageToWideBare(row.command, gProgramCodePage).Str();
    // The description follows three spaces and a semicolon, and a CR ends the line. Example: item
    // 6 under code page 936 gives "SetnpcWeight 100   ;体重最大", while under 1252 the description is
    // empty.
    line += u"   ;" + ChooseUiText16(u"", row.simplified, row.traditional) + u"\r";
    // Replaces the selection, so the line goes in at the caret.
    RichEditReplaceSelection(editor, WideText(line));
    Changed(editor);
}

// Handles the code generator's messages and hands every message it does not return early to the
// next procedure.
LRESULT CodegenMainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_ACTIVATE:
        // When the main window loses activation the batch editor's text is saved; lp is the window
        // taking activation.
        if (LOWORD(wp) == WA_INACTIVE)
            SaveBatchEditorOnDeactivate(reinterpret_cast<HWND>(lp));
        break;
    case WM_CLOSE:
        // A close during a code file update is put off rather than refused: the close is requested
        // after the update, and this message goes no further.
        if (CodeFilesBusy()) {
            RequestCloseAfterUpdate();
            return 0;
        }
        // A false answer stops the close here.
        if (!CodeEditorsMayClose())
            return 0;
        break;
    case WM_COMMAND:
        // Edits in the two code editors mark them modified and still reach the next procedure.
        if (HIWORD(wp) == EN_CHANGE && lp && (HWND(lp) == gForm.BatchCodeEditor || HWND(lp) == gForm.SecondCodeBox)) {
            Changed(HWND(lp));
            break;
        }
        // While busy, menu and accelerator commands (lp 0) and button clicks are swallowed.
        if (CodeFilesBusy() && (lp == 0 || HIWORD(wp) == BN_CLICKED))
            return 0;
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        // While busy, user actions are dropped; for TCN_SELCHANGING the TRUE return stops the tab
        // from changing.
        if (CodeFilesBusy() && IsUserAction(header->code))
            return header->code == TCN_SELCHANGING ? TRUE : 0;
        HWND from = header->hwndFrom;
        if (IsCodeBox(from) && header->code == EN_MSGFILTER)
            return OnCodeBoxMessage(from, *reinterpret_cast<const MSGFILTER*>(lp)) ? 1 : 0;
        // Only the two code file lists go past this point.
        if (!IsCodeFileList(from))
            break;
        switch (header->code) {
        case NM_DBLCLK: OnCodeFileListDoubleClick(from); return 0;
        case NM_RCLICK: OnCodeFileListMenu(from); return 1;  // one pop-up per right click
        case LVN_COLUMNCLICK: OnCodeFileListHeaderClick(from, reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem); return 0;
        case LVN_BEGINLABELEDITW:
        // TRUE cancels the title edit.
        case LVN_BEGINLABELEDITA: return CodeFileTitleEditAllowed() ? FALSE : TRUE;
        case LVN_KEYDOWN:
            // A key that ran a command stops here; the rest go on to the next procedure.
            if (OnCodeFileListKey(from, reinterpret_cast<const NMLVKEYDOWN*>(lp)->wVKey))
                return 0;
            break;
        case LVN_ITEMCHANGED: {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lp);
            // Runs only when a row becomes selected, not when it is deselected or stays selected.
            if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
                !(change->uOldState & LVIS_SELECTED))
                OnCodeFileListSelect(from);
            break;
        }
        default: break;
        }
        break;
    }
    default: break;
    }
    return gNextMainWindowProc ? gNextMainWindowProc(hwnd, msg, wp, lp) : ShellMainWindowProc(hwnd, msg, wp, lp);
}

void InstallCodeFileSeams()
{
    // In front of the procedure installed before (the browser's).
    using Proc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
    // target<Proc>() is non-null only when the seam holds a plain function pointer; a lambda or an
    // empty seam gives null and is chained.
    const Proc* current = gSeams.MainWindowProc.target<Proc>();
    // Skipping the chain when the seam is already this procedure keeps a second install from
    // making it call itself without end.
    if (!current || *current != CodegenMainWindowProc)
        gNextMainWindowProc = gSeams.MainWindowProc;
    gSeams.MainWindowProc = CodegenMainWindowProc;
    // The remaining seams and menu commands are only assigned, so a second install just sets them
    // again.
    gSeams.UpdateAutoCodeFiles = UpdateBatchCodeFiles;
    gSeams.SaveCodeBox = SaveCodeText;
    gSeams.RefreshCodeFileLists = [] { FillCodeFileLists(); };
    gPluginListActions.ExportCodes = ExportCodesOfPlugins;
    SetBoxMenuCommands();
}
