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

constexpr int kIndexColumn = 2;
// Each game's plugins.txt copied to PluginsBak in this run, by game and path: a game whose
// folders were changed in the run has another file to keep.
std::set<std::string> gBackedUpFiles;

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
    PlacePluginListArrows(gLoadOrderList);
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

// Read from the list itself: a main window made again (a test's next start) shows the load
// order whatever the one before it showed.
bool OtherPluginListShown()
{
    return IsShownControl(gOtherPluginList);
}

void SetListViewCheckState(HWND list, int row, bool useRow, int stateImage)
{
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = UINT(stateImage) << 12;
    SendMessageW(list, LVM_SETITEMSTATE, useRow ? WPARAM(row) : WPARAM(-1), reinterpret_cast<LPARAM>(&item));
}

PluginsTxtWrite WritePluginsTxt(std::span<const LoadOrderEntry* const> order)
{
    const std::string path = PluginsTxtPath();
    const WideText widePath = CodePageToWideBare(path, 0);
    if (gPluginsTxtUnreadable) {
        Tell(WideConcat(LoadOrderText("plugins.txt could not be read, so it is not overwritten:\r\n",
                                      u"无法读取 plugins.txt，因此不覆盖它：\r\n"),
                        widePath));
        return PluginsTxtWrite::Refused;
    }
    std::vector<std::string> names;
    std::set<std::string> implicit;
    for (const LoadOrderEntry* entry : order) {
        if (entry->implicit)
            implicit.insert(LowerPluginName(entry->name));
        if (entry->implicit || entry->kind == LoadOrderEntryKind::MissingMaster)
            continue;
        // No file name holds "?": the folder listing put it for a character the system code
        // page cannot hold, and the game would find no such file.
        if (entry->name.find('?') != std::string::npos) {
            Tell(WideConcat(LoadOrderText("The system code page cannot hold this plug-in name; plugins.txt was not "
                                          "changed:\r\n",
                                          u"系统代码页无法表示此插件名称，plugins.txt 未更改：\r\n"),
                            CodePageToWideBare(entry->name, 0)));
            return PluginsTxtWrite::Refused;
        }
        names.push_back(entry->name);
    }
    // A line naming one of the game's own masters stays as the file had it.
    std::string text = ComposePluginsTxt(gPluginsTxt, names, GameMasterName(gCurrentGameId),
                                         gLoadOrderOptions.gameMasterImplicit, [&](const std::string& lower) {
                                             return !implicit.contains(lower) && PluginOnDisk(lower);
                                         });
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // The same bytes again would change nothing the game reads.
    if (gPluginsTxt.exists && ReadFileBytesWide(widePath) == std::vector<std::uint8_t>(bytes.begin(), bytes.end()))
        return PluginsTxtWrite::Unchanged;
    // A read-only plugins.txt is the user's choice: replacing it through a temporary file
    // would get round it.
    DWORD attributes = GetFileAttributesW(widePath.WStr().c_str());
    bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    // Each step that can fail says so with the path it could not write; the edit is undone.
    if (readOnly) {
        Tell(WideConcat(LoadOrderText("plugins.txt is read-only; the change was undone:\r\n",
                                      u"plugins.txt 是只读文件，更改已撤销：\r\n"),
                        widePath));
        return PluginsTxtWrite::Refused;
    }
    if (!BackUpBeforeFirstRewrite(path)) {
        Tell(WideConcat(LoadOrderText("plugins.txt is backed up before its first change, but the backup folder "
                                      "cannot be written; the change was undone:\r\n",
                                      u"修改 plugins.txt 前需先备份，但备份文件夹无法写入，更改已撤销：\r\n"),
                        BackupFolder()));
        return PluginsTxtWrite::Refused;
    }
    if (!WriteFileBytesAtomic(widePath, bytes)) {
        Tell(WideConcat(LoadOrderText("plugins.txt could not be written; the change was undone:\r\n",
                                      u"无法写入 plugins.txt，更改已撤销：\r\n"),
                        widePath));
        return PluginsTxtWrite::Refused;
    }
    gPluginsTxtText = text;
    // An edit that leaves the file empty keeps its format and line ends for the next one.
    PluginsTxt written = ParsePluginsTxt(bytes, gPluginsTxt.star);
    written.star = gPluginsTxt.star;
    written.lineEnd = gPluginsTxt.lineEnd;
    written.finalLineEnd = gPluginsTxt.finalLineEnd;
    written.exists = true;
    gPluginsTxt = std::move(written);
    return PluginsTxtWrite::Written;
}

