// Kestrin's real window in the test process, driven by its messages; dialogs, the shell and
// message boxes are answered through the window's seams.
#include "Ba2BrowserWindow.h"
#include "Ba2BrowserText.h"

#include "core/testing/DialogClosing.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"
#include "core/text/CodePage.h"
#include "core/files/FileIo.h"
#include "core/ui/ListView.h"
#include "core/ui/WindowCalls.h"
#include "core/ui/TreeView.h"
#include "gamedata/testing/ArchiveWriter.h"
#include "gamedata/testing/RealArchiveFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using testing_support::MakeLastAccessOld;
using testing_support::PumpMessages;
using testing_support::SystemDialogAnswerer;
using testing_support::TempDir;
namespace fs = std::filesystem;

std::vector<std::uint8_t> Data(std::string_view text) { return {text.begin(), text.end()}; }

// What the window asked of the person and of the shell.
struct Answers {
    // An empty value stands for a cancelled dialog; the export tests that cancel set it back to
    // empty.
    WideText folder;                    // the export root chosen in the folder dialog
    std::optional<WideText> savePath;   // the save dialog's answer; cancelled when absent
    WideText offeredName;               // the name the save dialog offered
    // The title of the most recent folder dialog, so a test can check which language it was asked
    // in.
    WideText folderTitle;
    std::vector<WideText> folderStarts; // where each folder dialog opened
    std::vector<WideText> opened;       // targets given to the shell
    bool shellStarts = true;            // whether the shell finds a program
    std::optional<WideText> openChoice; // the open dialog's answer; cancelled when absent
    std::wstring openFolder, openFilter;  // what the open dialog was given
    std::wstring saveFolder;              // where the save dialog opened
    // Every text shown in a message box, in the order shown; the tests count them to check that
    // each action ends with exactly one report.
    std::vector<std::u16string> messages;
};

// Every lambda captures the Answers by reference, so it must outlive the window. The fixture keeps
// it as a member for that reason.
Ba2BrowserSeams SeamsOf(Answers& a)
{
    return {
        .chooseFolder =
            [&a](const WideText& title, const WideText& initialFolder, HWND) {
                // Records the title and start folder before answering. The returned a.folder is
                // the chosen root, and an empty one reads as a cancel.
                a.folderTitle = title;
                a.folderStarts.push_back(initialFolder);
                return a.folder;
            },
        .showOpen =
            [&a](FileDialog& dialog, HWND) {
                // Records what the window gave the dialog before deciding, so a cancelled open can
                // still be checked for its folder and filter.
                a.openFolder = dialog.InitialFolder();
                a.openFilter = dialog.PackedFilter();
                if (!a.openChoice)
                    return false;
                // Puts the answer into the dialog as its file name, so the window reads it back as
                // if a person had picked that file.
                dialog.Setup(W(u""), W(u""), 0, W(u""), *a.openChoice, W(u""), 0);
                return true;
            },
        .showSave =
            [&a](FileDialog& dialog, HWND) {
                // Records the offered name and folder first, so a cancelled save can still be
                // checked for where it would have opened.
                a.offeredName = dialog.FileName();
                a.saveFolder = dialog.InitialFolder();
                if (!a.savePath)
                    return false;
                // Writes the chosen path where FileName() reads it, the same slot that offeredName
                // was taken from.
                dialog.Setup(W(u""), W(u""), 0, W(u""), *a.savePath, W(u""), 0);
                return true;
            },
        .openWithShell =
            [&a](HWND, const WideText& target) {
                // Records the target whether or not a program starts. Returning false makes the
                // window report that no program could be started.
                a.opened.push_back(target);
                return a.shellStarts;
            },
        .showMessage = [&a](HWND, const WideText& text) { a.messages.push_back(text.Str()); },
    };
}

// The command line starts with a program name because the window expects the program path first.
// Code page 1252 is the default; passing 936 gives the Chinese texts, as the language tests show.
std::unique_ptr<Ba2BrowserWindow> Open(Answers& answers, std::u16string_view arguments,
                                       std::optional<std::uint32_t> codePage = 1252)
{
    auto browser = Ba2BrowserWindow::Create(
        {.commandLine = WideText(u"Kestrin.exe " + std::u16string(arguments)), .codePage = codePage,
         .seams = SeamsOf(answers)});
    // Without this pump the two posted messages are never handled, so the list would still be
    // empty and the caption unset when the test looks.
    PumpMessages();  // the layout and the start archive
    return browser;
}

// The quotes keep a path that contains spaces as one argument of the command line.
std::u16string Quoted(const WideText& path) { return u"\"" + path.Str() + u"\""; }

// The list is owner-data, so this text comes from the window's answer to the list's display-info
// request, not from stored items.
std::u16string Cell(HWND list, int row, int column) { return ListViewGetItemText(list, row, column).Str(); }

// Every item as indented text with " #n" for a file of entry n, in tree order.
void TreeLines(HWND tree, HTREEITEM parent, const std::u16string& indent, std::vector<std::u16string>& out)
{
    // A param of 0 marks a folder. A file's param is its entry's row plus one, so x.dds in row 0
    // prints as #1 and top.txt in row 3 as #4.
    for (HTREEITEM item = TreeViewGetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) {
        const auto entry = TreeViewGetItemParam(tree, item);
        std::u16string line = indent + TreeViewGetItemTextW(tree, item, true).Str();
        if (entry)
            line += u" #" + Int64ToDecimalWide(std::uint64_t(entry), false, 0, false, true).Str();
        out.push_back(line);
        // Each level adds two spaces, which is the indentation the expected vectors are written
        // with.
        TreeLines(tree, item, indent + u"  ", out);
    }
}

// Searches depth first and matches on text alone, so with two ".." folders the first call finds
// the top-level one. A test reaches the inner one through its child.
HTREEITEM FindTreeItem(HWND tree, HTREEITEM parent, std::u16string_view text)
{
    for (HTREEITEM item = TreeViewGetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) {
        if (TreeViewGetItemTextW(tree, item, true).Str() == text)
            return item;
        if (HTREEITEM found = FindTreeItem(tree, item, text))
            return found;
    }
    return nullptr;
}

// Asks by command id, not by button position. The 256-character buffer bounds what can be read
// back.
std::u16string ButtonText(HWND toolbar, int id)
{
    wchar_t text[256] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 256;
    SendMessageW(toolbar, TB_GETBUTTONINFOW, id, reinterpret_cast<LPARAM>(&info));
    return WideText::FromWide(text).Str();
}

// TB_ISBUTTONHIDDEN returns nonzero for a hidden button, so the counter's state after an export
// can be checked.
bool ButtonHidden(HWND toolbar, int id) { return SendMessageW(toolbar, TB_ISBUTTONHIDDEN, id, 0) != 0; }

std::u16string ColumnTitle(HWND list, int column)
{
    wchar_t text[256] = {};
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = 256;
    SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
    return WideText::FromWide(text).Str();
}

// EM_GETCUEBANNER takes the buffer in wParam and its length in lParam, the reverse of most text
// messages.
std::u16string CueBanner(HWND edit)
{
    wchar_t text[256] = {};
    SendMessageW(edit, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(text), 256);
    return WideText::FromWide(text).Str();
}

