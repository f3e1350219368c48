// The text of the code editors on the real main window over a scratch Skyrim Special Edition
// folder: where and in what form it is saved, and that it is never dropped without a word.
#include "orvane/codegen/CodeFiles.h"
#include "orvane/codegen/RecordActions.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include "core/settings/IniDocument.h"
#include "core/ui/RichEdit.h"
#include "core/ui/StatusArea.h"
#include "orvane/shell/AuxWindow.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/MainWindowParts.h"
#include "orvane/shell/NumberEntryWindow.h"

#include <richedit.h>

namespace {

using namespace orvane_fixture;

constexpr int kFallout4 = 0;
constexpr int kSkyrim = 1;

std::string Z(std::string s)
{
    return s + '\0';
}

// Orvane over a Skyrim folder that holds the program given, SkyrimSE.exe unless told otherwise
// (with A.esp active), and an empty Fallout 4 folder, in the advanced view, Skyrim's tab shown.
class SkyrimSeWindow : public RunningOrvane {
public:
    SkyrimSeWindow(std::uint32_t programCodePage, std::uint32_t skyrimCodePage,
                   const std::vector<std::pair<std::string, std::string>>& files,
                   const std::string& program = "SkyrimSE.exe")
        : RunningOrvane(Deferred{})
    {
        if (!program.empty())
            dir_.Write("se/" + program, "MZ");
        dir_.Write("se/Data/A.esp", Plugin({}));
        dir_.Write("profile/plugins.txt", "*A.esp\n");
        dir_.Write("f4/Data/.keep", "");
        for (const auto& [name, bytes] : files)
            dir_.Write("se/" + name, bytes);
        const std::string base = PathTextOf(dir_.Path()) + "\\";
        Start("[System]\r\nCodePage=" + std::to_string(programCodePage) +
                  "\r\n[Options]\r\nGames=1\r\nEasyMode=0\r\n[CodePage]\r\nSkyrim=" + std::to_string(skyrimCodePage) +
                  "\r\n[PathSkyrim]\r\n1=" + base + "se\\\r\n2=" + base + "profile\\\r\n[PathFallout4]\r\n1=" + base +
                  "f4\\\r\n2=" + base + "f4\\\r\n",
              "run", [] {
                  InstallBrowserSeams();
                  InstallCodegenSeams();
              });
        if (gMainWindowHandle && gCurrentGame != kSkyrim)
            ClickGameTab(kSkyrim);
        WaitLoaded();
    }
    ~SkyrimSeWindow()
    {
        for (const char* name : {"orv.txt", "Weapons16.txt"})
            SetReadOnly(name, false);
        // Nothing is left to ask about.
        gBatchEditorModified = false;
        gSecondBoxModified = false;
        Close();
        gShuttingDown = false;  // the process goes on: later tests load lists without a window
    }

