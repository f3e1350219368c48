/*
 * Turns the chosen rows of the record lists into console codes and routes each batch either into
 * one of two code editors or, when neither editor page is shown, into a buffer that goes to the
 * clipboard at the batch's last code. The path runs GenerateCodesForSelection, then ChosenRows,
 * then ComposeRowCode with one shared BatchRows, then WriteCode, then WriteIntoEditor or
 * gBatchBuffer. gBatchTarget and gBatchOpen carry a batch's target from its first code to its
 * last, and gNotes keeps an editor's coloured span and text pieces between batches. The same file
 * also handles list notifications, the right-click menu, cell copying, the jump to a base NPC and
 * the held-back rows. InstallCodegenSeams constructs the code builder and hooks these handlers
 * into gSeams.
 */
#include "orvane/codegen/RecordActions.h"
#include "orvane/codegen/CodeFiles.h"

#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/MenuItemGroup.h"
#include "orvane/browser/PluginScan.h"
#include "orvane/browser/RecordLists.h"
#include "orvane/codegen/CodeText.h"
#include "orvane/codegen/ConsoleCodeBuilder.h"

#include "core/files/FileIo.h"
#include "core/text/WideText.h"
#include "gamedata/archive/ExtractTarget.h"
#include "gamedata/plugin/PluginCache.h"
#include "core/settings/IniDocument.h"
#include "core/text/CodePage.h"
#include "core/text/LogColours.h"
#include "core/ui/ListView.h"
#include "core/ui/RichEdit.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/game/GamePathSet.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/FindWindow.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/Seams.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <array>

