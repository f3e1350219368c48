// Editing the load order in the two plug-in lists; every edit rewrites plugins.txt at once
// and is undone when the file cannot be written, and the lists are then made from the file
// as a load makes them.
#include "orvane/browser/LoadOrderWindow.h"

#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"
#include "core/files/SystemServices.h"
#include "core/files/UniqueHandle.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/game/GamePathSet.h"
#include "orvane/browser/LoadOrder.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <commctrl.h>

#include <algorithm>
#include <set>
#include <utility>

std::function<int(const WideText&, UINT, const WideText&)> gLoadOrderMessage =
    [](const WideText& text, UINT style, const WideText& caption) {
        return MessageBoxWide(text, style, caption, gMainWindowHandle);
    };

namespace {

constexpr int kColumns = 5;
constexpr int kIndexColumn = 2;
bool gShowOther = false;
// Each game's plugins.txt copied to PluginsBak in this run, by game and path: a game whose
// folders were changed in the run has another file to keep.
std::set<std::string> gBackedUpFiles;

struct Row {
    WideText cells[kColumns];
    LPARAM flags = 0;
    int check = 1;
};

Row ReadRow(HWND list, int row)
{
    Row r;
    for (int c = 0; c < kColumns; ++c)
        r.cells[c] = ListViewGetItemText(list, row, c);
    r.flags = ListViewGetItemParam(list, row);
    r.check = ListViewGetCheckState(list, row) == 2 ? 2 : 1;
    return r;
}

void WriteRow(HWND list, int row, const Row& r, bool keepIndex)
{
    for (int c = 0; c < kColumns; ++c)
        if (!(keepIndex && c == kIndexColumn))
            ListViewSetItemText(list, row, c, r.cells[c]);
    ListViewSetItemParam(list, row, r.flags);
    SetListViewCheckState(list, row, true, r.check);
}

int InsertRow(HWND list, int at, const Row& r)
{
    int row = ListViewInsertItem(list, r.cells[0], at, {.stateImage = r.check, .lParam = r.flags});
    WriteRow(list, row, r, false);
    return row;
}

// Both lists as they were before an edit, put back when plugins.txt refuses the edit.
struct ListsSnapshot {
    std::vector<Row> loadOrder, others;
    int loadOrderMark = -1, othersMark = -1;