// Keeps only regular files, relative to the root with "/" separators, and sorted. Expected lists
// can then be written sorted, for example "top.txt" before the UTF-8 "中文/名.txt", whose lead bytes
// sort after ASCII.
std::vector<std::string> FilesUnder(const fs::path& root)
{
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file())
            files.push_back(fs::relative(e.path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// General entries of every kind the views must handle: case-merged folders, a top-level
// file, a UTF-8 Chinese name, "/" separators and names that would leave any folder.
const std::vector<Ba2GeneralEntry> kMixedEntries = {
    {"a\\b\\x.dds", Data("x")},
    {"A\\B\\y.dds", Data("yy")},
    {"a\\c\\z.nif", Data("zzz")},
    {"top.txt", Data("top")},
    {"\xE4\xB8\xAD\xE6\x96\x87\\\xE5\x90\x8D.txt", Data("chinese")},
    {"d/e.txt", Data("slash")},
    {"..\\..\\evil.txt", Data("evil")},
    {"C:\\evil2.txt", Data("evil2")},
};

class Ba2BrowserWindowTest : public ::testing::Test {
protected:
    // Each archive is written into the test's own temporary folder, and its wide path comes back
    // for the command line.
    WideText WriteArchive(std::string_view name, const std::vector<std::uint8_t>& bytes)
    {
        dir_.Write(name, bytes);
        return dir_.WPath(name);
    }
    WideText MixedArchive() { return WriteArchive("mixed.ba2", WriteBa2General(kMixedEntries).bytes); }
    // n small text entries in folders, "f<k>\e<n>.txt".
    WideText ManyEntries(int n)
    {
        std::vector<Ba2GeneralEntry> entries;
        for (int i = 1; i <= n; ++i)
            entries.push_back({"f" + std::to_string(i % 3) + "\\e" + std::to_string(i) + ".txt", Data(std::to_string(i))});
        return WriteArchive("many.ba2", WriteBa2General(entries).bytes);
    }
    // Sets the answer of the next folder dialog to out. A test that exports without calling this
    // gets an empty answer, which the window takes as a cancel.
    fs::path ExportRoot()
    {
        const fs::path root = dir_.Path() / "out";
        fs::create_directories(root);
        answers_.folder = dir_.WPath("out");
        return root;
    }

    TempDir dir_;
    Answers answers_;
};

// "A\b\X.DDS" differs from row 0's "a\b\x.dds" only in case, and from row 1 "A\B\y.dds" in its
// file name, so exactly row 0 must be selected.
TEST_F(Ba2BrowserWindowTest, ListCellsComeFromTheOwnerAndArgumentTwoSelectsIgnoringCase)
{
    const WideText archive = MixedArchive();
    auto browser = Open(answers_, Quoted(archive) + u" \"A\\b\\X.DDS\"");
    ASSERT_TRUE(browser);
    HWND list = browser->List();
    EXPECT_EQ(GetControlTextWide(browser->Handle()), WideConcat(W(u"Kestrin - "), archive));
    ASSERT_EQ(ListViewGetItemCount(list), int(kMixedEntries.size()));
    EXPECT_EQ(Cell(list, 0, 0), u"a\\b\\x.dds");
    EXPECT_EQ(Cell(list, 4, 0), u"中文\\名.txt");
    // Column 4 counts from one, so row 3 shows 4. Column 1 is checked only for its length.
    EXPECT_EQ(Cell(list, 3, 4), u"4");
    EXPECT_EQ(Cell(list, 3, 1).size(), 8u);
    EXPECT_EQ(Cell(list, 3, 2), u"");  // GNRL: no type or size
    EXPECT_EQ(Cell(list, 3, 3), u"");
    EXPECT_EQ(ListView_GetSelectedCount(list), 1u);
    EXPECT_TRUE(ListView_GetItemState(list, 0, LVIS_SELECTED));
    // A start entry that is found is selected without any message.
    EXPECT_TRUE(answers_.messages.empty());
}

TEST_F(Ba2BrowserWindowTest, TheLinkButtonOpensTheForumPage)
{
    auto browser = Open(answers_, u"");
    ASSERT_TRUE(browser);
    NMMOUSE click{};
    // Sent as the toolbar would send a click, so the link goes through the window's notification
    // handling. The address goes to the shell seam, which only records it.
    click.hdr = {browser->Toolbar(), UINT_PTR(GetDlgCtrlID(browser->Toolbar())), UINT(NM_CLICK)};
    click.dwItemSpec = kCommandLink;
    SendMessageW(browser->Handle(), WM_NOTIFY, click.hdr.idFrom, LPARAM(&click));
    ASSERT_EQ(answers_.opened.size(), 1u);
    EXPECT_EQ(answers_.opened[0].View(), u"https://example.org/orvane/forum");
}

// Height 2048 and width 1024 show as "2048*1024", height first. The format shows as its number.
TEST_F(Ba2BrowserWindowTest, TexturesShowFormatAndHeightByWidth)
{
    Ba2TextureEntry texture;
    texture.name = "textures\\big.dds";
    texture.height = 2048;
    texture.width = 1024;
    texture.format = 71;
    texture.chunks = {std::vector<std::uint8_t>(16, 0x11)};
    const WideText archive = WriteArchive("tex.ba2", WriteBa2Textures({texture}).bytes);
    auto browser = Open(answers_, Quoted(archive));
    EXPECT_EQ(Cell(browser->List(), 0, 2), u"71");
    EXPECT_EQ(Cell(browser->List(), 0, 3), u"2048*1024");
}

// Folders come before files at each level, so "top.txt" is last. Folders keep the order of their
// first entry rather than an alphabetical one, and "A\B" merges into the first spelling, "a\b".
TEST_F(Ba2BrowserWindowTest, TreeHasFoldersFirstCaseMergedAndShowsPathsInThePathBox)
{
    auto browser = Open(answers_, Quoted(MixedArchive()));
    browser->OnToolbarCommand(kCommandTreeView);
    EXPECT_TRUE(IsWindowVisible(browser->Tree()));
    EXPECT_FALSE(IsWindowVisible(browser->List()));
    std::vector<std::u16string> lines;
    TreeLines(browser->Tree(), TVI_ROOT, u"", lines);
    // "d/e.txt" is split at "/" like "\". "..\..\evil.txt" and "C:\evil2.txt" become plain folder
    // items named ".." and "C:".
    const std::vector<std::u16string> expected = {
        u"a", u"  b", u"    x.dds #1", u"    y.dds #2", u"  c", u"    z.nif #3", u"中文", u"  名.txt #5",
        u"d", u"  e.txt #6", u"..", u"  ..", u"    evil.txt #7", u"C:", u"  evil2.txt #8", u"top.txt #4"};
    EXPECT_EQ(lines, expected);
    HTREEITEM y = FindTreeItem(browser->Tree(), TVI_ROOT, u"y.dds");
    TreeViewSelectItem(browser->Tree(), y);
    PumpMessages();
    // The path box shows the entry's stored path with "\" separators, not the tree's text for the
    // item.
    EXPECT_EQ(GetControlTextWide(browser->PathBox()).Str(), u"a\\b\\y.dds");
}

// Eight items: the six top-level items (a, 中文, d, .., C:, top.txt) and the b and c inside the
// opened "a". Opening "d" adds e.txt, making nine.
TEST_F(Ba2BrowserWindowTest, TreeInsertsAFoldersItemsWhenItIsOpenedOrWalked)
{
    auto browser = Open(answers_, Quoted(MixedArchive()));
    browser->OnToolbarCommand(kCommandTreeView);
    HWND tree = browser->Tree();
    const auto count = [&] { return SendMessageW(tree, TVM_GETCOUNT, 0, 0); };
    // The top level and the items of the first folder, which is shown open.
    EXPECT_EQ(count(), 8);
    HTREEITEM a = TreeViewGetRoot(tree);
    EXPECT_EQ(TreeViewGetItemTextW(tree, a, true).Str(), u"a");
    EXPECT_TRUE(TreeView_GetItemState(tree, a, TVIS_EXPANDED) & TVIS_EXPANDED);
    HTREEITEM d = TreeView_GetNextSibling(tree, TreeView_GetNextSibling(tree, a));
    ASSERT_EQ(TreeViewGetItemTextW(tree, d, true).Str(), u"d");
    // Reports 1 while "d" has no child items yet, so its expand button shows before FillTreeFolder
    // runs.
    EXPECT_EQ(TreeViewGetItemHasChildren(tree, d), 1);  // its button shows before its items exist
    TreeViewExpand(tree, d);
    EXPECT_EQ(count(), 9);
    EXPECT_TRUE(TreeView_GetItemState(tree, d, TVIS_EXPANDED) & TVIS_EXPANDED);

    // Looking an item up by its path walks into folders never opened.
    TreeViewSelectItem(tree, FindTreeItem(tree, TVI_ROOT, u"evil.txt"));
    PumpMessages();
    // The stored path comes back even for an item below two ".." folders that were never opened.
    EXPECT_EQ(GetControlTextWide(browser->PathBox()).Str(), u"..\\..\\evil.txt");
    TreeViewSelectItem(tree, FindTreeItem(tree, TVI_ROOT, u"z.nif"));
    PumpMessages();
    EXPECT_EQ(GetControlTextWide(browser->PathBox()).Str(), u"a\\c\\z.nif");
}

// Exporting folder "a" must write the files of "b" and "c" even though the tree holds no items for
// them yet.
TEST_F(Ba2BrowserWindowTest, ExportsFromTheTreeReachFoldersNeverOpened)
{
    auto browser = Open(answers_, Quoted(MixedArchive()));
    browser->OnToolbarCommand(kCommandTreeView);
    HWND tree = browser->Tree();
    const fs::path root = ExportRoot();
    ASSERT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 8);  // "b" and "c" not filled yet
    TreeViewSelectItem(tree, TreeViewGetRoot(tree));
    browser->OnToolbarCommand(kCommandExportSelected);
    // In the tree view, Export selected exports the selected tree item, keeping the folders from
    // the root down.
    EXPECT_EQ(FilesUnder(root), (std::vector<std::string>{"a/b/x.dds", "a/b/y.dds", "a/c/z.nif"}));

    fs::remove_all(root / "a");
    // Export all writes six of the eight entries. The two names that leave the folder are skipped.
    browser->OnToolbarCommand(kCommandExportAll);
    EXPECT_EQ(FilesUnder(root), (std::vector<std::string>{"a/b/x.dds", "a/b/y.dds", "a/c/z.nif", "d/e.txt", "top.txt",
                                                          "中文/名.txt"}));
}

// Code page 936 selects Simplified Chinese at start. The Language button keeps its English text in
// every language, so it can always be found.
TEST_F(Ba2BrowserWindowTest, LanguageSwitchReappliesEveryTextAndMarksTheLanguage)
{
    auto browser = Open(answers_, u"", 936);
    HWND bar = browser->Toolbar();
    const std::vector<std::u16string> chinese = {u"打开", u"列表模式", u"显示树模式", u"导出选中部分", u"导出全部文件",
                                                 u"Language"};
    const int ids[] = {kCommandOpen, kCommandListView, kCommandTreeView, kCommandExportSelected, kCommandExportAll,
                       kCommandLanguage};
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(ButtonText(bar, ids[k]), chinese[k]);
    EXPECT_EQ(ColumnTitle(browser->List(), 0), u"路径");
    EXPECT_EQ(CueBanner(browser->PathBox()), u"将后缀名为（BA2）的文件拖放到窗口上即可查看其内容。");

    SendMessageW(browser->Handle(), WM_COMMAND, kCommandEnglish, 0);
    EXPECT_EQ(ButtonText(bar, kCommandExportAll), u"Export all files");
    EXPECT_EQ(ColumnTitle(browser->List(), 4), u"Index");
    EXPECT_EQ(CueBanner(browser->PathBox()).substr(0, 13), u"The file name");
    EXPECT_EQ(browser->ExportMenu().ItemTextW(kCommandExportFromLocation), W(u"Exporting data from this location"));
    // With no archive open, the caption falls back to "Kestrin" in English as well.
    EXPECT_EQ(GetControlTextWide(browser->Handle()), W(u"Kestrin"));
    EXPECT_NE(GetMenuState(browser->LanguageMenu().Handle(), kCommandEnglish, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // Traditional: the Simplified texts as this system maps them (wine maps nothing).
    SendMessageW(browser->Handle(), WM_COMMAND, kCommandTraditional, 0);
    // The Traditional texts are converted from the Simplified ones at run time, so the
    // expectations convert them the same way rather than naming fixed strings.
    EXPECT_EQ(ButtonText(bar, kCommandOpen), ToTraditionalChinese(W(u"打开")).Str());
    EXPECT_EQ(browser->ExportMenu().ItemTextW(kCommandExportFromLocation),
              WideTerminated(ToTraditionalChinese(W(u"从这个位置导出数据"))));
    EXPECT_EQ(ButtonText(bar, kCommandLanguage), u"Language");
    EXPECT_NE(GetMenuState(browser->LanguageMenu().Handle(), kCommandTraditional, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(browser->LanguageMenu().Handle(), kCommandEnglish, MF_BYCOMMAND) & MF_CHECKED, 0u);

    SendMessageW(browser->Handle(), WM_COMMAND, kCommandSimplified, 0);
    EXPECT_EQ(browser->ExportMenu().ItemTextW(kCommandExportFromLocation), W(u"从这个位置导出数据"));
    // An export started now asks for its folder in the new language.
    browser->OnToolbarCommand(kCommandExportAll);
    EXPECT_EQ(answers_.folderTitle, W(u"选择保存文件的路径。"));
}

// Also run under LANG=zh_CN.UTF-8 and C.UTF-8, which tell through ORV_EXPECT_ACP the code page
// wine must give.
TEST_F(Ba2BrowserWindowTest, StartLanguageFollowsTheSystemCodePage)
{
    // When the variable is set, the system code page is first checked against it. Otherwise the
    // test only checks that the start language agrees with whatever GetACP returns.
    if (const char* expected = std::getenv("ORV_EXPECT_ACP")) {
        ASSERT_EQ(GetACP(), std::uint32_t(std::atoi(expected)));
    }
    // With no code page given, the window asks GetACP, and LanguageOfCodePage maps that to the
    // language whose text the Open button should show.
    auto browser = Open(answers_, u"", std::nullopt);
    const int language = LanguageOfCodePage(GetACP());
    const std::u16string expected = language == kLanguageEnglish ? u"Open"
                                    : language == kLanguageSimplified ? u"打开"
                                                                      : ToTraditionalChinese(W(u"打开")).Str();
    EXPECT_EQ(ButtonText(browser->Toolbar(), kCommandOpen), expected) << "ANSI code page " << GetACP();
    EXPECT_EQ(ListViewGetItemCount(browser->List()), 0);
}

// Eight entries go in: six are written, and the two names that leave the root are listed with
// their reason in the single closing message.
TEST_F(Ba2BrowserWindowTest, ExportAllWritesInsideTheRootAndReportsWhatItSkipped)
{
    auto browser = Open(answers_, Quoted(MixedArchive()));
    const fs::path root = ExportRoot();
    browser->OnToolbarCommand(kCommandExportAll);
    const std::vector<std::string> expected = {"a/b/x.dds", "a/b/y.dds", "a/c/z.nif", "d/e.txt", "top.txt",
                                               "中文/名.txt"};
    EXPECT_EQ(FilesUnder(root), expected);
    // Nothing beside the export folder: the test's own folder holds only the archive and it.
    std::vector<std::string> own = {"mixed.ba2"};
    for (const std::string& f : expected)
        own.push_back("out/" + f);
    // Checks the whole temporary folder, so a file written anywhere but under out would show up
    // here.
    EXPECT_EQ(FilesUnder(dir_.Path()), own);
    // The folders above the test folder are where "..\..\evil.txt" would land if its path were
    // followed.
    EXPECT_FALSE(fs::exists(dir_.Path().parent_path() / "evil.txt"));
    EXPECT_FALSE(fs::exists(dir_.Path().parent_path().parent_path() / "evil.txt"));
    EXPECT_EQ(testing_support::ReadAll(root / "a/b/y.dds"), Data("yy"));
    ASSERT_EQ(answers_.messages.size(), 1u);
    EXPECT_NE(answers_.messages[0].find(u"6 file(s) were exported to this folder:\r\n\r\n" + answers_.folder.Str()),
              std::u16string::npos);
    EXPECT_NE(answers_.messages[0].find(u"2 file(s) were not exported"), std::u16string::npos);
    EXPECT_NE(answers_.messages[0].find(u"..\\..\\evil.txt: its name leads out of the chosen folder"),
              std::u16string::npos);
    EXPECT_NE(answers_.messages[0].find(u"C:\\evil2.txt: its name leads out of the chosen folder"), std::u16string::npos);
    // After a list export the shell is given the export root once, to show it.
    ASSERT_EQ(answers_.opened.size(), 1u);
    EXPECT_EQ(answers_.opened[0], answers_.folder);
    // The counter ends at 8/8 for all eight entries, written or not, and is hidden once the export
    // is over. The toolbar is enabled again.
    EXPECT_EQ(ButtonText(browser->Toolbar(), kCommandCounter), u"8/8");
    EXPECT_TRUE(ButtonHidden(browser->Toolbar(), kCommandCounter));
    EXPECT_TRUE(IsWindowEnabled(browser->Toolbar()));
}

TEST_F(Ba2BrowserWindowTest, ExportSelectedWritesOnlyTheSelectedRowsAndCountsByTen)
{
    auto browser = Open(answers_, Quoted(ManyEntries(25)));
    const fs::path root = ExportRoot();
    // Rows 1 and 23 hold entries 2 and 24, that is f2\e2.txt and f0\e24.txt.
    SetListViewRowSelected(browser->List(), 1);
    SetListViewRowSelected(browser->List(), 23);
    browser->OnToolbarCommand(kCommandExportSelected);
    EXPECT_EQ(FilesUnder(root), (std::vector<std::string>{"f0/e24.txt", "f2/e2.txt"}));
    // With 25 rows counted by ten, the last count shown is 20, not 25 and not the 2 rows selected.
    EXPECT_EQ(ButtonText(browser->Toolbar(), kCommandCounter), u"20");
    EXPECT_TRUE(ButtonHidden(browser->Toolbar(), kCommandCounter));
    EXPECT_EQ(answers_.opened.size(), 1u);
    ASSERT_EQ(answers_.messages.size(), 1u);
    EXPECT_NE(answers_.messages[0].find(u"2 file(s) were exported to this folder"), std::u16string::npos);
    EXPECT_EQ(answers_.messages[0].find(u"not exported"), std::u16string::npos);
}

// An empty folder answer cancels both exports: nothing is written, the shell is never called, and
// the list stays enabled.
TEST_F(Ba2BrowserWindowTest, CancelledFolderDialogExportsNothing)
{
    auto browser = Open(answers_, Quoted(MixedArchive()));
    answers_.folder = W(u"");
    browser->OnToolbarCommand(kCommandExportAll);
    browser->OnToolbarCommand(kCommandExportSelected);
    EXPECT_TRUE(answers_.opened.empty());
    EXPECT_TRUE(IsWindowEnabled(browser->List()));
}

TEST_F(Ba2BrowserWindowTest, TreeExportsWriteTheItemAndSkipUnsafeFolders)
{
    auto browser = Open(answers_, Quoted(MixedArchive()));
    browser->OnToolbarCommand(kCommandTreeView);
    HWND tree = browser->Tree();
    const fs::path root = ExportRoot();

    TreeViewSelectItem(tree, FindTreeItem(tree, TVI_ROOT, u"a"));
    browser->OnToolbarCommand(kCommandExportSelected);
    EXPECT_EQ(FilesUnder(root), (std::vector<std::string>{"a/b/x.dds", "a/b/y.dds", "a/c/z.nif"}));
    // Unlike list exports, a tree export ends without handing the root to the shell.
    EXPECT_TRUE(answers_.opened.empty());  // a tree export does not show the root

    // The ".." folder item would leave the root: nothing written, the item reported.
    fs::remove_all(root / "a");
    // FindTreeItem returns the top-level "..", so its child is the inner "..", whose evil.txt
    // would land two folders above the root.
    TreeViewSelectItem(tree, TreeViewGetChild(tree, FindTreeItem(tree, TVI_ROOT, u"..")));
    browser->OnToolbarCommand(kCommandExportSelected);
    EXPECT_TRUE(FilesUnder(root).empty());
    EXPECT_TRUE(FilesUnder(dir_.Path()).size() == 1u);  // only the archive
    // The first export's message plus this one: the refused export still reports, with 0 written.
    ASSERT_EQ(answers_.messages.size(), 2u);  // each export closes with its message
    EXPECT_NE(answers_.messages[1].find(u"..\\.."), std::u16string::npos);
    EXPECT_NE(answers_.messages[1].find(u"0 file(s) were exported"), std::u16string::npos);
}

TEST_F(Ba2BrowserWindowTest, PopupItemExportsTheContextItemUnderTheChosenName)
{
    auto browser = Open(answers_, Quoted(MixedArchive()));
    browser->OnToolbarCommand(kCommandTreeView);
    HWND tree = browser->Tree();
    const fs::path root = ExportRoot();

    // Setting the context item also puts its path in the path box, here "a\b".
    browser->SetContextItem(FindTreeItem(tree, TVI_ROOT, u"b"));
    EXPECT_EQ(GetControlTextWide(browser->PathBox()).Str(), u"a\\b");
    answers_.savePath = WideText(dir_.WPath("out").Str() + u"\\copy");
    SendMessageW(browser->Handle(), WM_COMMAND, kCommandExportFromLocation, 0);
    // The save dialog offers the item's own name. The answer "copy" then replaces the name of
    // folder b, so its files land under out/copy.
    EXPECT_EQ(answers_.offeredName, W(u"b"));
    EXPECT_EQ(FilesUnder(root), (std::vector<std::string>{"copy/x.dds", "copy/y.dds"}));
    ASSERT_EQ(answers_.opened.size(), 1u);
    // For a folder item the shell is given the folder just written.
    EXPECT_EQ(answers_.opened[0], *answers_.savePath);

    browser->SetContextItem(FindTreeItem(tree, TVI_ROOT, u"z.nif"));
    answers_.savePath = WideText(dir_.WPath("out").Str() + u"\\renamed.nif");
    SendMessageW(browser->Handle(), WM_COMMAND, kCommandExportFromLocation, 0);
    EXPECT_EQ(testing_support::ReadAll(root / "renamed.nif"), Data("zzz"));
    // For a file item the shell is given the folder that holds the chosen file, not the file
    // itself.
    EXPECT_EQ(answers_.opened.back(), answers_.folder);

    // A chosen ".." name would leave the chosen folder.
    answers_.savePath = WideText(dir_.WPath("out").Str() + u"\\..");
    // A chosen name of ".." would put z.nif in the test folder. It is refused, and the third
    // message counts it as not exported.
    SendMessageW(browser->Handle(), WM_COMMAND, kCommandExportFromLocation, 0);
    EXPECT_FALSE(fs::exists(dir_.Path() / "z.nif"));
    ASSERT_EQ(answers_.messages.size(), 3u);
    EXPECT_NE(answers_.messages[0].find(u"2 file(s) were exported to this folder"), std::u16string::npos);
    EXPECT_NE(answers_.messages[2].find(u"1 file(s) were not exported"), std::u16string::npos);
}

// The close is posted before the export starts. The export's message pump handles it after the
// first ten entries, so exactly ten of the forty files are written.
TEST_F(Ba2BrowserWindowTest, CloseDuringExportAllStopsAfterTheTenthEntryAndDeletesTheWorkFolder)
{
    auto browser = Open(answers_, Quoted(ManyEntries(40)));
    const fs::path root = ExportRoot();
    const std::wstring work = browser->WorkFolder();
    ASSERT_TRUE(fs::is_directory(work));
    PostMessageW(browser->Handle(), WM_CLOSE, 0, 0);
    browser->OnToolbarCommand(kCommandExportAll);
    EXPECT_EQ(FilesUnder(root).size(), 10u);
    EXPECT_TRUE(browser->Closed());
    EXPECT_FALSE(IsWindow(browser->Handle()));
    // Destroying the window removes the work folder even though the export was cut short, and the
    // shell is never called.
    EXPECT_FALSE(fs::exists(work));
    EXPECT_TRUE(answers_.opened.empty());
    // Takes the quit message out of the queue so it does not reach the next test.
    PumpMessages();  // the quit message
}

// The path follows the DROPFILES header, and two more characters are counted for the terminators.
// GHND zero-fills the block, so those terminators are already zeros.
HGLOBAL DropOf(const std::wstring& path)
{
    const std::size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(path.begin(), path.end(), reinterpret_cast<wchar_t*>(drop + 1));
    GlobalUnlock(memory);
    return memory;
}

TEST_F(Ba2BrowserWindowTest, DropOpensTheArchiveButNotDuringAnExport)
{
    const WideText many = ManyEntries(30);
    const WideText mixed = MixedArchive();
    auto browser = Open(answers_, Quoted(many));
    ExportRoot();
    // Posted rather than sent, so the export's own message pump delivers it during the export,
    // where it must be ignored: the reader keeps 30 entries and all 30 files are written.
    PostMessageW(browser->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(mixed.WStr())), 0);
    browser->OnToolbarCommand(kCommandExportAll);
    EXPECT_EQ(browser->Reader().FileCount(), 30);
    EXPECT_EQ(FilesUnder(dir_.Path() / "out").size(), 30u);
    EXPECT_EQ(GetControlTextWide(browser->Handle()), WideConcat(W(u"Kestrin - "), many));

    // Sent once no export runs, the same drop replaces the archive and refills the list.
    SendMessageW(browser->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(mixed.WStr())), 0);
    EXPECT_EQ(browser->Reader().FileCount(), int(kMixedEntries.size()));
    EXPECT_EQ(ListViewGetItemCount(browser->List()), int(kMixedEntries.size()));
}

TEST_F(Ba2BrowserWindowTest, NotAnArchiveIsReportedAndLeavesBothViewsEmpty)
{
    // The leading bytes pass as a header mark, but nothing else the reader needs is there. The
    // report must carry both its Chinese and English lines.
    const WideText bad = WriteArchive("bad.ba2", Data("BTDX but nothing else"));
    auto browser = Open(answers_, Quoted(bad));
    EXPECT_EQ(GetControlTextWide(browser->Handle()), W(u"Kestrin"));  // nothing is shown
    EXPECT_EQ(ListViewGetItemCount(browser->List()), 0);
    browser->OnToolbarCommand(kCommandTreeView);
    // After a failed start open, the tree view has no items either.
    EXPECT_EQ(TreeViewGetRoot(browser->Tree()), nullptr);
    ASSERT_EQ(answers_.messages.size(), 1u);
    EXPECT_NE(answers_.messages[0].find(u"could not be opened"), std::u16string::npos);
    EXPECT_NE(answers_.messages[0].find(u"无法打开"), std::u16string::npos);
}

// Damaged headers are told for what they hold: an entry count with every bit set as a count
// the file cannot hold (not as an archive without entries), a chunk size field of 0xCCCC as
// the size it gives (never a negative one), a name-table offset of 0 as no name table.
TEST_F(Ba2BrowserWindowTest, DamagedHeadersAreToldForWhatTheyHold)
{
    const std::vector<std::uint8_t> good = WriteBa2General(kMixedEntries).bytes;
    // The digits are ASCII, so widening each char one by one gives the exact UTF-16 text of the
    // number.
    const auto number = [](std::size_t n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    };
    // The byte count the chunk message must name: the file size less the 24 and 16 bytes
    // subtracted here.
    const std::u16string afterHead = number(good.size() - 24 - 16);  // the first entry's head
    struct Case {
        const char* file;
        std::size_t at;
        std::vector<std::uint8_t> value;
        std::u16string says;
    };
    const Case cases[] = {
        {"count.ba2", 12, {0xFF, 0xFF, 0xFF, 0xFF}, u"BA2 entry count 4294967295 is larger than the file can hold"},
        {"chunk.ba2", 24 + 14, {0xCC, 0xCC},
         u"BA2 entry 1 has 1 chunk record of 52432 bytes, but the file holds only " + afterHead +
             u" bytes after the entry's head"},
        {"names.ba2", 16, {0, 0, 0, 0, 0, 0, 0, 0},
         u"BA2 archive has no name table (its offset is 0), so its " + number(kMixedEntries.size()) +
             u" entries have no names"},
    };
    for (const Case& c : cases) {
        // Each case patches a fresh copy of the good archive, so only one field is damaged at a
        // time.
        std::vector<std::uint8_t> bytes = good;
        std::copy(c.value.begin(), c.value.end(), bytes.begin() + std::ptrdiff_t(c.at));
        const WideText archive = WriteArchive(c.file, bytes);
        answers_.messages.clear();
        // A new window for each case. The one before is destroyed when the loop's browser goes out
        // of scope.
        auto browser = Open(answers_, Quoted(archive));
        EXPECT_EQ(ListViewGetItemCount(browser->List()), 0) << c.file;
        ASSERT_EQ(answers_.messages.size(), 1u) << c.file;
        // The whole message: the Chinese line, the English line, a blank line, the archive path,
        // then the reader's reason.
        EXPECT_EQ(answers_.messages[0], u"无法打开这个 BA2 文件。\r\nThe BA2 archive could not be opened.\r\n\r\n" +
                                            archive.Str() + u"\r\n" + c.says);
    }
}

TEST_F(Ba2BrowserWindowTest, AStartPathThatIsMissingOrAFolderIsToldOnceInBothLanguages)
{
    // A folder whose name ends in ".ba2", so only its being a folder can make the open fail.
    fs::create_directories(dir_.Path() / "folder.ba2");
    struct Case {
        std::uint32_t codePage;
        const char* path;
        std::u16string_view says;
    };
    const Case cases[] = {
        {1252, "gone.ba2", u"这个 BA2 文件不存在。\r\nThis BA2 archive does not exist.\r\n\r\n"},
        {936, "gone.ba2", u"这个 BA2 文件不存在。\r\nThis BA2 archive does not exist.\r\n\r\n"},
        {1252, "folder.ba2", u"这是一个文件夹，不是 BA2 文件。\r\nThis is a folder, not a BA2 archive.\r\n\r\n"},
    };
    for (const Case& c : cases) {
        answers_.messages.clear();
        const WideText path = dir_.WPath(c.path);
        // Code pages 1252 and 936 must give the same bilingual text, once, with the path last.
        auto browser = Open(answers_, Quoted(path), c.codePage);
        ASSERT_EQ(answers_.messages.size(), 1u) << c.path;
        EXPECT_EQ(answers_.messages[0], std::u16string(c.says) + path.Str());
        EXPECT_EQ(ListViewGetItemCount(browser->List()), 0);
        EXPECT_EQ(GetControlTextWide(browser->Handle()), W(u"Kestrin"));
    }
}

TEST_F(Ba2BrowserWindowTest, OpenedEntriesLandInTheWorkFolderWhichGoesWithTheWindow)
{
    auto browser = Open(answers_, Quoted(MixedArchive()));
    const std::wstring work = browser->WorkFolder();
    NMITEMACTIVATE activate{};
    activate.hdr = {browser->List(), UINT_PTR(kListId), UINT(NM_DBLCLK)};
    // Row 1 is "A\B\y.dds". It is written under the work folder with its stored case, and that
    // file's path goes to the shell.
    activate.iItem = 1;
    SendMessageW(browser->Handle(), WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&activate));
    ASSERT_EQ(answers_.opened.size(), 1u);
    EXPECT_EQ(answers_.opened[0].Str(), WideText::FromWide(work).Str() + u"\\A\\B\\y.dds");
    EXPECT_EQ(testing_support::ReadAll(fs::path(work) / "A" / "B" / "y.dds"), Data("yy"));

    // The refused entry gets a message and is never handed to the shell, so the count of opened
    // targets stays at one.
    activate.iItem = 6;  // ..\..\evil.txt
    SendMessageW(browser->Handle(), WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&activate));
    EXPECT_EQ(answers_.opened.size(), 1u);
    ASSERT_EQ(answers_.messages.size(), 1u);
    EXPECT_NE(answers_.messages[0].find(u"evil.txt: its name leads out of the chosen folder"), std::u16string::npos);

    // The work folder is removed when the window is destroyed, whatever it holds.
    DestroyWindow(browser->Handle());
    PumpMessages();
    EXPECT_FALSE(fs::exists(work));
}

