/*
 * Drives BsaBrowserWindow through its real controls and checks both what a user sees and what ends
 * up on disk. Each test makes a Browser, which holds scratch folders, a registry key of its own,
 * and hooks that record reports and the command lines the window asks to start, so no message box
 * blocks and no program runs. The test then writes a fixture archive with WriteBsa and opens the
 * window through Open, so the first activation has already handled the arguments. After that it
 * acts on the window through tree selection, list rows, mouse clicks, keys and WM_COMMAND
 * messages. The helpers read the tree back as backslash paths and the list back as column texts,
 * so expectations compare plain strings. A few tests start the built program, a stub viewer or the
 * system's own dialogs, and skip when those are not present.
 */
#include "BsaBrowserWindow.h"

#include "BrowserRows.h"
#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "gamedata/archive/ArchiveText.h"
#include "core/testing/DialogClosing.h"
#include "core/testing/Emulation.h"
#include "core/testing/MenuWatcher.h"
#include "core/testing/ProcessHarness.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/MonitorPlacement.h"
#include "core/ui/TreeView.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::MakeLastAccessOld;
using testing_support::PumpMessages;
using testing_support::ReadAll;
using testing_support::SystemDialogAnswerer;
using testing_support::TempDir;

// Names a registry key from the running test's suite and name, so the placement settings one test
// writes never reach another test. It must be called inside a test body, because gtest's
// current_test_info is null outside one.
std::string TestKey()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("Software\\qelvo\\MarluneTest\\") + info->test_suite_name() + "." + info->name();
}

void DeleteKey(const std::string& key)
{
    // RegDeleteTreeW removes the key with all its values and subkeys. On a key that does not exist
    // it only returns an error, which is ignored here, so this can run before the key was ever
    // made.
    RegDeleteTreeW(HKEY_CURRENT_USER, CodePageToWide(key, 0).WStr().c_str());
}

// A scratch program folder, temporary folder and archive folder, the window's reports and
// the programs it asked to start.
struct Browser {
    // The scratch root; the archives, temp and program folders and any export folders are made
    // below it.
    TempDir dir;
    // The texts the window gave its report hook, in order. Tests clear it before each case so that
    // they count one case's reports alone.
    std::vector<std::wstring> reports;
    // The command lines the window asked to start. The hook returns true, so the window behaves as
    // if each program started.
    std::vector<std::wstring> started;
    std::string key = TestKey();

    // Deleting the key both before and after the test means no placement is left from an earlier
    // run that failed, and none is left for the next run.
    Browser() { DeleteKey(key); }
    ~Browser() { DeleteKey(key); }

    fs::path Archive(std::string_view name, const std::vector<std::uint8_t>& bytes) const
    {
        // Archives are kept in a folder of their own. The export and Browse tests expect that
        // folder as a dialog's start, and the hostile-name scan leaves it out.
        return dir.Write(std::string("archives/") + std::string(name), bytes);
    }
    WideText TempFolder() const { return dir.WPath("temp"); }
    BsaBrowserOptions Options(std::vector<WideText> arguments)
    {
        // Both folders must exist before the window starts: the mirror is made under temp, and the
        // programs collected into ExeList are looked for under program.
        fs::create_directories(dir.Path() / "temp");
        fs::create_directories(dir.Path() / "program");
        BsaBrowserOptions o;
        o.arguments = std::move(arguments);
        o.programFolder = dir.WPath("program");
        o.tempFolder = TempFolder();
        o.settingsKey = key;
        // Only report and startProgram are replaced here. saveFile, chooseFolder and openArchive
        // stay empty, which means the system's dialogs, unless a test sets them itself.
        o.dialogs.report = [this](HWND, const WideText& text) { reports.push_back(text.WStr()); };
        // Both lambdas capture this, so the Browser must outlive every window opened with these
        // options. Each test declares the Browser before the window, so the window is destroyed
        // first.
        o.dialogs.startProgram = [this](const WideText& line) {
            started.push_back(line.WStr());
            return true;
        };
        return o;
    }
};

std::unique_ptr<BsaBrowserWindow> Open(BsaBrowserOptions options)
{
    auto window = std::make_unique<BsaBrowserWindow>(std::move(options));
    // EXPECT is used rather than ASSERT because gtest's ASSERT cannot be used in a function that
    // returns a value. A failed Create still hands the window back to the test.
    EXPECT_TRUE(window->Create());
    // The window posts kBrowserFirstActivate to itself once it is shown. Without this pump, Open
    // would return before the archive and entry of the arguments were opened.
    PumpMessages();  // the first activation opens the arguments
    return window;
}

// Tree items as folder paths below the root, in display order.
std::vector<std::wstring> TreePaths(HWND tree)
{
    std::vector<std::wstring> out;
    // Walk is a local struct because a lambda cannot call itself. Items visits the siblings in
    // display order and recurses into each one right after adding it, so a parent always comes
    // before its sub-folders.
    struct Walk {
        static void Items(HWND tree, HTREEITEM first, const std::wstring& prefix, std::vector<std::wstring>& out)
        {
            for (HTREEITEM i = first; i; i = TreeView_GetNextSibling(tree, i)) {
                // Each path is the parent's path, a backslash and the item's text. For example,
                // Meshes is followed by Meshes\Armor and then Meshes\Armor\Iron.
                const std::wstring path = prefix + TreeViewGetItemTextW(tree, i, true).WStr();
                out.push_back(path);
                Items(tree, TreeViewGetChild(tree, i), path + L"\\", out);
            }
        }
    };
    // The root item, which shows the archive's name, is left out; only the items below it become
    // paths. An empty tree, as after a failed open, gives an empty vector.
    if (HTREEITEM root = TreeViewGetRoot(tree))
        Walk::Items(tree, TreeViewGetChild(tree, root), L"", out);
    return out;
}

// Reads one column's text for every row. Column 0 is the name, and the tests read columns 1, 2 and
// 3 as the offset, size and hash texts.
std::vector<std::wstring> Column(HWND list, int column)
{
    std::vector<std::wstring> out;
    for (int r = 0; r < ListViewGetItemCount(list); ++r)
        out.push_back(ListViewGetItemText(list, r, column).WStr());
    return out;
}

// Gives the first row whose name equals the text exactly, letter case included, or -1 when no row
// does.
int RowOf(HWND list, std::wstring_view text)
{
    const auto names = Column(list, 0);
    for (std::size_t r = 0; r < names.size(); ++r)
        if (names[r] == text)
            return int(r);
    return -1;
}

void SelectRows(HWND list, std::initializer_list<int> rows)
{
    // Row -1 applies the state change to every row, so this first clears all selections; the
    // listed rows are then selected without any click.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    for (int r : rows)
        ListView_SetItemState(list, r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The selection mark, which is the anchor of a Shift range, goes to the first row listed. An
    // empty list of rows leaves the mark where it was.
    if (rows.size() > 0)
        ListView_SetSelectionMark(list, *rows.begin());
}

// A real click or double click (press: WM_LBUTTONDOWN or WM_LBUTTONDBLCLK) at the middle of
// the row's label; keys adds MK_SHIFT or MK_CONTROL.
void PressRow(HWND list, int row, UINT press, WPARAM keys = 0)
{
    // The row must be scrolled into view, or its rectangle lies outside the client area and the
    // posted click lands on nothing.
    ListViewEnsureVisible(list, row, false);
    RECT rect{};
    // LVM_GETITEMRECT reads which part of the item to measure from rect.left. LVIR_LABEL asks for
    // the label, and its middle is on the row's text in every view.
    rect.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), LPARAM(&rect)));
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    // The messages are posted, not sent, so the list handles them in queue order as it does real
    // input. MK_LBUTTON marks the button as held during the press.
    PostMessageW(list, press, MK_LBUTTON | keys, at);
    PostMessageW(list, WM_LBUTTONUP, keys, at);
    // Five pumps with short sleeps let the list finish the click, including its double-click
    // handling and the notifications it sends the window, before the caller checks the result.
    for (int i = 0; i < 5; ++i) {
        PumpMessages();
        Sleep(20);
    }
}

void DoubleClickRow(HWND list, int row)
{
    PressRow(list, row, WM_LBUTTONDBLCLK);
}

void ClickRow(HWND list, int row, WPARAM keys = 0)
{
    PressRow(list, row, WM_LBUTTONDOWN, keys);
}

// A key pressed on the list.
void PressKey(HWND list, WORD key)
{
    // The list gets the focus first, so the keys are handled as its own keyboard input and move
    // its focused row.
    SetFocus(list);
    PostMessageW(list, WM_KEYDOWN, key, 1);
    // The lParam sets the previous-state and transition bits that mark a key release, with a
    // repeat count of one.
    PostMessageW(list, WM_KEYUP, key, LPARAM(0xC0000001));
    PumpMessages();
}

void SelectTreePath(HWND tree, std::wstring_view path)
{
    // Walks down from the root one backslash-separated part at a time and compares item texts
    // exactly, case included. The path must therefore be spelled as the tree shows it, for example
    // Meshes\Armor\Iron and not meshes\armor\iron.
    HTREEITEM item = TreeViewGetRoot(tree);
    std::size_t start = 0;
    while (item && start < path.size()) {
        // find gives npos after the last part, and min turns that into the path's end. The last
        // part then runs to the end, start moves past the size, and the loop stops.
        const auto end = std::min(path.find(L'\\', start), path.size());
        const std::wstring part(path.substr(start, end - start));
        HTREEITEM child = TreeViewGetChild(tree, item);
        while (child && TreeViewGetItemTextW(tree, child, true).WStr() != part)
            child = TreeView_GetNextSibling(tree, child);
        // A part with no matching child makes item null. That ends the walk and fails the
        // assertion below, which prints the path.
        item = child;
        start = end + 1;
    }
    ASSERT_NE(item, nullptr) << std::string(path.begin(), path.end());
    // Selecting the item raises the tree's selection change, and the window refills the list for
    // that folder.
    TreeViewSelectItem(tree, item);
}

// Up to a minute by default: starting another program takes that long on a loaded machine or
// under emulation, and a wait that succeeds ends as soon as it does.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 60000)
{
    return testing_support::PumpUntil(done, DWORD(milliseconds));
}