namespace {


// Pairs a record-menu command id with the bit that stands for the same command in a type's command
// mask.
struct ActionItem {
    int id;
    std::uint32_t bit;
};
// The record menu's command items in the order a double click tries them.
constexpr std::array<ActionItem, 12> kActions = {{
    {kMenuAdd, kCmdAdd},         {kMenuEquip, kCmdEquip},     {kMenuRemove, kCmdRemove},
    {kMenuPlaceatme, kCmdPlaceatme}, {kMenuSetAV, kCmdSetAV}, {kMenuSetAC, kCmdSetAC},
    {kMenuModpcs, kCmdModpcs},   {kMenuModpca, kCmdModpca},   {kMenuForceAV, kCmdForceAV},
    {kMenuMoveTo, kCmdMoveTo},   {kMenuSetEssential, kCmdSetEssential}, {kMenuPrid, kCmdPrid},
}};

// Collects the codes of a batch that has no editor to go to; TakeText empties it at the batch's
// last code.
BatchCodeBuffer gBatchBuffer;
// A page of -1 means no detail tab was current, and such a batch goes to the clipboard buffer.
struct BatchTarget {
    int page = -1;
    bool appendName = false;
};
BatchTarget gBatchTarget;
bool gBatchOpen = false;  // a batch's first code came, its last not yet
// Filled on the first right click with the twelve command items plus the separator that ends them;
// Show then hides or shows each of them by its position in that list.
MenuItemGroup gRecordCommandItems;

// A missing box counts as unchecked.
bool Checked(HWND box)
{
    return box && SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
bool PlayerChecked() { return Checked(gOptionButtons[1]); }
bool AppendNameChecked() { return Checked(gOptionButtons[2]); }

// Gives the current detail tab, or -1 when the tabs are missing or hidden. WriteCode sends page 2
// to the batch editor and page 3 to the second code box.
int DetailPage()
{
    return gForm.DetailTabs && IsWindowVisible(gForm.DetailTabs) ? TabCtrl_GetCurSel(gForm.DetailTabs) : -1;
}

// "--" codes keep their form; the user learns which plug-in the load order lacks.
void ReportUnlisted(const std::vector<std::string>& owners)
{
    // Writes one purple log line per owner, with the owner's name converted through code page 0.
    for (const std::string& owner : owners)
        AppendScanLog(WideConcat(CodePageToWide("\r\n> " + owner, 0),
                                 LoadOrderText(" is not in the load order : its codes begin with --\r\n",
                                               u" 不在加载顺序中：其代码以 -- 开头\r\n")),
                      kLogPurple, 0);
}

// Gives one pair per load-order row, built from column 2 and then column 1. The result is empty
// when there is no list.
std::vector<LoadOrderPair> ReadLoadOrderPairs()
{
    std::vector<LoadOrderPair> pairs;
    if (!gLoadOrderList)
        return pairs;
    for (int row = 0; row < ListViewGetItemCount(gLoadOrderList); ++row)
        pairs.push_back({WideToCodePage(ListViewGetItemText(gLoadOrderList, row, 2), 0),
                         WideToCodePage(ListViewGetItemText(gLoadOrderList, row, 1), 0)});
    return pairs;
}

// Installed as gSeams.BuildCodesForType. The builder gets the scanned files and the current load
// order, and any plug-ins it reports as missing from the load order are logged after the codes are
// built.
WideText BuildCodes(std::string_view type, std::uint32_t command, bool player, bool names, bool exclude,
                    std::uint32_t codePage)
{
    gConsoleCodeBuilder.SetScannedFiles(gScannedFiles);
    std::vector<std::string> unlisted;
    WideText text = gConsoleCodeBuilder.BuildCodesForType({std::string(type), command, player, names, exclude, codePage},
                                                          ReadLoadOrderPairs(), &unlisted);
    ReportUnlisted(unlisted);
    return text;
}

// The buffer starts zeroed, so a position with no character gives 0, which ends the digit loop in
// WriteIntoEditor at the end of the text.
wchar_t CharAt(HWND edit, int at)
{
    wchar_t c[2]{};
    TEXTRANGEW range{{at, at + 1}, c};
    SendMessageW(edit, EM_GETTEXTRANGE, 0, LPARAM(&range));
    return c[0];
}

// Selects the next occurrence of text at a line start; -1 when none.
int FindAtLineStart(HWND edit, const std::string& text)
{
    // A match at 0 is at the text's start and counts as a line start. A negative result means no
    // match. A match that follows some other character is skipped by searching again one place
    // later, e.g. a hit at 10 after an 'x' resumes the search at 11.
    int from = 0;
    while (true) {
        int at = RichEditFindAndSelect(edit, text, from, true);
        if (at <= 0)
            return at;
        wchar_t before = CharAt(edit, at - 1);
        if (before == L'\r' || before == L'\n')
            return at;
        from = at + 1;
    }
}

// A "to" of -1 reaches the end of the text, so (0, -1) selects all of it.
void Select(HWND edit, int from, int to)
{
    SendMessageW(edit, EM_SETSEL, WPARAM(from), LPARAM(to));
}

// Counts UTF-16 characters exactly (code page 1200), the same units as the positions the selection
// calls use.
int TextLength(HWND edit)
{
    GETTEXTLENGTHEX length{};
    length.flags = GTL_PRECISE | GTL_NUMCHARS;
    length.codepage = 1200;
    return int(SendMessageW(edit, EM_GETTEXTLENGTHEX, WPARAM(&length), 0));
}

// What the writer keeps of an editor between its codes: the part the last batch coloured
// (from its start and from its end; the rest is in the plain colour) and the pieces of text
// it holds, so that a code's key is searched for only when it may be there. Kept over the
// one-code batches of a find pass while the text has the length the writer left it at; a
// batch of its own starts afresh.
struct EditorNotes {
    // The editor these notes describe; StartEditorBatch trusts them only for that same editor.
    HWND edit = nullptr;
    // The text length the writer last left, or -1 before any write; a different length makes the
    // notes stale.
    int length = -1;
    // The coloured span runs from "from" to the point "after" characters before the text's end.
    // from == length and after == length together mean nothing is coloured.
    int from = 0;
    int after = 0;
    // Pieces of the editor's text, used by KeyMayBeIn to skip searches for keys that cannot be
    // present.
    TextPieceIndex pieces;
};
EditorNotes gNotes;

// Clamps the range to the text. An empty or reversed range gives an empty string, and the count
// read back is capped at the buffer minus its terminator.
std::u16string TextBetween(HWND edit, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, TextLength(edit));
    if (to <= from)
        return {};
    std::vector<wchar_t> buffer(std::size_t(to - from) + 1);
    TEXTRANGEW range{{from, to}, buffer.data()};
    const auto got = std::size_t(std::max<LRESULT>(0, SendMessageW(edit, EM_GETTEXTRANGE, 0, LPARAM(&range))));
    return std::u16string(buffer.begin(), buffer.begin() + std::ptrdiff_t(std::min(got, buffer.size() - 1)));
}

// Widens the noted span to cover from..to. The start moves down to "from", and the end, kept as a
// distance from the text's end, grows to reach "to". Example: in a 500-character text after a
// reset, colouring 480..495 leaves from at 480 and after at 5.
void NoteColoured(HWND edit, int from, int to)
{
    const int length = TextLength(edit);
    gNotes.from = std::min(gNotes.from, from);
    gNotes.after = std::min(gNotes.after, length - to);
    gNotes.length = length;
}

// The text from..from + count is new: its pieces and the ones it makes with its neighbours.
void NoteWritten(HWND edit, int from, int count)
{
    const int reach = int(gNotes.pieces.Reach());
    gNotes.pieces.Add(TextBetween(edit, from - reach, from + count + reach));
    gNotes.length = TextLength(edit);
}

// An index for a key of this length is built the first time one is needed, from the whole text
// minus its terminator. After that only MayHold is asked. A false answer lets WriteIntoEditor skip
// the search.
bool KeyMayBeIn(HWND edit, std::u16string_view key)
{
    if (!gNotes.pieces.Indexes(key.size())) {
        const WideText text = RichEditGetText(edit, true);
        const auto& units = text.Units();
        const std::size_t n = units.empty() ? 0 : units.size() - 1;  // the terminator
        gNotes.pieces.AddLength(key.size(), std::u16string_view(units.data(), n));
    }
    return gNotes.pieces.MayHold(key);
}

// A batch's first code puts back in the plain colour what the batch before coloured: in a
// find pass (the editor's drawing held over its many one-code batches) only that part, as
// recolouring the whole text at each hit costs the rich edit a rewrap of every line.
void StartEditorBatch(HWND edit, bool inPass)
{
    // The notes are trusted only inside a find pass, for the same editor, while it still has the
    // length the writer left. Any other batch recolours the whole text and clears the pieces.
    const int length = TextLength(edit);
    const bool known = inPass && gNotes.edit == edit && gNotes.length == length;
    if (!known) {
        Select(edit, 0, -1);
        RichEditColourSelection(edit, 0);
        gNotes.pieces.Clear();
    } else if (gNotes.from < length - gNotes.after) {
        Select(edit, gNotes.from, length - gNotes.after);
        RichEditColourSelection(edit, 0);
    }
    // The span is reset to empty (from and after both at the length) so that this batch's
    // colouring starts a new one.
    gNotes.edit = edit;
    gNotes.length = length;
    gNotes.from = length;
    gNotes.after = length;
}

void WriteIntoEditor(HWND edit, std::string_view file, std::string code, const WideText& name, const WideText& extra,
                     bool hasExtra, bool first, bool last)
{
    // Inside a find pass a HeldRedraw already holds the editor's drawing. Otherwise this batch
    // turns redraw off at its first code and back on at its last.
    const bool inPass = HeldRedraw::Holds(edit);
    if (first) {
        if (!inPass)
            SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
        StartEditorBatch(edit, inPass);
    }
    // The key is the code up to its second blank. For example, "player.additem 0000000F 1" gives
    // the key "player.additem 0000000F" with blank2 at the space before "1". A code with fewer
    // blanks uses the whole code as its key and has no amount.
    std::size_t blank1 = code.find(' ');
    std::size_t blank2 = blank1 == std::string::npos ? std::string::npos : code.find(' ', blank1 + 1);
    std::string key = code.substr(0, blank2);
    const std::u16string wideKey = CodePageToWideBare(key, 0).Str();
    // Searches from the text's start only when the key may be present; -1 means it is known to be
    // absent.
    int at = KeyMayBeIn(edit, wideKey) ? RichEditFindAndSelect(edit, key, 0, true) : -1;
    // The key is already in the editor: it is coloured again, and if the code has an amount, the
    // digits after the key are read and may be replaced by the value RaisedAmount gives.
    if (at >= 0) {
        RichEditColourSelection(edit, kLogOrange);
        NoteColoured(edit, at, at + int(wideKey.size()));
        int pos = at + int(wideKey.size());
        if (blank2 != std::string::npos) {
            if (CharAt(edit, pos) == L' ')
                ++pos;
            int start = pos;
            std::u16string digits;
            for (wchar_t c = CharAt(edit, pos); c >= L'0' && c <= L'9'; c = CharAt(edit, ++pos))
                digits += char16_t(c);
            // RaisedAmount gets the digits already in the editor and the code's part from its
            // second blank, leading space included. With no value from it, the text stays as it
            // is.
            if (auto raised = RaisedAmount(digits, code.substr(blank2))) {
                Select(edit, start, pos);
                RichEditColourSelection(edit, kLogBlueViolet);
                RichEditReplaceSelection(edit, WideText(*raised, true));
                pos = start + int(raised->size());
                NoteWritten(edit, start, int(raised->size()));
                NoteColoured(edit, start, pos);
            }
        }
        // Leaves the caret after the key, or after the amount when one was read or written.
        Select(edit, pos, pos);
    } else {
        // The "player." prefix is added only when the box is checked and the code does not already
        // start with it; rfind at 0 tests for that start.
        if (PlayerChecked() && code.rfind("player.", 0) != 0)
            code = "player." + code;
        // The tail is "   ;" plus the name cut at its first NUL, then "\r", or just "\r" when
        // names are not appended.
        WideText tail = AppendNameChecked() ? WideConcat(WideConcat(W(u"   ;"), WideCutAtNul(name, false)), W(u"\r"))
                                            : W(u"\r");
        // A file's codes are kept under a header line "#file". FindAtLineStart only accepts it at
        // a line start and selects it when found.
        std::string header = "#" + std::string(file) + "\r";
        const int before = TextLength(edit);
        // With no section for this file, a blank line, the green header, the orange code and the
        // plain tail (plus any extra) are appended, and all of the new text is noted.
        if (FindAtLineStart(edit, header) < 0) {
            RichEditAppendColoured(edit, CodePageToWide("\r" + header, 0), kLogGreen);
            RichEditAppendColoured(edit, CodePageToWide(code, 0), kLogOrange);
            RichEditAppendColoured(edit, hasExtra ? WideConcat(tail, extra) : tail, 0);
            NoteWritten(edit, before, TextLength(edit) - before);
            NoteColoured(edit, before, TextLength(edit));
        } else {
            // The code and its line in one insertion, then the code's colour: each insertion
            // near the top costs wine's rich edit a walk over all the text after it. The
            // caret is left behind the line.
            const std::u16string wideCode = CodePageToWideBare(code, 0).Str();
            // The header found above is still selected, so its end (caret.cpMax) is where the new
            // line is inserted, right below the header.
            WideText line = WideConcat(WideConcat(WideText(wideCode), tail), W(u"\n"));
            CHARRANGE caret{};
            SendMessageW(edit, EM_EXGETSEL, 0, LPARAM(&caret));
            RichEditInsertColoured(edit, hasExtra ? WideConcat(line, extra) : line, 0);
            // Measured from the change in length, so the notes and the caret match what the editor
            // actually holds.
            const int written = TextLength(edit) - before;
            // Only the code part of the inserted line takes the orange colour.
            Select(edit, caret.cpMax, caret.cpMax + int(wideCode.size()));
            RichEditColourSelection(edit, kLogOrange);
            Select(edit, caret.cpMax + written, caret.cpMax + written);
            NoteWritten(edit, caret.cpMax, written);
            NoteColoured(edit, caret.cpMax, caret.cpMax + written);
        }
    }
    // Ends a batch outside a pass: drawing is switched back on and the whole editor is repainted.
    if (last && !inPass) {
        SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(edit, nullptr, TRUE);
    }
}

// One row's code. file points at a string held by the BatchRows that composed it, so a RowCode
// must not outlive that BatchRows.
struct RowCode {
    std::string code;
    const std::string* file;  // in the batch's owner lists
    const RecordRow* row;
};

// What every row of one batch shares: the "player" box read once, and each plug-in's master
// list split once into the files its FormIDs can belong to.
struct BatchRows {
    // Read once when the batch is created, so every code in the batch uses the same prefix choice.
    bool player = PlayerChecked();
    // One empty slot per plug-in cache. A slot is filled the first time a row from that cache asks
    // for its owner.
    std::vector<std::optional<std::vector<std::string>>> owners = decltype(owners)(gPluginCaches.size());

