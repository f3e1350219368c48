// The record detail panel's resources on the real main window: a generated Skyrim plug-in
// scanned, its records selected, the resource list, the texture tree, the node-info tree and
// their menus read back; outside programs are the stand-in tool under their names.
#include "orvane/assets/AssetDialogs.h"
#include "orvane/assets/AssetSeams.h"
#include "orvane/assets/Converters.h"
#include "orvane/assets/NifResources.h"
#include "orvane/assets/OutsideTools.h"
#include "orvane/assets/RecordDetail.h"
#include "orvane/assets/ResourceActions.h"
#include "orvane/assets/ResourceGame_test.h"

#include "orvane/shell/OrvaneFixture_test.h"

#include "core/testing/DialogClosing.h"
#include "core/ui/TreeView.h"
#include "gamedata/archive/ArchiveSet.h"
#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/TreeItemColours.h"
#include "orvane/codegen/RecordActions.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/MainMenus.h"

#include <fstream>
#include <optional>

namespace {

using namespace orvane_fixture;
using namespace plugin_writer;
using namespace resource_game;
namespace fs = std::filesystem;

constexpr int kSkyrim = 1;

struct Node {
    std::string text;
    COLORREF colour;
    std::vector<Node> children;
};

COLORREF ColourOf(HTREEITEM item, const std::vector<HTREEITEM>& items, const std::vector<TreeItemColours>& colours)
{
    for (std::size_t i = 0; i < items.size() && i < colours.size(); ++i)
        if (items[i] == item)
            return colours[i].text;
    return 0xFFFFFFFF;
}

std::vector<Node> TreeNodes(HWND tree, HTREEITEM first, const std::vector<HTREEITEM>& items,
                            const std::vector<TreeItemColours>& colours)
{
    std::vector<Node> out;
    for (HTREEITEM i = first; i; i = TreeView_GetNextSibling(tree, i))
        out.push_back({TreeViewGetItemTextA(tree, i), ColourOf(i, items, colours),
                       TreeNodes(tree, TreeViewGetChild(tree, i), items, colours)});
    return out;
}

std::vector<Node> ResourceTree()
{
    return TreeNodes(gResourceTree, TreeViewGetRoot(gResourceTree), gResourceTreeItems, gResourceTreeColours);
}


class RecordResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = std::make_unique<ScanWindow>(false);
        InstallScanSeams();
        InstallCodegenSeams();
        InstallLoadOrderSeams();  // the main window's list drawing, as the program has it
        InstallAssetSeams();
        ForgetNifResource();
        gAssetDialogs.Message = [this](const WideText& text, UINT, const WideText& caption) {
            messages.push_back(WideToUtf8(caption) + "|" + WideToUtf8(text));
            return answer;
        };
        gAssetDialogs.PopupMenu = [this](HMENU menu, POINT) {
            popups.push_back(menu);
            return onPopup ? onPopup(menu) : 0;
        };
        gAssetDialogs.ExportFile = [this](const WideText&, const WideText&, WideText& name) {
            suggested.push_back(WideToUtf8(name));
            if (exportTo.empty())
                return false;
            name = WidePathOf(exportTo);
            return true;
        };
        gToolRunFolderOverride = w->Dir().WPath("Orvane");
        gExeFiles.clear();
        gNifViewerPath.clear();
        gDdsViewerPath.clear();
        log = w->Dir().Path() / "tool.log";
        SetEnvironmentVariableW(L"ORV_TOOL_LOG", log.wstring().c_str());

        // Skyrim over the scratch game folder.
        const std::string game = w->GameFolder();
        data = game + "Data\\";
        temp = PathTextOf(w->Dir().Path() / "temp" / "Skyrim" / "OrvTemp");
        gCurrentGame = kSkyrim;
        gCurrentGameId = "Skyrim";
        gGameFolders[kSkyrim] = game;
        gDataFolders[kSkyrim] = data;
        gGameTempFolders[kSkyrim] = temp;
        gGameCodePages[kSkyrim] = 1252;
        gArchiveLists[kSkyrim] = "";

        WriteResourceGame([this](const std::string& name, const Bytes& bytes) { w->Put(name, bytes); });
        gPathResolver.SetRoots({data});  // its sub-folders are listed now
        gArchiveSets[kSkyrim] = ArchiveSet();
        gArchiveSets[kSkyrim].SetDataFolder(data);
        ASSERT_EQ(gArchiveSets[kSkyrim].OpenArchive("Test.bsa"), 1);