std::vector<BsaFixtureEntry> NestedEntries()
{
    // Meshes\Armor\Iron and meshes\clutter differ only in the case of their top folder, so the
    // window must merge them into one Meshes item. boots.nif is the only entry whose last field is
    // true. hit.wav and notes.txt share sound\fx for the viewer tests.
    return {{"Meshes\\Armor\\Iron", "Cuirass.NIF", Bytes("Gamebryo File Format cuirass"), false},
            {"Meshes\\Armor\\Iron", "boots.nif", Bytes("Gamebryo File Format boots"), true},
            {"meshes\\clutter", "bowl.nif", Bytes("Gamebryo File Format bowl"), false},
            {"textures\\armor\\iron", "cuirass.dds", Bytes("DDS cuirass pixels"), false},
            {"sound\\fx", "hit.wav", Bytes("RIFF hit"), false},
            {"sound\\fx", "notes.txt", Bytes("read me"), false}};
}

TEST(BsaBrowserWindow, QuotedChinesePathOpensWithTreeAndListAsTheReaderHasThem)
{
    Browser b;
    const auto fixture = WriteBsa(NestedEntries(), {104, 0x7});
    // The archive's name mixes Chinese letters, blanks and parentheses, to check that the path
    // passes unchanged from the argument to the caption and the tree's root.
    const fs::path archive = b.Archive("测试 archive (1).bsa", fixture.bytes);
    const WideText path = FromFsPath(archive);
    auto window = Open(b.Options({path, W(u"meshes\\armor\\iron\\CUIRASS.nif")}));
    EXPECT_TRUE(b.reports.empty()) << (b.reports.empty() ? "" : WideToUtf8(WideText::FromWide(b.reports[0])));

    wchar_t caption[512] = {};
    GetWindowTextW(window->Handle(), caption, 512);
    // The caption is the window's title followed by ">" and the archive's full path, with two
    // blanks on either side of the ">".
    EXPECT_EQ(std::wstring(caption), L"Marlune  >  " + path.WStr());
    EXPECT_EQ(TreeViewGetItemTextW(window->Tree(), TreeViewGetRoot(window->Tree()), true).WStr(),
              L"测试 archive (1).bsa");
    const auto paths = TreePaths(window->Tree());
    const std::set<std::wstring> folders(paths.begin(), paths.end());
    // Equal sizes prove that no folder appears twice. A case-sensitive merge of Meshes and meshes
    // would break this.
    EXPECT_EQ(paths.size(), folders.size());
    EXPECT_EQ(folders, (std::set<std::wstring>{L"Meshes", L"Meshes\\Armor", L"Meshes\\Armor\\Iron", L"Meshes\\clutter",
                                               L"textures", L"textures\\armor", L"textures\\armor\\iron", L"sound",
                                               L"sound\\fx"}));
    // Each folder in the tree has a real directory of the same relative path under the mirror
    // folder.
    for (const auto& folder : folders)
        EXPECT_TRUE(fs::is_directory(fs::path(window->MirrorFolder().WStr()) / folder));

    // Argument 2 selected its folder and its row, whatever the case.
    EXPECT_EQ(window->CurrentFolder(), W(u"Meshes\\Armor\\Iron"));
    const auto names = Column(window->List(), 0);
    ASSERT_EQ(names, (std::vector<std::wstring>{L"..", L"Cuirass.NIF", L"boots.nif"}));
    EXPECT_EQ(window->SelectedListItems(), std::vector<int>{1});
    EXPECT_EQ(GetControlTextWide(window->EditBox()), W(u"测试 archive (1).bsa -> Meshes\\Armor\\Iron\\Cuirass.NIF"));
    BsaReader& reader = window->Reader();
    // Rows 1 and 2 are the two files after "..". Each one is looked up in the reader by its
    // lower-cased path, and its record's texts must equal the list's offset, size and hash
    // columns.
    for (int row = 1; row <= 2; ++row) {
        const std::int32_t k = reader.FindFile("meshes\\armor\\iron\\" + WideToCodePage(WideText::FromWide(names[std::size_t(row)]), 0), false);
        // FindFile gives the 1-based file number, so k - 1 indexes FileRecords.
        const FileRowTexts texts = FileRowTextsOf(reader.FileRecords()[std::size_t(k - 1)]);
        EXPECT_EQ(ListViewGetItemText(window->List(), row, 1).WStr(), std::wstring(texts.offset.begin(), texts.offset.end()));
        EXPECT_EQ(ListViewGetItemText(window->List(), row, 2).WStr(), std::wstring(texts.size.begin(), texts.size.end()));
        EXPECT_EQ(ListViewGetItemText(window->List(), row, 3).WStr(), std::wstring(texts.hash.begin(), texts.hash.end()));
    }
    EXPECT_EQ(ListViewGetItemText(window->List(), 2, 2).WStr().substr(0, 1), L"4");  // the toggle bit shows

    // The root lists its sub-folders as the archive names them, without "..".
    TreeViewSelectItem(window->Tree(), TreeViewGetRoot(window->Tree()));
    // The root has no ".." row; the list starts with the sub-folders, and their offset column is
    // empty.
    EXPECT_EQ(Column(window->List(), 0), (std::vector<std::wstring>{L"meshes", L"textures", L"sound"}));
    EXPECT_EQ(Column(window->List(), 1), (std::vector<std::wstring>{L"", L"", L""}));
    // A right click on a folder row offers only the view switch. File rows add Export File and a
    // separator, the separator being given as 0.
    EXPECT_EQ(window->ListMenuCommands(0), std::vector<int>{kListViewCommand});
}

TEST(BsaBrowserWindow, ArgumentTwoWalksDownFromTheRootNotToAnEarlierFolderOfTheSameName)
{
    Browser b;
    // Two folders end in x, and b\a\x is written first. The entry argument must be resolved by
    // walking down from the root, so the f.txt of b\x is selected and not the one of b\a\x.
    const auto fixture = WriteBsa({{"b\\a\\x", "f.txt", Bytes("wrong"), false},
                                   {"b\\x", "f.txt", Bytes("right"), false},
                                   {"b\\x", "g.txt", Bytes("other"), false}});
    const WideText path = FromFsPath(b.Archive("walk.bsa", fixture.bytes));
    auto window = Open(b.Options({path, W(u"B\\X\\F.TXT")}));
    EXPECT_EQ(window->CurrentFolder(), W(u"b\\x"));
    ASSERT_EQ(window->SelectedListItems().size(), 1u);
    EXPECT_EQ(ListViewGetItemText(window->List(), window->SelectedListItems()[0], 0), W(u"f.txt"));
    EXPECT_EQ(window->ListMenuCommands(window->SelectedListItems()[0]),
              (std::vector<int>{kExportFileCommand, 0, kListViewCommand}));

    // A name that is no entry leaves the selection alone.
    auto other = Open(b.Options({path, W(u"b\\x\\missing.txt")}));
    EXPECT_TRUE(other->SelectedListItems().empty());
}

// A right click on a file opens the list's menu and nothing else (no window menu where the
// pointer stands), and "List View" switches the list's view.
TEST(BsaBrowserWindow, ARightClickOpensTheListsMenuAlone)
{
    Browser b;
    const auto fixture = WriteBsa({{"b\\x", "f.txt", Bytes("f"), false}, {"b\\x", "g.txt", Bytes("g"), false}});
    auto window = Open(b.Options({FromFsPath(b.Archive("menu.bsa", fixture.bytes)), W(u"b\\x\\f.txt")}));
    ASSERT_EQ(window->SelectedListItems().size(), 1u);
    const int row = window->SelectedListItems()[0];
    const LONG_PTR view = GetWindowLongPtrW(window->List(), GWL_STYLE) & LVS_TYPEMASK;
    // With no menu item highlighted, Up moves to the last item, and Return chooses it.
    testing_support::MenuWatcher menu({VK_UP, VK_RETURN});  // the last item: "List View"
    // Show runs the right click and says whether a menu appeared. The joined items must be exactly
    // the list's three, so no other menu came up from the same click.
    ASSERT_TRUE(menu.Show([&] { testing_support::RightClick(window->List(), testing_support::RowPoint(window->List(), row)); }));
    EXPECT_EQ(testing_support::MenuWatcher::Joined(menu.items), "Export File|-|List View");
    // List View swaps the list's view style, so the test checks only that the style changed from
    // what it was before.
    EXPECT_NE(GetWindowLongPtrW(window->List(), GWL_STYLE) & LVS_TYPEMASK, view);
}

TEST(BsaBrowserWindow, DoubleClickedFilesOpenInTheirViewerWithOneArgumentEach)
{
#ifndef ORV_STUB_VIEWER_EXE
    GTEST_SKIP() << "no stub viewer";
#else
    Browser b;
    const auto entries = NestedEntries();
    const WideText path = FromFsPath(b.Archive("中文 with blanks.bsa", WriteBsa(entries, {104, 0x7}).bytes));
    fs::create_directories(b.dir.Path() / "program" / "tools");
    const fs::path nifSkope = b.dir.Path() / "program" / "tools" / "NifSkope.exe";
    // The stub viewer, copied under the name the window looks for, records its arguments in a file
    // beside it whose name ends in ".args".
    fs::copy_file(testing_support::HostPath(ORV_STUB_VIEWER_EXE), nifSkope);
    BsaBrowserOptions options = b.Options({path});
    // With the hook gone, the window starts the program itself, so the quoting of its real command
    // line is what gets tested.
    options.dialogs.startProgram = nullptr;  // started for real
    auto window = Open(std::move(options));
    // Exactly one program is collected, and it is found in the tools folder below the program
    // folder.
    ASSERT_EQ(window->ExeList().size(), 1u);

    SelectTreePath(window->Tree(), L"Meshes\\Armor\\Iron");
    const int row = RowOf(window->List(), L"boots.nif");
    ASSERT_GE(row, 0);
    DoubleClickRow(window->List(), row);
    // Extraction writes the file at the same relative path inside the mirror.
    const fs::path target = fs::path(window->MirrorFolder().WStr()) / L"Meshes\\Armor\\Iron\\boots.nif";
    EXPECT_EQ(ReadAll(target), entries[1].data);  // inflated by its toggle bit
    const fs::path args = nifSkope.wstring() + L".args";
    // The stub writes the .args file once it runs. WaitFor keeps pumping messages for up to a
    // minute until the file appears.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(args); })) << "the viewer did not start";
    const auto recorded = ReadAll(args);
    // A single line holding only the target path shows that the path, with its blanks and Chinese
    // letters, reached the viewer as one quoted argument.
    EXPECT_EQ(Utf8BytesToWide(recorded).WStr(), target.wstring() + L"\n");
#endif
}

