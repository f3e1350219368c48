// The code boxes' menus on the real main window: the insert-command items in the UI language
// and the type code box's editing switch.
#include "orvane/codegen/CodeFiles.h"
#include "orvane/codegen/RecordActions.h"

#include "orvane/shell/OrvaneFixture_test.h"

#include "core/ui/RichEdit.h"
#include "orvane/browser/BrowserSeams.h"
#include "orvane/shell/MainMenus.h"

#include <gtest/gtest.h>

#include <richedit.h>

#include <string>

namespace {

using namespace orvane_fixture;

// Starts Orvane's real main window for each case with a chosen code page, then checks the
// insert-command menu and the type code box's editable switch. InstallProgramSeams installs the
// browser seams and then the code generator seams for the fixture, and Caption reads a menu item's
// text. The first test checks, in each UI language, the submenu title, one item's caption with its
// tab-separated description, that no item carries "命令", and the line the item puts into a shown,
// empty batch editor. The second test flips the editable item twice and tries to type an x at the
// end after each step.
void InstallProgramSeams()
{
    InstallBrowserSeams();
    InstallCodegenSeams();
}

std::u16string Caption(int id)
{
    return std::u16string(MenuItemCaption(id).View());
}

TEST(CodeBoxMenus, InsertCommandItemsShowTheTableInTheUiLanguage)
{
    const struct {
        int codePage;
        std::u16string title;
        int item;
        std::u16string caption;  // the description after one TAB, which the menu lines up
        std::u16string inserted;  // what the item puts into the batch editor
    } cases[] = {
        {1252, u"Insert Command (Target)", 6, u"SetnpcWeight 100", u"SetnpcWeight 100   ;"},
        {1252, u"Insert Command (Target)", 1, u"MoveTo Player", u"MoveTo Player   ;"},
        {936, u"插入指令 (Target)", 6, u"SetnpcWeight 100\t体重最大", u"SetnpcWeight 100   ;体重最大"},
        {936, u"插入指令 (Target)", 15, u"MountActor #\t（# = 马ID）骑马", u"MountActor #   ;（# = 马ID）骑马"},
        {950, u"插入指令 (Target)", 9, u"kill\t殺死", u"kill   ;殺死"},
    };
    for (const auto& c : cases) {
        // Each case starts a fresh program whose settings give the code page, so the menus are
        // built in that case's UI language.
        RunningOrvane orvane("[System]\r\nCodePage=" + std::to_string(c.codePage) + "\r\n", "\xE6\xB5\x8B\xE8\xAF\x95",
                             InstallProgramSeams);
        ASSERT_NE(gMainWindowHandle, nullptr);
        const std::string name = std::to_string(c.codePage) + " item " + std::to_string(c.item);
        EXPECT_EQ(Caption(kMenuInsertCommand), c.title) << name;
        EXPECT_EQ(Caption(kMenuInsertCommand1 + c.item - 1), c.caption) << name;
        for (int id = kMenuInsertCommand1; id <= kMenuInsertCommand16; ++id)
            EXPECT_EQ(Caption(id).find(u"命令"), std::u16string::npos) << name << " " << id;

        // The batch editor is shown and the second box hidden so the insert command picks the
        // batch editor.
        ShowWindow(gForm.BatchCodeEditor, SW_SHOW);
        ShowWindow(gForm.SecondCodeBox, SW_HIDE);
        RichEditSetText(gForm.BatchCodeEditor, WideText());
        ASSERT_TRUE(RunMenuCommand(kMenuInsertCommand1 + c.item - 1));
        // The final CR is the one InsertUserCommand adds after the description.
        EXPECT_EQ(std::u16string(RichEditGetText(gForm.BatchCodeEditor, true).View()), c.inserted + u"\r") << name;
        gBatchEditorModified = false;  // no game folder here to keep it in: nothing to ask at the close
    }
}

TEST(CodeBoxMenus, TheTypeCodeBoxIsReadOnlyWhileMakeCanBeEditedIsUnchecked)
{
    RunningOrvane orvane("[System]\r\nCodePage=1252\r\n", "\xE6\xB5\x8B\xE8\xAF\x95", InstallProgramSeams);
    ASSERT_NE(gMainWindowHandle, nullptr);
    HWND box = gForm.TypeCodeBox;
    ShowWindow(box, SW_SHOW);
    RichEditSetText(box, W(u"additem 01000800 1"));
    auto typeX = [&] {
        // -1, -1 puts the caret at the end, so the x lands after the text when the box takes it.
        CHARRANGE end{-1, -1};
        SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&end));
        SendMessageW(box, WM_CHAR, L'x', 0);
        return WindowText(box);
    };
    const struct {
        bool checked;
        const char* text;
    } steps[] = {
        {false, "additem 01000800 1"},  // at start
        {true, "additem 01000800 1x"},
        {false, "additem 01000800 1x"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        // The first step checks the start state without a toggle; each later step toggles once.
        if (i > 0) {
            ASSERT_TRUE(RunMenuCommand(kMenuTypeCodeEditable));
        }
        EXPECT_EQ(MenuItemChecked(kMenuTypeCodeEditable), steps[i].checked) << i;
        // The read-only style must be the opposite of the check mark at every step.
        EXPECT_EQ((GetWindowLongPtrW(box, GWL_STYLE) & ES_READONLY) != 0, !steps[i].checked) << i;
        EXPECT_EQ(typeX(), steps[i].text) << i;
    }
}

} // namespace