    // Cache numbers start at 1. ComposeRowCode checks the range before calling this.
    const std::string& OwnerOf(std::int32_t cache, std::uint32_t formId)
    {
        auto& files = owners[std::size_t(cache - 1)];
        if (!files)
            files = FormIdOwnerFiles(gPluginCaches[std::size_t(cache - 1)]);
        return OwnerOfFormId(*files, formId);
    }
};

// Gives no code when the row is out of range, when the builder refuses the command, when the row's
// cache number or record number is out of range, or when no record is found. ACHR rows look in the
// CELL group first and then in their own type's group; group index 0 means that group is absent.
std::optional<RowCode> ComposeRowCode(HWND list, int row, std::uint32_t bit, BatchRows& batch)
{
    RecordView* view = ViewOf(list);
    if (!view || row < 0 || row >= view->Count())
        return std::nullopt;
    const RecordRow& r = view->Row(row);
    RowCode out{{}, nullptr, &r};
    if (!gConsoleCodeBuilder.ComposeCode(r.type, r.formId, r.editorId, bit, batch.player, out.code))
        return std::nullopt;
    if (r.cache < 1 || r.cache > std::int32_t(batch.owners.size()) || r.num < 1)
        return std::nullopt;
    const PluginCache& cache = gPluginCaches[std::size_t(r.cache - 1)];
    auto recordIn = [&](std::string_view type) -> const PluginRecord* {
        std::int32_t g = cache.GroupIndexByName(type);
        return g != 0 && r.num <= cache.Group(g).RecordCount() ? &cache.Group(g).At(r.num) : nullptr;
    };
    const PluginRecord* record = r.type == "ACHR" ? recordIn("CELL") : nullptr;
    if (!record && !(record = recordIn(r.type)))
        return std::nullopt;
    out.file = &batch.OwnerOf(r.cache, record->GetFormId());
    // A form id starting with "--" belongs to a plug-in missing from the load order, and its owner
    // is logged for each such row.
    if (r.formId.rfind("--", 0) == 0)
        ReportUnlisted({*out.file});
    return out;
}

// The automatic list is asked before the other list. list is set only when a selected row is
// found.
std::optional<int> SelectedCodeFileRow(HWND& list)
{
    for (HWND l : {gForm.CodeFileAutoList, gForm.CodeFileOtherList}) {
        int row = l ? int(SendMessageW(l, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
        if (row >= 0) {
            list = l;
            return row;
        }
    }
    return std::nullopt;
}

// n must be 0, 1 or 2.
int PridExtraItem(int n)
{
    static const int items[] = {kMenuPridAfterBat, kMenuPridAfterContent, kMenuPridNotAdditional};
    return items[n];
}

// Gives the extra text placed after a PRID code. With item 0 checked it is a bat command for the
// selected code file, built from columns 1 and 0. With item 1 checked it is text taken from that
// file as read inside the current game's folder. Otherwise, and when no code file is selected, the
// game index is out of range or the path cannot be joined, it is empty.
WideText PridExtra()
{
    HWND list = nullptr;
    auto row = SelectedCodeFileRow(list);
    if (!row)
        return {};
    WideText file = ListViewGetItemText(list, *row, 1);
    if (MenuItemChecked(PridExtraItem(0)))
        return WideText(BatCommandForFile(file.View(), ListViewGetItemText(list, *row, 0).View()) + u"\r");
    if (!MenuItemChecked(PridExtraItem(1)) || gCurrentGame < 0 || std::size_t(gCurrentGame) >= gGameFolders.size())
        return {};
    auto path = JoinInsideFolder(gGameFolders[std::size_t(gCurrentGame)], WideToCodePage(file, 0));
    if (!path)
        return {};
    WideText text = DecodeTextFileBytes(ReadFileBytesWide(CodePageToWide(*path, 0)));
    return WideText(PridExtraText(text.View()));
}

// The main record list gives at most one row: the focused selected row, or else the first selected
// one. Other lists give every selected row, bottom first, e.g. a selection of 2, 5 and 9 gives 9,
// 5, 2. A single selection whose focused row is not selected falls through to the walk over the
// rows.
std::vector<int> ChosenRows(HWND& list)
{
    std::vector<int> rows;
    list = VisibleRecordList();
    if (!list)
        return rows;
    if (list == gForm.RecordList) {
        int row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED | LVNI_SELECTED));
        if (row < 0)
            row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
        if (row >= 0)
            rows.push_back(row);
        return rows;
    }
    int count = ListViewGetItemCount(list);
    const LRESULT selected = SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0);
    if (selected == 1) {
        // One row (a find pass's hit, a click): the focused one, found without walking the rows.
        const int row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED | LVNI_SELECTED));
        if (row >= 0) {
            rows.push_back(row);
            return rows;
        }
    }
    if (count > 0 && selected == count) {
        // Every row (Ctrl+A on a large tab): no need to ask the list for each.
        for (int row = count - 1; row >= 0; --row)
            rows.push_back(row);
        return rows;
    }
    for (int row = -1; (row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED))) >= 0;)
        rows.push_back(row);
    std::reverse(rows.begin(), rows.end());  // bottom row first
    return rows;
}