TEST(BsaBrowserWindow, TexturesTryGlimraThenWtvAndOtherFilesShowInExplorer)
{
    Browser b;
    const auto entries = NestedEntries();
    const WideText path = FromFsPath(b.Archive("viewers.bsa", WriteBsa(entries, {103, 0x3}).bytes));
    b.dir.Write("program/WTV.exe", Bytes("MZ"));  // Glimra is absent: WTV is next
    auto window = Open(b.Options({path}));

    struct Case {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* program;  // in the command line
    };
    // Each case gives a folder, a file and a piece of the command line to expect. The texture goes
    // to the viewer found in the program folder, with the path as a quoted argument. Other files
    // go to explorer.exe with /select, so the file is shown in its folder.
    const Case cases[] = {{L"textures\\armor\\iron", L"cuirass.dds", L"WTV.exe\" \""},
                          {L"sound\\fx", L"notes.txt", L"explorer.exe\" /select,\""},
                          {L"sound\\fx", L"hit.wav", L"explorer.exe\" /select,\""}};
    for (const Case& c : cases) {
        // The list of started programs is emptied so that each case counts exactly one start.
        b.started.clear();
        SelectTreePath(window->Tree(), c.folder);
        DoubleClickRow(window->List(), RowOf(window->List(), c.name));
        const std::wstring target = window->MirrorFolder().WStr() + L"\\" + c.folder + L"\\" + c.name;
        ASSERT_EQ(b.started.size(), 1u) << c.name;
        // The last target.size() + 1 characters must be the target path followed by its closing
        // quote.
        EXPECT_EQ(b.started[0].substr(b.started[0].size() - target.size() - 1), target + L"\"") << c.name;
        EXPECT_NE(b.started[0].find(c.program), std::wstring::npos) << b.started[0];
        EXPECT_TRUE(fs::exists(target));
    }
    // Explorer by its full path.
    EXPECT_EQ(b.started[0].find(L"\"") , 0u);
    EXPECT_NE(b.started[0].find(L":\\"), std::wstring::npos);
}

TEST(BsaBrowserWindow, FolderRowsAndDotDotMoveTheTreeSelection)
{
    Browser b;
    const WideText path = FromFsPath(b.Archive("moves.bsa", WriteBsa(NestedEntries()).bytes));
    auto window = Open(b.Options({path}));
    SelectTreePath(window->Tree(), L"Meshes");
    // Below a folder other than the root, ".." comes first and the sub-folders follow it.
    EXPECT_EQ(Column(window->List(), 0), (std::vector<std::wstring>{L"..", L"armor", L"clutter"}));
    // Double-clicking a folder row selects that folder in the tree, and ".." selects its parent.
    // Two steps up from Meshes\Armor reach the root, whose folder path is empty.
    DoubleClickRow(window->List(), 1);
    EXPECT_EQ(window->CurrentFolder(), W(u"Meshes\\Armor"));
    DoubleClickRow(window->List(), 0);
    DoubleClickRow(window->List(), 0);
    EXPECT_EQ(window->CurrentFolder(), W(u""));
    // Double-clicking folder rows and ".." never starts a program.
    EXPECT_TRUE(b.started.empty());
}

TEST(BsaBrowserWindow, ExportsOneRowThroughTheSaveDialogAndSeveralIntoAFolder)
{
    Browser b;
    const auto entries = NestedEntries();
    const WideText path = FromFsPath(b.Archive("export.bsa", WriteBsa(entries, {104, 0x107}).bytes));
    BsaBrowserOptions options = b.Options({path});
    std::vector<std::pair<std::wstring, std::wstring>> offered;
    const fs::path out = b.dir.Path() / "out folder 输出";
    fs::create_directories(out);
    // The save hook records the proposed path and the filter, then answers a fixed file, so the
    // entry is written under a different name.
    options.dialogs.saveFile = [&](HWND, const WideText& proposed, const WideText& filter) {
        offered.emplace_back(proposed.WStr(), filter.WStr());
        return FromFsPath(out / "saved.nif");
    };
    options.dialogs.chooseFolder = [&](HWND, const WideText& title, const WideText&) {
        offered.emplace_back(title.WStr(), L"");
        return FromFsPath(out);
    };
    auto window = Open(std::move(options));
    SelectTreePath(window->Tree(), L"Meshes\\Armor\\Iron");
    SelectRows(window->List(), {RowOf(window->List(), L"Cuirass.NIF")});
    // With one file row selected, Export File goes through the save dialog. The proposal is the
    // archive's folder plus the row's name, and the filter is built from the name's extension, so
    // .NIF gives "NIF File|*.nif".
    SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].first, b.dir.WPath("archives").WStr() + L"\\Cuirass.NIF");
    EXPECT_EQ(offered[0].second, L"NIF File|*.nif");
    EXPECT_EQ(ReadAll(out / "saved.nif"), entries[0].data);

    // ".." is not a file and is skipped. Two file rows are selected, so the folder chooser is
    // asked instead of the save dialog, and each file is written under its own name.
    SelectRows(window->List(), {0, 1, 2});  // "..", and both files
    SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1].first, L"Select the export file storage directory");
    EXPECT_EQ(ReadAll(out / "Cuirass.NIF"), entries[0].data);
    EXPECT_EQ(ReadAll(out / "boots.nif"), entries[1].data);
    ASSERT_EQ(b.reports.size(), 1u);  // the closing message names the folder
    // The count is 2 because ".." is not counted, and the folder is named exactly as the chooser
    // returned it.
    EXPECT_EQ(b.reports[0], L"2 file(s) were exported to " + out.wstring() + L".");
}

TEST(BsaBrowserWindow, HostileNamesNeverLeaveTheMirrorOrTheExportFolder)
{
    Browser b;
    // Three folder names would reach outside the mirror: parent steps, a drive, and slashes that
    // climb. These folders are left out of the tree and counted in one report. The file name with
    // parent steps, inside the folder named safe, is still listed, but it fails when it is
    // exported or opened.
    const auto fixture = WriteBsa({{"..\\..\\up", "x.txt", Bytes("up"), false},
                                   {"C:\\rooted", "x.txt", Bytes("rooted"), false},
                                   {"a/../../b", "x.txt", Bytes("slashes"), false},
                                   {"safe", "..\\..\\evil.txt", Bytes("evil"), false},
                                   {"safe", "good.txt", Bytes("good"), false}});
    const WideText path = FromFsPath(b.Archive("hostile.bsa", fixture.bytes));
    BsaBrowserOptions options = b.Options({path});
    const fs::path out = b.dir.Path() / "export" / "here";
    fs::create_directories(out);
    options.dialogs.chooseFolder = [&](HWND, const WideText&, const WideText&) { return FromFsPath(out); };
    auto window = Open(std::move(options));
    // The one report comes while the archive opens, before any action is taken.
    ASSERT_EQ(b.reports.size(), 1u);  // the three folders are reported once
    EXPECT_NE(b.reports[0].find(L"3 folder"), std::wstring::npos) << WideToUtf8(WideText::FromWide(b.reports[0]));
    EXPECT_EQ(TreePaths(window->Tree()), std::vector<std::wstring>{L"safe"});

    SelectTreePath(window->Tree(), L"safe");
    SelectRows(window->List(), {1, 2});
    SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0);
    ASSERT_EQ(b.reports.size(), 2u);
    // The folder export reports the name that would escape and still writes good.txt.
    EXPECT_NE(b.reports[1].find(L"evil.txt"), std::wstring::npos);
    EXPECT_EQ(ReadAll(out / "good.txt"), Bytes("good"));

    // Double-clicking the escaping name is reported as well, and it neither writes a file nor
    // starts a program.
    DoubleClickRow(window->List(), RowOf(window->List(), L"..\\..\\evil.txt"));
    EXPECT_EQ(b.reports.size(), 3u);
    // Destroying the window removes its temporary folders, so the scan below sees only files that
    // outlive the window.
    window.reset();
    // Nothing was written anywhere but the export folder (the temporary folder went at close).
    std::vector<fs::path> written;
    // Every regular file under the scratch root, apart from the archives themselves, must be the
    // single export.
    for (const auto& e : fs::recursive_directory_iterator(b.dir.Path()))
        if (e.is_regular_file() && e.path().parent_path() != b.dir.Path() / "archives")
            written.push_back(e.path());
    EXPECT_EQ(written, std::vector<fs::path>{out / "good.txt"});
}

TEST(BsaBrowserWindow, AnArchiveNamedDotDotNeverMakesTheTemporaryFolderItsMirror)
{
    Browser b;
    // A file the window did not make is placed in the temporary folder, and every case must leave
    // it as it was.
    b.dir.Write("temp/keep.txt", Bytes("someone else's"));
    b.Archive("a.bsa", WriteBsa(NestedEntries()).bytes);
    // Each argument ends in a "." or ".." step and so names a folder, not an archive file. It must
    // give one report, no mirror and no tree, and closing the window must delete nothing.
    for (const char16_t* argument : {u"\\archives\\..", u"\\archives\\.", u"\\archives\\a.bsa/.."}) {
        b.reports.clear();
        auto window = Open(b.Options({WideConcat(b.dir.WPath(), W(argument))}));
        EXPECT_EQ(b.reports.size(), 1u);
        EXPECT_TRUE(window->MirrorFolder().View().empty());
        EXPECT_EQ(TreeViewGetRoot(window->Tree()), nullptr);
        window.reset();
        EXPECT_EQ(ReadAll(b.dir.Path() / "temp" / "keep.txt"), Bytes("someone else's"));
        // The archive that sits beside these paths must survive each case too.
        EXPECT_TRUE(fs::exists(b.dir.Path() / "archives" / "a.bsa"));
    }
    // After the last window closes, MLTEMP, the folder under temp that holds the window folders,
    // must be gone.
    EXPECT_FALSE(fs::exists(b.dir.Path() / "temp" / "MLTEMP"));
}