        // Mod.esp loads fifth: its records' own FormIDs (01...) differ from their load-order form.
        w->List({{"Mod.esp", "05"}, {"Skyrim.esm", "00", false}});
        gTypeFilter = "ARMO|ARMA|NPC_|MISC";
        w->Scan();
        SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);
        TabCtrl_SetCurSel(gForm.DetailTabs, kPageResources);
    }
    void TearDown() override
    {
        gArchiveSets[kSkyrim] = ArchiveSet();  // closes Test.bsa before its folder goes
        w.reset();
        ForgetNifResource();
        ResetAssetDialogs();
        gToolRunFolderOverride = WideText();
        SetEnvironmentVariableW(L"ORV_TOOL_LOG", nullptr);
        SetEnvironmentVariableW(L"ORV_TOOL_BEHAVIOUR", nullptr);
    }

    void ShowTab(const std::string& type)
    {
        for (std::size_t i = 0; i < gTypeCounts.size(); ++i)
            if (gTypeCounts[i].first == type)
                TabCtrl_SetCurSel(gForm.RecordTypeTabs, int(i + 1));
        OnRecordTypeTabChanged();
    }
    // Selects the record as the user would: its type tab, then its row.
    void SelectRecord(const std::string& type, const std::string& editorId)
    {
        ShowTab(type);
        HWND list = gForm.TypeRecordList;
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int r = 0; r < gTypeRecordsView.Count(); ++r)
            if (gTypeRecordsView.Row(r).editorId == editorId) {
                ListView_SetItemState(list, r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                Pump();
                return;
            }
        ADD_FAILURE() << "no row " << editorId;
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int r = 0; r < ListViewGetItemCount(gForm.ResourceList); ++r) {
            std::string row;
            for (int c = 0; c < 5; ++c)
                row += (c ? "|" : "") + Cell(gForm.ResourceList, r, c);
            rows.push_back(row);
        }
        return rows;
    }
    void SelectResource(int row)
    {
        ListView_SetItemState(gForm.ResourceList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(gForm.ResourceList, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Pump();
    }
    void Notify(HWND from, UINT code)
    {
        NMHDR header{from, UINT_PTR(GetDlgCtrlID(from)), code};
        SendMessageW(gMainWindowHandle, WM_NOTIFY, header.idFrom, LPARAM(&header));
    }
    fs::path PutTool(const std::string& relative)
    {
        fs::path target = (w->Dir().Path() / "Orvane" / fs::path(Utf8ToWide(relative, true).WStr())).make_preferred();
        fs::create_directories(target.parent_path());
        fs::copy_file(testing_support::HostPath(ORV_TOOL_STANDIN_EXE), target, fs::copy_options::overwrite_existing);
        return target;
    }
    // The command lines the stand-ins logged, split as the programs' runtimes split them;
    // waits for count lines (the viewers are not waited for), up to a minute: a program starts
    // that slowly on a loaded or emulated machine.
    std::vector<std::vector<std::wstring>> Logged(std::size_t count)
    {
        std::vector<std::string> lines;
        testing_support::PumpUntil(
            [&] {
                lines.clear();
                std::ifstream in(log, std::ios::binary);
                for (std::string line; std::getline(in, line);)
                    lines.push_back(line);
                return lines.size() >= count;
            },
            60000);
        std::vector<std::vector<std::wstring>> out;
        for (const std::string& line : lines) {
            int n = 0;
            wchar_t** argv = CommandLineToArgvW(Utf8ToWide(line, true).WStr().c_str(), &n);
            out.emplace_back(argv, argv + n);
            LocalFree(argv);
        }
        return out;
    }
    // Whether an item with the id is in the menu, and its state.
    static bool InMenu(HMENU menu, int id)
    {
        for (int p = 0; p < GetMenuItemCount(menu); ++p)
            if (int(GetMenuItemID(menu, p)) == id ||
                [&] {
                    MENUITEMINFOW info{};
                    info.cbSize = sizeof info;
                    info.fMask = MIIM_ID;
                    return GetMenuItemInfoW(menu, UINT(p), TRUE, &info) && int(info.wID) == id;
                }())
                return true;
        return false;
    }
    static bool Enabled(HMENU menu, int id) { return (GetMenuState(menu, UINT(id), MF_BYCOMMAND) & MF_GRAYED) == 0; }
    // Right-clicks the selected resource row and picks the item, as the user does.
    void PickFromResourceMenu(int id)
    {
        onPopup = [id](HMENU menu) { return Enabled(menu, id) ? id : 0; };
        Notify(gForm.ResourceList, NM_RCLICK);
        onPopup = nullptr;
    }
    // Selects the resource row with that path.
    void SelectResourcePath(const std::string& path)
    {
        for (int r = 0; r < ListViewGetItemCount(gForm.ResourceList); ++r)
            if (Cell(gForm.ResourceList, r, 3) == path)
                return SelectResource(r);
        ADD_FAILURE() << "no resource row " << path;
    }
    std::string SelectedRecordCell(int column)
    {
        const int r = int(SendMessageW(gForm.TypeRecordList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
        return r < 0 ? std::string() : Cell(gForm.TypeRecordList, r, column);
    }
    HTREEITEM TreeItem(int root, int child = -1)
    {
        HTREEITEM item = TreeViewGetRoot(gResourceTree);
        for (int i = 0; i < root && item; ++i)
            item = TreeView_GetNextSibling(gResourceTree, item);
        if (child >= 0 && item) {
            item = TreeViewGetChild(gResourceTree, item);
            for (int i = 0; i < child && item; ++i)
                item = TreeView_GetNextSibling(gResourceTree, item);
        }
        return item;
    }

    std::unique_ptr<ScanWindow> w;
    std::string data, temp;
    fs::path log;
    std::vector<std::string> messages;
    int answer = 0;
    std::vector<HMENU> popups;
    std::function<int(HMENU)> onPopup;
    std::vector<std::string> suggested;
    std::string exportTo;
};

TEST_F(RecordResources, ArmorRowsFollowTheAddonAndBothWeights)
{
    // The panel comes up from hidden while the type tab's fill holds the window's drawing.
    ShowRecordDetailPanel(false, false);
    SelectRecord("ARMO", "Boots");
    ASSERT_TRUE(IsWindowVisible(gForm.DetailTabs));
    EXPECT_TRUE(IsWindowVisible(gForm.ResourceList));
    const std::vector<std::string> expected = {
        "Male|05000801|BootsAA|armor set\\boots_1.nif|Alone",
        "Male|05000801|BootsAA|armor set\\boots_0.nif|Alone",
        "Female|05000801|BootsAA|armor set\\bootsf_1.nif|Alone",
        "Female|05000801|BootsAA|armor set\\bootsf_0.nif|Alone",
    };
    EXPECT_EQ(Rows(), expected);
    // The Path column: first click descending, second ascending.
    OnResourceListHeaderClick(3);
    EXPECT_EQ(Cell(gForm.ResourceList, 0, 3), "armor set\\bootsf_1.nif");
    OnResourceListHeaderClick(3);
    EXPECT_EQ(Cell(gForm.ResourceList, 0, 3), "armor set\\boots_0.nif");
}

TEST_F(RecordResources, FaceGenRowsComeFromTheRecordsOwnPluginAndItsMasters)
{
    SelectRecord("NPC_", "Lydia");
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("FaceGeom\\Mod.esp\\00000A00.NIF|Alone"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("FaceGeom\\Skyrim.esm\\00000A00.NIF|Alone"), std::string::npos) << rows[1];
}

TEST_F(RecordResources, TheMeshsTexturesAreListedByWhereTheyWereFound)
{
    SelectRecord("ARMO", "Boots");
    SelectResource(0);
    ASSERT_TRUE(IsWindowVisible(gResourceTree));
    const std::vector<Node> tree = ResourceTree();
    ASSERT_EQ(tree.size(), 5u);  // the second mention of the loose texture gives no root
    EXPECT_EQ(tree[0].text, "textures\\armor\\loose.dds");
    EXPECT_EQ(tree[0].colour, 0x000000u);
    ASSERT_EQ(tree[0].children.size(), 1u);
    EXPECT_EQ(tree[0].children[0].text, data);
    // Found in the archive: the stored path, the archive and its stored size; written
    // unpacked into the work folder.
    EXPECT_EQ(tree[1].text, "textures\\armor\\packed.dds");
    EXPECT_EQ(tree[1].colour, 0x008000u);
    ASSERT_EQ(tree[1].children.size(), 1u);
    EXPECT_EQ(tree[1].children[0].text.rfind("Test.bsa:", 0), 0u) << tree[1].children[0].text;
    EXPECT_NE(tree[1].children[0].text, "Test.bsa:" + std::to_string(Dds(2).size()));  // stored packed
    EXPECT_EQ(testing_support::ReadAll(FsPathOf(temp + "\\armor\\packed.dds")), Dds(2));
    // A damaged entry and a texture found nowhere still get their roots, without children.
    for (int i : {2, 3}) {
        EXPECT_EQ(tree[std::size_t(i)].colour, 0xFF0090u) << tree[std::size_t(i)].text;
        EXPECT_TRUE(tree[std::size_t(i)].children.empty());
    }
    EXPECT_EQ(tree[2].text, "armor\\broken.dds");
    EXPECT_EQ(tree[3].text, "armor\\missing.dds");
    // The hostile name writes nothing outside the work folder.
    EXPECT_FALSE(fs::exists(FsPathOf(temp + "\\..\\..\\..\\evil.dds")));
    EXPECT_FALSE(fs::exists(w->Dir().Path() / "evil.dds"));

    // Another mesh, then a row that is no mesh: the tree goes with the list taking the page.
    SelectResource(1);
    EXPECT_EQ(ResourceTree().size(), 1u);
    ListView_SetItemState(gForm.ResourceList, -1, 0, LVIS_SELECTED);
    Pump();
    EXPECT_EQ(TreeView_GetCount(gResourceTree), 0u);
    EXPECT_FALSE(IsWindowVisible(gResourceTree));
}

TEST_F(RecordResources, TheResourceMenuShowsOneExportEntryByKind)
{
    struct Case {
        const char* record;
        int row;
        bool encoder;
        int shown;
    } const cases[] = {
        {"Boots", 0, false, kMenuResourceExportNifMenu},
        {"Bell", 1, false, kMenuResourceExportFile},
        {"Bell", 1, true, kMenuResourceExportSoundMenu},
    };
    const std::vector<int> entries = {kMenuResourceExportFile, kMenuResourceExportNifMenu, kMenuResourceExportSoundMenu,
                                      kMenuResourceExportTextureMenu};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + std::to_string(c.row));
        if (c.encoder)
            PutTool("Tools/xWMAEncode.exe");
        SelectRecord(std::string(c.record) == "Bell" ? "MISC" : "ARMO", c.record);
        SelectResource(c.row);
        std::vector<int> present;
        bool openEnabled = false;
        onPopup = [&](HMENU menu) {
            for (int id : entries)
                if (InMenu(menu, id))
                    present.push_back(id);
            openEnabled = Enabled(menu, kMenuResourceOpenFile) && Enabled(menu, kMenuResourceOpenFolder);
            return 0;
        };
        popups.clear();
        Notify(gForm.ResourceList, NM_RCLICK);
        EXPECT_EQ(popups.size(), 1u);  // one pop-up per right click
        EXPECT_EQ(present, std::vector<int>{c.shown});
        EXPECT_TRUE(openEnabled);
        // Afterwards every entry is back, so captions can still be set by id.
        for (int id : entries)
            EXPECT_TRUE(InMenu(MainMenuHandle(MainMenu::ResourceList), id)) << id;
    }
}

TEST_F(RecordResources, OpeningAMeshStartsTheViewerWithTheFileAsOneArgument)
{
    const fs::path viewer = PutTool("Tools/NifSkope.exe");
    gExeFiles = {WideText::FromWide(viewer.wstring(), true)};
    gGenderPreference = 1;
    SelectRecord("ARMO", "Boots");
    CheckRecordAction(kMenuAdd);
    TabCtrl_SetCurSel(gForm.DetailTabs, kPageNodeInfo);
    OnDetailTabChanged();
    TryOpenRecordResource();
    auto lines = Logged(1);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][1], WidePathOf(data + "meshes\\armor set\\boots_1.nif").WStr());
    EXPECT_EQ(CheckedRecordAction(), kMenuTryToOpen);
    EXPECT_EQ(TabCtrl_GetCurSel(gForm.DetailTabs), kPageResources);
    EXPECT_TRUE(messages.empty());
}

