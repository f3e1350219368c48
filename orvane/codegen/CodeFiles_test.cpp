// The code file lists, the load-order update, saves and exports on the real main window over
// a scratch game folder.
#include "orvane/codegen/CodeFiles.h"

#include "orvane/shell/OrvaneFixture_test.h"
#include "orvane/codegen/RecordActions.h"

#include "core/settings/IniDocument.h"
#include "core/ui/RichEdit.h"
#include "core/ui/UiHandles.h"
#include "orvane/shell/GameTable.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/MainWindowParts.h"

#include <richedit.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace orvane_fixture;
using Rows = std::vector<std::pair<std::string, std::string>>;

// Searches column 1, which holds the file name, and returns the first row whose text matches byte
// for byte, or -1 when no row does. Letter case counts, so "c.TXT" does not match "c.txt".
int FindName(HWND list, const std::string& name)
{
    for (int i = 0; i < ListViewGetItemCount(list); ++i)
        if (ScanWindow::ListCell(list, i, 1) == name)
            return i;
    return -1;
}

// Searching from index -1 makes LVM_GETNEXTITEM start at the top, so this returns the first
// selected row, or -1 when no row is selected.
int SelectedRowOf(HWND list)
{
    return int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

// Each entry of the AutoUpdateTXT setting is written with a trailing comma, so the comma count is
// the entry count: "a.txt,b.txt,c.TXT," gives 3.
int SplitCount(const std::string& value)
{
    return int(std::count(value.begin(), value.end(), ','));
}

// The search resumes one byte past each hit, so overlapping matches count: "aa" occurs twice in
// "aaa".
std::size_t Occurrences(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// A std::string built from a char literal stops at its first NUL, so the one terminating zero byte
// is appended here. The UTF-8 form the saves write ends with that byte.
std::string Z(std::string s)
{
    return s + '\0';
}

// Runs what is queued; a quit request stays queued for the fixture's own loop.
void PumpKeepingQuit()
{
    // Only posted messages are dispatched here. Nothing is translated, because no keyboard input
    // is expected.
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PeekMessageW has already removed the quit message, so it is posted again with the
            // same exit code. The loop then stops, leaving everything queued after it.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        DispatchMessageW(&msg);
    }
}

// Each test gets a fresh main window over a scratch folder. The folder holds a game program and
// Data/Oblivion.esm, and the save dialog and message boxes are replaced by recorders that the test
// can read back.
class CodeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = std::make_unique<ScanWindow>(false);
        InstallScanSeams();
        InstallCodegenSeams();
        // The default file's name comes from this stem, which is why every list below shows
        // "orv.txt" as row 0.
        gBatchFileStem = "orv";
        gUpdateSetPlayer = 0;
        // The program file and the master file together make the scratch folder count as the
        // current game's folder. The first test removes the program to see which rule then
        // applies.
        Put("Oblivion.exe", "MZ");
        Put("Data/Oblivion.esm", "");
        // Every title is recorded. An empty answer acts as a cancel; otherwise the answer is
        // joined to the game folder and widened with code page 0, the system ANSI code page.
        gCodeSaveDialog = [this](const WideText& title, WideText& path) {
            dialogTitles.push_back(WideToUtf8(title));
            if (dialogAnswer.empty())
                return false;
            path = CodePageToWide(w->GameFolder() + dialogAnswer, 0);
            return true;
        };
        // Each message is recorded as "caption: text". The return of 0 stands for button id 1
        // (IDOK), following the header's "id minus 1" rule.
        gCodeFileMessage = [this](const WideText& text, UINT, const WideText& caption) {
            messages.push_back(WideToUtf8(caption) + ": " + WideToUtf8(text));
            return 0;
        };
        // This is the load order the updates use. An id under a "#Mod.esp" header has its first
        // two hex digits set to 05, so 01000001 becomes 05000001; under "#Late.esp" it becomes
        // 0A000001.
        w->List({{"Late.esp", "0A"}, {"Mod.esp", "05"}, {"Oblivion.esm", "00"}});
    }
    void TearDown() override
    {
        // Both flags are cleared before w.reset() destroys the window, because the close path asks
        // about them.
        gBatchEditorModified = false;  // nothing to ask about at the close
        gSecondBoxModified = false;
        w.reset();
        // Both callbacks capture this, so they are dropped together with the fixture.
        gCodeSaveDialog = nullptr;
        gCodeFileMessage = nullptr;
    }

    // Names are relative to the scratch "Game" folder and use "/" separators; the written bytes go
    // to disk unchanged.
    void Put(const std::string& name, std::string_view bytes) const { w->Dir().Write("Game/" + name, bytes); }
    std::string Read(const std::string& name) const
    {
        // u8path lets UTF-8 names such as the one put in the first test be found. The whole file
        // comes back, NUL bytes included.
        auto bytes = testing_support::ReadAll(w->Dir().Path() / "Game" / std::filesystem::u8path(name));
        return {bytes.begin(), bytes.end()};
    }
    // Rows come back in display order as pairs of (column 0 title, column 1 file name).
    static Rows RowsOf(HWND list)
    {
        Rows rows;
        for (int i = 0; i < ListViewGetItemCount(list); ++i)
            rows.emplace_back(ScanWindow::ListCell(list, i, 0), ScanWindow::ListCell(list, i, 1));
        return rows;
    }
    static void Select(HWND list, int row)
    {
        // Clearing every row first (index -1) leaves exactly one row selected. The list commands
        // act on the selection.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Points the globals of the given game at the scratch folder and its Data subfolder with the
    // given code page. That game's program is also placed there, so the folder counts as that
    // game's.
    void UseGame(int game, std::uint32_t codePage)
    {
        gCurrentGame = game;
        gCurrentGameId = gGameIds[std::size_t(game)];
        gGameFolders[std::size_t(game)] = w->GameFolder();
        gDataFolders[std::size_t(game)] = w->GameFolder() + "Data\\";
        gGameCodePages[std::size_t(game)] = codePage;
        Put(gGameExeNames[std::size_t(game)], "MZ");
    }
    static std::string EditorText(HWND box) { return WideToUtf8(RichEditGetText(box)); }

    std::unique_ptr<ScanWindow> w;
    std::string dialogAnswer;
    std::vector<std::string> dialogTitles;
    std::vector<std::string> messages;
};