    std::string Read(const std::string& name) const
    {
        auto bytes = testing_support::ReadAll(dir_.Path() / "se" / name);
        return {bytes.begin(), bytes.end()};
    }
    std::filesystem::path PathOf(const std::string& name) const { return dir_.Path() / "se" / name; }
    // A file below the scratch folder ("f4/orv.txt" is Fallout 4's batch file).
    std::string ReadIn(const std::string& relative) const
    {
        auto bytes = testing_support::ReadAll(dir_.Path() / relative);
        return {bytes.begin(), bytes.end()};
    }
    void SetReadOnly(const std::string& name, bool on) const
    {
        SetFileAttributesW(PathOf(name).wstring().c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
    }

    static void WaitLoaded()
    {
        int rounds = 0;
        testing_support::PumpUntil([&] { return ++rounds >= 3 && !PluginListLoading(); });
    }
    // A click on the game's tab.
    static void ClickGameTab(int game)
    {
        RECT r{};
        ASSERT_TRUE(TabCtrl_GetItemRect(gForm.GameTabs, TabOfGame(game), &r));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(gForm.GameTabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(gForm.GameTabs, WM_LBUTTONUP, 0, at);
        WaitLoaded();
        ASSERT_EQ(gCurrentGame, game);
    }
};

// A key pressed in a list, as the list reports it; with Ctrl held when asked.
void ListKey(HWND list, WORD key, bool ctrl = false)
{
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
    NMLVKEYDOWN down{};
    down.hdr = {list, UINT_PTR(GetDlgCtrlID(list)), UINT(LVN_KEYDOWN)};
    down.wVKey = key;
    SendMessageW(gMainWindowHandle, WM_NOTIFY, down.hdr.idFrom, LPARAM(&down));
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

int RowNamed(HWND list, const std::string& name)
{
    for (int i = 0; i < ListViewGetItemCount(list); ++i)
        if (WideToUtf8(ListViewGetItemText(list, i, 1)) == name)
            return i;
    return -1;
}

// The load-order index the list shows for the plug-in.
std::string IndexOf(const std::string& plugin)
{
    const int row = RowNamed(gLoadOrderList, plugin);
    return row < 0 ? std::string() : Cell(gLoadOrderList, row, 2);
}

void SelectFile(HWND list, const std::string& name)
{
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    const int row = RowNamed(list, name);
    if (row < 0)
        ADD_FAILURE() << name << " is not listed";
    else
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The "Batch Code" page of the detail panel, shown as a selected record shows the panel and a
// click on the page's tab shows the page.
void ShowBatchCodePage()
{
    ShowRecordDetailPanel(true, false);
    RECT r{};
    ASSERT_TRUE(TabCtrl_GetItemRect(gForm.DetailTabs, 2, &r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(gForm.DetailTabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(gForm.DetailTabs, WM_LBUTTONUP, 0, at);
    Pump();
    ASSERT_TRUE(IsWindowVisible(gForm.BatchCodeEditor));
}

void ClickSave()
{
    ClickToolbarButton(gMainWindowHandle, gSaveToolbar, kSaveToolbarId, 1);
    Pump();
}

// Runs out the messages a closed main window left, its quit message dropped.
void DropQuitMessage()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT)
            DispatchMessageW(&msg);
}

// "Read TXT files" with Enter on the file's row.
void ReadIntoSecondBox(const std::string& name)
{
    SelectFile(gForm.CodeFileOtherList, name);
    ListKey(gForm.CodeFileOtherList, VK_RETURN);
}

// Typing over characters [from, to) of a box (the box counts a line end as one character).
void Type(HWND box, int from, int to, const wchar_t* text)
{
    SetFocus(box);
    SendMessageW(box, EM_SETSEL, WPARAM(from), LPARAM(to));
    SendMessageW(box, EM_REPLACESEL, TRUE, LPARAM(text));
}

void TypeAtEnd(HWND box, const wchar_t* text)
{
    Type(box, -1, -1, text);
}

// Answers the next message boxes of this thread in turn, whenever each shows; what they said
// goes to seen. A step may run before answering (to change what a retry finds).
struct Answer {
    int button;
    std::function<void()> before;
};
void AnswerBoxes(std::vector<Answer> answers, std::vector<MessageBoxSeen>* seen, int tries = 1000)
{
    if (answers.empty())
        return;
    WhenModal([answers = std::move(answers), seen, tries]() mutable {
        if (!ThreadWindow(L"#32770")) {
            if (tries > 0)
                AnswerBoxes(std::move(answers), seen, tries - 1);
            return;
        }
        if (answers.front().before)
            answers.front().before();
        seen->push_back(AnswerMessageBox(answers.front().button));
        answers.erase(answers.begin());
        AnswerBoxes(std::move(answers), seen);
    });
}

void StopAnswering()
{
    PendingModalStep() = nullptr;
}

// Answers every message box of this thread with the button, whenever one shows, for as long
// as it lives; what each said goes to seen. A box that comes back unasked is answered too, so
// the test fails at once rather than waiting for it.
class EveryBoxAnswered {
public:
    explicit EveryBoxAnswered(int button) : button_(button) { Arm(); }
    ~EveryBoxAnswered() { StopAnswering(); }
    EveryBoxAnswered(const EveryBoxAnswered&) = delete;
    EveryBoxAnswered& operator=(const EveryBoxAnswered&) = delete;
    std::vector<MessageBoxSeen> seen;

private:
    void Arm()
    {
        WhenModal([this] {
            if (ThreadWindow(L"#32770"))
                seen.push_back(AnswerMessageBox(button_));
            Arm();
        });
    }
    int button_;
};

std::string Utf8(const std::wstring& s)
{
    return WideToUtf8(WideText::FromWide(s));
}

bool Holds(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

// 铁剑 in GBK.
const std::string kOrvGbk = "#A.esp\r\nadditem 01000800 1   ;\xCC\xFA\xBD\xA3\r\n";

// Skyrim set to code page 936: its batch file is in that code page whatever the program's.
TEST(CodeEditorFiles, ASpecialEditionFolderShowsItsBatchFileAndTheTabSwitchSavesItInSkyrimsForm)
{
    for (std::uint32_t programCodePage : {936u, 1252u}) {
        SCOPED_TRACE(programCodePage);
        SkyrimSeWindow w(programCodePage, 936, {{"orv.txt", kOrvGbk}});
        ASSERT_NE(gMainWindowHandle, nullptr);
        EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "#A.esp\nadditem 01000800 1   ;\xE9\x93\x81\xE5\x89\x91\n");
        TypeAtEnd(gForm.BatchCodeEditor, L"kill   ;\x5251\r");  // 剑
        // Fallout 4 writes UTF-8 with a mark and a final 0; the text is Skyrim's and keeps its form.
        SkyrimSeWindow::ClickGameTab(kFallout4);
        EXPECT_EQ(w.Read("orv.txt"), kOrvGbk + "kill   ;\xBD\xA3\r\n");
        EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "");
        SkyrimSeWindow::ClickGameTab(kSkyrim);
        EXPECT_EQ(WindowText(gForm.BatchCodeEditor),
                  "#A.esp\nadditem 01000800 1   ;\xE9\x93\x81\xE5\x89\x91\nkill   ;\xE5\x89\x91\n");
    }
}

// A Skyrim folder whose plug-ins are listed though neither edition's program is there (renamed):
// its batch file is read, and typed text is saved at a tab switch, at F5 and at the exit.
TEST(CodeEditorFiles, AFolderWhosePluginsAreListedWithoutTheGamesProgramKeepsTypedText)
{
    SkyrimSeWindow w(1252, 1252, {{"orv.txt", "#A.esp\r\n"}, {"SkyrimSE-1.6.exe", "MZ"}}, "");
    ASSERT_NE(gMainWindowHandle, nullptr);
    ASSERT_GE(RowNamed(gLoadOrderList, "A.esp"), 0);
    EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "#A.esp\n");
    EveryBoxAnswered boxes(IDCANCEL);  // none is expected

    TypeAtEnd(gForm.BatchCodeEditor, L"kill\r");
    SkyrimSeWindow::ClickGameTab(kFallout4);
    EXPECT_EQ(w.Read("orv.txt"), "#A.esp\r\nkill\r\n");
    SkyrimSeWindow::ClickGameTab(kSkyrim);
    EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "#A.esp\nkill\n");

    TypeAtEnd(gForm.BatchCodeEditor, L"tcl\r");
    ListKey(gForm.CodeFileOtherList, VK_F5);
    EXPECT_EQ(w.Read("orv.txt"), "#A.esp\r\nkill\r\ntcl\r\n");

    TypeAtEnd(gForm.BatchCodeEditor, L"tgm\r");
    SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(gMainWindowHandle, nullptr);
    EXPECT_EQ(w.Read("orv.txt"), "#A.esp\r\nkill\r\ntcl\r\ntgm\r\n");
    for (const MessageBoxSeen& s : boxes.seen)
        ADD_FAILURE() << Utf8(s.text);
    DropQuitMessage();
}

// Text typed on a folder that is not the game's (another game's program is there) cannot be
// saved: it stays in the editor and the user is told at every fill, and the exit asks. The
// file there is never replaced, not even once the folder becomes the game's.
TEST(CodeEditorFiles, TextTypedOnAFolderThatIsNotTheGamesStaysAndTheExitAsks)
{
    SkyrimSeWindow w(1252, 1252, {{"orv.txt", "#A.esp\r\n"}}, "Fallout4.exe");
    ASSERT_NE(gMainWindowHandle, nullptr);
    EXPECT_EQ(ListViewGetItemCount(gLoadOrderList), 0);
    EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "");
    TypeAtEnd(gForm.BatchCodeEditor, L"kill\r");
    std::vector<MessageBoxSeen> seen;
    AnswerBoxes({{IDOK, {}}}, &seen);
    SkyrimSeWindow::ClickGameTab(kFallout4);
    AnswerBoxes({{IDOK, {}}}, &seen);
    SkyrimSeWindow::ClickGameTab(kSkyrim);
    AnswerBoxes({{IDOK, {}}}, &seen);
    ListKey(gForm.CodeFileOtherList, VK_F5);
    StopAnswering();
    ASSERT_EQ(seen.size(), 3u);
    const std::string path = PathTextOf(w.PathOf("orv.txt"));
    for (const MessageBoxSeen& s : seen)
        EXPECT_TRUE(Holds(Utf8(s.text), path) && Holds(Utf8(s.text), "not the game's folder") &&
                    Holds(Utf8(s.text), "[PathSkyrim] 1="))
            << Utf8(s.text);
    EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "kill\n");