TEST_F(RecordResources, AMeshThatCannotBeWrittenOutSaysSoOnce)
{
    PutTool("Tools/NifSkope.exe");
    gExeFiles = {w->Dir().WPath("Orvane\\Tools\\NifSkope.exe")};
    SelectRecord("MISC", "Bell");  // its mesh lies only in the archive
    ASSERT_EQ(Cell(gForm.ResourceList, 0, 4), "Test.bsa");
    SelectResource(0);
    const int oldMode = gExportNifMode;
    gExportNifMode = -1;
    OpenResourceFile();
    gExportNifMode = oldMode;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("clutter\\bell.nif"), std::string::npos) << messages[0];
    EXPECT_TRUE(Logged(0).empty());
}

TEST_F(RecordResources, TextureTreeMenuStatesAndCopies)
{
    SelectRecord("ARMO", "Boots");
    SelectResource(0);
    struct Case {
        int root, child;
        bool open, copyAbsolute;
    } const cases[] = {{0, -1, true, false}, {0, 0, false, true}, {3, -1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.root) + "/" + std::to_string(c.child));
        TreeView_SelectItem(gResourceTree, TreeItem(c.root, c.child));
        bool open = false, copyAbsolute = false;
        onPopup = [&](HMENU menu) {
            open = Enabled(menu, kMenuTreeOpenTexture) && Enabled(menu, kMenuTreeExportTextures);
            copyAbsolute = Enabled(menu, kMenuTreeCopyAbsolutePath);
            return 0;
        };
        OnResourceTreeRightClick();
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(copyAbsolute, c.copyAbsolute);
    }
    // On a child: the relative path is the texture's; the absolute one is where the file
    // really is, the loose file or the archive and the entry inside it.
    struct Copy {
        int root;
        const char* relative;
        std::string absolute;
    } const copies[] = {
        {0, "textures\\armor\\loose.dds", data + "textures\\armor\\loose.dds"},
        {1, "textures\\armor\\packed.dds", data + "Test.bsa\\textures\\armor\\packed.dds"},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.relative);
        TreeView_SelectItem(gResourceTree, TreeItem(c.root, 0));
        RunMenuCommand(kMenuTreeCopyRelativePath);
        EXPECT_EQ(ClipboardUtf8(), c.relative);
        RunMenuCommand(kMenuTreeCopyAbsolutePath);
        EXPECT_EQ(ClipboardUtf8(), c.absolute);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(RecordResources, ExportingAMeshWritesItsTexturesUnderTheirPaths)
{
    SelectRecord("ARMO", "Boots");
    SelectResource(0);
    const fs::path out = w->Dir().Path() / "out";
    fs::create_directories(out);
    exportTo = PathTextOf(out / "boots.nif");
    RunMenuCommand(kMenuResourceExportNifRelative);
    EXPECT_EQ(testing_support::ReadAll(out / "boots.nif"), testing_support::ReadAll(FsPathOf(data + "meshes\\armor set\\boots_1.nif")));
    EXPECT_EQ(testing_support::ReadAll(out / "textures" / "armor" / "loose.dds"), Dds(1));
    EXPECT_EQ(testing_support::ReadAll(out / "Textures" / "armor" / "packed.dds"), Dds(2));
    EXPECT_FALSE(fs::exists(out / "Textures" / "armor" / "missing.dds"));  // nothing to write
    EXPECT_FALSE(fs::exists(w->Dir().Path() / "evil.dds"));
    ASSERT_EQ(messages.size(), 1u);  // the textures not written are told once
    EXPECT_NE(messages[0].find("2 of 5 textures written"), std::string::npos) << messages[0];

    // Beside the mesh by file name; the suggestion keeps the folder chosen last.
    messages.clear();
    exportTo = PathTextOf(out / "beside" / "b.nif");
    fs::create_directories(out / "beside");
    RunMenuCommand(kMenuResourceExportNifBeside);
    EXPECT_EQ(suggested.back(), PathTextOf(out / "boots_1.nif"));
    EXPECT_EQ(testing_support::ReadAll(out / "beside" / "packed.dds"), Dds(2));
    EXPECT_EQ(testing_support::ReadAll(out / "beside" / "loose.dds"), Dds(1));
}