TEST_F(Ba2BrowserWindowTest, PathColumnTakesTheWidthTheOtherColumnsLeave)
{
    auto browser = Open(answers_, u"");
    RECT frame{0, 0, 1000, 500};
    // Converts a client size of 1000×500 into the frame size for this window's styles, so the
    // client area comes out exactly 1000 wide.
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(browser->Handle(), GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(browser->Handle(), GWL_EXSTYLE)));
    SetWindowPos(browser->Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
    ASSERT_EQ(GetClientRectCopy(browser->Handle()).right, 1000);
    // The path column takes what the other four columns leave: 1000 − 320 = 680.
    EXPECT_EQ(ListViewGetColumnWidth(browser->List(), 0), 1000 - 40 - 80 - 60 - 80 - 60);
}

// "Installed Path" as the game's 32-bit installer writes it: with its final "\" the
// Data folder beside it becomes the open dialog's folder; without it, none.
TEST_F(Ba2BrowserWindowTest, InstalledPathGivesTheDataFolderOnlyWithItsFinalBackslash)
{
    const char16_t* key = u"SOFTWARE\\Bethesda Softworks\\Fallout4";
    HKEY opened = nullptr;
    // Writes in the 32-bit registry view, which the window reads. The test needs write access to
    // HKEY_LOCAL_MACHINE.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t*>(key), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    fs::create_directories(dir_.Path() / "Game" / "Data");
    // Code page 0 is the ANSI code page, matching the ANSI RegSetValueExA that stores the value.
    const std::string game = WideToCodePage(dir_.WPath("Game"), 0);
    struct Case {
        std::string value;
        std::string expected;
    };
    for (const Case& c : {Case{game + "\\", game + "\\Data"}, Case{game, ""}}) {
        // The size counts the terminating zero, as REG_SZ data must.
        RegSetValueExA(opened, "Installed Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.value.c_str()),
                       DWORD(c.value.size() + 1));
        auto browser = Open(answers_, u"");
        EXPECT_EQ(browser->DataFolder(), c.expected) << c.value;
    }
    // Only the value is removed; the key stays.
    RegDeleteValueA(opened, "Installed Path");
    RegCloseKey(opened);
}