    // The folder becomes the game's: its batch file was never shown, and is not replaced.
    std::filesystem::remove(w.PathOf("Fallout4.exe"));
    AnswerBoxes({{IDOK, {}}}, &seen);
    ListKey(gForm.CodeFileOtherList, VK_F5);
    StopAnswering();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(Holds(Utf8(seen[3].text), "the editor never showed")) << Utf8(seen[3].text);
    EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "kill\n");

    // The exit asks: Cancel keeps Orvane open, No discards the text.
    AnswerBoxes({{IDCANCEL, {}}}, &seen);
    SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_NE(gMainWindowHandle, nullptr);
    AnswerBoxes({{IDNO, {}}}, &seen);
    SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
    Pump();
    StopAnswering();
    EXPECT_EQ(gMainWindowHandle, nullptr);
    ASSERT_EQ(seen.size(), 6u);
    for (std::size_t i = 4; i < 6; ++i)
        EXPECT_TRUE(Holds(Utf8(seen[i].text), "Cancel keeps Orvane open")) << Utf8(seen[i].text);
    EXPECT_EQ(w.Read("orv.txt"), "#A.esp\r\n");
    DropQuitMessage();
}

TEST(CodeEditorFiles, ANewBatchFileOfASpecialEditionFolderIsWrittenInTheGamesForm)
{
    SkyrimSeWindow w(1252, 65001, {});
    TypeAtEnd(gForm.BatchCodeEditor, L"kill\r");
    SendMessageW(gMainWindowHandle, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(w.Read("orv.txt"), Z("\xEF\xBB\xBFkill\r\n"));
    EXPECT_FALSE(gBatchEditorModified);
}

TEST(CodeEditorFiles, AFailedSaveKeepsTheTextAtATabSwitchAndF5AndNamesTheFile)
{
    SkyrimSeWindow w(1252, 1252, {{"orv.txt", "#A.esp\r\n"}});
    w.SetReadOnly("orv.txt", true);
    TypeAtEnd(gForm.BatchCodeEditor, L"kill\r");
    std::vector<MessageBoxSeen> seen;
    AnswerBoxes({{IDOK, {}}}, &seen);
    SkyrimSeWindow::ClickGameTab(kFallout4);
    AnswerBoxes({{IDOK, {}}}, &seen);
    SkyrimSeWindow::ClickGameTab(kSkyrim);
    AnswerBoxes({{IDOK, {}}}, &seen);
    ListKey(gForm.CodeFileOtherList, VK_F5);
    StopAnswering();
    ASSERT_EQ(seen.size(), 3u);
    const std::string path = PathTextOf(w.PathOf("orv.txt"));
    for (const MessageBoxSeen& s : seen) {
        EXPECT_TRUE(Holds(Utf8(s.text), path)) << Utf8(s.text);
        EXPECT_TRUE(Holds(Utf8(s.text), "read-only")) << Utf8(s.text);
    }
    EXPECT_TRUE(Holds(LogText(), path));
    EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "#A.esp\nkill\n");
    EXPECT_EQ(w.Read("orv.txt"), "#A.esp\r\n");

    // Once the file can be written, the next F5 saves the text and reads it back.
    w.SetReadOnly("orv.txt", false);
    ListKey(gForm.CodeFileOtherList, VK_F5);
    EXPECT_EQ(w.Read("orv.txt"), "#A.esp\r\nkill\r\n");
    EXPECT_FALSE(gBatchEditorModified);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(CodeEditorFiles, ClosingWithBatchTextThatCannotBeSavedAsks)
{
    struct Case {
        const char* name;
        std::vector<int> buttons;  // answers in turn; the file is made writable before the last
        bool closed;
        std::string file;
    } const cases[] = {
        {"Yes tries again", {IDYES, IDYES}, true, "#A.esp\r\nkill\r\n"},
        {"No discards", {IDNO}, true, "#A.esp\r\n"},
        {"Cancel stays open", {IDCANCEL}, false, "#A.esp\r\n"},
    };
    for (const Case& c : cases) {
        SkyrimSeWindow w(1252, 1252, {{"orv.txt", "#A.esp\r\n"}});
        w.SetReadOnly("orv.txt", true);
        TypeAtEnd(gForm.BatchCodeEditor, L"kill\r");
        std::vector<Answer> answers;
        for (std::size_t i = 0; i < c.buttons.size(); ++i)
            answers.push_back({c.buttons[i], i + 1 == c.buttons.size() ? std::function<void()>([&w] {
                                                 w.SetReadOnly("orv.txt", false);
                                             })
                                                                       : std::function<void()>()});
        std::vector<MessageBoxSeen> seen;
        AnswerBoxes(answers, &seen);
        SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
        Pump();
        StopAnswering();
        EXPECT_EQ(seen.size(), c.buttons.size()) << c.name;
        for (const MessageBoxSeen& s : seen)
            EXPECT_TRUE(Holds(Utf8(s.text), "orv.txt") && Holds(Utf8(s.text), "Cancel keeps Orvane open"))
                << Utf8(s.text);
        EXPECT_EQ(gMainWindowHandle == nullptr, c.closed) << c.name;
        EXPECT_EQ(w.Read("orv.txt"), c.file) << c.name;
        if (!c.closed) {
            EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "#A.esp\nkill\n") << c.name;
        }
        DropQuitMessage();
    }
}