TEST_F(CodeFiles, ListsShowTheGameFolderByTheAutoUpdateSetting)
{
    // The default file in another letter case is row 0 and nothing more.
    Put("ORV.TXT", "#Mod.esp\r\nadditem 05000001 1\r\n");
    Put("a.txt", "");
    Put("b.TXT", "");
    Put("\xE4\xB8\xAD.txt", "");
    std::filesystem::create_directories(w->Dir().Path() / "Game" / "x.txt");
    WriteSetting("AutoUpdateTXT", "Oblivion", "a.txt,..\\evil.txt,gone.txt,");
    WriteSetting("CodeFunctionRemarkOblivion", "a.txt", "\xE7\x9B\x94\xE7\x94\xB2");  // 盔甲
    // There are four "*.txt" files: ORV.TXT, a.txt, b.TXT and the one with the UTF-8 name. The
    // folder named x.txt is not counted. Of the three setting entries, only a.txt exists inside
    // the folder, so it is the only row in the auto list.
    EXPECT_EQ(FillCodeFileLists(), 4);
    EXPECT_EQ(RowsOf(gForm.CodeFileAutoList), (Rows{{"\xE7\x9B\x94\xE7\x94\xB2", "a.txt"}}));
    Rows other = RowsOf(gForm.CodeFileOtherList);
    ASSERT_EQ(other.size(), 3u);
    EXPECT_EQ(other[0], (std::pair<std::string, std::string>{"Batch Code", "orv.txt"}));
    // Rows after the default file come in the file system's order, so they are sorted before being
    // compared.
    std::sort(other.begin() + 1, other.end());
    EXPECT_EQ(other[1].second, "b.TXT");
    EXPECT_EQ(other[2].second, "\xE4\xB8\xAD.txt");
    EXPECT_EQ(EditorText(gForm.BatchCodeEditor), "#Mod.esp\r\nadditem 05000001 1\r\n");
    EXPECT_FALSE(gBatchEditorModified);

    // A folder without the game's program is the game's by its Data folder, unless another
    // game's program is there: then the editor stays empty.
    std::filesystem::remove(w->Dir().Path() / "Game" / "Oblivion.exe");
    // Without Oblivion.exe, the Data folder still marks this folder as the game's, so the default
    // file loads again.
    FillCodeFileLists();
    EXPECT_EQ(EditorText(gForm.BatchCodeEditor), "#Mod.esp\r\nadditem 05000001 1\r\n");
    // A different game's program in the same folder takes the folder away from the current game.
    Put("Fallout4.exe", "MZ");
    FillCodeFileLists();
    EXPECT_EQ(EditorText(gForm.BatchCodeEditor), "");
}

