// Screenshot helper (not shipped): Orvane's advanced view with a selected row in each of its
// custom-drawn lists, or a selected node in one of its trees, filled with sample rows the
// way their owners fill them. Arguments: scratch folder, view ("lists", "resource-tree" or
// "node-tree").
#include "orvane/shell/ShotStart.h"
#include "core/ui/WindowCalls.h"
#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/RecordLists.h"

#include "core/native/ProcessSupport.h"
#include "core/ui/ListView.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/UiResources.h"
#include "orvane/browser/TreeItemColours.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <commctrl.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A record row whose english text is the same as its name.
RecordRow Record(const char* type, const char* formId, const char* editorId, const char16_t* name, std::uint32_t flags)
{
    RecordRow r;
    r.type = type;
    r.formId = formId;
    r.editorId = editorId;
    r.name = name;
    r.english = name;
    r.flags = flags;
    return r;
}

// Each row's first cell becomes the item text and the others its sub-items, by position; then the
// row at index selected is selected.
void Fill(HWND list, const std::vector<std::vector<const char16_t*>>& rows, int selected)
{
    for (const auto& cells : rows) {
        int row = ListViewInsertItem(list, W(cells[0]));
        for (std::size_t c = 1; c < cells.size(); ++c)
            ListViewSetItemText(list, row, int(c), W(cells[c]));
    }
    SetListViewRowSelected(list, selected, true);
}

// depth 0 is a top-level node; each node hangs under the last node inserted one level up.
struct Node {
    const wchar_t* text;
    int depth;
    COLORREF colour;
};

// Takes the log box's screen rectangle, maps its two corners into the main window's client area,
// hides the log, and shows the control on top in exactly that place.
void ShowInPlaceOfTheLog(HWND control)
{
    RECT log{};
    GetWindowRect(gForm.ScanLogBox, &log);
    MapWindowPoints(nullptr, gMainWindowHandle, reinterpret_cast<POINT*>(&log), 2);
    ShowWindow(gForm.ScanLogBox, SW_HIDE);
    SetWindowPos(control, HWND_TOP, log.left, log.top, log.right - log.left, log.bottom - log.top, SWP_SHOWWINDOW);
}