TEST(BsaBrowserWindow, EachWindowDeletesOnlyItsOwnMirrors)
{
    Browser b;
    const WideText path = FromFsPath(b.Archive("shared.bsa", WriteBsa(NestedEntries()).bytes));
    auto first = Open(b.Options({path}));
    auto second = Open(b.Options({path}));
    // Two windows on the same archive get mirror folders that differ, compared as paths.
    ASSERT_FALSE(PathTextEqual(first->MirrorFolder().View(), second->MirrorFolder().View()));
    SelectTreePath(second->Tree(), L"sound\\fx");
    DoubleClickRow(second->List(), RowOf(second->List(), L"notes.txt"));
    const fs::path extracted = fs::path(second->MirrorFolder().WStr()) / L"sound\\fx\\notes.txt";
    ASSERT_TRUE(fs::exists(extracted));
    // WindowFolder is the folder of one window and lies above its mirror. Closing the first window
    // deletes it, while the file the second window extracted stays.
    const fs::path firstFolder = first->WindowFolder().WStr();
    first.reset();
    EXPECT_FALSE(fs::exists(firstFolder));
    EXPECT_TRUE(fs::exists(extracted));
    second.reset();
    EXPECT_FALSE(fs::exists(b.dir.Path() / "temp" / "MLTEMP"));
}

TEST(BsaBrowserWindow, ReopeningKeepsTheMirrorAndAnotherArchiveDeletesTheFirstOnes)
{
    Browser b;
    const WideText first = FromFsPath(b.Archive("first.bsa", WriteBsa(NestedEntries()).bytes));
    const WideText second = FromFsPath(b.Archive("second.bsa", WriteBsa(NestedEntries()).bytes));
    auto window = Open(b.Options({first}));
    SelectTreePath(window->Tree(), L"sound\\fx");
    DoubleClickRow(window->List(), RowOf(window->List(), L"notes.txt"));
    const fs::path mirror = window->MirrorFolder().WStr();
    ASSERT_TRUE(fs::exists(mirror / "sound" / "fx" / "notes.txt"));
    // The same archive again, by another letter case: the extraction stays.
    window->OpenArchive(FromFsPath(b.dir.Path() / "archives" / "FIRST.BSA"));
    EXPECT_TRUE(fs::exists(mirror / "sound" / "fx" / "notes.txt"));
    // Opening a different archive starts the deletion of the first mirror. The deletion may end
    // later, so the test waits for the folder to go.
    window->OpenArchive(second);
    EXPECT_TRUE(fs::is_directory(fs::path(window->MirrorFolder().WStr()) / "sound" / "fx"));
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(mirror); }));
    // And back: the first one's mirror is made again even right after its deletion began.
    window->OpenArchive(first);
    window->OpenArchive(second);
    window->OpenArchive(first);
    // After the quick switching, the first archive's mirror must still have its folders at the
    // end.
    EXPECT_TRUE(fs::is_directory(mirror / "sound" / "fx"));
}

TEST(BsaBrowserWindow, ArchivesThatDoNotOpenSayWhy)
{
    Browser b;
    auto v105 = WriteBsa(NestedEntries()).bytes;
    // The header gets the number 105 at byte 4, and the report for this archive must quote that
    // number.
    StoreU32(v105, 4, 105);
    auto truncated = WriteBsa(NestedEntries()).bytes;
    // An archive cut to 60 bytes must give a report that names the file.
    truncated.resize(60);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const wchar_t* reason;
    };
    const Case cases[] = {{"text.bsa", Bytes("just some text, no archive"), L"not a BSA"},
                          {"v105.bsa", v105, L"105"},
                          {"short.bsa", truncated, L"short.bsa"}};
    for (const Case& c : cases) {
        b.reports.clear();
        auto window = Open(b.Options({FromFsPath(b.Archive(c.name, c.bytes))}));
        ASSERT_EQ(b.reports.size(), 1u) << c.name;
        EXPECT_NE(b.reports[0].find(c.reason), std::wstring::npos) << WideToUtf8(WideText::FromWide(b.reports[0]));
        // An archive that fails to open leaves the tree empty.
        EXPECT_EQ(TreeViewGetRoot(window->Tree()), nullptr);
    }
    b.reports.clear();
    // A path with no file behind it gives exactly one report as well.
    auto missing = Open(b.Options({b.dir.WPath("archives/none.bsa")}));
    EXPECT_EQ(b.reports.size(), 1u);
}

TEST(BsaBrowserWindow, DamagedEntriesAreReportedAndStartNothing)
{
    Browser b;
    auto fixture = WriteBsa({{"meshes", "broken.nif", Bytes("a mesh that will not inflate"), false}}, {104, 0x7});
    // One byte near the end of the single entry's data is inverted, so reading the entry fails.
    fixture.bytes[fixture.bytes.size() - 4] ^= 0xFF;
    auto window = Open(b.Options({FromFsPath(b.Archive("damaged.bsa", fixture.bytes))}));
    SelectTreePath(window->Tree(), L"meshes");
    DoubleClickRow(window->List(), RowOf(window->List(), L"broken.nif"));
    ASSERT_EQ(b.reports.size(), 1u);
    // The report names the entry by folder and file. No program starts, and no partial file is
    // left in the mirror, since nothing is written when an entry cannot be read.
    EXPECT_NE(b.reports[0].find(L"meshes\\broken.nif"), std::wstring::npos);
    EXPECT_TRUE(b.started.empty());
    EXPECT_FALSE(fs::exists(fs::path(window->MirrorFolder().WStr()) / "meshes" / "broken.nif"));
}

TEST(BsaBrowserWindow, TheBrowseButtonAndADroppedFileOpenAnotherArchive)
{
    Browser b;
    const WideText first = FromFsPath(b.Archive("first.bsa", WriteBsa(NestedEntries()).bytes));
    const WideText dropped = FromFsPath(b.Archive("dropped 拖.bsa", WriteBsa({{"a", "b.txt", Bytes("b"), false}}).bytes));
    // No arguments are given, so no archive is open when Browse is first clicked.
    BsaBrowserOptions options = b.Options({});
    std::vector<std::wstring> offered;
    options.dialogs.openArchive = [&](HWND, const WideText&, const WideText& proposed) {
        offered.push_back(proposed.WStr());
        return first;
    };
    auto window = Open(std::move(options));
    // A click on the "..." button reaches the window as BN_CLICKED with the Browse id.
    SendMessageW(window->Handle(), WM_COMMAND, MAKEWPARAM(kBrowserBrowseId, BN_CLICKED), 0);
    SendMessageW(window->Handle(), WM_COMMAND, MAKEWPARAM(kBrowserBrowseId, BN_CLICKED), 0);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0], b.dir.WPath("program").WStr() + L"\\*.bsa");  // nothing open yet
    // Once an archive is open, the dialog proposes that archive's full path.
    EXPECT_EQ(offered[1], first.WStr());
    EXPECT_EQ(TreeViewGetItemTextW(window->Tree(), TreeViewGetRoot(window->Tree()), false), W(u"first.bsa"));

    // A drop as the shell makes it: DROPFILES, then the wide paths, each ended, and one more end.
    const std::wstring files = dropped.WStr() + L'\0';
    // GHND gives movable memory filled with zeros. The extra wchar_t, left at zero, is the
    // terminator after the path's own terminator.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + (files.size() + 1) * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset from the start of the structure to the file list, which follows right
    // after the structure.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(files.begin(), files.end(), reinterpret_cast<wchar_t*>(drop + 1));
    GlobalUnlock(memory);
    // The window opens the dropped archive in place of the shown one: the root and the tree both
    // change.
    SendMessageW(window->Handle(), WM_DROPFILES, WPARAM(memory), 0);
    EXPECT_EQ(TreeViewGetItemTextW(window->Tree(), TreeViewGetRoot(window->Tree()), false), W(u"dropped 拖.bsa"));
    EXPECT_EQ(TreePaths(window->Tree()), std::vector<std::wstring>{L"a"});
}

// Names in the archive are in the system code page; this one runs where that is GBK (its own
// run under LANG=zh_CN.UTF-8, which tells through ORV_EXPECT_ACP the code page wine must give).
TEST(BsaBrowserWindow, GbkNamesShowAndExtractUnderTheChineseCodePage)
{
    // When the run sets ORV_EXPECT_ACP, the system code page must match it, so a run without the
    // expected code page fails rather than skipping.
    if (const char* expected = std::getenv("ORV_EXPECT_ACP")) {
        ASSERT_EQ(GetACP(), std::uint32_t(std::atoi(expected)));
    }
    // On any other code page the GBK names cannot be shown, so the test skips.
    if (GetACP() != 936)
        GTEST_SKIP() << "the system code page is " << GetACP() << ", not 936";
    Browser b;
    const std::string folder = "textures\\\xD6\xD0\xCE\xC4";  // 中文
    const std::string name = "\xCD\xBC.txt";                   // 图.txt
    const WideText path = FromFsPath(b.Archive("gbk.bsa", WriteBsa({{folder, name, Bytes("gbk"), false}}).bytes));
    // The entry argument is the GBK bytes turned into wide text with code page 936, as a user
    // would type it.
    auto window = Open(b.Options({path, CodePageToWide(folder + "\\" + name, 936)}));
    EXPECT_EQ(TreePaths(window->Tree()), (std::vector<std::wstring>{L"textures", L"textures\\中文"}));
    EXPECT_EQ(window->CurrentFolder(), W(u"textures\\中文"));
    ASSERT_EQ(window->SelectedListItems(), std::vector<int>{1});
    EXPECT_EQ(ListViewGetItemText(window->List(), 1, 0), W(u"图.txt"));
    DoubleClickRow(window->List(), 1);
    // The double click extracts the file under its wide-text name inside the mirror, with the
    // stored bytes.
    EXPECT_EQ(ReadAll(fs::path(window->MirrorFolder().WStr()) / L"textures\\中文\\图.txt"), Bytes("gbk"));
}