// Gives the focused selected row, or else the first selected one, or -1 when nothing is selected.
int CurrentRow(HWND list)
{
    int row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED | LVNI_SELECTED));
    return row >= 0 ? row : int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

// With no row, an empty text is still put on the clipboard.
void CopyCell(int column)
{
    HWND list = VisibleRecordList();
    RecordView* view = ViewOf(list);
    int row = list ? CurrentRow(list) : -1;
    std::u16string text = view && row >= 0 && row < view->Count() ? view->Cell(row, column) : std::u16string();
    CopyUtf16ToClipboard(WideText(text));
}

// First tries the command checked in the menu, which may be "try to open", if the row's type
// allows it. If that runs nothing, the first command of the type in kActions order runs, or else
// the record's resource is opened.
void DoubleClick(HWND list)
{
    RecordView* view = ViewOf(list);
    int row = CurrentRow(list);
    if (!view || row < 0 || row >= view->Count())
        return;
    std::uint32_t mask = gConsoleCodeBuilder.CommandMaskOfType(view->Row(row).type);
    if (RunRecordAction(mask, false, false) == 0)
        RunRecordAction(mask, true, false);
}

// A negative key state means the key is down, so this is true only for Ctrl without Shift or Alt.
bool ControlAlone()
{
    return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0;
}