TEST(CodeEditorFiles, TheSecondBoxAsksBeforeAnotherFileReplacesItsEdits)
{
    struct Case {
        const char* name;
        int button;
        std::string weapons;  // Weapons16.txt afterwards
        const char* shown;    // the box's file afterwards
    } const cases[] = {
        {"Yes saves", IDYES, "#A.esp\r\nMoveTo Player\r\nadditem 01000800 1\r\n", "Other.txt"},
        {"No discards", IDNO, "#A.esp\r\nadditem 01000800 1\r\n", "Other.txt"},
        {"Cancel keeps", IDCANCEL, "#A.esp\r\nadditem 01000800 1\r\n", "Weapons16.txt"},
    };
    for (const Case& c : cases) {
        SkyrimSeWindow w(1252, 1252, {{"Weapons16.txt", "#A.esp\r\nadditem 01000800 1\r\n"}, {"Other.txt", "kill\r\n"}});
        ReadIntoSecondBox("Weapons16.txt");
        ASSERT_EQ(WindowText(gForm.SecondCodeBox), "#A.esp\nadditem 01000800 1\n") << c.name;
        Type(gForm.SecondCodeBox, 7, 7, L"MoveTo Player\r");
        std::vector<MessageBoxSeen> seen;
        AnswerBoxes({{c.button, {}}}, &seen);
        ReadIntoSecondBox("Other.txt");
        StopAnswering();
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_TRUE(Holds(Utf8(seen[0].text), "Weapons16.txt")) << Utf8(seen[0].text);
        EXPECT_EQ(w.Read("Weapons16.txt"), c.weapons) << c.name;
        EXPECT_EQ(WideToUtf8(gSecondCodeBoxFile), c.shown) << c.name;
        EXPECT_EQ(WindowText(gForm.SecondCodeBox),
                  c.button == IDCANCEL ? "#A.esp\nMoveTo Player\nadditem 01000800 1\n" : "kill\n")
            << c.name;
        // Reading the file again after an answer asks nothing more.
        if (c.button != IDCANCEL) {
            ReadIntoSecondBox("Other.txt");
            EXPECT_EQ(seen.size(), 1u) << c.name;
        }
    }
}

TEST(CodeEditorFiles, ClosingWithSecondBoxEditsAsks)
{
    struct Case {
        const char* name;
        int button;
        bool closed;
        std::string weapons;
    } const cases[] = {
        {"Yes saves", IDYES, true, "#A.esp\r\nadditem 01000800 3\r\n"},
        {"No discards", IDNO, true, "#A.esp\r\nadditem 01000800 1\r\n"},
        {"Cancel stays open", IDCANCEL, false, "#A.esp\r\nadditem 01000800 1\r\n"},
    };
    for (const Case& c : cases) {
        SkyrimSeWindow w(1252, 1252, {{"Weapons16.txt", "#A.esp\r\nadditem 01000800 1\r\n"}});
        ReadIntoSecondBox("Weapons16.txt");
        Type(gForm.SecondCodeBox, 24, 25, L"3");
        std::vector<MessageBoxSeen> seen;
        AnswerBoxes({{c.button, {}}}, &seen);
        SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
        Pump();
        StopAnswering();
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_TRUE(Holds(Utf8(seen[0].text), "Save the changes to Weapons16.txt")) << Utf8(seen[0].text);
        EXPECT_EQ(gMainWindowHandle == nullptr, c.closed) << c.name;
        EXPECT_EQ(w.Read("Weapons16.txt"), c.weapons) << c.name;
        DropQuitMessage();
    }
}

// One edit (the amount 1 becomes 3) saved with "Save": the file keeps its encoding.
TEST(CodeEditorFiles, AFileIsSavedInTheEncodingItWasReadIn)
{
    auto utf16 = [](std::u16string_view text, bool big, bool mark) {
        std::string out = mark ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char16_t c : text) {
            const char hi = char(c >> 8), lo = char(c & 0xFF);
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    const std::u16string before = u"#A.esp\r\nadditem 01000800 1   ;铁\r\n";
    const std::u16string after = u"#A.esp\r\nadditem 01000800 3   ;铁\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string saved;
    } const cases[] = {
        {"UTF-16 LE", utf16(before, false, true), utf16(after, false, true)},
        {"UTF-16 BE", utf16(before, true, true), utf16(after, true, true)},
        {"UTF-8 with mark", "\xEF\xBB\xBF#A.esp\r\nadditem 01000800 1   ;\xE9\x93\x81\r\n",
         "\xEF\xBB\xBF#A.esp\r\nadditem 01000800 3   ;\xE9\x93\x81\r\n"},
        {"UTF-8 with mark and final 0", Z("\xEF\xBB\xBF#A.esp\r\nadditem 01000800 1   ;\xE9\x93\x81\r\n"),
         Z("\xEF\xBB\xBF#A.esp\r\nadditem 01000800 3   ;\xE9\x93\x81\r\n")},
        {"UTF-8 without mark", "#A.esp\r\nadditem 01000800 1   ;\xE9\x93\x81\r\n",
         "#A.esp\r\nadditem 01000800 3   ;\xE9\x93\x81\r\n"},
        {"code page", "#A.esp\r\nadditem 01000800 1   ;\xE9\r\n", "#A.esp\r\nadditem 01000800 3   ;\xE9\r\n"},
        {"new file: the game's form", "", Z("\xEF\xBB\xBF" "3")},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        files.emplace_back("f" + std::to_string(i) + ".txt", cases[i].bytes);
    SkyrimSeWindow w(1252, 65001, files);  // Skyrim's own form: UTF-8
    std::vector<MessageBoxSeen> seen;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ReadIntoSecondBox(files[i].first);
        if (c.bytes.empty())
            Type(gForm.SecondCodeBox, 0, 0, L"3");
        else
            Type(gForm.SecondCodeBox, 24, 25, L"3");
        ClickToolbarButton(gMainWindowHandle, gSaveToolbar, kSaveToolbarId, 1);
        EXPECT_EQ(w.Read(files[i].first), c.saved) << c.name;
        EXPECT_FALSE(gSecondBoxModified) << c.name;
    }

    // A character the file's code page cannot hold refuses the save and names its line.
    ReadIntoSecondBox(files[5].first);
    Type(gForm.SecondCodeBox, 24, 25, L"\x5251");
    AnswerBoxes({{IDOK, {}}}, &seen);
    ClickToolbarButton(gMainWindowHandle, gSaveToolbar, kSaveToolbarId, 1);
    StopAnswering();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(Holds(Utf8(seen[0].text), "line 2")) << Utf8(seen[0].text);
    EXPECT_EQ(w.Read(files[5].first), cases[5].saved);
    EXPECT_TRUE(gSecondBoxModified);
}