TEST_F(CodeFiles, EachCellIsDrawnUnderItsOwnHeader)
{
    // The file name shows left of the title. A list told the new order column by column
    // moved the headers but drew the names where the titles belong, and no title at all.
    WriteSetting("AutoUpdateTXT", "Oblivion", "a.txt,");
    WriteSetting("CodeFunctionRemarkOblivion", "a.txt", "Armour");
    Put("a.txt", "");
    FillCodeFileLists();
    EXPECT_EQ(RowsOf(gForm.CodeFileAutoList), (Rows{{"Armour", "a.txt"}}));
    // The lists have room in the advanced view only.
    gEasyMode = 0;
    LayoutMainWindowAdvanced(1000, 600);
    gEasyMode = 1;
    // Returns the header item's rectangle for one column; its horizontal span is where that
    // column's cells are drawn.
    auto headerBox = [](HWND list, int column) {
        auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        RECT r{};
        SendMessageW(header, HDM_GETITEMRECT, WPARAM(column), reinterpret_cast<LPARAM>(&r));
        return r;
    };
    // On input, LVIR_BOUNDS in left asks for row 0's whole-row bounds. Only the vertical span is
    // kept, which turns a header span into the rectangle of row 0's cell.
    auto rowBox = [](HWND list, RECT cell) {
        RECT row{};
        row.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        cell.top = row.top;
        cell.bottom = row.bottom;
        return cell;
    };
    for (HWND list : {gForm.CodeFileAutoList, gForm.CodeFileOtherList}) {
        RECT client{};
        GetClientRect(list, &client);
        ASSERT_GT(client.right, 100);
        const RECT title = rowBox(list, headerBox(list, 0)), file = rowBox(list, headerBox(list, 1));
        // Column 1 (the file name) is displayed left of column 0 (the title), so the columns'
        // display order differs from their index order.
        EXPECT_LT(file.left, title.left);
        // Row 0's cells are painted edge to edge under their headers (the bitmap is black
        // where nothing is painted) and each holds its text (smoothed: grey pixels).
        testing_support::ClientPicture picture(list);
        const int mid = (title.top + title.bottom) / 2;
        const bool autoList = list == gForm.CodeFileAutoList;
        // The probes sit 2 pixels inside the cell's left edge and 3 pixels inside its right edge.
        // Both must be painted for the cell to fill its header's width.
        EXPECT_NE(picture.At(title.left + 2, mid), RGB(0, 0, 0)) << autoList;
        EXPECT_NE(picture.At(title.right - 3, mid), RGB(0, 0, 0)) << autoList;
        if (!autoList)
            continue;  // row 0 of the other list has colours of its own
        EXPECT_NE(picture.At(file.left + 2, mid), RGB(0, 0, 0));
        EXPECT_TRUE(picture.Holds(title, RGB(100, 100, 100)));
        EXPECT_TRUE(picture.Holds(file, RGB(100, 100, 100)));
    }
}

TEST_F(CodeFiles, TheOpenFileNameShowsBesideTheSaveButtons)
{
    // With the detail tabs hidden the file's name goes to the status line, whose text is
    // right-aligned: it must end before the save toolbar, not show through between its buttons.
    Put("b.txt", "x");
    FillCodeFileLists();
    gEasyMode = 0;
    ShowWindow(gForm.DetailTabs, SW_HIDE);
    OpenCodeFileInSecondBox(W(u"b.txt"));
    gEasyMode = 1;
    // The toolbar must be visible; otherwise the position comparison below would prove nothing.
    ASSERT_TRUE(GetWindowLongPtrW(gSaveToolbar, GWL_STYLE) & WS_VISIBLE);
    RECT status{}, toolbar{};
    GetWindowRect(gForm.StatusArea, &status);
    GetWindowRect(gSaveToolbar, &toolbar);
    // Both rectangles are in screen coordinates. The status line must end before the toolbar
    // starts and still be over 100 pixels wide, leaving room for the name.
    EXPECT_LE(status.right, toolbar.left);
    EXPECT_GT(status.right - status.left, 100);
    EXPECT_EQ(gSecondCodeBoxFile.Str(), u"b.txt");
}