bool DetailPageShown(int page)
{
    return gForm.DetailTabs && TabCtrl_GetCurSel(gForm.DetailTabs) == page;
}

// Both lists: the other list loses its selection, the current page of the detail panel is
// filled for the row (the other page on the first switch to it), and the panel is shown.
void FillPanelForSelection(HWND list, HWND other)
{
    // With no current row the panel and the other list's selection stay as they are.
    if (CurrentRow(list) < 0)
        return;
    // Only when it has a selection: clearing a large virtual list walks all its rows.
    if (other && ListView_GetSelectedCount(other) > 0)
        ListView_SetItemState(other, -1, 0, LVIS_SELECTED);
    // These flags record which detail page is filled now: the one on show.
    gResourcesPageBuilt = DetailPageShown(kPageResources);
    gNodeInfoPageBuilt = DetailPageShown(kPageNodeInfo);
    gSeams.FillRecordDetailPanel(list, gNodeInfoPageBuilt, gResourcesPageBuilt);
    if (gForm.DetailTabs && !IsShownControl(gForm.DetailTabs))
        ShowRecordDetailPanel(true, false);
}

bool ResourceListHasRows()
{
    return gForm.ResourceList && ListViewGetItemCount(gForm.ResourceList) > 0;
}

// Returns true when the event was handled here. An item change counts only when a row goes from
// unselected to selected, so deselection and focus changes are ignored.
bool OnListEvent(HWND list, const NMHDR* hdr)
{
    switch (hdr->code) {
    case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(hdr);
        if (change->iItem < 0 || (change->uChanged & LVIF_STATE) == 0 ||
            (change->uNewState & LVIS_SELECTED) == 0 || (change->uOldState & LVIS_SELECTED) != 0)
            return false;
        if (list == gForm.RecordList)
            OnRecordListSelect();
        else if (list == gForm.TypeRecordList)
            OnTypeRecordListSelect();
        return true;
    }
    case NM_DBLCLK:
    case NM_RETURN:
        DoubleClick(list);
        return true;
    case NM_RCLICK:
        OnRecordListRightClick(list);
        return true;
    case LVN_KEYDOWN: {
        WORD key = reinterpret_cast<const NMLVKEYDOWN*>(hdr)->wVKey;
        if (key == VK_RETURN) {
            DoubleClick(list);
            return true;
        }
        if (!ControlAlone())
            return false;
        if (key == 'C') {
            OnCopyRecordName();
            return true;
        }
        if (key == 'F') {
            OpenFindContentWindow();
            return true;
        }
        // On the type list, Ctrl+A flips each row's selection and Ctrl+R clears every row's
        // selection.
        if (list == gForm.TypeRecordList && (key == 'A' || key == 'R')) {
            RecordView* view = ViewOf(list);
            for (int row = 0; view && row < view->Count(); ++row) {
                bool selected = (ListView_GetItemState(list, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
                ListView_SetItemState(list, row, key == 'A' && !selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
            }
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace

// Forwards to the string-view overload below.
bool CopyUtf16ToClipboard(const WideText& text)
{
    return CopyUtf16ToClipboard(text.View());
}

// A failed copy is logged and reported as false.
bool CopyUtf16ToClipboard(std::u16string_view text)
{
    bool done = PutTextOnClipboard(gMainWindowHandle, text);
    if (!done)
        LogClipboardFailure();
    return done;
}

namespace {

// Sends one code of a batch to its target. The first and last flags mark the batch's ends.
void WriteCode(std::string_view file, std::string_view code, std::u16string_view name, const WideText& extra,
               bool hasExtra, bool first, bool last)
{
    // Where a batch goes and whether its codes carry names is read once, at its first code:
    // asking the controls for each of a hundred thousand codes costs more than the codes.
    if (first || !gBatchOpen)
        gBatchTarget = {DetailPage(), AppendNameChecked()};
    // An open batch keeps its target. A code that comes after a last code without a first flag
    // reads the target again.
    gBatchOpen = !last;
    int page = gBatchTarget.page;
    // Only pages 2 and 3 have an editor. Every other page, and -1, goes to the clipboard buffer.
    HWND edit = page == 2 ? gForm.BatchCodeEditor : page == 3 ? gForm.SecondCodeBox : nullptr;
    if (edit) {
        // Only the batch editor is marked as modified; the second code box is not.
        if (edit == gForm.BatchCodeEditor)
            gBatchEditorModified = true;
        WriteIntoEditor(edit, file, std::string(code), WideText(name), extra, hasExtra, first, last);
        return;
    }
    gBatchBuffer.Add(file, code, name, gBatchTarget.appendName);
    if (last)  // emptied first: a failed copy is not carried into the next batch
        CopyUtf16ToClipboard(gBatchBuffer.TakeText());
}

} // namespace

// The entry for the code other parts build: it forwards each code with the name's view.
void WriteGeneratedCode(std::string_view file, std::string_view code, const WideText& name, const WideText& extra,
                        bool hasExtra, bool first, bool last)
{
    WriteCode(file, code, name.View(), extra, hasExtra, first, last);
}

// All rows are composed first so that the first and last flags fall on rows that actually give a
// code. Rows that give no code are dropped.
void GenerateCodesForSelection(std::uint32_t bit)
{
    HWND list = nullptr;
    std::vector<int> rows = ChosenRows(list);
    BatchRows batch;
    std::vector<RowCode> codes;
    codes.reserve(rows.size());
    for (int row : rows)
        if (auto c = ComposeRowCode(list, row, bit, batch))
            codes.push_back(std::move(*c));
    // First and last mark the rows that give a code, so every batch ends.
    for (std::size_t k = 0; k < codes.size(); ++k) {
        // For PRID codes the extra text is read again for every code, so a file-based extra is
        // read once per row.
        WideText extra = bit == kCmdPrid ? PridExtra() : WideText();
        WriteCode(*codes[k].file, codes[k].code, codes[k].row->name, extra, bit == kCmdPrid, k == 0,
                  k + 1 == codes.size());
    }
}

// The menu check follows the command that is run, so a later double click repeats it.
void OnRecordActionMenu(std::uint32_t bit)
{
    for (const ActionItem& a : kActions)
        if (a.bit == bit)
            CheckRecordAction(a.id);
    GenerateCodesForSelection(bit);
}

// Returns 1 when something ran and 0 during a scan or when nothing matched. Example: for a mask
// holding Add and Equip with Equip checked, anyCommand false runs Equip, and anyCommand true runs
// Add, the first of the two in kActions.
int RunRecordAction(std::uint32_t mask, bool anyCommand, bool noOpen)
{
    if (ScanActive())
        return 0;
    int checked = CheckedRecordAction();
    for (const ActionItem& a : kActions)
        if ((anyCommand || checked == a.id) && (mask & a.bit) != 0) {
            OnRecordActionMenu(a.bit);
            return 1;
        }
    if ((anyCommand || checked == kMenuTryToOpen) && ResourceListHasRows() && !noOpen) {
        gSeams.TryOpenRecordResource();
        return 1;
    }
    return 0;
}

void SetTypeCodeCommand(std::uint32_t bit, bool noRefresh)
{
    SetTypeCommandChoice(bit, noRefresh);
}

void OnCopyRecordFormId() { CopyCell(kColFormId); }
void OnCopyRecordEditorId() { CopyCell(kColEditorId); }
void OnCopyRecordName() { CopyCell(kColName); }

// The type row's info1 holds a base form id. The type tab for "NPC_" is shown (tab i+1 for entry
// i), then the first row whose form id cell equals that id is made the only selection, focused and
// scrolled into view. With no match the tab still switches.
void GoToBaseNpc()
{
    HWND list = gForm.TypeRecordList;
    int row = CurrentRow(list);
    if (row < 0 || row >= gTypeRecordsView.Count())
        return;
    std::u16string base = gTypeRecordsView.Row(row).info1;
    if (base.empty())
        return;
    for (std::size_t i = 0; i < gTypeCounts.size(); ++i)
        if (gTypeCounts[i].first == "NPC_") {
            TabCtrl_SetCurSel(gForm.RecordTypeTabs, int(i + 1));
            OnRecordTypeTabChanged();
        }
    for (int r = 0; r < gTypeRecordsView.Count(); ++r)
        if (RecordCellText(gTypeRecordsView.Row(r), kColFormId) == base) {
            ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
            ListView_SetItemState(list, r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(list, r, FALSE);
            return;
        }
}

// Both menu items are kept in step, and the choice is saved even when the type list is hidden.
void TogglePlayerUnavailable()
{
    bool on = !MenuItemChecked(kMenuCodeExcludedUnavailable);
    SetMenuItemChecked(kMenuCodeExcludedUnavailable, on);
    SetMenuItemChecked(kMenuItemsExcludedUnavailable, on);
    HWND list = gForm.TypeRecordList;
    if (list && IsWindowVisible(list)) {
        if (on) {
            // Runs bottom-up so that erasing a row does not shift the rows still to be checked.
            // The held rows are appended back at the end when the option is turned off.
            for (int row = gTypeRecordsView.Count() - 1; row >= 0; --row)
                if ((gTypeRecordsView.Row(row).flags & 0x4) != 0) {
                    gHeldBackRows.push_back(gTypeRecordsView.RowNumber(row));
                    gTypeRecordsView.Erase(row);
                }
        } else {
            for (std::uint32_t n : gHeldBackRows)
                gTypeRecordsView.Append(n);
            gHeldBackRows.clear();
        }
        // Tab t keeps its row order in slot t-1, so the current order is stored for the tab that
        // is showing.
        int t = TabCtrl_GetCurSel(gForm.RecordTypeTabs);
        if (t >= 1 && std::size_t(t) <= gTypeTabRows.size())
            gTypeTabRows[std::size_t(t - 1)] = gTypeRecordsView.Order();
        RefreshRecordList(list);
    }
    WriteSetting("Options", "Menu5", on ? "1" : "0");
}

// Sets up the shared record menu for the current row: only the type's commands are shown, "try to
// open" is greyed when there are no resource rows, and each caption gets a suffix for where its
// code would go. The menu returns its command here instead of posting it.
void OnRecordListRightClick(HWND list)
{
    RecordView* view = ViewOf(list);
    int row = CurrentRow(list);
    HMENU menu = MainMenuHandle(MainMenu::Record);
    if (!view || row < 0 || row >= view->Count() || !menu)
        return;
    const RecordRow& r = view->Row(row);
    std::uint32_t mask = gConsoleCodeBuilder.CommandMaskOfType(r.type);
    // The separator under the commands goes with them: a type without commands would
    // show it right under the one above them.
    if (!gRecordCommandItems.Captured(menu)) {
        std::vector<int> ids;
        for (const ActionItem& a : kActions)
            ids.push_back(a.id);
        ids.push_back(kMenuRecordCommandsEnd);
        gRecordCommandItems.Capture(menu, ids);
    }
    std::vector<bool> shown;
    for (const ActionItem& a : kActions)
        shown.push_back((mask & a.bit) != 0);
    // The separator is shown only when at least one command is shown.
    shown.push_back(std::find(shown.begin(), shown.end(), true) != shown.end());
    gRecordCommandItems.Show(shown);
    EnableMenuItem(menu, kMenuTryToOpen, MF_BYCOMMAND | (ResourceListHasRows() ? MF_ENABLED : MF_GRAYED));
    std::u16string page3;
    if (gForm.DetailTabs) {
        wchar_t buffer[128]{};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 128;
        // Reads the text of detail tab 3 into a 128-character buffer, for the caption suffixes.
        TabCtrl_GetItem(gForm.DetailTabs, 3, &item);
        page3.assign(buffer, buffer + wcslen(buffer));
    }
    for (const ActionItem& a : kActions) {
        std::string code;
        if ((mask & a.bit) == 0 || !gConsoleCodeBuilder.ComposeCode(r.type, r.formId, r.editorId, a.bit, PlayerChecked(), code))
            continue;
        std::u16string caption =
            CommandMenuLabel(a.bit) + CodeDestinationSuffix(CodePageToWideBare(code, 0).View(), DetailPage(), page3);
        SetMenuItemCaption(a.id, WideText(caption));
    }
    POINT p{};
    GetCursorPos(&p);
    // The command is 0 when the menu is dismissed, and then nothing runs.
    int command = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, p.x, p.y, 0, gMainWindowHandle, nullptr));
    for (const ActionItem& a : kActions)
        if (command == a.id) {
            OnRecordActionMenu(a.bit);
            return;
        }
    if (command == kMenuTryToOpen)
        gSeams.TryOpenRecordResource();
    else if (command == kMenuCopyFormId)
        OnCopyRecordFormId();
    else if (command == kMenuCopyEditorId)
        OnCopyRecordEditorId();
    else if (command == kMenuCopyName)
        OnCopyRecordName();
    else if (command == kMenuGoToNpc)
        GoToBaseNpc();
    else if (command == kMenuItemsExcludedUnavailable)
        TogglePlayerUnavailable();
    else if (command == PridExtraItem(0) || command == PridExtraItem(1) || command == PridExtraItem(2))
        for (int n = 0; n < 3; ++n)
            SetMenuItemChecked(PridExtraItem(n), PridExtraItem(n) == command);
    else if (command != 0)
        PostMessageW(gMainWindowHandle, WM_COMMAND, WPARAM(command), 0);  // items of other parts
}

// Selecting in either list clears the selection in the other.
void OnRecordListSelect() { FillPanelForSelection(gForm.RecordList, gForm.TypeRecordList); }

void OnTypeRecordListSelect() { FillPanelForSelection(gForm.TypeRecordList, gForm.RecordList); }

// Must run before the seams are used: it constructs the code builder before handing out the
// functions that call it.
void InstallCodegenSeams()
{
    gConsoleCodeBuilder.Construct();
    gSeams.BuildCodesForType = BuildCodes;
    gSeams.CommandMaskOfType = [](std::string_view type) { return gConsoleCodeBuilder.CommandMaskOfType(type); };
    gSeams.RunRecordAction = [](std::uint32_t mask, bool any, bool noOpen) { return RunRecordAction(mask, any, noOpen); };
    gSeams.OnRecordListEvent = [](HWND list, const NMHDR* hdr) { return OnListEvent(list, hdr); };
    gPluginListActions.CodeExcludedUnavailable = TogglePlayerUnavailable;
    InstallCodeFileSeams();
}
