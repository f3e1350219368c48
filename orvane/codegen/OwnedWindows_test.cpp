// Orvane's windows over the real main window (the modal ones, a message box, the Find and
// loaded-archives windows), with another program's window open beside it: each gives the front
// back to the main window when it closes, with the keys in the control that had them before it
// opened, and closing one saves nothing.
#include "orvane/codegen/CodeFiles.h"
#include "orvane/codegen/RecordActions.h"

#include "orvane/shell/OrvaneFixture_test.h"

#include "core/files/SystemServices.h"
#include "core/testing/ProcessHarness.h"
#include "core/ui/RichEdit.h"
#include "orvane/browser/RecordDataTools.h"
#include "orvane/browser/TypeFilterWindow.h"
#include "orvane/shell/AuxWindow.h"
#include "orvane/shell/LoadedArchivesWindow.h"
#include "orvane/shell/MainMenus.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

namespace {

using namespace orvane_fixture;

// A left click in the middle of a toolbar button, as the mouse gives it.
void ClickToolbarCommand(HWND bar, int command)
{
    RECT r{};
    ASSERT_TRUE(SendMessageW(bar, TB_GETRECT, WPARAM(command), reinterpret_cast<LPARAM>(&r))) << command;
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(bar, WM_MOUSEMOVE, 0, at);
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(bar, WM_LBUTTONUP, 0, at);
}

void CloseBox(HWND window)
{
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void TypeNumberAndClick(HWND window, int button)
{
    SetWindowTextW(GetDlgItem(window, kNumberTextId), L"7");
    ClickWhereSeen(GetDlgItem(window, button));
}

// Options with the loaded-archives window opened over it from its button and closed: Options
// gets the front back, with the keys in its box that had them. Then Options is closed.
void CloseAWindowOverOptionsThenOptions(HWND options)
{
    HWND box = GetDlgItem(options, kSettingsBatchBoxId);
    SetFocus(box);
    WhenModal([] { CloseBox(ThreadWindow(kLoadedArchivesWindowClass)); });
    ClickWhereSeen(GetDlgItem(options, kSettingsViewArchivesId));
    EXPECT_EQ(ThreadWindow(kLoadedArchivesWindowClass), nullptr);
    EXPECT_EQ(GetForegroundWindow(), options);
    EXPECT_EQ(GetFocus(), box);
    CloseBox(options);
}

// How one window is opened (the call returns once it is open or, for a modal loop, gone) and,
// from inside its loop, closed.
struct Closing {
    const char* name;
    const wchar_t* windowClass;
    bool modal;
    void (*open)();
    void (*close)(HWND window);
};

const Closing kClosings[] = {
    {"Options by its close box", kSettingsWindowClass, true, [] { ClickToolbarCommand(gToolsToolbar, 2); }, CloseBox},
    {"Options after a window over it", kSettingsWindowClass, true, [] { ClickToolbarCommand(gToolsToolbar, 2); },
     CloseAWindowOverOptionsThenOptions},
    {"number entry OK", kNumberEntryWindowClass, true, [] { RunMenuCommand(kMenuBulkSetNumber); },
     [](HWND w) { TypeNumberAndClick(w, kNumberOkId); }},
    {"number entry Cancel", kNumberEntryWindowClass, true, [] { RunMenuCommand(kMenuBulkSetNumber); },
     [](HWND w) { TypeNumberAndClick(w, kNumberCancelId); }},
    {"number entry by its close box", kNumberEntryWindowClass, true, [] { RunMenuCommand(kMenuBulkSetNumber); },
     CloseBox},
    {"Sponsors and its thank-you box", kSponsorsWindowClass, true, [] { ClickToolbarCommand(gGameToolbar, 2); },
     [](HWND w) {
         WhenModal([] { AnswerMessageBox(IDOK); });
         CloseBox(w);
     }},
    {"Custom Types OK", L"类型过滤", true, [] { SendMessageW(gMainWindowHandle, WM_COMMAND, kMenuCustomTypes, 0); },
     [](HWND) { ClickToolbarCommand(gTypeFilterToolbar, kTypeFilterOk); }},
    {"batch edit Cancel", L"ORV2", true, [] { OnBatchEditWeight(); },
     [](HWND w) { ClickWhereSeen(GetDlgItem(w, kBatchEditCancelButton)); }},
    {"a message box", L"#32770", true,
     [] { MessageBoxWide(W(u"Done."), MB_OK, W(u"Messages"), gMainWindowHandle); },
     [](HWND) { AnswerMessageBox(IDOK); }},
    {"Find by its close box", kFindWindowClass, false, [] { RunMenuCommand(kMenuRecordFind); }, CloseBox},
    // As the resource tree opens it: its button would take the keys itself.
    {"loaded archives by its close box", kLoadedArchivesWindowClass, false, ShowLoadedArchivesWindow, CloseBox},
};

class OwnedWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = std::make_unique<ScanWindow>(false);
        InstallBrowserSeams();
        InstallCodegenSeams();
        gBatchFileStem = "orv";
        w->Dir().Write("Game/Oblivion.exe", "MZ");
        w->Dir().Write("Game/Data/Oblivion.esm", "");
        w->Dir().Write("Game/orv.txt", "player.additem 0000000F 1\r\n");
        w->List({{"Oblivion.esm", "00"}});
        FillCodeFileLists();
        SetViewMode(1);  // the advanced view, where the toolbar has "Options"
        ShowWindow(gForm.BatchCodeEditor, SW_SHOW);
    }
    void TearDown() override
    {
        gBatchEditorModified = false;  // nothing to ask about at the close
        w.reset();
    }
    std::string SavedBatchFile() const
    {
        auto bytes = testing_support::ReadAll(w->Dir().Path() / "Game" / "orv.txt");
        return {bytes.begin(), bytes.end()};
    }