TEST_F(RecordResources, ExportingATextureAsDdsCopiesItsBytes)
{
    SelectRecord("ARMO", "Boots");
    SelectResource(0);
    const fs::path out = w->Dir().Path() / "out";
    fs::create_directories(out);
    exportTo = PathTextOf(out / "p.dds");
    TreeView_SelectItem(gResourceTree, TreeItem(1));
    RunMenuCommand(kMenuTreeExportDds);
    EXPECT_EQ(testing_support::ReadAll(out / "p.dds"), Dds(2));
    // A texture found nowhere asks for no name and says why.
    suggested.clear();
    TreeView_SelectItem(gResourceTree, TreeItem(3));
    EXPECT_EQ(OpenTreeResource(2, "DDS"), "");
    EXPECT_TRUE(suggested.empty());
}

TEST_F(RecordResources, NodeInfoShowsTheLastSelectedRecordAfterAReselectionMidBuild)
{
    ShowRecordDetailPanel(false, false);
    TabCtrl_SetCurSel(gForm.DetailTabs, kPageNodeInfo);
    bool reselected = false;
    // While the big record's tree is being built, the user picks another record.
    WhenModal([&] {
        reselected = NodeInfoBuildRunning();
        SelectRecord("MISC", "Bell");
    }, 1);
    SelectRecord("NPC_", "Crowd");
    for (int i = 0; i < 20 && NodeInfoBuildRunning(); ++i)
        Pump();
    ASSERT_TRUE(reselected);
    HTREEITEM header = TreeViewGetRoot(gNodeInfoTree);
    EXPECT_EQ(TreeViewGetItemTextA(gNodeInfoTree, header), "MISC:0x01000B00");
    EXPECT_EQ(TreeView_GetNextSibling(gNodeInfoTree, header), nullptr);
    std::vector<Node> fields = TreeNodes(gNodeInfoTree, TreeViewGetChild(gNodeInfoTree, header), gNodeInfoItems, gNodeInfoColours);
    std::vector<std::string> texts;
    for (const Node& n : fields)
        texts.push_back(n.text);
    ASSERT_GE(fields.size(), 5u);
    EXPECT_EQ(fields[2].text, "MODL:clutter\\bell.nif");
    EXPECT_EQ(fields[2].colour, 0x0080FFu);  // found (in the archive)
    EXPECT_EQ(fields[3].text, "ICON:sound\\fx\\bell.wav");
    EXPECT_EQ(gNodeInfoItems.size(), gNodeInfoColours.size());

    // The menu: file nodes open, others do not.
    struct Case {
        std::size_t field;
        bool enabled;
    } const cases[] = {{2, true}, {4, false}};
    HTREEITEM item = TreeViewGetChild(gNodeInfoTree, header);
    std::vector<HTREEITEM> items;
    for (; item; item = TreeView_GetNextSibling(gNodeInfoTree, item))
        items.push_back(item);
    for (const Case& c : cases) {
        TreeView_SelectItem(gNodeInfoTree, items[c.field + 0]);
        bool enabled = false;
        onPopup = [&](HMENU menu) {
            enabled = Enabled(menu, kMenuNodeOpenFile) && Enabled(menu, kMenuNodeOpenFolder);
            return 0;
        };
        OnNodeInfoTreeRightClick();
        EXPECT_EQ(enabled, c.enabled) << c.field;
    }
}