namespace {

// Why an arrow click leaves the load order as it is, for the log in the UI language: %1 the
// plug-in clicked (or the one loading later of two), %2 the one it would pass (or the one
// loading earlier).
enum class Unchanged { GamesOwn, NoLine, LoadsLast, LoadsFirst, MasterPastOther, OtherPastMaster, Needs, Pulled };
struct UnchangedText {
    Unchanged why;
    std::u16string_view english, simplified, traditional;
};
constexpr UnchangedText kUnchangedTexts[] = {
    {Unchanged::GamesOwn, u"%1 is one of the game's own masters, which it loads first in its own order",
     u"%1 是游戏自带的主文件，游戏总是按自己的顺序最先加载它们", u"%1 是遊戲自帶的主檔案，遊戲總是按自己的順序最先載入它們"},
    {Unchanged::NoLine,
     u"%1 has no line in plugins.txt: the row stands for a master that does not load, before the first plug-in "
     u"needing it",
     u"%1 在 plugins.txt 中没有对应的行：此行表示未加载的前置插件，位于第一个需要它的插件之前",
     u"%1 在 plugins.txt 中沒有對應的行：此行表示未載入的前置插件，位於第一個需要它的插件之前"},
    {Unchanged::LoadsLast, u"%1 loads last already", u"%1 已是最后加载的插件", u"%1 已是最後載入的插件"},
    {Unchanged::LoadsFirst, u"%1 loads first after the game's own masters already", u"%1 已紧随游戏自带的主文件之后加载",
     u"%1 已緊隨遊戲自帶的主檔案之後載入"},
    {Unchanged::MasterPastOther, u"%1 is a master file and %2 is not: master files load before every other plug-in",
     u"%1 是主文件而 %2 不是：主文件总在其他插件之前加载", u"%1 是主檔案而 %2 不是：主檔案總在其他插件之前載入"},
    {Unchanged::OtherPastMaster, u"%1 is not a master file and %2 is: master files load before every other plug-in",
     u"%1 不是主文件而 %2 是：主文件总在其他插件之前加载", u"%1 不是主檔案而 %2 是：主檔案總在其他插件之前載入"},
    {Unchanged::Needs, u"%1 needs %2, so the game loads %2 before it, whatever plugins.txt lists",
     u"%1 需要 %2，因此无论 plugins.txt 如何排列，游戏都在它之前加载 %2",
     u"%1 需要 %2，因此無論 plugins.txt 如何排列，遊戲都在它之前載入 %2"},
    {Unchanged::Pulled, u"the game loads %2 before %1 as the master of a master file, whatever plugins.txt lists",
     u"%2 是某个主文件的前置插件，因此无论 plugins.txt 如何排列，游戏都在 %1 之前加载它",
     u"%2 是某個主檔案的前置插件，因此無論 plugins.txt 如何排列，遊戲都在 %1 之前載入它"},
};

// The log line: the label, then the reason with the plug-in names in violet.
void SayUnchanged(Unchanged why, const std::string& first, const std::string& second = {})
{
    const UnchangedText* text = std::find_if(std::begin(kUnchangedTexts), std::end(kUnchangedTexts),
                                             [&](const UnchangedText& t) { return t.why == why; });
    auto utf8 = [](std::u16string_view words) { return WideToUtf8(WideText(words)); };
    LogLine line{{utf8(ChooseUiText16(u"> Load order unchanged : ", u"> 加载顺序未改变 : ", u"> 載入順序未改變 : ")),
                  kLogOrange, false, true}};
    const std::u16string words = ChooseUiText16(text->english, text->simplified, text->traditional);
    const std::u16string_view rest(words);
    std::size_t at = 0;
    for (std::size_t mark = rest.find(u'%'); mark != std::u16string_view::npos; mark = rest.find(u'%', at)) {
        line.push_back({utf8(rest.substr(at, mark - at)), kLogBlack, false, true});
        line.push_back({rest[mark + 1] == u'1' ? first : second, kLogBlueViolet});
        at = mark + 2;
    }
    line.push_back({utf8(rest.substr(at)) + "\r\n", kLogBlack, false, true});
    LogNotices(std::span<const LogLine>(&line, 1));
}

bool Needs(const LoadOrderEntry& dependant, const LoadOrderEntry& master)
{
    const std::string lower = LowerPluginName(master.name);
    std::string_view masters = dependant.header.masters;
    while (!masters.empty()) {
        const std::size_t end = masters.find("\r\n");
        if (LowerPluginName(masters.substr(0, end)) == lower)
            return true;
        masters = end == std::string_view::npos ? std::string_view{} : masters.substr(end + 2);
    }
    return false;
}

// The load order shown, as the entries an edit rearranges.
std::vector<const LoadOrderEntry*> ShownEntries()
{
    std::vector<const LoadOrderEntry*> order;
    for (const LoadOrderEntry& entry : ShownLoadOrder())
        order.push_back(&entry);
    return order;
}

// The entry the selected row of gLoadOrderList shows; nothing when none is selected (or the
// list is not the load order the loader made).
std::optional<std::size_t> SelectedEntry()
{
    const std::vector<LoadOrderEntry>& order = ShownLoadOrder();
    const int s = ListViewGetSelectionMark(gLoadOrderList);
    if (s < 0 || std::size_t(ListViewGetItemCount(gLoadOrderList)) != order.size() || std::size_t(s) >= order.size())
        return std::nullopt;
    return order.size() - 1 - std::size_t(s);
}

// One place later (up, +1) or earlier (down, -1) in the load order, past the next plug-in
// that has a line in plugins.txt; the game master and the game's own masters never move and
// nothing moves before them.
void MovePlugin(int step, HWND button)
{
    const std::optional<std::size_t> at = SelectedEntry();
    if (!at)
        return;
    std::vector<const LoadOrderEntry*> order = ShownEntries();
    const LoadOrderEntry& moved = *order[*at];
    if (moved.kind == LoadOrderEntryKind::GameMaster || moved.implicit)
        return SayUnchanged(Unchanged::GamesOwn, moved.name);
    if (moved.kind == LoadOrderEntryKind::MissingMaster)
        return SayUnchanged(Unchanged::NoLine, moved.name);
    // A "Must" row has no line: the move passes it with the plug-in beyond.
    std::size_t to = *at;
    do
        to += std::size_t(step);
    while (to > 0 && to < order.size() && order[to]->kind == LoadOrderEntryKind::MissingMaster);
    if (to >= order.size())
        return SayUnchanged(Unchanged::LoadsLast, moved.name);
    const LoadOrderEntry& passed = *order[to];
    if (passed.kind == LoadOrderEntryKind::GameMaster || passed.implicit)
        return SayUnchanged(Unchanged::LoadsFirst, moved.name);
    // Masters load before every other plug-in whatever the list says.
    if (moved.masterGroup != passed.masterGroup)
        return SayUnchanged(moved.masterGroup ? Unchanged::MasterPastOther : Unchanged::OtherPastMaster, moved.name,
                            passed.name);
    const std::string name = moved.name;
    const int slot = ListViewGetSelectionMark(gLoadOrderList) - int(SendMessageW(gLoadOrderList, LVM_GETTOPINDEX, 0, 0));
    const LoadOrderEntry &later = *order[std::max(*at, to)], &earlier = *order[std::min(*at, to)];
    std::swap(order[*at], order[to]);
    switch (WritePluginsTxt(order)) {
    case PluginsTxtWrite::Refused:
        return;
    case PluginsTxtWrite::Unchanged:
        // plugins.txt lists them so already: the game loads them the other way round.
        return SayUnchanged(Needs(later, earlier) ? Unchanged::Needs : Unchanged::Pulled, later.name, earlier.name);
    case PluginsTxtWrite::Written:
        break;
    }
    // The game may load the file otherwise than the rows were swapped (a master file pulls
    // up a master listed after it): the lists show what it loads.
    const std::vector<LogLine> notices = RelistAfterEdit(name);
    AfterMove(CodePageToWideBare(name, 0), button, slot);
    LogNotices(notices);
}

} // namespace