TEST_F(CodeFiles, MovesRewriteTheSettingAndSortingKeepsTheDefaultFileFirst)
{
    for (const char* name : {"a.txt", "b.txt", "c.TXT"})
        Put(name, "");
    WriteSetting("AutoUpdateTXT", "Oblivion", "");
    FillCodeFileLists();
    HWND other = gForm.CodeFileOtherList, automatic = gForm.CodeFileAutoList;
    ASSERT_EQ(ListViewGetItemCount(other), 4);
    // Clicks on column 1 twice and then on column 0. After each click, and whatever order results,
    // the default file stays row 0.
    for (int column : {1, 1, 0}) {
        OnCodeFileListHeaderClick(other, column);
        EXPECT_EQ(ScanWindow::ListCell(other, 0, 1), "orv.txt");
    }
    Select(other, 0);
    // Choosing the move on the default file changes neither list. It still makes the move the
    // checked item, which is what a double click runs.
    RunCodeFileCommand(CodeFileCommand::MoveToAuto);  // the default file stays
    EXPECT_EQ(ListViewGetItemCount(automatic), 0);
    EXPECT_FALSE(MenuItemChecked(CodeFileItem(CodeFileCommand::ReadAuto)));
    EXPECT_TRUE(MenuItemChecked(CodeFileItem(CodeFileCommand::MoveToOther)));

    for (int i = 0; i < 3; ++i) {
        // Each move takes row 1 out of this list, so the next file moves up to row 1. Three passes
        // carry all three non-default files across.
        Select(other, 1);
        RunCodeFileCommand(CodeFileCommand::MoveToAuto);
    }
    EXPECT_EQ(ListViewGetItemCount(automatic), 3);
    EXPECT_EQ(SplitCount(ReadSetting("AutoUpdateTXT", "Oblivion")), 3);
    Select(automatic, int(FindName(automatic, "c.TXT")));
    RunCodeFileCommand(CodeFileCommand::MoveToOther);
    // Back in the other list, the file sits right under the default file, which is the only row
    // left there.
    EXPECT_EQ(ScanWindow::ListCell(other, 1, 1), "c.TXT");
    EXPECT_EQ(ReadSetting("AutoUpdateTXT", "Oblivion").find("c.TXT"), std::string::npos);

    // A double click does what was chosen last: move, until "Read TXT files" is chosen.
    Select(other, 1);
    OnCodeFileListDoubleClick(other);
    EXPECT_EQ(FindName(automatic, "c.TXT") >= 0, true);
    Select(automatic, 0);
    // Choosing a read checks the read items, so from now on a double click reads rather than
    // moves.
    RunCodeFileCommand(CodeFileCommand::ReadAuto);
    EXPECT_TRUE(MenuItemChecked(CodeFileItem(CodeFileCommand::ReadOther)));
}

TEST_F(CodeFiles, MenuStatesFollowTheSelection)
{
    Put("a.txt", "");
    FillCodeFileLists();
    HWND other = gForm.CodeFileOtherList;
    auto state = [](CodeFileCommand c) {
        return GetMenuState(MainMenuHandle(MainMenu::CodeFileOther), UINT(CodeFileItem(c)), MF_BYCOMMAND);
    };
    // With no row selected, the row commands are greyed and the move item is not in the menu at
    // all.
    ListView_SetItemState(other, -1, 0, LVIS_SELECTED);
    SetCodeFileMenuStates(other);
    EXPECT_TRUE(state(CodeFileCommand::Delete) & MF_GRAYED);
    // GetMenuState returns -1 for an item that is not in the menu, which is how a removed (hidden)
    // item shows here.
    EXPECT_EQ(state(CodeFileCommand::MoveToAuto), UINT(-1));  // hidden
    Select(other, 0);
    SetCodeFileMenuStates(other);
    // On the default row, moving and deleting are greyed, but a title comment is still allowed.
    EXPECT_TRUE(state(CodeFileCommand::MoveToAuto) & MF_GRAYED);
    EXPECT_TRUE(state(CodeFileCommand::Delete) & MF_GRAYED);
    EXPECT_FALSE(state(CodeFileCommand::CommentOther) & MF_GRAYED);
    Select(other, 1);
    SetCodeFileMenuStates(other);
    EXPECT_FALSE(state(CodeFileCommand::MoveToAuto) & MF_GRAYED);
    EXPECT_FALSE(state(CodeFileCommand::Delete) & MF_GRAYED);
}