TEST(BsaBrowserPlacement, RegistryRoundTrip)
{
    Browser b;
    RECT monitor{};
    {
        auto window = Open(b.Options({}));
        // With an empty key the window opens at 50,50 with the form's width and height.
        EXPECT_EQ(GetNativeWindowBounds(window->Handle()), (WindowBounds{50, 50, 873, 655}));
        EXPECT_FALSE(window->ReportView());
        ASSERT_TRUE(GetMonitorBounds(FindWindowMonitor(window->Handle()), monitor));
        // The view switch puts the list in report view, and the choice is stored with the
        // placement when the window closes.
        SendMessageW(window->Handle(), WM_COMMAND, kListViewCommand, 0);
        EXPECT_EQ(GetWindowLongPtrW(window->List(), GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
        // The window's position and size at destruction are what the key holds afterwards.
        MoveWindow(window->Handle(), 120, 80, 500, 400, TRUE);
    }
    EXPECT_EQ(ReadBrowserPlacement(b.key, 0, 0).x, 120);
    {
        auto window = Open(b.Options({}));
        EXPECT_EQ(GetNativeWindowBounds(window->Handle()), (WindowBounds{120, 80, 500, 400}));
        EXPECT_TRUE(window->ReportView());
        // Minimised at close: the restored rectangle is kept, not -32000.
        ShowWindow(window->Handle(), SW_MINIMIZE);
        PumpMessages();
    }
    const BrowserPlacement kept = ReadBrowserPlacement(b.key, 0, 0);
    EXPECT_EQ(kept.x, 120);
    EXPECT_EQ(kept.y, 80);
    EXPECT_EQ(kept.width, 500);
    EXPECT_EQ(kept.height, 400);
    EXPECT_TRUE(kept.reportView);

    // Too small is replaced; off every screen is pulled back.
    WriteBrowserSetting(b.key, "w", 300);
    WriteBrowserSetting(b.key, "h", 200);
    WriteBrowserSetting(b.key, "x", monitor.right + 5000);
    WriteBrowserSetting(b.key, "y", 10);
    WriteBrowserSetting(b.key, "mode", 0);
    {
        auto window = Open(b.Options({}));
        // A width and height below the minimum are replaced by 800 by 600. An x far to the right
        // of the monitor is pulled back so that the window ends at the monitor's right edge, while
        // y stays at 10.
        EXPECT_EQ(GetNativeWindowBounds(window->Handle()), (WindowBounds{monitor.right - 800, 10, 800, 600}));
        EXPECT_FALSE(window->ReportView());
    }
}

TEST(BsaBrowserRealData, ArchivesOfTheGamesToolsOpenAndDamagedOnesSayWhy)
{
    ORV_REQUIRE_REALDATA("archives/bsa-rs/tes4_xbox_write_test/in.bsa");
    const fs::path data = testing_support::RealDataDir();
    Browser b;
    {
        auto window = Open(b.Options({FromFsPath(data / "archives/bsa-rs/tes4_xbox_write_test/in.bsa")}));
        EXPECT_TRUE(b.reports.empty()) << WideToUtf8(WideText::FromWide(b.reports[0]));
        std::set<std::string> folders;
        // Every prefix of every folder record's name, lower-cased, is a folder the tree must show.
        // For a\b\c, end is first 1, then 3, then npos, which inserts a, a\b and a\b\c.
        for (const auto& f : window->Reader().FolderRecords())
            for (std::size_t end = f.name.find('\\'); ; end = f.name.find('\\', end + 1)) {
                folders.insert(LowerArchiveText(f.name.substr(0, end)));
                if (end == std::string::npos)
                    break;
            }
        std::set<std::string> shown;
        for (const auto& p : TreePaths(window->Tree()))
            shown.insert(LowerArchiveText(WideToCodePage(WideText::FromWide(p), 0)));
        EXPECT_EQ(shown, folders);
        std::size_t rows = 0;
        // Rows with a non-empty offset column are files. Added up over every folder in the tree,
        // they must equal the archive's file count.
        for (const auto& p : TreePaths(window->Tree())) {
            SelectTreePath(window->Tree(), p);
            for (int r = 0; r < ListViewGetItemCount(window->List()); ++r)
                rows += !ListViewGetItemText(window->List(), r, 1).View().empty();
        }
        EXPECT_EQ(rows, window->Reader().FileRecords().size());
    }
    std::vector<fs::path> refused;
    for (const auto& e : fs::directory_iterator(data / "archives/bsa-rs/tes4_invalid_test"))
        refused.push_back(e.path());
    refused.push_back(data / "testing-plugins/SkyrimSE/Data/Blank.bsa");
    // Each refused archive that is present on disk must give exactly one report.
    for (const fs::path& p : refused) {
        if (!fs::exists(p))
            continue;
        b.reports.clear();
        auto window = Open(b.Options({FromFsPath(p)}));
        EXPECT_EQ(b.reports.size(), 1u) << p.string();
    }
    const fs::path xmem = data / "archives/bsa-rs/tes4_xmem_test/xmem.bsa";
    b.reports.clear();
    // This archive opens without a report. Double-clicking the last row of its last folder gives
    // one report and starts nothing.
    auto window = Open(b.Options({FromFsPath(xmem)}));
    ASSERT_TRUE(b.reports.empty()) << WideToUtf8(WideText::FromWide(b.reports[0]));
    const auto paths = TreePaths(window->Tree());
    ASSERT_FALSE(paths.empty());
    SelectTreePath(window->Tree(), paths.back());
    const int row = int(Column(window->List(), 0).size()) - 1;
    DoubleClickRow(window->List(), row);
    EXPECT_EQ(b.reports.size(), 1u);
    EXPECT_TRUE(b.started.empty());
}

} // namespace

namespace {

std::wstring TextOf(HWND window)
{
    // The buffer starts zeroed, so a call that fails or times out gives an empty string.
    wchar_t text[1024] = {};
    // SMTO_ABORTIFHUNG and the five-second limit keep the test from waiting forever on another
    // process's window that has stopped responding.
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, LPARAM(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

TEST(MarluneProgram, QuotedArgumentsWithBlanksAndChineseOpenTheArchiveAndSelectTheEntry)
{
#ifndef ORV_MARLUNE_EXE
    GTEST_SKIP() << "no program";
#else
    TempDir dir;
    const fs::path archive = dir.Write("存档 with blanks/my archive 中文.bsa", WriteBsa(NestedEntries(), {104, 0x7}).bytes);
    fs::create_directories(dir.Path() / "temp");
    const std::wstring exe = testing_support::HostPath(ORV_MARLUNE_EXE).wstring();
    // The program, the archive path and the entry are each quoted, as a shell builds a command
    // line.
    std::wstring line = L"\"" + exe + L"\" \"" + archive.wstring() + L"\" \"meshes\\armor\\iron\\cuirass.nif\"";
    // The program's temporary folder is the scratch one.
    std::wstring environment = testing_support::EnvironmentWithTemp((dir.Path() / "temp").wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CREATE_UNICODE_ENVIRONMENT is needed because the environment block is wide text. line.data()
    // is passed because CreateProcessW may write into the command line buffer.
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                               environment.data(), nullptr, &startup, &process));
    HWND window = nullptr;
    const std::wstring edit = L"my archive 中文.bsa -> Meshes\\Armor\\Iron\\Cuirass.NIF";
    // The window is found by process id and title. The wait ends once the edit box names the
    // selected entry, which shows that the arguments were handled.
    EXPECT_TRUE(WaitFor([&] {
        if (!window)
            window = testing_support::FindProcessWindow(process.dwProcessId, L"Marlune");
        return window && TextOf(GetDlgItem(window, kBrowserEditId)) == edit;
    }));
    if (window) {
        EXPECT_EQ(TextOf(window), L"Marlune  >  " + archive.wstring());
        // Ten tree items: the root plus the nine folders of NestedEntries.
        EXPECT_EQ(SendMessageW(GetDlgItem(window, kBrowserTreeId), TVM_GETCOUNT, 0, 0), 10);
        // The mirror lies at temp\MLTEMP, then a folder named with the process id followed by
        // "-1", then the archive's name.
        const fs::path mirror = dir.Path() / "temp" / "MLTEMP" / (std::to_wstring(process.dwProcessId) + L"-1") /
                                L"my archive 中文.bsa";
        EXPECT_TRUE(fs::is_directory(mirror / "Meshes" / "Armor" / "Iron"));
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    // Closing the window must end the process within twenty seconds, and MLTEMP must be gone
    // afterwards.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_FALSE(fs::exists(dir.Path() / "temp" / "MLTEMP"));
    // The program uses the default settings key, so its placement is read from there once it has
    // closed.
    EXPECT_EQ(ReadBrowserPlacement(std::string(kBrowserSettingsKey), 0, 0).width >= 400, true);
#endif
}

// Started from the programs' folder as a user copies it, a double-clicked texture opens in
// the Glimra of that folder.
TEST(MarluneProgram, FromTheProgramFolderATextureOpensInGlimraBesideIt)
{
#ifndef ORV_SUITE_DIR
    GTEST_SKIP() << "no program folder";
#else
    ORV_SKIP_WHEN_HANDLE_READS_FAIL_UNDER_EMULATION();  // the row is found through Marlune's memory
    using namespace testing_support;
    TempDir dir;
    const fs::path suite = dir.Path() / "Orvane suite";
    // The whole program folder is copied, so the program finds its viewer beside itself.
    fs::copy(HostPath(ORV_SUITE_DIR), suite, fs::copy_options::recursive);
    std::vector<std::uint8_t> dds = Bytes("DDS ");
    dds.resize(128 + 64, 0);
    const fs::path archive = dir.Write("Data/Textures.bsa", WriteBsa({{"textures\\armor", "iron.dds", dds}}).bytes);
    fs::create_directories(dir.Path() / "temp");

    // ProgramWatch notes when the viewer at that path starts.
    ProgramWatch glimra(suite / "Glimra.exe");
    RemoteProcess marlune;
    ASSERT_TRUE(marlune.Start(suite / "Marlune.exe", L"\"" + archive.wstring() + L"\" \"textures\\armor\\iron.dds\"",
                              EnvironmentWithTemp((dir.Path() / "temp").wstring())));
    HWND window = marlune.WaitForWindow(L"Marlune", 20000);
    ASSERT_NE(window, nullptr);
    HWND list = nullptr;  // its controls come a moment after the window
    int row = -1;         // the texture, selected by the second argument
    ASSERT_TRUE(WaitFor([&] {
        list = GetDlgItem(window, kBrowserListId);
        // LVM_GETNEXTITEM from -1 with LVNI_SELECTED gives the first selected row, or -1 when
        // there is none. The wait ends once the second argument has selected the texture.
        return list && (row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED))) >= 0;
    }));
    // The row's rectangle is read from the other process, and a double click is posted at its
    // middle.
    const RECT r = RemoteListViewItemRect(list, row);
    PostDoubleClick(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_TRUE(glimra.WaitForStart());
    // The program must close with exit code 0.
    EXPECT_EQ(marlune.CloseAndWait(window), std::optional<DWORD>(0));
#endif
}

} // namespace

TEST(BsaBrowserWindow, FilesOfAFolderNamedEmptyOrDotAreListedAtTheRootAndOpenAndExport)
{
    // An empty folder name and "." both stand for the archive's root. Their files show in the
    // root's list after its sub-folders, and the tree holds only meshes.
    for (const char* rootName : {"", "."}) {
        Browser b;
        const auto fixture = WriteBsa({{rootName, "top.txt", Bytes("at the root"), false},
                                       {rootName, "second.nif", Bytes("Gamebryo File Format root mesh"), false},
                                       {"meshes", "a.nif", Bytes("Gamebryo File Format a"), false}},
                                      {104, 0x3});
        const fs::path out = b.dir.Path() / "out";
        fs::create_directories(out);
        BsaBrowserOptions options = b.Options({FromFsPath(b.Archive("root.bsa", fixture.bytes)), W(u"second.nif")});
        options.dialogs.chooseFolder = [&](HWND, const WideText&, const WideText&) { return FromFsPath(out); };
        auto window = Open(std::move(options));
        // The ternary guards the message against an empty reports vector, which is the case when
        // the test passes.
        EXPECT_TRUE(b.reports.empty()) << WideToUtf8(WideText::FromWide(b.reports.empty() ? L"" : b.reports[0]));
        EXPECT_EQ(TreePaths(window->Tree()), std::vector<std::wstring>{L"meshes"}) << "folder \"" << rootName << "\"";
        // The entry argument finds a root file at the root.
        EXPECT_EQ(TreeViewGetSelection(window->Tree()), TreeViewGetRoot(window->Tree()));
        EXPECT_EQ(Column(window->List(), 0), (std::vector<std::wstring>{L"meshes", L"top.txt", L"second.nif"}))
            << "folder \"" << rootName << "\"";
        // The selection mark is on second.nif, row 2, so the entry argument selected the root
        // file.
        EXPECT_EQ(ListViewGetSelectionMark(window->List()), 2);

        // A double click writes the file straight into the mirror folder and shows it.
        DoubleClickRow(window->List(), RowOf(window->List(), L"top.txt"));
        const fs::path mirrored = fs::path(window->MirrorFolder().WStr()) / "top.txt";
        EXPECT_EQ(ReadAll(mirrored), Bytes("at the root"));
        ASSERT_EQ(b.started.size(), 1u);
        EXPECT_NE(b.started[0].find(L"top.txt"), std::wstring::npos);

        // Both root files exported to a folder, bytes as stored.
        SelectRows(window->List(), {RowOf(window->List(), L"top.txt"), RowOf(window->List(), L"second.nif")});
        SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0);
        EXPECT_EQ(ReadAll(out / "top.txt"), Bytes("at the root"));
        EXPECT_EQ(ReadAll(out / "second.nif"), Bytes("Gamebryo File Format root mesh"));
    }
}

TEST(BsaBrowserWindow, BrowseStartsInTheShownArchivesFolderAndAFailedOpenKeepsIt)
{
    Browser b;
    const WideText first = FromFsPath(b.Archive("first.bsa", WriteBsa(NestedEntries()).bytes));
    const WideText broken = FromFsPath(b.Archive("broken.bsa", Bytes("no archive at all")));
    BsaBrowserOptions options = b.Options({first});
    std::vector<std::wstring> folders;
    // The open hook records the folder it starts in and answers with a file that is no archive.
    options.dialogs.openArchive = [&](HWND, const WideText& folder, const WideText&) {
        folders.push_back(folder.WStr());
        return broken;
    };
    auto window = Open(std::move(options));
    SendMessageW(window->Handle(), WM_COMMAND, MAKEWPARAM(kBrowserBrowseId, BN_CLICKED), 0);
    ASSERT_EQ(folders.size(), 1u);
    // With an archive shown, the dialog starts in that archive's folder.
    EXPECT_EQ(folders[0], b.dir.WPath("archives").WStr());
    // The broken choice is reported; the first archive stays shown, as it was.
    ASSERT_EQ(b.reports.size(), 1u);
    EXPECT_NE(b.reports[0].find(L"broken.bsa"), std::wstring::npos);
    EXPECT_EQ(TreeViewGetItemTextW(window->Tree(), TreeViewGetRoot(window->Tree()), false), W(u"first.bsa"));
    EXPECT_FALSE(TreePaths(window->Tree()).empty());
    wchar_t caption[512]{};
    GetWindowTextW(window->Handle(), caption, 512);
    EXPECT_NE(std::wstring(caption).find(L"first.bsa"), std::wstring::npos);
}

TEST(BsaBrowserWindow, MissingPathsAndFoldersSayWhatTheyAre)
{
    Browser b;
    // A folder whose name ends in .bsa must be reported as a folder, not treated as an archive.
    fs::create_directories(b.dir.Path() / "archives" / "a folder.bsa");
    struct Case {
        WideText path;
        const wchar_t* says;
    };
    const Case cases[] = {
        {b.dir.WPath("archives/none.bsa"), L"does not exist"},
        {b.dir.WPath("archives/a folder.bsa"), L"is a folder, not an archive file"},
        {WideConcat(b.dir.WPath("archives"), W(u"\\")), L"is a folder, not an archive file"},
    };
    for (const Case& c : cases) {
        b.reports.clear();
        auto window = Open(b.Options({c.path}));
        ASSERT_EQ(b.reports.size(), 1u);
        EXPECT_NE(b.reports[0].find(c.says), std::wstring::npos) << WideToUtf8(WideText::FromWide(b.reports[0]));
        // The report quotes the path as given and never mentions the mirror.
        EXPECT_NE(b.reports[0].find(c.path.WStr()), std::wstring::npos);
        EXPECT_EQ(b.reports[0].find(L"mirror"), std::wstring::npos);
    }
}

TEST(BsaBrowserWindow, ListViewRefillClearsTheRowFromThePathBox)
{
    Browser b;
    auto window = Open(b.Options({FromFsPath(b.Archive("a.bsa", WriteBsa(NestedEntries()).bytes))}));
    SelectTreePath(window->Tree(), L"sound\\fx");
    SelectRows(window->List(), {RowOf(window->List(), L"notes.txt")});
    EXPECT_EQ(GetControlTextWide(GetDlgItem(window->Handle(), kBrowserEditId)), W(u"a.bsa -> sound\\fx\\notes.txt"));
    // Switching the view refills the list, which drops the selected row, so the box names only the
    // folder.
    SendMessageW(window->Handle(), WM_COMMAND, kListViewCommand, 0);
    EXPECT_EQ(GetControlTextWide(GetDlgItem(window->Handle(), kBrowserEditId)), W(u"a.bsa -> sound\\fx"));
}

namespace {

// Reads the path box as a wide string for direct comparison with literals.
std::wstring EditText(const BsaBrowserWindow& window) { return GetControlTextWide(window.EditBox()).WStr(); }

} // namespace

// An archive whose files all sit at its root shows them at once, the root selected.
TEST(BsaBrowserWindow, ARootOnlyArchiveShowsItsFilesAtOpen)
{
    Browser b;
    const auto fixture = WriteBsa({{"", "a.txt", Bytes("a"), false}, {"", "b.nif", Bytes("Gamebryo File Format b"), false}});
    auto window = Open(b.Options({FromFsPath(b.Archive("flat.bsa", fixture.bytes))}));
    EXPECT_TRUE(b.reports.empty());
    EXPECT_EQ(TreeViewGetSelection(window->Tree()), TreeViewGetRoot(window->Tree()));
    EXPECT_EQ(Column(window->List(), 0), (std::vector<std::wstring>{L"a.txt", L"b.nif"}));
    // With no file selected, the box shows the archive's name and the arrow followed by an empty
    // path.
    EXPECT_EQ(EditText(*window), L"flat.bsa -> ");
}

TEST(BsaBrowserWindow, ThePathBoxFollowsTheTreeSelection)
{
    Browser b;
    auto window = Open(b.Options({FromFsPath(b.Archive("a.bsa", WriteBsa(NestedEntries()).bytes))}));
    SelectTreePath(window->Tree(), L"textures\\armor\\iron");
    SelectRows(window->List(), {RowOf(window->List(), L"cuirass.dds")});
    EXPECT_EQ(EditText(*window), L"a.bsa -> textures\\armor\\iron\\cuirass.dds");
    SelectTreePath(window->Tree(), L"Meshes");
    EXPECT_EQ(Column(window->List(), 0), (std::vector<std::wstring>{L"..", L"armor", L"clutter"}));
    EXPECT_EQ(EditText(*window), L"a.bsa -> Meshes");
    TreeViewSelectItem(window->Tree(), TreeViewGetRoot(window->Tree()));
    // Selecting the root leaves only the arrow after the archive's name.
    EXPECT_EQ(EditText(*window), L"a.bsa -> ");
}

// Clicks on one file and another, and the End key: the box names the file just selected,
// though the list moves its selection mark only after telling of the new selection.
TEST(BsaBrowserWindow, ThePathBoxNamesTheFileJustClicked)
{
    Browser b;
    auto window = Open(b.Options({FromFsPath(b.Archive("a.bsa", WriteBsa(NestedEntries()).bytes))}));
    SelectTreePath(window->Tree(), L"sound\\fx");
    ASSERT_EQ(Column(window->List(), 0), (std::vector<std::wstring>{L"..", L"hit.wav", L"notes.txt"}));
    ClickRow(window->List(), 2);
    EXPECT_EQ(EditText(*window), L"a.bsa -> sound\\fx\\notes.txt");
    ClickRow(window->List(), 1);
    EXPECT_EQ(EditText(*window), L"a.bsa -> sound\\fx\\hit.wav");
    // End moves to the last row, notes.txt, and the box follows it.
    PressKey(window->List(), VK_END);
    EXPECT_EQ(EditText(*window), L"a.bsa -> sound\\fx\\notes.txt");
}

namespace {

// A real left click (SendInput) at the middle of the row's label, with Shift held when asked,
// as a user makes it; done tells that the list took it. Windows of tests running beside this
// one take the front now and then: the click is made again (after the window is brought back)
// until done holds, a few times at most. False when it never did.
bool RealClickRow(const BsaBrowserWindow& window, int row, bool shift, const std::function<bool()>& done)
{
    HWND list = window.List();
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A window of another test may have taken the front, so this one is brought back before
        // each attempt.
        SetForegroundWindow(window.Handle());
        ListViewEnsureVisible(list, row, false);
        // A 50 ms pump with a condition that never holds lets the scroll and the activation
        // settle.
        testing_support::PumpUntil([] { return false; }, 50);
        RECT rect{};
        rect.left = LVIR_LABEL;
        // No rectangle means the row does not exist, and no further attempt would help.
        if (!SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), LPARAM(&rect)))
            return false;
        POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(list, &at);
        // When another window covers the point, the click would go to it, so the attempt is
        // skipped.
        if (WindowFromPoint(at) != list)
            continue;
        std::vector<INPUT> inputs = testing_support::ClickInputs(at, shift ? std::vector<WORD>{VK_SHIFT} : std::vector<WORD>{});
        // SendInput returns how many events it inserted; fewer than asked means the input was
        // blocked, so the attempt is made again.
        if (SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
            continue;
        if (testing_support::PumpUntil(done, 5000)) {
            // Past the double-click time: the next click on the list is a click of its own.
            testing_support::PumpUntil([] { return false; }, GetDoubleClickTime() + 50);
            return true;
        }
    }
    return false;
}

} // namespace