// A click on a toolbar button, as the toolbar tells its owner.
void ClickButton(const Ba2BrowserWindow& browser, int id)
{
    NMMOUSE click{};
    click.hdr = {browser.Toolbar(), UINT_PTR(kToolbarId), UINT(NM_CLICK)};
    click.dwItemSpec = UINT_PTR(id);
    SendMessageW(browser.Handle(), WM_NOTIFY, click.hdr.idFrom, LPARAM(&click));
}

// A double click on a row, delivered as the list's NM_DBLCLK notification to the owner window.
void DoubleClickRow(const Ba2BrowserWindow& browser, int row)
{
    NMITEMACTIVATE activate{};
    activate.hdr = {browser.List(), UINT_PTR(kListId), UINT(NM_DBLCLK)};
    activate.iItem = row;
    SendMessageW(browser.Handle(), WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&activate));
}

// Walks the selected rows in ascending order, starting the search at −1.
std::vector<int> SelectedRows(HWND list)
{
    std::vector<int> rows;
    for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list, i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

// Texture records that cannot be a texture: each is refused in the closing report with its
// reason, and no file is written for it. Records whose chunks hold the levels they state are
// written.
TEST_F(Ba2BrowserWindowTest, DamagedTextureRecordsAreReportedAndWriteNothing)
{
    const std::vector<std::uint8_t> mip(8, 0x44), top(32, 0x45), last(8, 0x46), lastShort(7, 0x46);
    struct Case {
        Ba2TextureEntry entry;
        std::u16string_view why;  // empty: written
    };
    // Fields in order: name, height, width, mipmap levels, format, chunks. Hence "size of 0*4" for
    // height 0, and "no mipmap level" for a level count of 0.
    const Case cases[] = {
        {{"t\\nochunks.dds", 1024, 1024, 11, 71, {}}, u"t\\nochunks.dds: entry \"t\\nochunks.dds\": the texture record holds no data"},
        {{"t\\flat.dds", 0, 4, 1, 71, {mip}}, u"t\\flat.dds: entry \"t\\flat.dds\": the texture record states a size of 0*4"},
        {{"t\\odd.dds", 4, 4, 1, 200, {mip}}, u"format 200, which is no known texture format"},
        {{"t\\nomips.dds", 4, 4, 0, 71, {mip}}, u"t\\nomips.dds: entry \"t\\nomips.dds\": the texture record states no mipmap level"},
        {{"t\\good.dds", 4, 4, 1, 71, {mip}}, u""},
        {{"t\\levels.dds", 8, 8, 2, 71, {top, last}}, u""},
        {{"t\\short.dds", 8, 8, 2, 71, {top, lastShort}},
         u"t\\short.dds: entry \"t\\short.dds\": the texture record's chunks hold 39 bytes, fewer than the 40 that "
         u"its 2 mipmap level(s) of 8*8 in format 71 take"},
        {{"t\\huge.dds", 65535, 65535, 255, 71, {std::vector<std::uint8_t>(128, 0x47)}},
         u"t\\huge.dds: entry \"t\\huge.dds\": the texture record's chunks hold 128 bytes, fewer than the 2863313448 "
         u"that its 255 mipmap level(s) of 65535*65535 in format 71 take"},
    };
    std::vector<Ba2TextureEntry> entries;
    for (const Case& c : cases)
        entries.push_back(c.entry);
    auto browser = Open(answers_, Quoted(WriteArchive("damaged.ba2", WriteBa2Textures(entries).bytes)));
    ASSERT_EQ(ListViewGetItemCount(browser->List()), int(std::size(cases)));
    const fs::path root = ExportRoot();
    ClickButton(*browser, kCommandExportAll);
    EXPECT_EQ(FilesUnder(root), (std::vector<std::string>{"t/good.dds", "t/levels.dds"}));
    // levels.dds holds its 32 + 8 = 40 chunk bytes plus 128 more, 168 in all.
    EXPECT_EQ(fs::file_size(root / "t" / "levels.dds"), 128u + 40u);
    ASSERT_EQ(answers_.messages.size(), 1u);
    const std::u16string& report = answers_.messages[0];
    EXPECT_NE(report.find(u"2 file(s) were exported"), std::u16string::npos) << WideToUtf8(WideText(report));
    EXPECT_NE(report.find(u"6 file(s) were not exported"), std::u16string::npos);
    // An empty reason marks a written case. For odd.dds only the format part of its reason is
    // checked.
    for (const Case& c : cases) {
        if (!c.why.empty()) {
            EXPECT_NE(report.find(c.why), std::u16string::npos) << c.entry.name << "\n" << WideToUtf8(WideText(report));
        }
    }
}

// One entry stored without a name: the archive opens, the entry is listed and told, exports
// skip it with its reason.
TEST_F(Ba2BrowserWindowTest, AnEntryWithoutANameIsListedToldAndSkipped)
{
    // The entry without a name sits in row 1 between two named ones, so both the index column and
    // the refusal can be checked by number.
    const WideText archive = WriteArchive(
        "nameless.ba2", WriteBa2General({{"a.txt", Data("A")}, {"", Data("none")}, {"c\\d.txt", Data("D")}}).bytes);
    auto browser = Open(answers_, Quoted(archive));
    EXPECT_EQ(GetControlTextWide(browser->Handle()), WideConcat(W(u"Kestrin - "), archive));
    ASSERT_EQ(ListViewGetItemCount(browser->List()), 3);
    EXPECT_EQ(Cell(browser->List(), 1, 0), u"");
    // The index column still shows 2 for the entry without a name.
    EXPECT_EQ(Cell(browser->List(), 1, 4), u"2");
    EXPECT_EQ(Cell(browser->List(), 2, 0), u"c\\d.txt");
    ASSERT_EQ(answers_.messages.size(), 1u);
    // Opening reports the nameless entries once, each as "#index" on its own line.
    EXPECT_NE(answers_.messages[0].find(u"1 entr(ies) have no name"), std::u16string::npos);
    EXPECT_NE(answers_.messages[0].find(u"\r\n#2"), std::u16string::npos);

    const fs::path root = ExportRoot();
    ClickButton(*browser, kCommandExportAll);
    EXPECT_EQ(FilesUnder(root), (std::vector<std::string>{"a.txt", "c/d.txt"}));
    ASSERT_EQ(answers_.messages.size(), 2u);
    EXPECT_NE(answers_.messages[1].find(u"#2: the entry has no name"), std::u16string::npos);

    DoubleClickRow(*browser, 1);
    ASSERT_EQ(answers_.messages.size(), 3u);
    EXPECT_NE(answers_.messages[2].find(u"#2: the entry has no name"), std::u16string::npos);
    // The double click on the nameless row is refused before the shell is called, so the shell
    // holds only the export root.
    EXPECT_EQ(answers_.opened.size(), 1u);  // only the export folder
}

// "/" and "\" are treated alike and case is ignored. A name matching nothing selects no row and is
// reported with the name as given.
TEST_F(Ba2BrowserWindowTest, ArgumentTwoIsFoundWhateverItsSeparatorsAndCase)
{
    const WideText archive = MixedArchive();
    struct Case {
        std::u16string_view entry;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {u"A/B/X.dds", {0}},
        {u"a\\B/y.DDS", {1}},
        {u"D\\E.TXT", {5}},  // stored as d/e.txt
        {u"a\\b\\none.dds", {}},
    };
    for (const Case& c : cases) {
        answers_.messages.clear();
        auto browser = Open(answers_, Quoted(archive) + u" \"" + std::u16string(c.entry) + u"\"");
        EXPECT_EQ(SelectedRows(browser->List()), c.rows) << WideToUtf8(WideText(c.entry));
        if (c.rows.empty()) {
            ASSERT_EQ(answers_.messages.size(), 1u);
            EXPECT_NE(answers_.messages[0].find(u"holds no entry of this name.\r\n\r\n" + std::u16string(c.entry)),
                      std::u16string::npos);
        } else {
            EXPECT_TRUE(answers_.messages.empty());
        }
    }
}

// Names that differ in case or separators land on one file: the first is written, each later
// one is reported, in the list export and in the tree export alike.
TEST_F(Ba2BrowserWindowTest, EntriesWrittenUnderOneNameAreReportedNotOverwritten)
{
    // Three spellings of t\a.txt land on one file. Only the first, "first", is written; the other
    // two are reported, not written over.
    auto browser = Open(answers_, Quoted(WriteArchive("same.ba2", WriteBa2General({{"t\\a.txt", Data("first")},
                                                                                  {"T\\A.TXT", Data("second")},
                                                                                  {"t/a.txt", Data("third")},
                                                                                  {"t\\b.txt", Data("b")}})
                                                                      .bytes)));
    const fs::path root = ExportRoot();
    ClickButton(*browser, kCommandExportAll);
    EXPECT_EQ(FilesUnder(root), (std::vector<std::string>{"t/a.txt", "t/b.txt"}));
    EXPECT_EQ(testing_support::ReadAll(root / "t" / "a.txt"), Data("first"));
    ASSERT_EQ(answers_.messages.size(), 1u);
    EXPECT_NE(answers_.messages[0].find(u"2 file(s) were not exported"), std::u16string::npos);
    EXPECT_NE(answers_.messages[0].find(u"T\\A.TXT: another entry was already written under this name"),
              std::u16string::npos);
    EXPECT_NE(answers_.messages[0].find(u"t/a.txt: another entry was already written under this name"),
              std::u16string::npos);

    fs::remove_all(root / "t");
    // In the tree all three spellings sit under the single folder "t", so exporting the root must
    // refuse the same two.
    ClickButton(*browser, kCommandTreeView);
    TreeViewSelectItem(browser->Tree(), TreeViewGetRoot(browser->Tree()));
    ClickButton(*browser, kCommandExportSelected);
    EXPECT_EQ(testing_support::ReadAll(root / "t" / "a.txt"), Data("first"));
    ASSERT_EQ(answers_.messages.size(), 2u);
    EXPECT_NE(answers_.messages[1].find(u"2 file(s) were exported"), std::u16string::npos);
    EXPECT_NE(answers_.messages[1].find(u"2 file(s) were not exported"), std::u16string::npos);
}

TEST_F(Ba2BrowserWindowTest, ExportFoldersOpenInTheArchivesFolderThenTheLastOneUsed)
{
    fs::create_directories(dir_.Path() / "archives");
    const WideText archive = WriteArchive("archives/mixed.ba2", WriteBa2General(kMixedEntries).bytes);
    auto browser = Open(answers_, Quoted(archive));
    const fs::path root = ExportRoot();
    ClickButton(*browser, kCommandExportAll);
    // The cancelled dialog must not change the remembered folder, so the next dialog still opens
    // in out.
    answers_.folder = W(u"");  // cancelled: the last folder stays the one written to
    ClickButton(*browser, kCommandExportSelected);
    ClickButton(*browser, kCommandTreeView);
    browser->SetContextItem(TreeViewGetRoot(browser->Tree()));
    // The pop-up export uses the save dialog, not the folder chooser, so only two folder starts
    // are recorded.
    SendMessageW(browser->Handle(), WM_COMMAND, kCommandExportFromLocation, 0);
    ASSERT_EQ(answers_.folderStarts.size(), 2u);
    EXPECT_EQ(answers_.folderStarts[0], dir_.WPath("archives"));
    EXPECT_EQ(answers_.folderStarts[1], dir_.WPath("out"));
    // The save dialog opens in the last export folder too.
    EXPECT_EQ(answers_.saveFolder, dir_.WPath("out").WStr());
    EXPECT_TRUE(fs::exists(root / "top.txt"));
}

// The system's folder picker comes up showing the archive's folder, though the folder above
// it was not read since it last changed, and OK as offered exports there; the tree item's save
// dialog opens there too.
TEST_F(Ba2BrowserWindowTest, TheRealExportDialogsOpenInTheArchivesFolder)
{
    fs::create_directories(dir_.Path() / "archives");
    const WideText archive = WriteArchive("archives/mixed.ba2", WriteBa2General(kMixedEntries).bytes);
    Ba2BrowserSeams seams = SeamsOf(answers_);
    const Ba2BrowserSeams system = SystemBa2BrowserSeams();
    seams.chooseFolder = system.chooseFolder;
    seams.showSave = system.showSave;
    auto browser = Ba2BrowserWindow::Create(
        {.commandLine = WideText(u"Kestrin.exe " + Quoted(archive)), .codePage = 1252, .seams = seams});
    PumpMessages();
    // Marks the folder above the archive as not read since it last changed, so the folder picker
    // must still come up showing the archive's folder.
    ASSERT_TRUE(MakeLastAccessOld(dir_.Path().wstring()));
    {
        SystemDialogAnswerer ok;
        ClickButton(*browser, kCommandExportAll);
        ASSERT_EQ(SystemDialogAnswerer::shown.size(), 1u);
        const auto& selected = SystemDialogAnswerer::shown[0].selectedItem;
        // The selection's names run from the item upward: "archives" first, then the test folder's
        // own name.
        ASSERT_GE(selected.size(), 2u);
        EXPECT_EQ(selected[0], L"archives");
        EXPECT_EQ(selected[1], dir_.Path().filename().wstring());
    }
    // OK as offered exports into the archive's own folder.
    EXPECT_EQ(testing_support::ReadAll(dir_.Path() / "archives" / "top.txt"), Data("top"));
    EXPECT_EQ(testing_support::ReadAll(dir_.Path() / "archives" / "a" / "c" / "z.nif"), Data("zzz"));

    ClickButton(*browser, kCommandTreeView);
    browser->SetContextItem(FindTreeItem(browser->Tree(), TVI_ROOT, u"top.txt"));
    SystemDialogAnswerer cancel(false);
    SendMessageW(browser->Handle(), WM_COMMAND, kCommandExportFromLocation, 0);
    ASSERT_EQ(SystemDialogAnswerer::shown.size(), 1u);
    // Compared without case, since the dialog may give the folder back in another case.
    EXPECT_EQ(_wcsicmp(SystemDialogAnswerer::shown[0].folder.c_str(), dir_.WPath("archives").WStr().c_str()), 0)
        << WideToUtf8(WideText::FromWide(SystemDialogAnswerer::shown[0].folder));
    EXPECT_EQ(SystemDialogAnswerer::shown[0].name, L"top.txt");
}

// The open dialog starts beside the archive shown with a BA2 filter; a choice that does not
// open is told and leaves the archive, the caption and the path box as they were.
TEST_F(Ba2BrowserWindowTest, OpenDialogStartsBesideTheArchiveAndFailedOpensKeepWhatIsShown)
{
    fs::create_directories(dir_.Path() / "archives" / "folder.ba2");
    const WideText archive = WriteArchive("archives/mixed.ba2", WriteBa2General(kMixedEntries).bytes);
    auto browser = Open(answers_, Quoted(archive));
    ClickButton(*browser, kCommandTreeView);
    TreeViewSelectItem(browser->Tree(), FindTreeItem(browser->Tree(), TVI_ROOT, u"top.txt"));
    PumpMessages();
    // The path box is set beforehand, so the failed opens can be shown to leave it alone.
    ASSERT_EQ(GetControlTextWide(browser->PathBox()).Str(), u"top.txt");

    struct Case {
        WideText choice;
        std::u16string_view says;
    };
    const Case cases[] = {
        {dir_.WPath("archives/folder.ba2"), u"This is a folder, not a BA2 archive."},
        {dir_.WPath("archives/gone.ba2"), u"This BA2 archive does not exist."},
        {WriteArchive("archives/bad.ba2", Data("BTDX and nothing more")), u"The BA2 archive could not be opened."},
    };
    for (const Case& c : cases) {
        answers_.messages.clear();
        answers_.openChoice = c.choice;
        ClickButton(*browser, kCommandOpen);
        EXPECT_EQ(answers_.openFolder, dir_.WPath("archives").WStr());
        // The packed filter is "BA2 (*.ba2)", a zero, "*.ba2" and two zeros: 11 + 1 + 5 + 2 = 19
        // characters.
        EXPECT_EQ(answers_.openFilter, std::wstring(L"BA2 (*.ba2)\0*.ba2\0\0", 19));
        ASSERT_EQ(answers_.messages.size(), 1u) << WideToUtf8(c.choice);
        EXPECT_NE(answers_.messages[0].find(c.says), std::u16string::npos);
        EXPECT_NE(answers_.messages[0].find(c.choice.Str()), std::u16string::npos);
        EXPECT_EQ(GetControlTextWide(browser->Handle()), WideConcat(W(u"Kestrin - "), archive));
        EXPECT_EQ(GetControlTextWide(browser->PathBox()).Str(), u"top.txt");
        EXPECT_EQ(browser->Reader().FileCount(), int(kMixedEntries.size()));
        EXPECT_NE(FindTreeItem(browser->Tree(), TVI_ROOT, u"top.txt"), nullptr);
    }

    // An archive that opens replaces them all.
    const WideText other = WriteArchive("archives/other.ba2", WriteBa2General({{"x\\y.txt", Data("y")}}).bytes);
    answers_.openChoice = other;
    ClickButton(*browser, kCommandOpen);
    EXPECT_EQ(GetControlTextWide(browser->Handle()), WideConcat(W(u"Kestrin - "), other));
    // A successful open clears the path box, as no item of the new archive is selected yet.
    EXPECT_EQ(GetControlTextWide(browser->PathBox()).Str(), u"");
    EXPECT_EQ(browser->Reader().FileCount(), 1);

    // Opening them in turn reads each into the room the one before it left: nothing of a
    // larger archive stays behind a smaller one, in the list or in an export.
    ClickButton(*browser, kCommandListView);
    // Alternating between 8 entries and 1 checks that reading into the previous archive's tables
    // leaves no row of the larger one behind.
    for (const WideText& next : {archive, other, archive, other}) {
        answers_.openChoice = next;
        ClickButton(*browser, kCommandOpen);
        const bool small = next == other;
        ASSERT_EQ(ListViewGetItemCount(browser->List()), small ? 1 : int(kMixedEntries.size()));
        EXPECT_EQ(Cell(browser->List(), 0, 0), small ? u"x\\y.txt" : u"a\\b\\x.dds");
        EXPECT_EQ(browser->Reader().PathWide(), next);
    }
    const fs::path root = ExportRoot();
    browser->OnToolbarCommand(kCommandExportAll);
    // The export after the last open, of the one-entry archive, writes only its one file.
    EXPECT_EQ(FilesUnder(root), std::vector<std::string>{"x/y.txt"});
    EXPECT_EQ(testing_support::ReadAll(root / "x/y.txt"), Data("y"));
}

TEST_F(Ba2BrowserWindowTest, AnEntryNoProgramCanOpenIsTold)
{
    auto browser = Open(answers_, Quoted(MixedArchive()));
    // The shell now reports that no program started, so the double click must be followed by a
    // message naming the target.
    answers_.shellStarts = false;
    DoubleClickRow(*browser, 3);  // top.txt
    ASSERT_EQ(answers_.opened.size(), 1u);
    ASSERT_EQ(answers_.messages.size(), 1u);
    EXPECT_NE(answers_.messages[0].find(u"No program could be started for this file.\r\n\r\n" + answers_.opened[0].Str()),
              std::u16string::npos);
}

TEST_F(Ba2BrowserWindowTest, ColumnTitlesKeepTheirAlignmentAcrossLanguageSwitches)
{
    auto browser = Open(answers_, u"", 936);
    HWND header = ListView_GetHeader(browser->List());
    // Header alignments of the five columns, checked after each of the three switches.
    const int want[] = {HDF_LEFT, HDF_LEFT, HDF_CENTER, HDF_CENTER, HDF_RIGHT};
    for (int language : {kCommandEnglish, kCommandTraditional, kCommandSimplified}) {
        SendMessageW(browser->Handle(), WM_COMMAND, WPARAM(language), 0);
        for (int k = 0; k < kColumnCount; ++k) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, WPARAM(k), LPARAM(&item)));
            EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, want[k]) << "column " << k << " after " << language;
        }
    }
    // The last switch is to Simplified, whose title for column 2 is checked.
    EXPECT_EQ(ColumnTitle(browser->List(), 2), u"类型");
}