TEST(CodeEditorFiles, UpdateCodeKeepsBlankLinesAndCtrlRRunsIt)
{
    const std::string file = "#A.esp\r\n\r\nadditem 7F000800 1\r\n\r\n   ;note\r\nadditem 7F000801 2\r\n";
    SkyrimSeWindow w(1252, 1252, {{"codes.txt", file}, {"noheader.txt", "additem 05000800 1\r\n"}});
    const std::string index = IndexOf("A.esp");
    ASSERT_EQ(index.size(), 2u);
    const std::string expected =
        "#A.esp\r\n\r\nadditem " + index + "000800 1\r\n\r\n   ;note\r\nadditem " + index + "000801 2\r\n";
    SelectFile(gForm.CodeFileOtherList, "codes.txt");
    SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(kMenuOtherListUpdateCode, 0), 0);  // as the menu does
    EXPECT_EQ(w.Read("codes.txt"), expected);

    w.Dir().Write("se/codes.txt", file);
    ListKey(gForm.CodeFileOtherList, 'R', true);
    EXPECT_EQ(w.Read("codes.txt"), expected);

    // A file without a header line: the box says so in the UI language and the file stays.
    std::vector<MessageBoxSeen> seen;
    SelectFile(gForm.CodeFileOtherList, "noheader.txt");
    AnswerBoxes({{IDOK, {}}}, &seen);
    ListKey(gForm.CodeFileOtherList, 'R', true);
    StopAnswering();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, L"Update fails !");
    EXPECT_TRUE(Holds(Utf8(seen[0].text), "noheader.txt has no header line")) << Utf8(seen[0].text);
    EXPECT_EQ(w.Read("noheader.txt"), "additem 05000800 1\r\n");
}

// "Update Code" by Ctrl+R typed on the keyboard, on a row clicked to select it and clicked once
// more (a click on the selected row opened the title's editor, and the keys went there): each
// file goes back byte for byte in the form it was read in. F2 still opens the title's editor.
TEST(CodeEditorFiles, CtrlRTypedOnTheKeyboardUpdatesAFileInTheFormItWasReadIn)
{
    struct Case {
        const char* name;
        std::uint32_t skyrimCodePage;
        std::string before;  // 7F becomes A.esp's index
    } const cases[] = {
        {"UTF-8 without a mark at a UTF-8 game", 65001, "#A.esp\r\nadditem 7F000800 1   ;\xE9\x93\x81\r\n"},
        {"UTF-8 with a mark and a final 0", 65001, Z("\xEF\xBB\xBF#A.esp\r\nadditem 7F000800 1   ;\xE9\x93\x81\r\n")},
        {"the program's code page at a UTF-8 game", 65001, "#A.esp\r\nadditem 7F000800 1   ;\xE9\r\n"},
        {"GBK at a game set to 936", 936, "#A.esp\r\nadditem 7F000800 1   ;\xCC\xFA\xBD\xA3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkyrimSeWindow w(1252, c.skyrimCodePage, {{"codes.txt", c.before}});
        const std::string index = IndexOf("A.esp");
        ASSERT_EQ(index.size(), 2u);
        std::string expected = c.before;
        expected.replace(expected.find("7F000800"), 2, index);
        HWND list = gForm.CodeFileOtherList;
        const int row = RowNamed(list, "codes.txt");
        ASSERT_GE(row, 0);
        ClickRow(list, row);
        ClickRow(list, row);
        // Keys typed while another test program on the display held the keyboard for a moment
        // are lost: they are typed again then (a title editor left open would take every try).
        for (int tries = 0; tries < 3 && w.Read("codes.txt") != expected && !ListView_GetEditControl(list); ++tries)
            ASSERT_TRUE(PressKeys(list, {VK_CONTROL, 'R'}));
        EXPECT_EQ(w.Read("codes.txt"), expected);
        EXPECT_EQ(ListView_GetEditControl(list), nullptr);

        for (int tries = 0; tries < 3 && !ListView_GetEditControl(list); ++tries)
            ASSERT_TRUE(PressKeys(list, {VK_F2}));
        HWND edit = ListView_GetEditControl(list);
        ASSERT_NE(edit, nullptr);
        PressKeys(edit, {VK_ESCAPE});  // false when the editing already ended with a change of front
        EXPECT_EQ(ListView_GetEditControl(list), nullptr);
    }
}

TEST(CodeEditorFiles, SetNumberTakesOnlyANumber)
{
    SkyrimSeWindow w(1252, 1252, {{"Weapons16.txt", "#A.esp\r\nadditem 01000800 1\r\nadditem 01000801 7\r\n"}});
    ReadIntoSecondBox("Weapons16.txt");
    ASSERT_TRUE(IsWindowVisible(gForm.SecondCodeBox));
    struct Entry {
        const wchar_t* typed;
        const char* said;  // empty: accepted
    } const entries[] = {
        {L"", "Type a number first"},
        {L"abc", "\xE2\x80\x9C" "abc\xE2\x80\x9D is not a number"},
        {L"12abc", "\xE2\x80\x9C" "12abc\xE2\x80\x9D is not a number"},
        {L"3", ""},
    };
    std::vector<std::string> said;
    std::vector<std::string> boxWhileOpen;
    std::function<void(std::size_t)> enter = [&](std::size_t i) {
        WhenModal([&, i] {
            HWND window = ThreadWindow(kNumberEntryWindowClass);
            if (!window) {
                enter(i);
                return;
            }
            boxWhileOpen.push_back(WindowText(gForm.SecondCodeBox));
            SetDlgItemTextW(window, kNumberTextId, entries[i].typed);
            if (*entries[i].said) {
                WhenModal([&, i] {
                    said.push_back(Utf8(AnswerMessageBox(IDOK).text));
                    enter(i + 1);
                });
            }
            SendMessageW(GetDlgItem(window, kNumberOkId), BM_CLICK, 0, 0);
        });
    };
    enter(0);
    SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(kMenuBulkSetNumber, 0), 0);  // as the menu does
    StopAnswering();
    ASSERT_EQ(said.size(), 3u);
    for (std::size_t i = 0; i < said.size(); ++i)
        EXPECT_TRUE(Holds(said[i], entries[i].said)) << said[i];
    for (const std::string& text : boxWhileOpen)
        EXPECT_EQ(text, "#A.esp\nadditem 01000800 1\nadditem 01000801 7\n");
    EXPECT_EQ(WindowText(gForm.SecondCodeBox), "#A.esp\nadditem 01000800 3\nadditem 01000801 3\n");
    EXPECT_TRUE(gSecondBoxModified);
}