// The log draws the plug-in summary and the move's notices once, when the move is done.
void MovePluginUp()
{
    HeldRedraw log(gForm.ScanLogBox);
    MovePlugin(+1, gForm.MoveUpButton);
}

void MovePluginDown()
{
    HeldRedraw log(gForm.ScanLogBox);
    MovePlugin(-1, gForm.MoveDownButton);
}

void AddToLoadOrder()
{
    int s = ListViewGetSelectionMark(gOtherPluginList);
    if (s < 0 || s >= ListViewGetItemCount(gOtherPluginList) ||
        ListViewGetItemText(gOtherPluginList, s, kIndexColumn).View() != u"--")
        return;
    HeldRedraw log(gForm.ScanLogBox);
    if (gForm.MoveToListButton)
        ShowWindow(gForm.MoveToListButton, SW_HIDE);
    // A master goes in as the last master, any other plug-in as the last of all.
    LoadOrderEntry added;
    added.name = WideToCodePage(ListViewGetItemText(gOtherPluginList, s, 1), 0);
    added.masterGroup = (ListViewGetItemParam(gOtherPluginList, s) & kRowMasterGroup) != 0;
    std::vector<const LoadOrderEntry*> order = ShownEntries();
    std::size_t at = order.size();
    if (added.masterGroup)
        while (at > 0 && !order[at - 1]->masterGroup)
            --at;
    order.insert(order.begin() + std::ptrdiff_t(at), &added);
    if (WritePluginsTxt(order) == PluginsTxtWrite::Written) {
        ListViewSetSelectionMark(gOtherPluginList, -1);
        LogNotices(RelistAfterEdit(added.name));
    }
    // The arrow stands beside the selected row again, or beside none.
    PlacePluginListArrows(gOtherPluginList);
}

