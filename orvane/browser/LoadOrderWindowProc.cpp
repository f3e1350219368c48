// The main window procedure's part for the plug-in lists: their notifications, keys and
// menu commands; everything else goes on to the shell's procedure.
#include "orvane/browser/LoadOrderWindow.h"

#include "core/ui/ListView.h"
#include "gamedata/plugin/PluginReader.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/Seams.h"

#include <commctrl.h>

namespace {

// The shortcut keys the menu captions name, on either plug-in list; Ctrl means the control
// key alone among Ctrl, Shift and Alt.
bool RunListKey(WORD key)
{
    auto down = [](int k) { return (GetKeyState(k) & 0x8000) != 0; };
    const bool ctrl = down(VK_CONTROL) && !down(VK_SHIFT) && !down(VK_MENU);
    struct Key {
        WORD key;
        bool ctrl;
        int command;
    } static const keys[] = {
        {VK_RETURN, true, kMenuSearchAllSelected}, {'F', true, kMenuCustomTypes},
        {'A', true, kMenuSelectAllInverse},        {'R', true, kMenuRemoveAllChecks},
        {'S', true, kMenuShowOtherMods},           {VK_F5, false, kMenuRefreshModList},
        {'C', true, kMenuCopyModName},
    };
    for (const Key& k : keys)
        if (k.key == key && k.ctrl == ctrl)
            return RunPluginMenuCommand(k.command);
    return false;
}

// A change of selection is whole only once the list has handled the click or key that made
// it: a plain click in a range takes the other rows away one by one and selects none anew,
// and a Ctrl+click moves the mark to the row it took away only after telling of it. The first
// change posts this message, which looks at the selection again then.
constexpr UINT kSelectionSettled = WM_APP + 0x31;

struct Settling {
    bool posted = false;
    int summarised = -1;  // the row the summary shows since the message was posted
};

Settling& SettlingOf(HWND list)
{
    static Settling lists[2];
    return lists[list == gLoadOrderList ? 0 : 1];
}

void OnSelectionChanged(HWND window, HWND list, const NMLISTVIEW& change)
{
    Settling& settling = SettlingOf(list);
    if (!settling.posted) {
        settling = {true, -1};
        PostMessageW(window, kSelectionSettled, 0, reinterpret_cast<LPARAM>(list));
    }
    if (!(change.uNewState & LVIS_SELECTED))
        return;
    // The buttons go beside the row named here at once: the list moves its mark to it only
    // afterwards (a Shift range keeps its first row).
    ListViewMarkNewSelection(list, change);
    settling.summarised = ListViewGetSelectionMark(list);
    OnPluginListItemChanged(list);
}

// The one row left selected is the mark; the buttons and the summary follow it, and where no
// row or several without the mark are selected, no button stands.
void OnSelectionSettled(HWND list)
{
    Settling& settling = SettlingOf(list);
    settling.posted = false;
    if (PluginListLoading() || !IsWindowVisible(list))
        return;
    ListViewMarkOnlySelected(list);
    const int mark = ListViewGetSelectionMark(list);
    if (mark >= 0 && mark != settling.summarised && ListView_GetItemState(list, mark, LVIS_SELECTED))
        OnPluginListItemChanged(list);
    else
        PlacePluginListArrows(list);
}

LRESULT Next(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return ShellMainWindowProc(hwnd, msg, wp, lp);
}

} // namespace

LRESULT LoadOrderMainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NOTIFY) {
        if (std::optional<LRESULT> drawn = OnMainWindowCustomDraw(*reinterpret_cast<NMHDR*>(lp)))
            return *drawn;
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        HWND list = header->hwndFrom;
        if (list && (list == gLoadOrderList || list == gOtherPluginList)) {
            switch (header->code) {
            case NM_CLICK: OnPluginListClick(list); break;
            case NM_DBLCLK: {
                const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(lp);
                OnPluginListDoubleClick(list, item->iItem, item->uKeyFlags);
                break;
            }
            case NM_RCLICK:
                // Handled: else the list asks for a context menu where the pointer stands
                // once the menu closes, and on the caption that opens the window menu.
                OnPluginListRightClick(list);
                return 1;
            case LVN_ITEMCHANGED: {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lp);
                // Only a change of selection re-places the buttons and redoes the summary;
                // check marks and the loader's own inserts do not.
                if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) &&
                    !PluginListLoading())
                    OnSelectionChanged(hwnd, list, *change);
                break;
            }
            case LVN_DELETEALLITEMS:
                return TRUE;  // no LVN_DELETEITEM per row: the rows hold nothing to free
            case LVN_COLUMNCLICK:
                OnOtherListColumnClick(list, reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem);
                break;
            case LVN_BEGINLABELEDITW:
            case LVN_BEGINLABELEDITA:
                if (PluginListClickGaveFocus(list))
                    return TRUE;
                OnPluginLabelEditStart(list);
                break;
            case LVN_ENDLABELEDITW:
                OnPluginLabelEdited(list, *reinterpret_cast<const NMLVDISPINFOW*>(lp));
                return reinterpret_cast<const NMLVDISPINFOW*>(lp)->item.pszText ? 1 : 0;
            case LVN_KEYDOWN:
                if (RunListKey(reinterpret_cast<const NMLVKEYDOWN*>(lp)->wVKey))
                    return 0;
                break;
            default: break;
            }
            return Next(hwnd, msg, wp, lp);
        }
        if (list && (list == gForm.CodeFileAutoList || list == gForm.CodeFileOtherList) &&
            header->code == LVN_ENDLABELEDITW) {
            const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lp);
            OnCodeFileLabelEdited(list, *info);
            return info->item.pszText ? 1 : 0;
        }
    }
    if (msg == kSelectionSettled) {
        HWND list = reinterpret_cast<HWND>(lp);
        if (list && (list == gLoadOrderList || list == gOtherPluginList))
            OnSelectionSettled(list);
        return 0;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && lp) {
        struct Button {
            int id;
            void (*run)();
            bool arrow = false, moves = false;
        } static const buttons[] = {
            {kMoveUpButtonId, MovePluginUp, true, true},
            {kMoveDownButtonId, MovePluginDown, true, true},
            {kRemoveFromListButtonId, RemoveFromLoadOrder, true},
            {kMoveToListButtonId, AddToLoadOrder, true},
            {kPageButtonId, ToggleOtherPluginList},
        };
        for (const Button& b : buttons)
            if (LOWORD(wp) == b.id) {
                if (b.arrow)
                    ArrowActionBegins(reinterpret_cast<HWND>(lp), b.moves);
                b.run();
                if (b.arrow)
                    ArrowActionEnded();
                return 0;
            }
    }
    return Next(hwnd, msg, wp, lp);
}

void InstallLoadOrderSeams()
{
    gPluginReader.SetHost(&gOrvanePluginHost);
    gSeams.LoadPluginList = LoadPluginList;
    gSeams.WriteRunningLog = WriteRunningLog;
    gSeams.MainWindowProc = LoadOrderMainWindowProc;
    SetPluginMenuCommands();
}
