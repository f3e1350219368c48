/*
 * Tests the rich-edit helpers on a real control that SetUp creates on a TestHostWindow: the class
 * choice, coloured appends and inserts with the formats they leave, CR handling of reads, and
 * find-and-select with and without case.
 */
#include "RichEdit.h"
#include "UiState.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>
#include <richedit.h>

#include <string>

namespace {

using testing_support::TestHostWindow;

class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit = CreateRichEdit(host.Get(), 300, 0, 0, 500, 300);
        ASSERT_NE(edit, nullptr);
    }
    // Selects the range and reads its character format; on return dwMask holds only the properties
    // that are the same over the whole range.
    CHARFORMATW FormatOf(LONG start, LONG end)
    {
        CHARRANGE range{start, end};
        SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        CHARFORMATW f{};
        f.cbSize = sizeof f;
        SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
        return f;
    }
    CHARRANGE Selection()
    {
        CHARRANGE range{};
        SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        return range;
    }

    TestHostWindow host;
    HWND edit = nullptr;
};

TEST_F(RichEditTest, NewestRichEditClassIsUsed)
{
    // Holds where msftedit.dll loads, so RichEditClassName picks the RichEdit 4.1 class.
    EXPECT_EQ(std::wstring(RichEditClassName()), L"RICHEDIT50W");
}

TEST_F(RichEditTest, ColouredAppendLeavesEarlierFormattingAlone)
{
    RichEditAppendColoured(edit, W(u"扫描 scan ok\r"), kLogGreen);
    RichEditAppendColoured(edit, W(u"缺少 missing\r"), kLogRed, kEffectStrikeOut);
    // Each line is 11 characters, CR included; the ranges 0 to 10 and 11 to 21 checked below are
    // the two lines without their CRs.
    EXPECT_EQ(RichEditGetText(edit, true).Str().substr(0, 23), u"扫描 scan ok\r缺少 missing\r");

    CHARFORMATW first = FormatOf(0, 10);
    EXPECT_EQ(first.crTextColor, kLogGreen);
    EXPECT_EQ(first.dwEffects & (CFE_STRIKEOUT | CFE_AUTOCOLOR), 0u);
    EXPECT_EQ(first.dwMask & CFM_COLOR, DWORD(CFM_COLOR));  // one colour over the whole range
    CHARFORMATW second = FormatOf(11, 21);
    EXPECT_EQ(second.crTextColor, kLogRed);
    EXPECT_NE(second.dwEffects & CFE_STRIKEOUT, 0u);
    EXPECT_EQ(std::wstring(second.szFaceName), gUiFont.face.WStr());
    // SetSelectionFormat writes gUiFont's size in twips, so 9 * 20 = 180 expects a 9-point
    // gUiFont.
    EXPECT_EQ(second.yHeight, 9 * 20);
}

TEST_F(RichEditTest, InsertColouredGoesRightAfterTheSelection)
{
    RichEditSetText(edit, W(u"ab cd"));
    CHARRANGE range{0, 2};
    SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    RichEditInsertColoured(edit, W(u"紫"), kLogPurple);
    // Selecting 0 to 2 puts the insertion point at 2, right after ab.
    EXPECT_EQ(RichEditGetText(edit).Str(), u"ab紫 cd");
    EXPECT_EQ(FormatOf(2, 3).crTextColor, kLogPurple);
}

TEST_F(RichEditTest, TextComesBackWithCrLfUnlessCrIsKept)
{
    RichEditSetText(edit, W(u"一\r二"));
    WideText crlf = RichEditGetText(edit);
    // With CR LF conversion the single CR comes back as CR LF.
    EXPECT_EQ(crlf.Str(), u"一\r\n二");
    EXPECT_TRUE(crlf.IsTerminated());
    EXPECT_EQ(RichEditGetText(edit, true).Str(), u"一\r二");
    RichEditReplaceSelection(edit, W(u"!"));
    EXPECT_EQ(RichEditGetText(edit, true).Str().find(u'!') != std::u16string::npos, true);
}

TEST_F(RichEditTest, FindSelectsTheTextOrLeavesTheSelection)
{
    RichEditSetText(edit, W(u"player.additem 00012EB7 1\rAddItem"));
    CHARRANGE before{3, 5};
    SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&before));
    EXPECT_EQ(RichEditFindAndSelect(edit, "missing"), -1);
    EXPECT_EQ(Selection().cpMin, 3);
    EXPECT_EQ(Selection().cpMax, 5);

    // In player.additem 00012EB7 1 followed by CR, AddItem starts at 26; the lowercase additem at
    // 7 is skipped because case counts by default, and without case the search from 8 goes past it
    // to 26.
    EXPECT_EQ(RichEditFindAndSelect(edit, "AddItem"), 26);  // case counts
    EXPECT_EQ(Selection().cpMin, 26);
    EXPECT_EQ(Selection().cpMax, 33);
    EXPECT_EQ(RichEditFindAndSelect(edit, "AddItem", 0, false), 7);
    EXPECT_EQ(RichEditFindAndSelect(edit, "additem", 8, false), 26);
}

} // namespace