void RemoveFromLoadOrder()
{
    const std::optional<std::size_t> at = SelectedEntry();
    if (!at)
        return;
    std::vector<const LoadOrderEntry*> order = ShownEntries();
    const LoadOrderEntry& removed = *order[*at];
    const std::string name = removed.name;
    HeldRedraw log(gForm.ScanLogBox);
    if (removed.kind == LoadOrderEntryKind::GameMaster || removed.implicit)
        return SayUnchanged(Unchanged::GamesOwn, name);
    if (removed.kind == LoadOrderEntryKind::MissingMaster)
        return SayUnchanged(Unchanged::NoLine, name);
    order.erase(order.begin() + std::ptrdiff_t(*at));
    if (WritePluginsTxt(order) != PluginsTxtWrite::Written)
        return;
    LogNotices(RelistAfterEdit(name));
    // No row is selected now: the buttons go from beside the plug-in that slid into the place.
    PlacePluginListArrows(gLoadOrderList);
}

void ToggleOtherPluginList()
{
    const bool showOther = !OtherPluginListShown();
    SetShowOtherChecked(showOther);
    // Its picture points the way it goes: on to the other plug-ins, or back to the load order.
    if (gForm.PageButton)
        SetWindowTextW(gForm.PageButton, showOther ? L"\u00AB" : L"\u00BB");
    auto show = [](HWND w, bool on) {
        if (w)
            ShowWindow(w, on ? SW_SHOW : SW_HIDE);
    };
    show(gOtherPluginList, showOther);
    show(gForm.OtherPluginPanel, showOther);
    show(gLoadOrderList, !showOther);
    show(gForm.LoadOrderPanel, !showOther);
    ListViewSetSelectionMark(gLoadOrderList, -1);
    ListViewSetSelectionMark(gOtherPluginList, -1);
    for (HWND w : {gForm.MoveUpButton, gForm.MoveDownButton, gForm.RemoveFromListButton, gForm.MoveToListButton})
        show(w, false);
    LayoutMainWindow();
    ForceFocus(showOther ? gOtherPluginList : gLoadOrderList);
}

void SelectAllOrInvert()
{
    HWND list = OtherPluginListShown() ? gOtherPluginList : gLoadOrderList;
    for (int r = 0, n = ListViewGetItemCount(list); r < n; ++r)
        SetListViewCheckState(list, r, true, ListViewGetCheckState(list, r) == 2 ? 1 : 2);
}

void ClearAllChecks()
{
    SetListViewCheckState(OtherPluginListShown() ? gOtherPluginList : gLoadOrderList, 0, false, 1);
}