    static std::vector<Row> Take(HWND list)
    {
        std::vector<Row> rows;
        for (int i = 0, n = ListViewGetItemCount(list); i < n; ++i)
            rows.push_back(ReadRow(list, i));
        return rows;
    }
    static void Put(HWND list, const std::vector<Row>& rows)
    {
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        ListViewClear(list);
        for (std::size_t i = 0; i < rows.size(); ++i)
            InsertRow(list, int(i), rows[i]);
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    }
    ListsSnapshot()
        : loadOrder(Take(gLoadOrderList)), others(Take(gOtherPluginList)),
          loadOrderMark(ListViewGetSelectionMark(gLoadOrderList)), othersMark(ListViewGetSelectionMark(gOtherPluginList))
    {
    }
    void Restore() const
    {
        Put(gLoadOrderList, loadOrder);
        Put(gOtherPluginList, others);
        ListViewSetSelectionMark(gLoadOrderList, loadOrderMark);
        ListViewSetSelectionMark(gOtherPluginList, othersMark);
    }
};

void SwapRows(HWND list, int a, int b)
{
    Row ra = ReadRow(list, a), rb = ReadRow(list, b);
    WriteRow(list, a, rb, true);
    WriteRow(list, b, ra, true);
}

int RowNamed(HWND list, const WideText& name)
{
    for (int r = 0, n = ListViewGetItemCount(list); r < n; ++r)
        if (ListViewGetItemText(list, r, 1).View() == name.View())
            return r;
    return -1;
}

// The selection goes with the moved plug-in to the row where the game loads it, so the next
// click moves it again and the buttons and the summary are its own. The row keeps its place in
// the view (slot: its row in view before) where the list can scroll so: the buttons stay under
// the pointer, and a click made there meanwhile moves it again instead of reaching another one.
void AfterMove(const WideText& moved, HWND button, int slot)
{
    const int to = RowNamed(gLoadOrderList, moved);
    if (to >= 0) {
        ListViewShowRowAt(gLoadOrderList, to, slot);
        ListViewSetSelectionMark(gLoadOrderList, to);
        SetListViewRowSelected(gLoadOrderList, to, true);
        ListView_SetItemState(gLoadOrderList, to, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    PlaceListArrowButtons(gLoadOrderList, true, ListViewGetItemCount(gLoadOrderList) - 1);
    if (button) {
        RECT rc{};
        GetWindowRect(button, &rc);
        SetCursorPos(rc.left + 9, rc.top + 9);
    }
    SetFocus(gLoadOrderList);
}

void Tell(const WideText& text)
{
    gLoadOrderMessage(text, MB_OK | MB_ICONWARNING, W(u"plugins.txt"));
}

WideText ProgramFolder()
{
    // The settings file lies in the program folder (tests move both to a scratch folder).
    if (!gSettingsPath.View().empty())
        return FromFsPath(ToFsPath(gSettingsPath).parent_path());
    return ProgramRunFolder();
}

// A copy of plugins.txt in PluginsBak before the game's first rewrite in this run; a
// missing or empty file leaves nothing to keep. False when the copy could not be made: the
// next edit tries again.
bool BackUpBeforeFirstRewrite(const std::string& path)
{
    const std::string key = gCurrentGameId + "|" + path;
    if (gBackedUpFiles.contains(key))
        return true;
    std::vector<std::uint8_t> bytes = ReadFileBytesWide(CodePageToWideBare(path, 0));
    if (bytes.empty()) {
        gBackedUpFiles.insert(key);
        return true;
    }
    SYSTEMTIME t{};
    GetLocalTime(&t);
    std::string stem = BackupFileName(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    stem.resize(stem.size() - 4);
    if (WriteNewBackupFile(BackupFolder(), stem, bytes).View().empty())
        return false;
    gBackedUpFiles.insert(key);
    return true;
}

} // namespace

WideText LoadOrderText(const char* english, std::u16string_view chinese)
{
    return ChooseUiTextWide(english, WideToCodePage(WideText(std::u16string(chinese)), 936));
}

WideText WriteNewBackupFile(const WideText& folder, const std::string& stem, std::span<const std::uint8_t> bytes)
{
    std::error_code error;
    std::filesystem::create_directories(ToFsPath(folder), error);
    for (int n = 0; n < 10000; ++n) {
        WideText target = WideConcat(folder, CodePageToWideBare(stem + (n ? "-" + std::to_string(n) : "") + ".txt", 0));
        // CREATE_NEW takes the name and opens it in one step: an earlier backup, even one
        // made a moment ago by another program, is never written over.
        UniqueHandle file(CreateFileW(target.WStr().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid()) {
            const DWORD why = GetLastError();
            if (why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS)
                continue;
            return {};
        }
        DWORD written = 0;
        const bool ok = bytes.empty() ||
                        (WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size());
        file = UniqueHandle();
        if (ok)
            return target;
        DeleteFileW(target.WStr().c_str());
        return {};
    }
    return {};
}

std::string PluginsTxtPath()
{
    std::size_t g = std::size_t(gCurrentGame);
    return (gCurrentGame >= 0 && g < gPluginsTxtFolders.size() ? gPluginsTxtFolders[g] : std::string()) + "plugins.txt";
}

WideText BackupFolder()
{
    return WideConcat(ProgramFolder(), CodePageToWideBare("\\PluginsBak\\" + gCurrentGameId + "\\", 0));
}

bool OtherPluginListShown()
{
    return gShowOther;
}

void SetListViewCheckState(HWND list, int row, bool useRow, int stateImage)
{
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = UINT(stateImage) << 12;
    SendMessageW(list, LVM_SETITEMSTATE, useRow ? WPARAM(row) : WPARAM(-1), reinterpret_cast<LPARAM>(&item));
}

bool WritePluginsTxt()
{
    const std::string path = PluginsTxtPath();
    const WideText widePath = CodePageToWideBare(path, 0);
    if (gPluginsTxtUnreadable) {
        Tell(WideConcat(LoadOrderText("plugins.txt could not be read, so it is not overwritten:\r\n",
                                      u"无法读取 plugins.txt，因此不覆盖它：\r\n"),
                        widePath));
        return false;
    }
    std::vector<std::string> names;
    std::set<std::string> implicit;
    for (int r = ListViewGetItemCount(gLoadOrderList) - 1; r >= 0; --r) {
        const LPARAM flags = ListViewGetItemParam(gLoadOrderList, r);
        if (flags & kRowImplicit)
            implicit.insert(LowerPluginName(WideToCodePage(ListViewGetItemText(gLoadOrderList, r, 1), 0)));
        if (flags & (kRowMissingMaster | kRowImplicit))
            continue;
        WideText name = ListViewGetItemText(gLoadOrderList, r, 1);
        bool lost = false;
        std::string bytes = WideToCodePage(name, 0, "?", &lost);
        if (lost) {
            Tell(WideConcat(LoadOrderText("The system code page cannot hold this plug-in name; plugins.txt was not "
                                          "changed:\r\n",
                                          u"系统代码页无法表示此插件名称，plugins.txt 未更改：\r\n"),
                            name));
            return false;
        }
        names.push_back(std::move(bytes));
    }
    // A line naming one of the game's own masters stays as the file had it.
    std::string text = ComposePluginsTxt(gPluginsTxt, names, GameMasterName(gCurrentGameId),
                                         gLoadOrderOptions.gameMasterImplicit, [&](const std::string& lower) {
                                             return !implicit.contains(lower) && !gPathResolver.FindRootOf(lower).empty();
                                         });
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // A read-only plugins.txt is the user's choice: replacing it through a temporary file
    // would get round it.
    DWORD attributes = GetFileAttributesW(widePath.WStr().c_str());
    bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    // Each step that can fail says so with the path it could not write; the edit is undone.
    if (readOnly) {
        Tell(WideConcat(LoadOrderText("plugins.txt is read-only; the change was undone:\r\n",
                                      u"plugins.txt 是只读文件，更改已撤销：\r\n"),
                        widePath));
        return false;
    }
    if (!BackUpBeforeFirstRewrite(path)) {
        Tell(WideConcat(LoadOrderText("plugins.txt is backed up before its first change, but the backup folder "
                                      "cannot be written; the change was undone:\r\n",
                                      u"修改 plugins.txt 前需先备份，但备份文件夹无法写入，更改已撤销：\r\n"),
                        BackupFolder()));
        return false;
    }
    if (!WriteFileBytesAtomic(widePath, bytes)) {
        Tell(WideConcat(LoadOrderText("plugins.txt could not be written; the change was undone:\r\n",
                                      u"无法写入 plugins.txt，更改已撤销：\r\n"),
                        widePath));
        return false;
    }
    gPluginsTxtText = text;
    // An edit that leaves the file empty keeps its format and line ends for the next one.
    PluginsTxt written = ParsePluginsTxt(bytes, gPluginsTxt.star);
    written.star = gPluginsTxt.star;
    written.lineEnd = gPluginsTxt.lineEnd;
    written.finalLineEnd = gPluginsTxt.finalLineEnd;
    gPluginsTxt = std::move(written);
    return true;
}

namespace {

// One place later (up, -1) or earlier (down, +1) in the list; the game master at the bottom
// never moves and nothing moves below it.
void MovePlugin(int step, HWND button)
{
    int s = ListViewGetSelectionMark(gLoadOrderList);
    int n = ListViewGetItemCount(gLoadOrderList);
    if (s < 0 || s + step < 0 || s >= n - 1 || s + step >= n - 1)
        return;
    // The game's own masters keep their place, and masters load before every other plug-in
    // whatever the list says: a move across that line would change nothing in the game.
    const LPARAM here = ListViewGetItemParam(gLoadOrderList, s), there = ListViewGetItemParam(gLoadOrderList, s + step);
    if ((here | there) & kRowImplicit || (here & kRowMasterGroup) != (there & kRowMasterGroup))
        return;
    ListsSnapshot before;
    const WideText moved = ListViewGetItemText(gLoadOrderList, s, 1);
    const int slot = s - int(SendMessageW(gLoadOrderList, LVM_GETTOPINDEX, 0, 0));
    SwapRows(gLoadOrderList, s, s + step);
    if (!WritePluginsTxt()) {
        before.Restore();
        return;
    }
    // The game may load the file otherwise than the rows were swapped (a master file pulls
    // up a master listed after it): the lists show what it loads.
    const std::vector<LogLine> notices = RelistAfterEdit(WideToCodePage(moved, 0));
    AfterMove(moved, button, slot);
    LogNotices(notices);
}

} // namespace

void MovePluginUp()
{
    MovePlugin(-1, gForm.MoveUpButton);
}

void MovePluginDown()
{
    MovePlugin(+1, gForm.MoveDownButton);
}

void AddToLoadOrder()
{
    int s = ListViewGetSelectionMark(gOtherPluginList);
    if (s < 0 || s >= ListViewGetItemCount(gOtherPluginList) ||
        ListViewGetItemText(gOtherPluginList, s, kIndexColumn).View() != u"--")
        return;
    ListsSnapshot before;
    if (gForm.MoveToListButton)
        ShowWindow(gForm.MoveToListButton, SW_HIDE);
    // A master goes in as the last master, any other plug-in as the last of all.
    Row added = ReadRow(gOtherPluginList, s);
    int at = 0;
    if (added.flags & kRowMasterGroup)
        while (at < ListViewGetItemCount(gLoadOrderList) && !(ListViewGetItemParam(gLoadOrderList, at) & kRowMasterGroup))
            ++at;
    InsertRow(gLoadOrderList, at, added);
    ListView_DeleteItem(gOtherPluginList, s);
    ListViewSetSelectionMark(gOtherPluginList, -1);
    if (!WritePluginsTxt()) {
        before.Restore();
        return;
    }
    LogNotices(RelistAfterEdit(WideToCodePage(added.cells[1], 0)));
}

void RemoveFromLoadOrder()
{
    int s = ListViewGetSelectionMark(gLoadOrderList);
    if (s < 0 || s >= ListViewGetItemCount(gLoadOrderList) - 1 || (ListViewGetItemParam(gLoadOrderList, s) & kRowImplicit))
        return;
    ListsSnapshot before;
    Row row = ReadRow(gLoadOrderList, s);
    row.cells[kIndexColumn] = W(u"--");
    InsertRow(gOtherPluginList, 0, row);
    ListView_DeleteItem(gLoadOrderList, s);
    ListViewSetSelectionMark(gLoadOrderList, -1);
    if (!WritePluginsTxt()) {
        before.Restore();
        return;
    }
    LogNotices(RelistAfterEdit(WideToCodePage(row.cells[1], 0)));
}

void ToggleOtherPluginList()
{
    gShowOther = !gShowOther;
    SetShowOtherChecked(gShowOther);
    // Its picture points the way it goes: on to the other plug-ins, or back to the load order.
    if (gForm.PageButton)
        SetWindowTextW(gForm.PageButton, gShowOther ? L"\u00AB" : L"\u00BB");
    auto show = [](HWND w, bool on) {
        if (w)
            ShowWindow(w, on ? SW_SHOW : SW_HIDE);
    };
    show(gOtherPluginList, gShowOther);
    show(gForm.OtherPluginPanel, gShowOther);
    show(gLoadOrderList, !gShowOther);
    show(gForm.LoadOrderPanel, !gShowOther);
    ListViewSetSelectionMark(gLoadOrderList, -1);
    ListViewSetSelectionMark(gOtherPluginList, -1);
    for (HWND w : {gForm.MoveUpButton, gForm.MoveDownButton, gForm.RemoveFromListButton, gForm.MoveToListButton})
        show(w, false);
    LayoutMainWindow();
    ForceFocus(gShowOther ? gOtherPluginList : gLoadOrderList);
}

void SelectAllOrInvert()
{
    HWND list = gShowOther ? gOtherPluginList : gLoadOrderList;
    for (int r = 0, n = ListViewGetItemCount(list); r < n; ++r)
        SetListViewCheckState(list, r, true, ListViewGetCheckState(list, r) == 2 ? 1 : 2);
}

void ClearAllChecks()
{
    SetListViewCheckState(gShowOther ? gOtherPluginList : gLoadOrderList, 0, false, 1);
}