// Fallout 4's batch file, which the editor never shows while it holds Skyrim's text.
const std::string kOtherGamesOrv = "#Blank.esm\r\nOBL-ORIGINAL\r\n";

// Text typed on Skyrim's tab while Skyrim's folder holds another game's program belongs to
// Skyrim: Save on Fallout 4's tab writes no file of Fallout 4's and says the text stays; once
// Skyrim's folder is its own, Save writes Skyrim's file.
TEST(CodeEditorFiles, TheSaveButtonWritesHeldTextOnlyToTheFileItBelongsTo)
{
    SkyrimSeWindow w(1252, 1252, {}, "Fallout4.exe");
    w.Dir().Write("f4/orv.txt", kOtherGamesOrv);
    EveryBoxAnswered boxes(IDOK);
    TypeAtEnd(gForm.BatchCodeEditor, L"NS3-TYPED");
    SkyrimSeWindow::ClickGameTab(kFallout4);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "NS3-TYPED");

    ShowBatchCodePage();
    ClickSave();
    EXPECT_EQ(w.ReadIn("f4/orv.txt"), kOtherGamesOrv);
    ASSERT_EQ(boxes.seen.size(), 2u);
    const std::string said = Utf8(boxes.seen[1].text);
    EXPECT_TRUE(Holds(said, PathTextOf(w.PathOf("orv.txt"))) && Holds(said, "not the game's folder") &&
                Holds(said, "stays in the editor"))
        << said;
    EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "NS3-TYPED");
    EXPECT_TRUE(gBatchEditorModified);

    std::filesystem::remove(w.PathOf("Fallout4.exe"));
    ClickSave();
    EXPECT_EQ(w.Read("orv.txt"), "NS3-TYPED");
    EXPECT_EQ(w.ReadIn("f4/orv.txt"), kOtherGamesOrv);
    EXPECT_EQ(boxes.seen.size(), 2u);
    EXPECT_FALSE(gBatchEditorModified);
}

// "Save to orv.txt" with Skyrim's text held on Fallout 4's tab: the held text is saved to its
// own file when it can be, else the user is asked before it is replaced.
TEST(CodeEditorFiles, SaveToOrvTxtAsksBeforeItReplacesHeldText)
{
    const std::string typeCode = "#Blank.esm\r\nplayer.additem 01000ADE 1\r\n";
    struct Case {
        const char* name;
        bool skyrimsOwnFolder;  // the folder is Skyrim's again before the command
        int button;             // the answer to the question; 0: none is asked
        bool replaced;
    } const cases[] = {
        {"No keeps the held text", false, IDNO, false},
        {"Yes replaces it", false, IDYES, true},
        {"held text that can be saved is saved first", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkyrimSeWindow w(1252, 1252, {}, "Fallout4.exe");
        w.Dir().Write("f4/orv.txt", kOtherGamesOrv);
        {
            EveryBoxAnswered boxes(IDOK);
            TypeAtEnd(gForm.BatchCodeEditor, L"NS4-TYPED-FOR-SKYRIM");
            SkyrimSeWindow::ClickGameTab(kFallout4);
            ASSERT_EQ(boxes.seen.size(), 1u);
        }
        if (c.skyrimsOwnFolder)
            std::filesystem::remove(w.PathOf("Fallout4.exe"));
        RichEditSetText(gForm.TypeCodeBox, WideText(Utf8ToWide(typeCode, true)));
        EveryBoxAnswered boxes(c.button ? c.button : IDCANCEL);
        SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(kMenuTypeCodeSaveToBatch, 0), 0);  // as the menu does
        Pump();
        ASSERT_EQ(boxes.seen.size(), c.button ? 1u : 0u);
        if (c.button) {
            const std::string said = Utf8(boxes.seen[0].text);
            EXPECT_TRUE(Holds(said, "not the game's folder") && Holds(said, "Yes replaces it")) << said;
        }
        EXPECT_EQ(WindowText(gForm.BatchCodeEditor),
                  c.replaced ? "#Blank.esm\nplayer.additem 01000ADE 1\n" : "NS4-TYPED-FOR-SKYRIM");
        EXPECT_EQ(w.ReadIn("f4/orv.txt"), c.replaced ? Z("\xEF\xBB\xBF" + typeCode) : kOtherGamesOrv);
        EXPECT_EQ(std::filesystem::exists(w.PathOf("orv.txt")), c.skyrimsOwnFolder);
        if (c.skyrimsOwnFolder) {
            EXPECT_EQ(w.Read("orv.txt"), "NS4-TYPED-FOR-SKYRIM");
        }
        EXPECT_EQ(gBatchEditorModified, !c.replaced);
    }
}