TEST_F(RecordResources, NodeInfoOpenDirectoryStartsTheArchiveBrowserOnTheEntry)
{
    const fs::path browser = PutTool("Tools/Marlune.exe");
    TabCtrl_SetCurSel(gForm.DetailTabs, kPageNodeInfo);
    SelectRecord("MISC", "Bell");
    HTREEITEM header = TreeViewGetRoot(gNodeInfoTree);
    HTREEITEM item = TreeViewGetChild(gNodeInfoTree, header);
    for (int i = 0; i < 2; ++i)
        item = TreeView_GetNextSibling(gNodeInfoTree, item);
    ASSERT_EQ(TreeViewGetItemTextA(gNodeInfoTree, item), "MODL:clutter\\bell.nif");
    TreeView_SelectItem(gNodeInfoTree, item);
    RunMenuCommand(kMenuNodeOpenFolder);
    auto lines = Logged(1);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(lines[0][0], browser.wstring());
    EXPECT_EQ(lines[0][1], WidePathOf(data + "Test.bsa").WStr());
    EXPECT_EQ(lines[0][2], L"meshes\\clutter\\bell.nif");
}

} // namespace

namespace {

TEST_F(RecordResources, ExportingATextureAsPngConvertsItAndAFailureLeavesTheChosenFile)
{
    PutTool("Tools/texconv.exe");
    gTexconvPath = WideText();
    SelectRecord("ARMO", "Boots");
    SelectResource(0);
    const fs::path out = w->Dir().Path() / "out";
    fs::create_directories(out);
    exportTo = PathTextOf(out / "p.png");
    TreeView_SelectItem(gResourceTree, TreeItem(1));  // the archive texture
    RunMenuCommand(kMenuTreeExportPng);
    auto lines = Logged(1);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_GE(lines[0].size(), 6u);
    EXPECT_EQ(lines[0][1], L"-ft");
    EXPECT_EQ(lines[0][2], L"PNG");
    EXPECT_EQ(lines[0][3], WidePathOf(temp + "\\textures\\armor\\packed.dds").WStr());
    const Bytes png = testing_support::ReadAll(out / "p.png");
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 4), "\x89PNG");
    EXPECT_TRUE(messages.empty());
    // Exit 1, or exit 0 without output: the chosen file stays as it was, and it is told.
    for (const wchar_t* behaviour : {L"fail", L"empty", L"none"}) {
        SetEnvironmentVariableW(L"ORV_TOOL_BEHAVIOUR", behaviour);
        messages.clear();
        RunMenuCommand(kMenuTreeExportPng);
        EXPECT_EQ(testing_support::ReadAll(out / "p.png"), png) << behaviour;
        EXPECT_EQ(messages.size(), 1u) << behaviour;
    }
}

} // namespace