TEST_F(CodeFiles, CreateNeverEmptiesAFileAndDeleteSparesTheDefaultFile)
{
    Put("orv.txt", "keep");
    Put("old.txt", "old text");
    FillCodeFileLists();
    HWND other = gForm.CodeFileOtherList;
    // Creating a file that already exists leaves its text as it was. The file's row is selected
    // instead.
    dialogAnswer = "old.txt";
    RunCodeFileCommand(CodeFileCommand::Create);
    EXPECT_EQ(Read("old.txt"), "old text");
    EXPECT_EQ(ScanWindow::ListCell(other, SelectedRowOf(other), 1), "old.txt");
    dialogAnswer = "new.txt";
    RunCodeFileCommand(CodeFileCommand::Create);
    EXPECT_TRUE(std::filesystem::exists(w->Dir().Path() / "Game" / "new.txt"));
    // A new file is listed right under the default file with the title "New".
    EXPECT_EQ(RowsOf(other)[1], (std::pair<std::string, std::string>{"New", "new.txt"}));
    dialogAnswer = "Data\\elsewhere.txt";  // another folder: nothing
    RunCodeFileCommand(CodeFileCommand::Create);
    EXPECT_FALSE(std::filesystem::exists(w->Dir().Path() / "Game" / "Data" / "elsewhere.txt"));

    Select(other, 0);
    // Deleting the default row leaves both the file on disk and its row in place.
    RunCodeFileCommand(CodeFileCommand::Delete);
    EXPECT_EQ(Read("orv.txt"), "keep");
    EXPECT_EQ(ScanWindow::ListCell(other, 0, 1), "orv.txt");
    Select(other, 1);
    RunCodeFileCommand(CodeFileCommand::Delete);
    EXPECT_FALSE(std::filesystem::exists(w->Dir().Path() / "Game" / "new.txt"));
    EXPECT_EQ(FindName(other, "new.txt"), -1);
}

TEST_F(CodeFiles, CopyTheCodeBatOfARegisteredDataFile)
{
    FillCodeFileLists();
    // The title is stored under the file's path relative to the game folder, "Data\\Armor.txt",
    // and is used once the export lists the file.
    WriteSetting("CodeFunctionRemarkOblivion", "Data\\Armor.txt", "Armour");
    RichEditSetText(gForm.TypeCodeBox, W(u"#Mod.esp\r\nadditem 05000001 1\r\n"));
    std::filesystem::create_directories(w->Dir().Path() / "Game" / "Data");
    dialogAnswer = "Data\\Armor.txt";
    ExportTypeCodeText();
    // Exporting twice still leaves one row and one setting entry.
    ExportTypeCodeText();  // the second time selects the row already there
    EXPECT_EQ(RowsOf(gForm.CodeFileAutoList), (Rows{{"Armour", "Data\\Armor.txt"}}));
    EXPECT_EQ(ReadSetting("AutoUpdateTXT", "Oblivion"), "Data\\Armor.txt,");
    // The 31 bytes are 10 for "#Mod.esp\r\n", 20 for "additem 05000001 1\r\n" and the trailing
    // NUL.
    EXPECT_EQ(Read("Data/Armor.txt"), std::string("#Mod.esp\r\nadditem 05000001 1\r\n\0", 31));
    Select(gForm.CodeFileAutoList, 0);
    RunCodeFileCommand(CodeFileCommand::CopyBatAuto);
    // The bat line is the file name without its folder or extension, in lower case
    // ("Data\\Armor.txt" gives "armor"). Three spaces, a semicolon and the row's title follow.
    EXPECT_EQ(ClipboardUtf8(), "bat armor   ;Armour");
    Select(gForm.CodeFileOtherList, 0);
    RunCodeFileCommand(CodeFileCommand::CopyBatOther);
    EXPECT_EQ(ClipboardUtf8(), "bat orv   ;Batch Code");

    // Onto the default file: row 0 stays the one row of it.
    dialogAnswer = "orv.txt";
    ExportTypeCodeText();
    EXPECT_EQ(FindName(gForm.CodeFileOtherList, "orv.txt"), 0);
    EXPECT_EQ(FindName(gForm.CodeFileAutoList, "orv.txt"), -1);
    // Outside the game folder: written, not listed.
    dialogAnswer = "..\\outside.txt";
    ExportTypeCodeText();
    EXPECT_EQ(ListViewGetItemCount(gForm.CodeFileAutoList), 1);
}