// The caret of a box as (start, end).
std::pair<LONG, LONG> Caret(HWND box)
{
    CHARRANGE r{};
    SendMessageW(box, EM_EXGETSEL, 0, LPARAM(&r));
    return {r.cpMin, r.cpMax};
}

// The update rewrites a file an editor shows: the editor shows the new text (its unsaved edits
// rebased the same way, still unsaved), and the next save keeps the new index.
TEST(CodeEditorFiles, UpdateCodeOnAFileAnEditorShowsIsKeptByTheNextSave)
{
    struct Case {
        const char* name;
        bool txtPage;          // codes.txt on the TXT page, else orv.txt in the batch editor
        const wchar_t* typed;  // typed under the header line before the update
        bool autoList;         // "UpdateTXT" over the auto list, else Ctrl+R on the file's row
    } const cases[] = {
        {"batch editor", false, nullptr, false},
        {"batch editor with unsaved edits", false, L"additem 7F000ADF 2\r", false},
        {"TXT page", true, nullptr, false},
        {"TXT page with unsaved edits", true, L"additem 7F000ADF 2\r", false},
        {"TXT page with unsaved edits, UpdateTXT", true, L"additem 7F000ADF 2\r", true},
    };
    const std::string before = "#A.esp\r\nplayer.additem 7F000ADE 1\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkyrimSeWindow w(1252, 1252, {{"orv.txt", before}, {"codes.txt", before}});
        const std::string index = IndexOf("A.esp");
        ASSERT_EQ(index.size(), 2u);
        const std::string name = c.txtPage ? "codes.txt" : "orv.txt";
        HWND box = c.txtPage ? gForm.SecondCodeBox : gForm.BatchCodeEditor;
        bool& modified = c.txtPage ? gSecondBoxModified : gBatchEditorModified;
        if (c.txtPage)
            ReadIntoSecondBox(name);
        else
            ShowBatchCodePage();
        if (c.typed)
            Type(box, 7, 7, c.typed);
        SendMessageW(box, EM_SETSEL, 12, 12);
        EveryBoxAnswered boxes(IDOK);
        if (c.autoList) {
            ListKey(gForm.CodeFileOtherList, VK_BACK);  // "To Auto Update List"
            ASSERT_GE(RowNamed(gForm.CodeFileAutoList, name), 0);
            ClickToolbarButton(gMainWindowHandle, gToolsToolbar, kToolsToolbarId, 3);
        } else {
            SelectFile(gForm.CodeFileOtherList, name);
            ListKey(gForm.CodeFileOtherList, 'R', true);
        }
        const std::string updated = "#A.esp\r\nplayer.additem " + index + "000ADE 1\r\n";
        EXPECT_EQ(w.Read(name), updated);
        const std::string edit = c.typed ? "additem " + index + "000ADF 2\n" : "";
        EXPECT_EQ(WindowText(box), "#A.esp\n" + edit + "player.additem " + index + "000ADE 1\n");
        EXPECT_EQ(modified, c.typed != nullptr);
        EXPECT_EQ(Caret(box), (std::pair<LONG, LONG>{12, 12}));

        TypeAtEnd(box, L"x");
        if (c.txtPage)
            ClickSave();
        else
            SkyrimSeWindow::ClickGameTab(kFallout4);
        // The file ends with a line break: so does the saved text.
        EXPECT_EQ(w.Read(name), c.typed ? "#A.esp\r\nadditem " + index + "000ADF 2\r\nplayer.additem " + index +
                                              "000ADE 1\r\nx\r\n"
                                        : updated + "x\r\n");
        EXPECT_TRUE(boxes.seen.empty());
    }
}

// Unsaved edits of the open file that the update cannot rebase (a code line above every
// header) stay as they are, and the user is told; the file itself is updated.
TEST(CodeEditorFiles, EditsTheUpdateCannotRebaseStayAndAreReported)
{
    const std::string before = "#A.esp\r\nplayer.additem 7F000ADE 1\r\n";
    SkyrimSeWindow w(1252, 1252, {{"codes.txt", before}});
    const std::string index = IndexOf("A.esp");
    ReadIntoSecondBox("codes.txt");
    Type(gForm.SecondCodeBox, 0, 0, L"additem 7F000ADF 2\r");
    EveryBoxAnswered boxes(IDOK);
    ListKey(gForm.CodeFileOtherList, 'R', true);
    EXPECT_EQ(w.Read("codes.txt"), "#A.esp\r\nplayer.additem " + index + "000ADE 1\r\n");
    EXPECT_EQ(WindowText(gForm.SecondCodeBox), "additem 7F000ADF 2\n#A.esp\nplayer.additem 7F000ADE 1\n");
    EXPECT_TRUE(gSecondBoxModified);
    ASSERT_EQ(boxes.seen.size(), 1u);
    const std::string said = Utf8(boxes.seen[0].text);
    EXPECT_TRUE(Holds(said, "codes.txt") && Holds(said, "no header line")) << said;
}

