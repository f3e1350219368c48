// "ESP <- -> ESM": bit 0x1 of the header record's flags, written in place; nothing else of
// the file changes, its write time included.
#include "orvane/browser/LoadOrderWindow.h"

#include "core/files/PathResolver.h"
#include "core/files/UniqueHandle.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "gamedata/plugin/PluginReader.h"
#include "orvane/shell/MainForm.h"

#include <commctrl.h>

#include <cstring>

namespace {

const WideText kModify = W(u"Modify");

bool ReadAt(HANDLE file, LONG offset, void* into, DWORD size)
{
    DWORD done = 0;
    return SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           ReadFile(file, into, size, &done, nullptr) && done == size;
}

bool WriteAt(HANDLE file, LONG offset, const void* from, DWORD size)
{
    DWORD done = 0;
    return SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           WriteFile(file, from, size, &done, nullptr) && done == size;
}

// The selected row of the visible list names the file; the last summary may be of another.
std::string SelectedPluginPath()
{
    HWND list = OtherPluginListShown() ? gOtherPluginList : gLoadOrderList;
    int s = ListViewGetSelectionMark(list);
    if (s < 0)
        return {};
    std::string name = WideToCodePage(ListViewGetItemText(list, s, 1), 0);
    std::string root = gPathResolver.FindRootOf(name);
    return root.empty() ? std::string() : root + name;
}

// Selects the row naming the plug-in, as a click would, and shows it.
void SelectPluginRow(HWND list, const WideText& name)
{
    for (int r = 0, n = ListViewGetItemCount(list); r < n; ++r)
        if (ListViewGetItemText(list, r, 1).View() == name.View()) {
            ListViewSetSelectionMark(list, r);
            SetListViewRowSelected(list, r, true);
            ListView_SetItemState(list, r, LVIS_FOCUSED, LVIS_FOCUSED);
            ListViewEnsureVisible(list, r);
            return;
        }
}

} // namespace

void ToggleMasterFlag()
{
    std::string path = SelectedPluginPath();
    if (path.empty())
        return;
    HWND list = OtherPluginListShown() ? gOtherPluginList : gLoadOrderList;
    const WideText name = ListViewGetItemText(list, ListViewGetSelectionMark(list), 1);
    WideText widePath = CodePageToWideBare(path, 0);
    UniqueHandle file(CreateFileW(widePath.WStr().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD attributes = GetFileAttributesW(widePath.WStr().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        file.Reset();
    if (!file.Valid()) {
        gLoadOrderMessage(WideConcat(W(u"打开文件失败！无法获得写权限，请检查文件是否被占用。\r\n"), widePath), MB_OK, kModify);
        return;
    }
    std::uint8_t head[12]{};
    if (!ReadAt(file.Get(), 0, head, sizeof head) || std::memcmp(head, "TES4", 4) != 0) {
        gLoadOrderMessage(WideConcat(LoadOrderText("This is not a plug-in file:\r\n", u"这不是插件文件：\r\n"), widePath),
                          MB_OK, kModify);
        return;
    }
    std::uint32_t flags = 0;
    std::memcpy(&flags, head + 8, 4);
    bool master = (flags & kHeaderMaster) != 0;
    WideText question = master ? W(u"这不会更改文件名，只会修改被游戏主程序或CK所识别的属性。\r\n确定要将主[ESM]转为插件[ESP]？")
                               : W(u"这不会更改文件名，只会修改被游戏主程序或CK所识别的属性。\r\n确定要将插件[ESP]转为主[ESM]？");
    if (gLoadOrderMessage(question, MB_OKCANCEL, kModify) != 0)
        return;
    FILETIME created{}, accessed{}, written{};
    bool haveTimes = GetFileTime(file.Get(), &created, &accessed, &written);
    std::uint32_t wanted = master ? flags & ~kHeaderMaster : flags | kHeaderMaster;
    std::uint32_t back = 0;
    bool ok = WriteAt(file.Get(), 8, &wanted, 4) && FlushFileBuffers(file.Get()) && ReadAt(file.Get(), 8, &back, 4) &&
              back == wanted;
    if (haveTimes)
        SetFileTime(file.Get(), nullptr, nullptr, &written);
    file.Reset();
    if (!ok) {
        gLoadOrderMessage(WideConcat(LoadOrderText("The flag could not be written:\r\n", u"无法写入该标志：\r\n"), widePath),
                          MB_OK, kModify);
        return;
    }
    // What was read of the file before is stale now.
    std::int32_t c = FindOrAddPluginCache(path, false, false, gOrvanePluginHost);
    if (c > 0)
        gPluginCaches[std::size_t(c - 1)].Clear();
    gPluginReader.Reset();
    // The flag moves the plug-in into or out of the masters, which load first: the lists are
    // rebuilt as a refresh does, so every index (and every code made from one) is the game's.
    LoadPluginList();
    SelectPluginRow(list, name);
    ShowPluginSummary(list);
}