// Real clicks: a Shift+click range keeps its first file in the box (the range's anchor), and
// a plain click after it, inside the range or outside, leaves one file selected, which the box
// names and an export takes.
TEST(BsaBrowserRealMouse, APlainClickAfterARangeNamesTheOneFileSelected)
{
    Browser b;
    const auto fixture = WriteBsa({{"f", "a.txt", Bytes("a"), false},
                                   {"f", "b.txt", Bytes("b"), false},
                                   {"f", "c.txt", Bytes("c"), false},
                                   {"f", "d.txt", Bytes("d"), false}});
    auto window = Open(b.Options({FromFsPath(b.Archive("r.bsa", fixture.bytes))}));
    SendMessageW(window->Handle(), WM_COMMAND, kListViewCommand, 0);  // rows one under another
    ASSERT_TRUE(window->ReportView());
    SelectTreePath(window->Tree(), L"f");
    ASSERT_EQ(Column(window->List(), 0), (std::vector<std::wstring>{L"..", L"a.txt", L"b.txt", L"c.txt", L"d.txt"}));
    struct Step {
        int row;
        bool shift;
        std::vector<int> selected;
        const wchar_t* box;
    } const steps[] = {
        {1, false, {1}, L"r.bsa -> f\\a.txt"},
        {3, true, {1, 2, 3}, L"r.bsa -> f\\a.txt"},
        {2, false, {2}, L"r.bsa -> f\\b.txt"},  // inside the range
        {4, true, {2, 3, 4}, L"r.bsa -> f\\b.txt"},
        {1, false, {1}, L"r.bsa -> f\\a.txt"},  // outside it
        {4, true, {1, 2, 3, 4}, L"r.bsa -> f\\a.txt"},
        {4, false, {4}, L"r.bsa -> f\\d.txt"},  // the range's last row
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.row) + (step.shift ? " with Shift" : ""));
        // The condition waits for this step's exact selection, and the message prints how many
        // rows were selected when it never came.
        ASSERT_TRUE(RealClickRow(*window, step.row, step.shift,
                                 [&] { return window->SelectedListItems() == step.selected; }))
            << "selected: " << window->SelectedListItems().size();
        EXPECT_EQ(EditText(*window), step.box);
    }
}