// Every encoding a code file may have, rewritten for the load order at a 1252 game and at a
// UTF-8 game: each file goes back in the form it was read in (a code page file that is not
// UTF-8 is read in the program's code page at a UTF-8 game).
TEST_F(CodeFiles, UpdateKeepsEveryEncodingAndCharacter)
{
    // Each case has a file name, the bytes put on disk and the bytes expected after one update
    // run.
    struct Case {
        const char* name;
        std::string bytes;
        std::string updated;
    } const cases[] = {
        {"utf8mark.txt", "\xEF\xBB\xBF#Mod.esp\r\nadditem 01000001 1   ;\xE9\x93\x81\r\n",
         "\xEF\xBB\xBF#Mod.esp\r\nadditem 05000001 1   ;\xE9\x93\x81\r\n"},
        {"utf8markzero.txt", Z("\xEF\xBB\xBF#Mod.esp\r\nadditem 01000001 1   ;\xE9\x93\x81\r\n"),
         Z("\xEF\xBB\xBF#Mod.esp\r\nadditem 05000001 1   ;\xE9\x93\x81\r\n")},
        {"utf8.txt", "#Mod.esp\r\nadditem 01000001 1   ;\xC3\xA9\r\n", "#Mod.esp\r\nadditem 05000001 1   ;\xC3\xA9\r\n"},
        {"ansi.txt", "#Late.esp\r\nadditem 01000001 1   ;\xE9\r\n", "#Late.esp\r\nadditem 0A000001 1   ;\xE9\r\n"},
        {"utf16.txt", std::string("\xFF\xFE#\0M\0o\0d\0.\0e\0s\0p\0\r\0\n\0x\0 \0" "0\0" "1\0" "0\0" "0\0" "0\0" "0\0" "0\0" "1\0", 42),
         std::string("\xFF\xFE#\0M\0o\0d\0.\0e\0s\0p\0\r\0\n\0x\0 \0" "0\0" "5\0" "0\0" "0\0" "0\0" "0\0" "0\0" "1\0", 42)},
    };
    // Each pass writes every file again before updating, so both passes start from the same bytes.
    // The ansi.txt case expects the same result at both code pages.
    for (std::uint32_t codePage : {1252u, 65001u}) {
        std::string setting;
        for (const Case& c : cases) {
            Put(c.name, c.bytes);
            setting += std::string(c.name) + ",";
        }
        // Every file in a pass is listed in the setting, so the one update run covers all the
        // cases.
        gGameCodePages[4] = codePage;
        WriteSetting("AutoUpdateTXT", "Oblivion", setting);
        UpdateBatchCodeFiles();
        for (const Case& c : cases)
            EXPECT_EQ(Read(c.name), c.updated) << c.name << " at " << codePage;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(CodeFiles, UpdateLeavesWhatItCannotRewriteAndSaysWhy)
{
    // The header comes after the code here, so this file is left as it is and is not named in the
    // message.
    Put("noheader.txt", "additem 01000001 1\r\n#Mod.esp\r\n");
    // The 33 bytes are the 30 bytes of text followed by a NUL and two control bytes.
    Put("binary.txt", std::string("#Mod.esp\r\nadditem 01000001 1\r\n\0\x01\x02", 33));
    Put("readonly.txt", "#Mod.esp\r\nadditem 01000001 1\r\n");
    const auto readOnly = w->Dir().Path() / "Game" / "readonly.txt";
    SetFileAttributesW(readOnly.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    // Neither "missing.txt" nor the entry pointing outside the game folder leads to a file being
    // created.
    WriteSetting("AutoUpdateTXT", "Oblivion", "noheader.txt,binary.txt,readonly.txt,missing.txt,..\\x.txt,");
    UpdateBatchCodeFiles();
    SetFileAttributesW(readOnly.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Read("noheader.txt"), "additem 01000001 1\r\n#Mod.esp\r\n");
    EXPECT_EQ(Read("binary.txt"), std::string("#Mod.esp\r\nadditem 01000001 1\r\n\0\x01\x02", 33));
    EXPECT_EQ(Read("readonly.txt"), "#Mod.esp\r\nadditem 01000001 1\r\n");
    ASSERT_EQ(messages.size(), 1u);  // one message for the run
    EXPECT_NE(messages[0].find("binary.txt"), std::string::npos);
    EXPECT_NE(messages[0].find("readonly.txt"), std::string::npos);
    EXPECT_EQ(messages[0].find("noheader.txt"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(w->Dir().Path() / "Game" / "missing.txt"));

    // "Update Code" on the headerless file says so and writes nothing.
    messages.clear();
    // With the setting emptied, the headerless file is listed in the other list, where "Update
    // Code" can reach it.
    WriteSetting("AutoUpdateTXT", "Oblivion", "");
    FillCodeFileLists();
    Select(gForm.CodeFileOtherList, FindName(gForm.CodeFileOtherList, "noheader.txt"));
    RunCodeFileCommand(CodeFileCommand::UpdateCode);
    ASSERT_EQ(messages.size(), 1u);
    // rfind at position 0 checks that the message starts with this text.
    EXPECT_EQ(messages[0].rfind("Update fails !: ", 0), 0u);
    EXPECT_EQ(Read("noheader.txt"), "additem 01000001 1\r\n#Mod.esp\r\n");
}

TEST_F(CodeFiles, CloseDuringTheUpdateWaitsForItsEnd)
{
    std::string setting;
    for (int i = 0; i < 5; ++i) {
        Put("f" + std::to_string(i) + ".txt", "#Mod.esp\r\nadditem 01000001 1\r\n");
        setting += "f" + std::to_string(i) + ".txt,";
    }
    WriteSetting("AutoUpdateTXT", "Oblivion", setting);
    // The close request is queued before the update starts. The window must survive the run and
    // all five files must be rewritten. The close takes effect only when the queue is pumped
    // afterwards.
    PostMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
    UpdateBatchCodeFiles();
    ASSERT_TRUE(IsWindow(gMainWindowHandle));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Read("f" + std::to_string(i) + ".txt"), "#Mod.esp\r\nadditem 05000001 1\r\n");
    PumpKeepingQuit();
    EXPECT_FALSE(IsWindow(gMainWindowHandle));
}

TEST_F(CodeFiles, SavesWriteTheGameFormAndKeepTheirFile)
{
    UseGame(0, 65001);  // Fallout 4
    // The default file starts with a UTF-8 byte order mark.
    Put("orv.txt", "\xEF\xBB\xBF#a.esl\r\n");
    Put("x.txt", "");  // empty: written in the game's form
    FillCodeFileLists();
    Select(gForm.CodeFileOtherList, FindName(gForm.CodeFileOtherList, "x.txt"));
    RunCodeFileCommand(CodeFileCommand::ReadOther);
    EXPECT_EQ(EditorText(gForm.SecondCodeBox), "");
    EXPECT_EQ(WideToUtf8(gSecondCodeBoxFile), "x.txt");
    RichEditSetText(gForm.SecondCodeBox, W(u"#Mod.esp\r\nadditem 05000001 1   ;铁\r\n"));
    SaveCodeText(gForm.SecondCodeBox, gSecondCodeBoxFile, true);
    // An empty file at a 65001 game is written in the full UTF-8 form: the mark, the text and the
    // trailing NUL, as in the utf8markzero case.
    EXPECT_EQ(Read("x.txt"), Z("\xEF\xBB\xBF#Mod.esp\r\nadditem 05000001 1   ;\xE9\x93\x81\r\n"));

    // A file of a 1252 game keeps its code page: a character it cannot hold is refused, the
    // file kept.
    UseGame(4, 1252);
    Put("y.txt", "#Mod.esp\r\n");
    FillCodeFileLists();
    Select(gForm.CodeFileOtherList, FindName(gForm.CodeFileOtherList, "y.txt"));
    RunCodeFileCommand(CodeFileCommand::ReadOther);
    RichEditSetText(gForm.SecondCodeBox, W(u"#Mod.esp\r\nadditem 05000001 1   ;铁\r\n"));
    SaveCodeText(gForm.SecondCodeBox, gSecondCodeBoxFile, true);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("line 2"), std::string::npos);
    EXPECT_EQ(Read("y.txt"), "#Mod.esp\r\n");

    // "Save as..." lists the file under the default one, titled "New".
    messages.clear();
    RichEditSetText(gForm.SecondCodeBox, W(u"kill\r\n"));
    // Entry "k" is written through the setting call, while "j" is added as a raw line. After the
    // save, both lose "saved.txt" and keep their other files.
    WriteSetting("CodeAssociatedOblivion", "k", "data.txt,saved.txt,");
    gSettings.AddSectionLine(gSettings.FindSection("CodeAssociatedOblivion"), "j = saved.txt,other.txt,");  // by hand
    dialogAnswer = "saved.txt";
    // An empty name with quick set to false asks the save dialog for the file.
    SaveCodeText(gForm.SecondCodeBox, {}, false);
    EXPECT_EQ(Read("saved.txt"), "kill\r\n");
    EXPECT_EQ(ReadSetting("CodeAssociatedOblivion", "k"), "data.txt,");
    EXPECT_EQ(ReadSetting("CodeAssociatedOblivion", "j"), "other.txt,");
    // The saved file is listed at row 1, under the default file, titled "New".
    EXPECT_EQ(RowsOf(gForm.CodeFileOtherList)[1], (std::pair<std::string, std::string>{"New", "saved.txt"}));
    dialogAnswer = "orv.txt";
    SaveCodeText(gForm.SecondCodeBox, {}, false);
    EXPECT_EQ(FindName(gForm.CodeFileOtherList, "orv.txt"), 0);
    // Saving onto the default file adds no row. The four rows are orv.txt, saved.txt, x.txt and
    // y.txt.
    EXPECT_EQ(ListViewGetItemCount(gForm.CodeFileOtherList), 4);
}

TEST_F(CodeFiles, TheBatchEditorIsSavedOnDeactivationAndBeforeEveryFill)
{
    Put("orv.txt", "#Mod.esp\r\n");
    FillCodeFileLists();
    RichEditSetText(gForm.BatchCodeEditor, W(u"#Mod.esp\r\nadditem 05000001 1\r\n"));
    gBatchEditorModified = true;
    // An lParam of 0 means no window takes the front, so the batch editor's text is saved.
    SendMessageW(gMainWindowHandle, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Read("orv.txt"), "#Mod.esp\r\nadditem 05000001 1\r\n");
    EXPECT_FALSE(gBatchEditorModified);

    // A fill (F5, a game change) saves the typed text first.
    RichEditSetText(gForm.BatchCodeEditor, W(u"kill\r\n"));
    gBatchEditorModified = true;
    FillCodeFileLists();
    EXPECT_EQ(Read("orv.txt"), "kill\r\n");
    EXPECT_EQ(EditorText(gForm.BatchCodeEditor), "kill\r\n");

    // A failed save is reported once and keeps the text marked as changed.
    const auto path = w->Dir().Path() / "Game" / "orv.txt";
    SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    RichEditSetText(gForm.BatchCodeEditor, W(u"lost?\r\n"));
    gBatchEditorModified = true;
    // Three failed saves in a row write the failure to the log only once, and the text stays
    // marked as changed.
    for (int i = 0; i < 3; ++i)
        SendMessageW(gMainWindowHandle, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(gBatchEditorModified);
    EXPECT_EQ(Occurrences(LogText(), "Failed to save"), 1u);
    SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    SendMessageW(gMainWindowHandle, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Read("orv.txt"), "lost?\r\n");
    EXPECT_FALSE(gBatchEditorModified);

    // A window of Orvane's own taking the front (a message box, a dialog) saves nothing; one
    // of another program does.
    RichEditSetText(gForm.BatchCodeEditor, W(u"typed\r\n"));
    gBatchEditorModified = true;
    // A popup owned by the main window in this process stands for a window of Orvane's own.
    UniqueWindow own(CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, gMainWindowHandle,
                                     nullptr, nullptr, nullptr));
    ASSERT_TRUE(own);
    SendMessageW(gMainWindowHandle, WM_ACTIVATE, WA_INACTIVE, LPARAM(own.Get()));
    EXPECT_EQ(Read("orv.txt"), "lost?\r\n");
    EXPECT_TRUE(gBatchEditorModified);
    // The desktop window belongs to another process, which this check confirms before using it as
    // another program's window.
    DWORD desktopProcess = 0;
    GetWindowThreadProcessId(GetDesktopWindow(), &desktopProcess);
    ASSERT_NE(desktopProcess, GetCurrentProcessId());
    SendMessageW(gMainWindowHandle, WM_ACTIVATE, WA_INACTIVE, LPARAM(GetDesktopWindow()));
    EXPECT_EQ(Read("orv.txt"), "typed\r\n");
    EXPECT_FALSE(gBatchEditorModified);
}

TEST_F(CodeFiles, SaveToOrvTxtTakesTheTypeCodeBox)
{
    FillCodeFileLists();
    RichEditSetText(gForm.TypeCodeBox, W(u"#Mod.esp\r\nplayer.additem 05000001 1\r\n"));
    // The type code box's text goes to orv.txt, and the batch editor shows the same text
    // afterwards.
    SaveTypeCodeToBatchFile();
    EXPECT_EQ(Read("orv.txt"), "#Mod.esp\r\nplayer.additem 05000001 1\r\n");
    EXPECT_EQ(EditorText(gForm.BatchCodeEditor), "#Mod.esp\r\nplayer.additem 05000001 1\r\n");
}

TEST_F(CodeFiles, InsertCommandGoesInAtTheCaretOfTheVisibleEditor)
{
    // The command table must be built before InsertUserCommand can find row 1.
    BuildInsertCommandTable();
    FillCodeFileLists();
    // The insert goes into whichever editor is visible, so the batch editor is shown for this
    // test.
    ShowWindow(gForm.BatchCodeEditor, SW_SHOW);
    InsertUserCommand(1);
    // A row number with no row in the table inserts nothing. The text stays as it was after row
    // 1's insert.
    InsertUserCommand(17);  // no such row
    EXPECT_EQ(EditorText(gForm.BatchCodeEditor).rfind("MoveTo Player   ;", 0), 0u);
    EXPECT_TRUE(gBatchEditorModified);
    // The editor is hidden again so the next test starts from the same state.
    ShowWindow(gForm.BatchCodeEditor, SW_HIDE);
}

} // namespace