// A tree in the log's place, its nodes in insertion order, each appended to the tree's
// coloured-node lists.
void ShowTree(HWND tree, std::vector<HTREEITEM>& items, std::vector<TreeItemColours>& colours,
              const std::vector<Node>& nodes, std::size_t selected)
{
    // parents[d] is the parent for a node at depth d. Tracing depths 0, 1, 0: {ROOT} → {ROOT, a} →
    // {ROOT, a, b} → {ROOT, c}. A node can be at most one level deeper than the one before it.
    std::vector<HTREEITEM> parents{TVI_ROOT};
    for (const Node& n : nodes) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parents[std::size_t(n.depth)];
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<wchar_t*>(n.text);
        auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        parents.resize(std::size_t(n.depth) + 1);
        parents.push_back(item);
        items.push_back(item);
        // Pushed onto the same globals that the tree drawing reads by index, so each node's
        // colours sit at its own index; every background is white.
        colours.push_back({n.colour, 0xFFFFFF});
    }
    // Every node is expanded, so every node is drawn.
    for (HTREEITEM item : items)
        TreeView_Expand(tree, item, TVE_EXPAND);
    // selected indexes the nodes in their insertion order.
    TreeView_SelectItem(tree, items[selected]);
    ShowInPlaceOfTheLog(tree);
    SetFocus(tree);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Exits with 2 when the folder or view argument is missing, and with 1 when the start fails.
    if (argc < 3)
        return 2;
    namespace fs = std::filesystem;
    const fs::path scratch = argv[1];
    const std::wstring view = argv[2];
    if (!shot::StartOrvane(scratch, shot::SettingsHead(L"1252") + "[Window]\r\nSite=10,10,1010,700\r\n",
                           InstallBrowserSeams))
        return 1;
    // The first activation loads the plug-in lists and hides the record area: let it pass.
    for (DWORD end = GetTickCount() + 1500; GetTickCount() < end;) {
        // Handles the window's pending messages for about 1.5 s, sleeping between passes.
        PumpPendingMessages();
        Sleep(10);
    }

    if (view == L"lists") {
        InstallRecordLists();
        ResetRecordLists();
        // The second and third rows carry flag 0x4, so their FormID cells turn red; the third row
        // is the one selected, so it shows the swapped red pair.
        AppendRecordRows({Record("ARMO", "01000800", "ArmorIronHelmet", u"Iron Helmet", 0),
                          Record("ARMO", "01000801", "ArmorIronCuirass", u"Iron Armor", 0x4),
                          Record("WEAP", "01000802", "IronSword", u"Iron Sword", 0x4),
                          Record("BOOK", "01000803", "BookSkillOneHanded", u"Fighting Stance", 0)});
        ShowWindow(gForm.RecordList, SW_SHOW);
        SetListViewRowSelected(gForm.RecordList, 2, true);
        // In the other code file list, row 0 gets the default row's orange cells, and row 1 is the
        // one selected.
        Fill(gForm.CodeFileAutoList, {{u"Weapons", u"weapons.txt"}, {u"Armour", u"armour.txt"}}, 1);
        Fill(gForm.CodeFileOtherList, {{u"Default", u"orv.txt"}, {u"Spells", u"spells.txt"}, {u"", u"misc.txt"}}, 1);
        // Column 0 holds what the gender rule reads and column 4 what the archive rule reads,
        // matching the columns CellColours looks at.
        for (auto [title, width] : {std::pair{u"Site", 64}, {u"FormID", 60}, {u"EDID", 100}, {u"Path", 150}, {u"Info", 110}})
            ListViewInsertColumn(gForm.ResourceList, W(title), {.width = width});
        // The rows show the Bsa and ba2 archive colours, one gender colour each, and an "Alone"
        // source that matches no archive rule.
        Fill(gForm.ResourceList,
             {{u"Male", u"00012E4D", u"ArmorIronHelmet", u"armor\\iron\\m\\helmet.nif", u"Skyrim - Meshes.bsa"},
              {u"Female", u"00012E4D", u"ArmorIronHelmet", u"armor\\iron\\f\\helmet.nif", u"Skyrim - Meshes.bsa"},
              {u"MaleGND", u"00012E4D", u"ArmorIronHelmet", u"armor\\iron\\helmetgnd.nif", u"Fallout4 - Meshes.ba2"},
              {u"ICON", u"00012E4D", u"ArmorIronHelmet", u"armor\\iron\\helmet.dds", u"Alone"}},
             1);
        LayoutMainWindow();
        // The resource list is placed over the log once the window layout has been done.
        ShowInPlaceOfTheLog(gForm.ResourceList);
        SetFocus(gForm.RecordList);
    } else if (view == L"resource-tree") {
        // Each depth-1 texture node sits under the model above it; index 1, the first texture, is
        // the one selected.
        ShowTree(gResourceTree, gResourceTreeItems, gResourceTreeColours,
                 {{L"armor\\iron\\m\\helmet.nif", 0, 0x008000},
                  {L"textures\\armor\\iron\\helmet.dds", 1, 0x0080FF},
                  {L"textures\\armor\\iron\\helmet_n.dds", 1, 0x0080FF},
                  {L"textures\\armor\\iron\\helmet_missing.dds", 1, 0x0000FF},
                  {L"armor\\iron\\f\\helmet.nif", 0, 0x008000},
                  {L"textures\\armor\\iron\\helmet.dds", 1, 0x0080FF}},
                 1);
    } else {
        // The tree belongs to the "Node Info" page: its tab is the selected one.
        if (gForm.DetailTabs)
            SendMessageW(gForm.DetailTabs, TCM_SETCURSEL, 1, 0);
        // Index 4, the MOD4 node, is selected, so it is drawn white on its own text colour. A node
        // with colour 0 would fall back to orange if selected.
        ShowTree(gNodeInfoTree, gNodeInfoItems, gNodeInfoColours,
                 {{L"ARMO [00012E4D] ArmorIronHelmet", 0, 0},
                  {L"EDID : ArmorIronHelmet", 1, 0},
                  {L"FULL : Iron Helmet", 1, 0x800080},
                  {L"MOD2 : armor\\iron\\m\\helmet.nif", 1, 0x0080FF},
                  {L"MOD4 : armor\\iron\\f\\helmet.nif", 1, 0x008000},
                  {L"DATA : 125 / 5.0", 1, 0}},
                 4);
    }
    // The message loop keeps the window up until it is closed.
    return RunMessageLoop();
}