// The second argument with either separator and any case, a folder, or nothing of the archive.
TEST(BsaBrowserWindow, ArgumentTwoTakesEitherSeparatorNamesFoldersAndSaysWhenItMisses)
{
    Browser b;
    const WideText path = FromFsPath(b.Archive("args.bsa", WriteBsa(NestedEntries()).bytes));
    struct Case {
        const char16_t* argument;
        const char16_t* folder;
        const wchar_t* selectedRow;  // nullptr: no row selected
        bool reported;
    };
    // Slashes and backslashes mix freely and case is ignored. A folder path selects that folder
    // with no row. A missing file or folder leaves the root shown with nothing selected and gives
    // one report.
    const Case cases[] = {
        {u"meshes/armor/iron/CUIRASS.nif", u"Meshes\\Armor\\Iron", L"Cuirass.NIF", false},
        {u"Sound\\FX/notes.TXT", u"sound\\fx", L"notes.txt", false},
        {u"TEXTURES/armor", u"textures\\armor", nullptr, false},
        {u"sound\\fx\\none.wav", u"", nullptr, true},
        {u"nowhere/at all", u"", nullptr, true},
    };
    for (const Case& c : cases) {
        b.reports.clear();
        auto window = Open(b.Options({path, W(c.argument)}));
        const std::string shown = WideToUtf8(W(c.argument));
        EXPECT_EQ(window->CurrentFolder(), W(c.folder)) << shown;
        const auto selected = window->SelectedListItems();
        if (c.selectedRow) {
            ASSERT_EQ(selected.size(), 1u) << shown;
            EXPECT_EQ(ListViewGetItemText(window->List(), selected[0], 0).WStr(), c.selectedRow);
        } else {
            EXPECT_TRUE(selected.empty()) << shown;
        }
        if (c.reported) {
            ASSERT_EQ(b.reports.size(), 1u) << shown;
            // The report quotes the argument exactly as given.
            EXPECT_EQ(b.reports[0], L"The archive holds no file or folder \"" + W(c.argument).WStr() + L"\".");
        } else {
            EXPECT_TRUE(b.reports.empty()) << shown;
        }
    }
}

// Folders that cannot be mirrored ("..", a drive, a name starting at the root) are neither
// tree items nor rows, and all are counted in the one message.
TEST(BsaBrowserWindow, HiddenFoldersAreNeitherItemsNorRowsAndAreCountedAlike)
{
    Browser b;
    const auto fixture = WriteBsa({{"..", "up.txt", Bytes("up"), false},
                                   {"z:", "drive.txt", Bytes("drive"), false},
                                   {"\\rooted", "r.txt", Bytes("rooted"), false},
                                   {"safe", "good.txt", Bytes("good"), false}});
    auto window = Open(b.Options({FromFsPath(b.Archive("hidden.bsa", fixture.bytes))}));
    ASSERT_EQ(b.reports.size(), 1u);
    // rfind at position 0 checks that the report begins with the count.
    EXPECT_EQ(b.reports[0].rfind(L"3 folder(s)", 0), 0u) << WideToUtf8(WideText::FromWide(b.reports[0]));
    EXPECT_EQ(TreePaths(window->Tree()), std::vector<std::wstring>{L"safe"});
    // The root's list holds only the folder that can be mirrored.
    EXPECT_EQ(Column(window->List(), 0), std::vector<std::wstring>{L"safe"});
}

// Two files that would be written under one name: the first is written, the second reported.
TEST(BsaBrowserWindow, AFolderExportReportsASecondFileOfTheSameName)
{
    Browser b;
    const fs::path out = b.dir.Path() / "out";
    fs::create_directories(out);
    // x.txt and X.TXT differ only in case, so they are one name in the Windows export folder.
    const auto fixture = WriteBsa({{"a", "x.txt", Bytes("first"), false}, {"a", "X.TXT", Bytes("second"), false}});
    BsaBrowserOptions options = b.Options({FromFsPath(b.Archive("twice.bsa", fixture.bytes))});
    options.dialogs.chooseFolder = [&](HWND, const WideText&, const WideText&) { return FromFsPath(out); };
    auto window = Open(std::move(options));
    SelectTreePath(window->Tree(), L"a");
    SelectRows(window->List(), {1, 2});
    SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0);
    EXPECT_EQ(ReadAll(out / "x.txt"), Bytes("first"));
    ASSERT_EQ(b.reports.size(), 1u);
    // One file is counted, and the same report names the second entry and why it was not written.
    EXPECT_NE(b.reports[0].find(L"1 file(s) were exported to " + out.wstring()), std::wstring::npos);
    EXPECT_NE(b.reports[0].find(L"entry \"a\\X.TXT\": another entry was already written under its name"),
              std::wstring::npos)
        << WideToUtf8(WideText::FromWide(b.reports[0]));
}

// The system's dialogs come up in the archive's folder, though the folder above it was not
// read since it last changed: the save dialog of one row with the row's name, the folder
// picker of several rows with the folder selected, and OK as offered exports there.
TEST(BsaBrowserWindow, TheRealExportDialogsOpenInTheArchivesFolder)
{
    Browser b;
    const auto entries = NestedEntries();
    BsaBrowserOptions options = b.Options({FromFsPath(b.Archive("real dialogs.bsa", WriteBsa(entries).bytes))});
    auto window = Open(std::move(options));
    SelectTreePath(window->Tree(), L"Meshes\\Armor\\Iron");
    ASSERT_TRUE(MakeLastAccessOld(b.dir.Path().wstring()));
    {
        // The answerer presses Cancel, and it records the folder the dialog opened in and the name
        // it proposed.
        SystemDialogAnswerer cancel(false);
        SelectRows(window->List(), {RowOf(window->List(), L"Cuirass.NIF")});
        SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0);
        ASSERT_EQ(SystemDialogAnswerer::shown.size(), 1u);
        EXPECT_EQ(_wcsicmp(SystemDialogAnswerer::shown[0].folder.c_str(), b.dir.WPath("archives").WStr().c_str()), 0)
            << WideToUtf8(WideText::FromWide(SystemDialogAnswerer::shown[0].folder));
        EXPECT_EQ(SystemDialogAnswerer::shown[0].name, L"Cuirass.NIF");
    }
    ASSERT_TRUE(MakeLastAccessOld(b.dir.Path().wstring()));
    // This answerer presses OK, so the folder chooser's choice is used.
    SystemDialogAnswerer ok;
    SelectRows(window->List(), {1, 2});
    SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0);
    ASSERT_EQ(SystemDialogAnswerer::shown.size(), 1u);
    const auto& selected = SystemDialogAnswerer::shown[0].selectedItem;
    ASSERT_GE(selected.size(), 2u);
    // The first two entries of the selected item are archives and the scratch root's name, so the
    // archives folder is the selected item.
    EXPECT_EQ(selected[0], L"archives");
    EXPECT_EQ(selected[1], b.dir.Path().filename().wstring());
    EXPECT_EQ(ReadAll(b.dir.Path() / "archives" / "Cuirass.NIF"), entries[0].data);
    EXPECT_EQ(ReadAll(b.dir.Path() / "archives" / "boots.nif"), entries[1].data);
}