// Real archives (skipped when the real-data folder is absent).
class Ba2BrowserRealData : public Ba2BrowserWindowTest {
protected:
    // Joins the relative path to the real-data folder. Tests call ORV_REQUIRE_REALDATA first, so
    // they are skipped when that folder is absent.
    std::unique_ptr<Ba2BrowserWindow> OpenReal(const fs::path& relative)
    {
        const fs::path path = testing_support::RealDataDir() / relative;
        return Open(answers_, Quoted(FromFsPath(path)));
    }
};

TEST_F(Ba2BrowserRealData, NormalArchiveListsItsEntriesAndExportsThemAsTheFilesBeside)
{
    const fs::path relative = "archives/bsa-rs/fo4_compression_test/normal.ba2";
    ORV_REQUIRE_REALDATA(relative);
    auto browser = OpenReal(relative);
    ASSERT_EQ(ListViewGetItemCount(browser->List()), 19);
    const fs::path root = ExportRoot();
    browser->OnToolbarCommand(kCommandExportAll);
    // The loose files beside the archive, looked up by lower-cased file name, since the export
    // keeps the entries' stored case.
    const auto beside = SourcesBeside(testing_support::RealDataDir() / relative);
    int compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        const auto source = beside.find(LowerFileName(e.path().string()));
        ASSERT_NE(source, beside.end()) << e.path();
        EXPECT_EQ(testing_support::ReadAll(e.path()), testing_support::ReadAll(source->second)) << e.path();
        ++compared;
    }
    // All 19 written files must have been matched and compared, with no file left out.
    EXPECT_EQ(compared, 19);
    ASSERT_EQ(answers_.messages.size(), 1u);
    EXPECT_NE(answers_.messages[0].find(u"19 file(s) were exported"), std::u16string::npos);
    EXPECT_EQ(answers_.messages[0].find(u"not exported"), std::u16string::npos);
}