namespace {

TEST_F(RecordResources, TheResourceMenuCopiesTheRowsFormIdEditorIdAndWhereItsFileIs)
{
    struct Case {
        const char* record;
        const char* path;
        int item;
        std::string copied;
    } const cases[] = {
        // The load-order form, as the record list shows it and its Copy FormID copies it.
        {"Goldbar", "interface\\icons\\goldbar.dds", kMenuResourceCopyFormId, "05000B01"},
        {"Goldbar", "interface\\icons\\goldbar.dds", kMenuResourceCopyEditorId, "Goldbar"},
        {"Goldbar", "interface\\icons\\goldbar.dds", kMenuResourceCopyRelativePath, "interface\\icons\\goldbar.dds"},
        // A loose file with the type folder it lies in; an archived one as the archive and
        // the entry inside it.
        {"Goldbar", "interface\\icons\\goldbar.dds", kMenuResourceCopyAbsolutePath,
         data + "textures\\interface\\icons\\goldbar.dds"},
        {"Bell", "clutter\\bell.nif", kMenuResourceCopyAbsolutePath, data + "Test.bsa\\meshes\\clutter\\bell.nif"},
        {"Bell", "clutter\\bell.nif", kMenuResourceCopyFormId, "05000B00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + c.path + " " + std::to_string(c.item));
        SelectRecord("MISC", c.record);
        SelectResourcePath(c.path);
        CopyUtf16ToClipboard(W(u"before"));
        PickFromResourceMenu(c.item);
        EXPECT_EQ(ClipboardUtf8(), c.copied);
        if (c.item == kMenuResourceCopyFormId) {
            EXPECT_EQ(c.copied, SelectedRecordCell(1));
        }
    }
    EXPECT_TRUE(messages.empty());
    // The FormID column shows the whole text.
    const int width = ListViewGetColumnWidth(gForm.ResourceList, 1);
    const int text = int(SendMessageW(gForm.ResourceList, LVM_GETSTRINGWIDTHW, 0, LPARAM(L"05000B00")));
    EXPECT_GE(width, text + 12);
}

// The colour of pixels of a resource row as the list draws it.
bool RowHasColour(int row, COLORREF colour)
{
    HWND list = gForm.ResourceList;
    RECT client{};
    GetClientRect(list, &client);
    RECT bounds{};
    ListView_GetItemRect(list, row, &bounds, LVIR_BOUNDS);
    // The rows' width: the test window may leave the list no client width of its own.
    client.right = std::max(client.right, bounds.right);
    return testing_support::PrintedClientShowsColour(list, colour, client.right, client.bottom, bounds.top, bounds.bottom);
}

TEST_F(RecordResources, AMeshFoundNowhereIsListedMarkedAndOpeningItSaysNotFound)
{
    SelectRecord("MISC", "Goldbar");
    const std::vector<std::string> expected = {
        "MODL|05000B01|Goldbar|clutter\\goldbar.nif|Null",
        "ICON|05000B01|Goldbar|interface\\icons\\goldbar.dds|Alone",
    };
    ASSERT_EQ(Rows(), expected);
    // Drawn in the colour the texture tree gives a texture found nowhere; the found row not.
    EXPECT_TRUE(RowHasColour(0, 0xFF0090));
    EXPECT_FALSE(RowHasColour(1, 0xFF0090));

    // Its menu opens nothing and has no absolute path to copy.
    SelectResource(0);
    bool open = true, absolute = true;
    onPopup = [&](HMENU menu) {
        open = Enabled(menu, kMenuResourceOpenFile) || Enabled(menu, kMenuResourceOpenFolder);
        absolute = Enabled(menu, kMenuResourceCopyAbsolutePath);
        return 0;
    };
    Notify(gForm.ResourceList, NM_RCLICK);
    EXPECT_FALSE(open);
    EXPECT_FALSE(absolute);

    // A double click on the row, and "Try to Open..." as the record's double-click action
    // (the icon is no model, so nothing else opens): each says the mesh was not found.
    Notify(gForm.ResourceList, NM_DBLCLK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("clutter\\goldbar.nif"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("not found"), std::string::npos) << messages[0];

    const fs::path viewer = PutTool("Tools/Glimra.exe");
    messages.clear();
    SelectRecord("MISC", "Goldbar");
    CheckRecordAction(kMenuTryToOpen);
    Notify(gForm.TypeRecordList, NM_DBLCLK);
    auto lines = Logged(1);  // the icon is the first file found: the texture viewer shows it
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].back(), WidePathOf(data + "textures\\interface\\icons\\goldbar.dds").WStr());
    EXPECT_TRUE(messages.empty());
}

TEST_F(RecordResources, TryToOpenARecordWhoseFilesAreNowhereSaysNotFound)
{
    // The icon goes too: nothing of the record is anywhere.
    fs::remove(FsPathOf(data + "textures\\interface\\icons\\goldbar.dds"));
    SelectRecord("MISC", "Goldbar");
    ASSERT_EQ(Rows().size(), 2u);
    CheckRecordAction(kMenuTryToOpen);
    Notify(gForm.TypeRecordList, NM_DBLCLK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("clutter\\goldbar.nif"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("not found"), std::string::npos) << messages[0];
    EXPECT_TRUE(Logged(0).empty());
}

TEST_F(RecordResources, AnArchiveTexturesNumberSaysItIsThePackedSize)
{
    SelectRecord("ARMO", "Boots");
    SelectResource(0);
    EXPECT_TRUE(GetWindowLongPtrW(gResourceTree, GWL_STYLE) & TVS_INFOTIP);
    struct Case {
        int root, child;
        std::wstring tip;
    } const cases[] = {
        {1, 0, L"Size stored in the archive (packed): "},  // "Test.bsa:<packed size>"
        {0, 0, L""},                                         // a loose texture's folder
        {1, -1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.root) + "/" + std::to_string(c.child));
        // What the tree asks its parent when the pointer rests on the item.
        wchar_t text[256] = L"";
        NMTVGETINFOTIPW tip{};
        tip.hdr = {gResourceTree, UINT_PTR(GetDlgCtrlID(gResourceTree)), UINT(TVN_GETINFOTIPW)};
        tip.hItem = TreeItem(c.root, c.child);
        tip.pszText = text;
        tip.cchTextMax = 256;
        SendMessageW(gMainWindowHandle, WM_NOTIFY, tip.hdr.idFrom, LPARAM(&tip));
        const std::wstring shown = text;
        if (c.tip.empty()) {
            EXPECT_EQ(shown, L"");
            continue;
        }
        const std::string child = TreeViewGetItemTextA(gResourceTree, tip.hItem);
        const std::string size = child.substr(child.find(':') + 1);
        EXPECT_EQ(shown, c.tip + Utf8ToWide(size, true).WStr() + L" bytes");
    }
}

// The textures not written, each with why, in the UI language.
TEST_F(RecordResources, AMeshExportNamesEachTextureNotWrittenAndWhy)
{
    const auto utf8 = [](std::u16string_view s) { return WideToUtf8(W(s)); };
    struct Line {
        const char* texture;
        std::u16string english, chinese;
    } const lines[] = {
        {"textures\\armor\\loose.dds", u"cannot write ", u"无法写入 "},
        {"armor\\broken.dds", u"damaged in Test.bsa", u"在 Test.bsa 中已损坏"},
        {"armor\\missing.dds", u"not found", u"未找到"},
        {"textures\\..\\..\\..\\evil.dds", u"its name leaves the export folder", u"其名称指向导出文件夹之外"},
    };
    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        std::optional<testing_support::ProgramCodePageScope> language;
        if (chinese)
            language.emplace(936);
        // The reasons are found as the mesh is read, in the language of the run.
        ForgetNifResource();
        SelectRecord("ARMO", "Boots");
        SelectResource(0);
        const fs::path out = w->Dir().Path() / (chinese ? "out-zh" : "out");
        // A folder where the loose texture would go: that one file cannot be written.
        fs::create_directories(out / "textures" / "armor" / "loose.dds");
        exportTo = PathTextOf(out / "boots.nif");
        messages.clear();
        PickFromResourceMenu(kMenuResourceExportNifRelative);
        EXPECT_EQ(testing_support::ReadAll(out / "Textures" / "armor" / "packed.dds"), Dds(2));
        ASSERT_EQ(messages.size(), 1u);
        const std::string& m = messages[0];
        const std::string head = chinese ? utf8(u"已导出：") + PathTextOf(out / "boots.nif") + utf8(u"\r\n已写入 1 个纹理（共 5 个）")
                                         : "Exported: " + PathTextOf(out / "boots.nif") + "\r\n1 of 5 textures written";
        EXPECT_EQ(m.rfind("Messages|" + head, 0), 0u) << m;
        EXPECT_EQ(m.find(chinese ? utf8(u"失败") : "Failed"), std::string::npos) << m;
        for (const Line& l : lines) {
            const std::string line = std::string("\r\n") + l.texture + " - " + utf8(chinese ? l.chinese : l.english);
            EXPECT_NE(m.find(line), std::string::npos) << l.texture << "\n" << m;
        }
    }
}