// The folder picker opens in the archive's folder, then in the folder last exported to.
TEST(BsaBrowserWindow, TheExportFolderPickerStartsBesideTheArchiveThenAtTheLastExport)
{
    Browser b;
    const fs::path out = b.dir.Path() / "out";
    fs::create_directories(out);
    std::vector<std::wstring> starts;
    BsaBrowserOptions options = b.Options({FromFsPath(b.Archive("pick.bsa", WriteBsa(NestedEntries()).bytes))});
    options.dialogs.chooseFolder = [&](HWND, const WideText&, const WideText& initial) {
        starts.push_back(initial.WStr());
        return FromFsPath(out);
    };
    auto window = Open(std::move(options));
    SelectTreePath(window->Tree(), L"sound\\fx");
    // The same rows are exported twice. The first picker starts beside the archive, and the second
    // starts in the folder the first export chose.
    for (int round = 0; round < 2; ++round) {
        SelectRows(window->List(), {1, 2});
        SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0);
    }
    EXPECT_EQ(starts, (std::vector<std::wstring>{b.dir.WPath("archives").WStr(), out.wstring()}));
    EXPECT_EQ(ReadAll(out / "notes.txt"), Bytes("read me"));
}

// With another program's window beside Marlune, its open dialog, export dialog, folder chooser
// and message box, each closed every way a person closes it, give the front back to Marlune
// with the keys in the tree or list that had them: a Down key typed then moves its selection.
TEST(BsaBrowserWindow, ClosedDialogsGiveTheFrontAndTheKeyboardBackToTheTreeOrList)
{
    Browser b;
    const WideText archive = FromFsPath(b.Archive("keys.bsa", WriteBsa(NestedEntries()).bytes));
    BsaBrowserOptions options = b.Options({archive});
    options.dialogs.report = nullptr;  // the system's message boxes
    auto window = Open(std::move(options));
    if (!window->ReportView())
        window->OnListViewMenu();  // rows one below the other: Down moves one row
    testing_support::OtherProgramBeside other;
    // Another program's window, 700 by 560, stands beside this one and competes for the front.
    ASSERT_TRUE(other.Start(ORV_OTHER_PROGRAM_EXE, 700, 560));
    HWND tree = window->Tree();
    HWND list = window->List();
    using testing_support::kEveryClosing;
    // Each entry names a dialog, the control that must hold the keys afterwards, the ways of
    // closing it, the preparation, and how the dialog is opened.
    const std::vector<testing_support::DialogOpening> dialogs = {
        // OK opens the offered archive again.
        {.name = "the open dialog", .control = tree, .ways = kEveryClosing,
         .prepare = [&] { TreeViewSelectItem(tree, TreeViewGetRoot(tree)); },
         .open = [&] { SendMessageW(window->Handle(), WM_COMMAND, MAKEWPARAM(kBrowserBrowseId, BN_CLICKED), 0); }},
        {.name = "the export dialog of one row", .control = list, .ways = kEveryClosing,
         .prepare =
             [&] {
                 SelectTreePath(tree, L"Meshes\\Armor\\Iron");
                 testing_support::FocusRow(list, 1);
             },
         .open = [&] { SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0); }},
        {.name = "the folder chooser of two rows", .control = list, .ways = kEveryClosing,
         .prepare =
             [&] {
                 SelectTreePath(tree, L"Meshes\\Armor\\Iron");
                 testing_support::FocusRow(list, 1, {2});
             },
         .open = [&] { SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0); },
         .reportAfterOk = true},
        {.name = "a message box", .control = tree, .ways = testing_support::kOkBoxClosings,
         .prepare = [&] { SelectTreePath(tree, L"Meshes"); },
         .open = [&] { window->OpenArchive(b.dir.WPath("archives/missing.bsa")); }},
    };
    // An empty string means that every dialog, closed every way, gave the front and the keyboard
    // back.
    EXPECT_EQ(testing_support::FaultsOfClosings(window->Handle(), dialogs, other), "");
}

// Letters typed on the list select the next row that begins with them (case ignored), from
// the row after the focused one round to the start; letters typed quickly one after another
// make one word searched from the focused row.
TEST(BsaBrowserWindow, TypedLettersSelectTheNextRowThatBeginsWithThem)
{
    Browser b;
    const auto fixture = WriteBsa({{"docs", "apple.txt", Bytes("a"), false},
                                   {"docs", "Banana.nif", Bytes("Gamebryo File Format b"), false},
                                   {"docs", "berry.dds", Bytes("DDS b"), false},
                                   {"docs", "cherry.txt", Bytes("c"), false},
                                   {"docs", "bench.txt", Bytes("b"), false},
                                   {"docs", WideToCodePage(W(u"\u00C9clair.txt"), 0), Bytes("e"), false}});
    auto window = Open(b.Options({FromFsPath(b.Archive("t.bsa", fixture.bytes))}));
    SelectTreePath(window->Tree(), L"docs");
    const HWND list = window->List();
    ASSERT_EQ(Column(list, 0),
              (std::vector<std::wstring>{L"..", L"apple.txt", L"Banana.nif", L"berry.dds", L"cherry.txt", L"bench.txt",
                                         L"\u00C9clair.txt"}));
    // Starting ten seconds in the past lets the first call of type proceed without waiting.
    DWORD typedAt = GetTickCount() - 10000;
    // Each text typed at once, after the list's key delay (under a second) has passed since
    // the one before: the list takes letters within it as one word.
    const auto type = [&](std::wstring_view text) {
        // Waits until more than a second has passed since the last typing, so the list starts a
        // new search word.
        WaitFor([&] { return GetTickCount() - typedAt > 1000; }, 5000);
        for (wchar_t c : text)
            SendMessageW(list, WM_CHAR, c, 1);
        typedAt = GetTickCount();
        PumpMessages();
    };
    const auto selected = [&] {
        const std::vector<int> rows = window->SelectedListItems();
        // Anything other than exactly one selected row is shown as the number of rows.
        return rows.size() == 1 ? ListViewGetItemText(list, rows[0], 0).WStr() : L"(" + std::to_wstring(rows.size()) + L" rows)";
    };
    struct Case {
        std::wstring_view typed;
        std::wstring_view row;
    } const cases[] = {
        {L"b", L"Banana.nif"},  // nothing focused: from the first row, case ignored
        {L"ben", L"bench.txt"}, // "b" moves to berry, "be" and "ben" search from it
        {L"b", L"Banana.nif"},  // none after the focused one: round to the start
        {L"b", L"berry.dds"},   // from the row after the focused one
        {L"Z", L"berry.dds"},   // no row begins so: the selection stays
        {L"CH", L"cherry.txt"},
        {L"bb", L"bench.txt"},  // the first "b" moves on, no row begins with "bb"
        {L"\u00E9", L"\u00C9clair.txt"},  // beyond ASCII the case is ignored too (wine's own list did not)
        {L"A", L"apple.txt"},
        {L".", L".."},
    };
    for (const Case& c : cases) {
        type(c.typed);
        EXPECT_EQ(selected(), c.row) << std::string(c.typed.begin(), c.typed.end());
    }
    // ".." is not a file, yet the box shows the folder followed by "\..".
    EXPECT_EQ(EditText(*window), L"t.bsa -> docs\\..");
    type(L"a");
    EXPECT_EQ(EditText(*window), L"t.bsa -> docs\\apple.txt");
}

// Shift and Ctrl clicks: the range and the added rows are selected, the box keeps naming the
// row the range started from, and a folder export writes every selected file.
TEST(BsaBrowserWindow, ShiftAndCtrlClicksSelectRangesAndThePathBoxKeepsTheirFirstRow)
{
    Browser b;
    const fs::path out = b.dir.Path() / "out";
    fs::create_directories(out);
    BsaBrowserOptions options = b.Options({FromFsPath(b.Archive("r.bsa", WriteBsa(NestedEntries()).bytes))});
    options.dialogs.chooseFolder = [&](HWND, const WideText&, const WideText&) { return FromFsPath(out); };
    auto window = Open(std::move(options));
    SelectTreePath(window->Tree(), L"Meshes\\Armor\\Iron");
    const HWND list = window->List();
    ASSERT_EQ(Column(list, 0), (std::vector<std::wstring>{L"..", L"Cuirass.NIF", L"boots.nif"}));
    ClickRow(list, 1);
    ClickRow(list, 2, MK_SHIFT);
    EXPECT_EQ(window->SelectedListItems(), (std::vector<int>{1, 2}));
    EXPECT_EQ(EditText(*window), L"r.bsa -> Meshes\\Armor\\Iron\\Cuirass.NIF");
    // A plain click on row 2 makes it the anchor. Shift on row 0 then selects rows 0 to 2, and the
    // box stays on boots.nif.
    ClickRow(list, 2);
    ClickRow(list, 0, MK_SHIFT);
    EXPECT_EQ(window->SelectedListItems(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(EditText(*window), L"r.bsa -> Meshes\\Armor\\Iron\\boots.nif");
    // Ctrl takes row 1 out of the selection and leaves the others.
    ClickRow(list, 1, MK_CONTROL);
    EXPECT_EQ(window->SelectedListItems(), (std::vector<int>{0, 2}));
    // Only ".." and boots.nif are selected, so only boots.nif is written.
    SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0);
    EXPECT_EQ(ReadAll(out / "boots.nif"), Bytes("Gamebryo File Format boots"));
    EXPECT_FALSE(fs::exists(out / "Cuirass.NIF"));
    // Row -1 selects every row without a click.
    ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(window->SelectedListItems(), (std::vector<int>{0, 1, 2}));
    SendMessageW(window->Handle(), WM_COMMAND, kExportFileCommand, 0);
    EXPECT_EQ(ReadAll(out / "Cuirass.NIF"), Bytes("Gamebryo File Format cuirass"));
}