    std::unique_ptr<ScanWindow> w;
};

std::u16string EditorText()
{
    return std::u16string(RichEditGetText(gForm.BatchCodeEditor, true).View());
}

// The main window in front with the keys in the editor, as a click into it gives them, and kept
// there for a moment.
bool EditorHasTheKeys(HWND editor)
{
    for (int i = 0; i < 20; ++i) {
        SetForegroundWindow(gMainWindowHandle);
        SetFocus(editor);
        WaitAndPump(200);
        if (GetForegroundWindow() == gMainWindowHandle && GetFocus() == editor)
            return true;
    }
    return false;
}

TEST_F(OwnedWindows, ClosingGivesTheFrontAndTheKeyboardBackToTheMainWindow)
{
    const std::wstring otherClass = L"OrvOtherProgram" + std::to_wstring(GetCurrentProcessId());
    testing_support::RemoteProcess other;
    ASSERT_TRUE(other.Start(ORV_OTHER_PROGRAM_EXE, otherClass + L" 700 500"));
    HWND otherWindow = other.WaitForWindow(otherClass.c_str());
    ASSERT_NE(otherWindow, nullptr);
    HWND otherBox = GetDlgItem(otherWindow, 1);
    testing_support::PumpUntil([&] { return GetForegroundWindow() == otherWindow; });  // it takes the front as it starts
    HWND editor = gForm.BatchCodeEditor;

    for (const Closing& c : kClosings) {
        // Another program may take the front at any time (the other program's window a moment
        // after it shows, another test program on the display): a case whose front went to a
        // window before the window was opened, or to a window that is neither Orvane's nor the
        // other program's, runs again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const bool last = attempt == 2;
            ASSERT_TRUE(EditorHasTheKeys(editor)) << c.name;
            ASSERT_TRUE(PressKeys(editor, {'X'}, [] { return EditorText().find(u'x') != std::u16string::npos; }))
                << c.name;
            if (!gBatchEditorModified && !last)
                continue;  // saved as the front went elsewhere
            ASSERT_TRUE(gBatchEditorModified) << c.name;
            const std::string savedBefore = SavedBatchFile();

            bool opened = false;
            WhenModal([&] {
                HWND window = ThreadWindow(c.windowClass);
                opened = window && IsWindowEnabled(gMainWindowHandle) != c.modal;
                if (window)
                    c.close(window);
            });
            c.open();
            testing_support::PumpUntil([&] { return !ThreadWindow(c.windowClass); });
            ASSERT_TRUE(opened) << c.name;
            ASSERT_EQ(ThreadWindow(c.windowClass), nullptr) << c.name;
            EXPECT_TRUE(IsWindowEnabled(gMainWindowHandle)) << c.name;

            HWND front = GetForegroundWindow();
            if (front != gMainWindowHandle && front != otherWindow && !last)
                continue;
            EXPECT_EQ(front, gMainWindowHandle) << c.name << (front == otherWindow ? ": the other program" : "");
            EXPECT_EQ(GetFocus(), editor) << c.name;
            // The main window never lost the front to another program, so nothing was saved.
            EXPECT_EQ(SavedBatchFile(), savedBefore) << c.name;
            EXPECT_TRUE(gBatchEditorModified) << c.name;

            // Keys typed now land in the editor, none in the other program.
            RichEditSetText(editor, WideText());
            SendMessageW(editor, EM_SETSEL, 0, 0);
            INPUT keys[2]{};
            keys[0].type = keys[1].type = INPUT_KEYBOARD;
            keys[0].ki.wVk = keys[1].ki.wVk = 'Q';
            keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(2, keys, sizeof(INPUT));
            testing_support::PumpUntil(
                [&] { return !EditorText().empty() || !testing_support::WindowText(otherBox).empty(); });
            EXPECT_EQ(EditorText(), u"q") << c.name;
            EXPECT_EQ(testing_support::WindowText(otherBox), L"") << c.name;
            SendMessageW(otherBox, WM_SETTEXT, 0, LPARAM(L""));
            break;
        }
    }
    other.CloseAndWait(otherWindow);
}

} // namespace