TEST_F(Ba2BrowserRealData, TextureArchivesShowTheirFormats)
{
    struct Case {
        const char* relative;
        const char* type;
        const char* size;
    };
    const Case cases[] = {
        {"testing-plugins/Fallout 4/Data/Blank - Textures.ba2", "71", "600*800"},
        {"archives/bsa-rs/fo4_dds_test/in.ba2", "98", nullptr},
    };
    ORV_REQUIRE_REALDATA(cases[0].relative);
    ORV_REQUIRE_REALDATA(cases[1].relative);
    for (const auto& c : cases) {
        auto browser = OpenReal(c.relative);
        HWND list = browser->List();
        // When no size is expected, sizeSeen starts true, so only the type must be found.
        bool typeSeen = false, sizeSeen = !c.size;
        for (int row = 0; row < ListViewGetItemCount(list); ++row) {
            typeSeen |= Cell(list, row, 2) == WideText(CodePageToWide(c.type, 0)).Str();
            sizeSeen |= c.size && Cell(list, row, 3) == CodePageToWide(c.size, 0).Str();
        }
        EXPECT_TRUE(typeSeen && sizeSeen) << c.relative;
        // Destroys the window and handles its messages before the next archive opens.
        browser.reset();
        PumpMessages();
    }
}

// With another program's window beside Kestrin, its open dialog, the tree item's save dialog,
// the export folder chooser and a message box, each closed every way a person closes it, give
// the front back to Kestrin with the keys in the list or tree that had them (an export disables
// both while it runs): a Down key typed then moves its selection.
TEST_F(Ba2BrowserWindowTest, ClosedDialogsGiveTheFrontAndTheKeyboardBackToTheListOrTree)
{
    const WideText archive = ManyEntries(6);
    // Only the shell stays a recorder. The dialogs and message boxes here are the system's own, so
    // every way of closing them can be tried.
    Ba2BrowserSeams seams = SeamsOf(answers_);  // the shell stays a recorder: no Explorer opens
    const Ba2BrowserSeams system = SystemBa2BrowserSeams();
    seams.chooseFolder = system.chooseFolder;
    seams.showOpen = system.showOpen;
    seams.showSave = system.showSave;
    seams.showMessage = system.showMessage;
    auto browser = Ba2BrowserWindow::Create(
        {.commandLine = WideText(u"Kestrin.exe " + Quoted(archive)), .codePage = 1252, .seams = seams});
    ASSERT_TRUE(browser);
    PumpMessages();
    testing_support::OtherProgramBeside other;
    // Another program's window beside Kestrin at 700×560, which may take the front when a dialog
    // closes.
    ASSERT_TRUE(other.Start(ORV_OTHER_PROGRAM_EXE, 700, 560));
    HWND list = browser->List();
    HWND tree = browser->Tree();
    auto showList = [&] {
        ClickButton(*browser, kCommandListView);
        testing_support::FocusRow(list, 0);
    };
    // Selects the root and makes it the pop-up's item, as a right click on it would.
    auto showTree = [&] {
        ClickButton(*browser, kCommandTreeView);
        TreeViewSelectItem(tree, TreeViewGetRoot(tree));
        browser->SetContextItem(TreeViewGetRoot(tree));  // as a right click on it sets it
    };

    using testing_support::kEveryClosing;
    const std::vector<testing_support::DialogOpening> dialogs = {
        // OK opens the archive again (in the list: Down then selects its first row).
        {.name = "the open dialog", .control = list, .ways = kEveryClosing, .prepare = showList,
         .open = [&] { ClickButton(*browser, kCommandOpen); }, .okName = archive.WStr()},
        {.name = "the tree item's save dialog", .control = tree, .ways = kEveryClosing, .prepare = showTree,
         .open = [&] { SendMessageW(browser->Handle(), WM_COMMAND, kCommandExportFromLocation, 0); },
         .reportAfterOk = true},
        {.name = "the folder chooser of the selected rows", .control = list, .ways = kEveryClosing,
         .prepare =
             [&] {
                 showList();
                 // Focuses row 0 and passes {1}, so Export selected has rows to write.
                 testing_support::FocusRow(list, 0, {1});
             },
         .open = [&] { ClickButton(*browser, kCommandExportSelected); }, .reportAfterOk = true},
        {.name = "the folder chooser of every entry", .control = tree, .ways = kEveryClosing, .prepare = showTree,
         .open = [&] { ClickButton(*browser, kCommandExportAll); }, .reportAfterOk = true},
        {.name = "a message box", .control = list, .ways = testing_support::kOkBoxClosings, .prepare = showList,
         .open = [&] { browser->OpenArchive(dir_.WPath("missing.ba2")); }},
    };
    // An empty string means every dialog and every way of closing it gave the keys back to its
    // control.
    EXPECT_EQ(testing_support::FaultsOfClosings(browser->Handle(), dialogs, other), "");
}