// Ctrl+R typed on orv.txt's row while the batch editor holds edits the update cannot rebase
// (a code line above every header): the box that says so takes the front from the main
// window, which is no reason to save. The file keeps the update while the box shows and
// after it is answered, and the editor keeps its text, unsaved.
TEST(CodeEditorFiles, UpdateCodeTypedOnTheKeyboardOverEditsItCannotRebaseKeepsTheFileWhileItsBoxShows)
{
    const std::string before = "#A.esp\r\nplayer.additem 7F000ADE 1\r\n";
    SkyrimSeWindow w(1252, 1252, {{"orv.txt", before}});
    const std::string index = IndexOf("A.esp");
    ASSERT_EQ(index.size(), 2u);
    const std::string updated = "#A.esp\r\nplayer.additem " + index + "000ADE 1\r\n";
    ShowBatchCodePage();
    Type(gForm.BatchCodeEditor, 0, 0, L"player.additem 7F000AAA 1\r");
    ASSERT_TRUE(gBatchEditorModified);
    HWND list = gForm.CodeFileOtherList;
    const int row = RowNamed(list, "orv.txt");
    ASSERT_GE(row, 0);
    ClickRow(list, row);

    std::vector<MessageBoxSeen> seen;
    std::vector<std::string> whileShown;  // the file as the box shows, and half a second on
    int deactivations = 0;                // of the main window, until the box is answered
    const int deactivationsBefore = gMainWindowDeactivations;
    AnswerBoxes({{IDOK,
                  [&] {
                      whileShown.push_back(w.Read("orv.txt"));
                      WaitAndPump(500);
                      whileShown.push_back(w.Read("orv.txt"));
                      deactivations = gMainWindowDeactivations - deactivationsBefore;
                  }}},
                &seen);
    const bool pressed = PressKeys(list, {VK_CONTROL, 'R'}, [&] { return !seen.empty(); });
    StopAnswering();
    ASSERT_TRUE(pressed);
    ASSERT_EQ(seen.size(), 1u);
    const std::string said = Utf8(seen[0].text);
    EXPECT_TRUE(Holds(said, "orv.txt") && Holds(said, "no header line")) << said;
    EXPECT_GE(deactivations, 1);  // the box took the front
    EXPECT_EQ(whileShown, (std::vector<std::string>{updated, updated}));
    WaitAndPump(300);
    EXPECT_EQ(w.Read("orv.txt"), updated);
    EXPECT_EQ(WindowText(gForm.BatchCodeEditor), "player.additem 7F000AAA 1\n#A.esp\nplayer.additem 7F000ADE 1\n");
    EXPECT_TRUE(gBatchEditorModified);
}

// Skyrim's folder holds Fallout 4's program: the code file lists show only the default file's
// row and the status line says why; Update Code, "UpdateTXT" and "Create TXT file" write
// nothing and say why; the update at the exit passes silently.
TEST(CodeEditorFiles, AFolderThatIsNotTheGamesHasNoCodeFilesListedOrRewritten)
{
    const std::string notes = "#Blank.esp\r\nplayer.additem 07000ADE 1\r\n";
    SkyrimSeWindow w(1252, 1252, {{"notes.txt", notes}, {"auto.txt", notes}, {"orv.txt", notes}}, "Fallout4.exe");
    WriteSetting("AutoUpdateTXT", "Skyrim", "auto.txt,");
    int dialogs = 0;
    const auto dialog = gCodeSaveDialog;
    gCodeSaveDialog = [&dialogs](const WideText&, WideText&) {
        ++dialogs;
        return false;
    };
    EveryBoxAnswered boxes(IDOK);
    ListKey(gForm.CodeFileOtherList, VK_F5);
    EXPECT_EQ(ListViewGetItemCount(gForm.CodeFileOtherList), 1);
    EXPECT_EQ(Cell(gForm.CodeFileOtherList, 0, 1), "orv.txt");
    EXPECT_EQ(ListViewGetItemCount(gForm.CodeFileAutoList), 0);
    EXPECT_EQ(Narrow(gStatusArea->Text(true).Str()), "Game folder not found: set it in Advanced > Options");

    SelectFile(gForm.CodeFileOtherList, "orv.txt");
    ListKey(gForm.CodeFileOtherList, 'R', true);
    ClickToolbarButton(gMainWindowHandle, gToolsToolbar, kToolsToolbarId, 3);  // "UpdateTXT"
    ListKey(gForm.CodeFileOtherList, VK_INSERT);                               // "Create TXT file"
    gCodeSaveDialog = dialog;
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(boxes.seen.size(), 3u);
    for (const MessageBoxSeen& seen : boxes.seen)
        EXPECT_TRUE(Holds(Utf8(seen.text), "Nothing was written") && Holds(Utf8(seen.text), "not the game's folder") &&
                    Holds(Utf8(seen.text), "[PathSkyrim] 1="))
            << Utf8(seen.text);
    for (const char* name : {"notes.txt", "auto.txt", "orv.txt"})
        EXPECT_EQ(w.Read(name), notes) << name;

    gUpdateTxtOnExit = true;
    SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
    Pump();
    gUpdateTxtOnExit = false;
    EXPECT_EQ(gMainWindowHandle, nullptr);
    EXPECT_EQ(boxes.seen.size(), 3u);
    EXPECT_EQ(w.Read("auto.txt"), notes);
    DropQuitMessage();
}

// Lines end at LF or CR LF: Update Code rebases every code line and keeps the file's line ends
// and its final break or lack of one, and so does a save from the TXT page after an edit.
TEST(CodeEditorFiles, EachFileKeepsItsLineEndsThroughUpdateCodeAndASave)
{
    struct Case {
        const char* name;
        const char* end;
        bool finalBreak;
    } const cases[] = {
        {"lf.txt", "\n", true},
        {"lf-open.txt", "\n", false},
        {"crlf-open.txt", "\r\n", false},
        {"crlf.txt", "\r\n", true},
    };
    auto text = [](const Case& c, const std::string& index, char amount) {
        const std::string end = c.end;
        return "#A.esp" + end + "player.additem " + index + "000ADE " + amount + end + "additem " + index +
               "000ADF 2" + (c.finalBreak ? end : "");
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const Case& c : cases)
        files.emplace_back(c.name, text(c, "7F", '1'));
    SkyrimSeWindow w(1252, 1252, files);
    const std::string index = IndexOf("A.esp");
    ASSERT_EQ(index.size(), 2u);
    EveryBoxAnswered boxes(IDOK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadIntoSecondBox(c.name);
        ListKey(gForm.CodeFileOtherList, 'R', true);
        EXPECT_EQ(w.Read(c.name), text(c, index, '1'));
        Type(gForm.SecondCodeBox, 31, 32, L"3");  // the first code's amount
        ClickSave();
        EXPECT_EQ(w.Read(c.name), text(c, index, '3'));
        EXPECT_FALSE(gSecondBoxModified);
    }
    EXPECT_TRUE(boxes.seen.empty());
}

} // namespace