// With another program's window beside Orvane, the export dialogs of a resource row and of a
// texture of the tree, closed every way a person closes them, give the front back to Orvane
// with the keys in the list or tree that had them: a Down key typed then moves its selection.
TEST_F(RecordResources, ClosedExportDialogsGiveTheFrontAndTheKeyboardBackToTheListOrTree)
{
    ResetAssetDialogs();  // the system's save dialog
    SelectRecord("ARMO", "Boots");
    SelectResource(0);
    testing_support::OtherProgramBeside other;
    ASSERT_TRUE(other.Start(ORV_OTHER_PROGRAM_EXE, 700, 560));
    const fs::path mesh = w->Dir().Path() / "chosen.nif";
    const fs::path texture = w->Dir().Path() / "chosen.dds";
    using testing_support::kEveryClosing;
    const std::vector<testing_support::DialogOpening> dialogs = {
        {.name = "the resource row's export dialog", .control = gForm.ResourceList, .ways = kEveryClosing,
         .prepare = [this] { SelectResource(0); }, .open = [] { RunMenuCommand(kMenuResourceExportNifOnly); },
         .okName = mesh.wstring()},
        {.name = "the texture's export dialog", .control = gResourceTree, .ways = kEveryClosing,
         .prepare =
             [this] {
                 SelectResource(0);  // the mesh whose textures the tree shows
                 TreeView_SelectItem(gResourceTree, TreeItem(1));
             },
         .open = [] { RunMenuCommand(kMenuTreeExportDds); }, .okName = texture.wstring()},
    };
    EXPECT_EQ(testing_support::FaultsOfClosings(gMainWindowHandle, dialogs, other), "");
    EXPECT_EQ(testing_support::ReadAll(mesh), testing_support::ReadAll(FsPathOf(data + "meshes\\armor set\\boots_1.nif")));
    EXPECT_EQ(testing_support::ReadAll(texture), Dds(2));
}

} // namespace