TEST_F(Ba2BrowserRealData, VersionsSevenAndEightOpenAndInvalidArchivesAreReported)
{
    ORV_REQUIRE_REALDATA("archives/bsa-rs");
    int seen = 0;
    for (const auto& e : fs::recursive_directory_iterator(testing_support::RealDataDir() / "archives/bsa-rs")) {
        const std::string path = e.path().generic_string();
        if (e.path().extension() != ".ba2")
            continue;
        // Archives are classed by their path: those under fo4_invalid_test must fail, and those
        // with v7 or v8 in the path must open with rows.
        const bool invalid = path.find("fo4_invalid_test") != std::string::npos;
        const bool versioned = path.find("v7") != std::string::npos || path.find("v8") != std::string::npos;
        if (!invalid && !versioned)
            continue;
        answers_.messages.clear();
        auto browser = Open(answers_, Quoted(FromFsPath(e.path())));
        if (invalid) {
            EXPECT_EQ(answers_.messages.size(), 1u) << path;
            EXPECT_EQ(ListViewGetItemCount(browser->List()), 0) << path;
        } else {
            EXPECT_TRUE(answers_.messages.empty()) << path;
            EXPECT_GT(ListViewGetItemCount(browser->List()), 0) << path;
        }
        ++seen;
        browser.reset();
        PumpMessages();
    }
    // Guards against a walk that found no matching archive and so checked nothing.
    EXPECT_GT(seen, 0);
}

} // namespace
