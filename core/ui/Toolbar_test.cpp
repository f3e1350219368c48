/*
 * Exercises the toolbar helpers on a live control: the fixture makes a toolbar in each test's host
 * window, the helpers change it, and ButtonText and TooltipText read the result back with raw
 * toolbar and tooltip messages. The tests cover appending and texts, a tooltip on a toolbar
 * without a tooltip control, state bits, partial button-info changes, image lists and button size.
 */
#include "ImageList.h"
#include "Toolbar.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::TestHostWindow;

// Reads a button's text by command id into a zeroed 128-unit buffer, so a button without text, or
// a failed read, gives an empty string.
std::wstring ButtonText(HWND toolbar, int commandId)
{
    wchar_t buffer[128] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = buffer;
    info.cchText = 128;
    SendMessageW(toolbar, TB_GETBUTTONINFOW, commandId, reinterpret_cast<LPARAM>(&info));
    return buffer;
}

// Looks up the toolbar's tooltip control and reads the tool registered under this toolbar and
// command id; TTM_GETTEXTW's wParam gives the buffer's size of 128 characters.
std::wstring TooltipText(HWND toolbar, int commandId)
{
    auto tooltip = reinterpret_cast<HWND>(SendMessageW(toolbar, TB_GETTOOLTIPS, 0, 0));
    wchar_t buffer[128] = {};
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = toolbar;
    info.uId = UINT_PTR(commandId);
    info.lpszText = buffer;
    SendMessageW(tooltip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
    return buffer;
}

class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Buttons 90 by 20 in a 250 by 22 toolbar; the default styles include TBSTYLE_TOOLTIPS,
        // without which TB_GETTOOLTIPS in TooltipText would find no tooltip control.
        toolbar = CreateToolbar(host.Get(), 10001, 90, 20, {.width = 250, .height = 22});
        ASSERT_NE(toolbar, nullptr);
    }
    TestHostWindow host;
    HWND toolbar = nullptr;
};

TEST_F(ToolbarTest, ButtonsGetTextsTooltipsAndAppendAtMinusOne)
{
    EXPECT_NE(GetWindowLongW(toolbar, GWL_STYLE) & WS_VISIBLE, 0);
    // Leaving the index out and giving -1 both append, so the four buttons get indexes 0 to 3 in
    // insertion order.
    EXPECT_EQ(ToolbarInsertButton(toolbar, 1, BTNS_BUTTON, {.text = W(u"工具"), .tooltip = W(u"打开工具 Tools")}), 0);
    EXPECT_EQ(ToolbarInsertButton(toolbar, 2, BTNS_DROPDOWN, {.text = W(u"Game")}), 1);
    EXPECT_EQ(ToolbarInsertButton(toolbar, 3, BTNS_BUTTON), 2);
    EXPECT_EQ(ToolbarInsertButton(toolbar, 4, BTNS_SEP, {.index = -1}), 3);
    EXPECT_EQ(ToolbarButtonCount(toolbar), 4);
    EXPECT_EQ(ButtonText(toolbar, 1), L"工具");
    EXPECT_EQ(ButtonText(toolbar, 3), L"");
    EXPECT_EQ(TooltipText(toolbar, 1), L"打开工具 Tools");

    EXPECT_TRUE(ToolbarSetButtonText(toolbar, 2, W(u"游戏")));
    EXPECT_EQ(ButtonText(toolbar, 2), L"游戏");
}

TEST_F(ToolbarTest, TooltipOnAToolbarWithoutTooltipsIsSkipped)
{
    // TBSTYLE_FLAT alone leaves out TBSTYLE_TOOLTIPS, so no tooltip control exists; the insert
    // still succeeds and only the tooltip is skipped.
    HWND plain = CreateToolbar(host.Get(), 10002, 22, 22, {.toolbarStyle = TBSTYLE_FLAT});
    ASSERT_EQ(SendMessageW(plain, TB_GETTOOLTIPS, 0, 0), 0);
    EXPECT_EQ(ToolbarInsertButton(plain, 7, BTNS_BUTTON, {.tooltip = W(u"tip")}), 0);
}

TEST_F(ToolbarTest, StateBitsAreSetAndCleared)
{
    ToolbarInsertButton(toolbar, 1, BTNS_CHECK);
    auto state = [&] { return SendMessageW(toolbar, TB_GETSTATE, 1, 0); };
    EXPECT_TRUE(ToolbarSetStateBits(toolbar, 1, TBSTATE_CHECKED));
    EXPECT_TRUE(ToolbarIsButtonChecked(toolbar, 1));
    // Clearing a bit that is not set still reports success and leaves the state as it was.
    EXPECT_TRUE(ToolbarClearStateBits(toolbar, 1, TBSTATE_HIDDEN));  // not set: unchanged
    EXPECT_EQ(state(), TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_TRUE(ToolbarClearStateBits(toolbar, 1, TBSTATE_CHECKED));
    EXPECT_FALSE(ToolbarIsButtonChecked(toolbar, 1));
    EXPECT_EQ(state(), TBSTATE_ENABLED);
    EXPECT_FALSE(ToolbarSetStateBits(toolbar, 99, TBSTATE_CHECKED));
}

TEST_F(ToolbarTest, ButtonInfoChangesOnlyWhatIsGiven)
{
    ToolbarInsertButton(toolbar, 1, BTNS_BUTTON, {.state = TBSTATE_ENABLED | TBSTATE_CHECKED, .text = W(u"keep"),
                                                  .image = 2});
    // Only the image is given, so the checked state and the text set at insertion must survive.
    ASSERT_TRUE(ToolbarSetButtonInfo(toolbar, 1, {.image = 5}));
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE | TBIF_STATE;
    SendMessageW(toolbar, TB_GETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.iImage, 5);
    EXPECT_EQ(info.fsState, TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_EQ(ButtonText(toolbar, 1), L"keep");

    EXPECT_TRUE(ToolbarSetButtonInfo(toolbar, 1, {.newCommandId = 8}));
    // The new command id takes over the button, which stays at index 0.
    EXPECT_EQ(SendMessageW(toolbar, TB_COMMANDTOINDEX, 8, 0), 0);
}

TEST_F(ToolbarTest, ImageListsAndSizes)
{
    ImageList icons;
    ASSERT_TRUE(icons.Create(16, 16));
    ToolbarSetImageList(toolbar, icons.Handle(), 0);
    // Setting no list returns the one set just before.
    EXPECT_EQ(ToolbarSetImageList(toolbar, nullptr, 0), icons.Handle());
    EXPECT_TRUE(ToolbarSetButtonSize(toolbar, 22, 22, true));
    ToolbarInsertButton(toolbar, 1, BTNS_BUTTON);
    LRESULT size = SendMessageW(toolbar, TB_GETBUTTONSIZE, 0, 0);
    EXPECT_EQ(LOWORD(size), 22);
}

} // namespace
