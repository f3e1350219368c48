/*
 * Checks the list view helpers against a real control in a host window. The tests cover cell text
 * round trips (Chinese included), an absent row meaning the selection mark, insertion positions,
 * check states and selection, row top geometry, and column width, order and clearing. SetUp gives
 * each test a fresh list with two columns and no rows.
 */
#include "ListView.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TestHostWindow;

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = CreateListView(host.Get(), 100, {.width = 500, .height = 300});
        // An ASSERT failure in SetUp ends the test before any test body uses a null list.
        ASSERT_NE(list, nullptr);
        ListViewInsertColumn(list, W(u"名称"), {.width = 120});
        ListViewInsertColumn(list, W(u"FormID"), {.width = 80});
    }
    void AddRows(std::initializer_list<std::u16string_view> names)
    {
        for (auto name : names)
            ListViewInsertItem(list, W(name));
    }

    TestHostWindow host;
    HWND list = nullptr;
};

TEST_F(ListViewTest, CellsReadBackAsWrittenChineseIncluded)
{
    AddRows({u"铁剑", u"Iron Sword"});
    EXPECT_TRUE(ListViewSetItemText(list, 0, 1, W(u"00012EB7")));
    EXPECT_TRUE(ListViewSetItemText(list, 1, 1, WideText(u"0001397E", true)));  // a bare text works too
    EXPECT_EQ(ListViewGetItemCount(list), 2);
    EXPECT_EQ(ListViewGetItemText(list, 0, 0), W(u"铁剑"));
    EXPECT_EQ(ListViewGetItemText(list, 0, 1), W(u"00012EB7"));
    EXPECT_EQ(ListViewGetItemText(list, 1, 1), W(u"0001397E"));
    EXPECT_EQ(ListViewColumnCount(list), 2);
}

TEST_F(ListViewTest, AbsentRowMeansTheSelectionMark)
{
    AddRows({u"a", u"b", u"c"});
    // No row is marked at first, so reading with an absent row gives empty storage rather than a
    // row's text.
    ASSERT_EQ(ListViewGetSelectionMark(list), -1);
    EXPECT_TRUE(ListViewGetItemText(list, std::nullopt, 0).IsEmptyStorage());
    // ListViewSetSelectionMark returns the mark it replaced, which is -1 because none was set.
    EXPECT_EQ(ListViewSetSelectionMark(list, 2), -1);
    EXPECT_EQ(ListViewGetItemText(list, std::nullopt, 0), W(u"c"));
    // With the mark at row 2, an absent row now targets row 2, as the next line confirms.
    EXPECT_TRUE(ListViewSetItem(list, std::nullopt, 1, W(u"x")));
    EXPECT_EQ(ListViewGetItemText(list, 2, 1), W(u"x"));
}

TEST_F(ListViewTest, InsertAtMinusOneAppendsAndIndexInserts)
{
    AddRows({u"0", u"1", u"2", u"3", u"4"});
    // Five rows exist, so appending with -1 lands at index 5. Inserting "first" at 0 then shifts
    // "last" to index 6.
    EXPECT_EQ(ListViewInsertItem(list, W(u"last"), -1), 5);
    EXPECT_EQ(ListViewInsertItem(list, W(u"first"), 0, {.lParam = 77}), 0);
    EXPECT_EQ(ListViewGetItemText(list, 6, 0), W(u"last"));
    EXPECT_EQ(ListViewGetItemParam(list, 0), 77);
}

TEST_F(ListViewTest, CheckStatesAndSelection)
{
    // CreateListView's default extended styles include LVS_EX_CHECKBOXES, and the state images 1
    // and 2 read back unchanged through ListViewGetCheckState.
    ListViewInsertItem(list, W(u"off"), std::nullopt, {.stateImage = 1});
    ListViewInsertItem(list, W(u"on"), std::nullopt, {.stateImage = 2});
    EXPECT_EQ(ListViewGetCheckState(list, 0), 1);
    EXPECT_EQ(ListViewGetCheckState(list, 1), 2);
    EXPECT_TRUE(ListViewSetItem(list, 0, 0, std::nullopt, {.stateImage = 2}));
    EXPECT_EQ(ListViewGetCheckState(list, 0), 2);

    auto selected = [&](int row) { return SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) != 0; };
    // With only the list given, every row is selected; with false, every row is cleared; with a
    // row index, that row alone is selected, as the checks below show.
    EXPECT_TRUE(SetListViewRowSelected(list));
    EXPECT_TRUE(selected(0) && selected(1));
    EXPECT_TRUE(SetListViewRowSelected(list, std::nullopt, false));
    EXPECT_FALSE(selected(0) || selected(1));
    EXPECT_TRUE(SetListViewRowSelected(list, 1));
    EXPECT_TRUE(selected(1));
    EXPECT_FALSE(selected(0));
}

TEST_F(ListViewTest, RowTopsFollowTheRowPitch)
{
    AddRows({u"a"});
    int y0 = ListViewFirstRowTop(list);
    // Taken while only one row exists, to show that ListViewRowTop gives a top for a row past the
    // last one.
    int single = ListViewRowTop(list, 3);
    AddRows({u"b"});
    POINT p1{};
    SendMessageW(list, LVM_GETITEMPOSITION, 1, reinterpret_cast<LPARAM>(&p1));
    // The pitch is row 1's top minus row 0's top, read straight from the control.
    int pitch = p1.y - y0;
    ASSERT_GT(pitch, 0);
    EXPECT_EQ(ListViewRowTop(list, 0), y0);
    EXPECT_EQ(ListViewRowTop(list, 3), y0 + 3 * pitch);  // rows 2 and 3 do not exist
    EXPECT_EQ(single, y0 + 3 * pitch);                   // with one row its height is the pitch
}

TEST_F(ListViewTest, ColumnWidthOrderAndClear)
{
    ListViewInsertItem(list, W(u"一个很长很长很长很长很长很长很长很长的名字 with English"));
    ListViewSetColumnWidth(list, 0, 20);
    EXPECT_EQ(ListViewGetColumnWidth(list, 0), 20);
    // Without a width, the column is sized to its content. The long text in row 0 makes it wider
    // than the 120 set in SetUp.
    EXPECT_TRUE(ListViewSetColumnWidth(list, 0));
    EXPECT_GT(ListViewGetColumnWidth(list, 0), 120);

    // Puts column 1 at display position 0, which the order array read back confirms.
    EXPECT_TRUE(ListViewSetColumnOrder(list, 1, 0));
    int order[2] = {};
    SendMessageW(list, LVM_GETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order));
    EXPECT_EQ(order[0], 1);
    // Index -1 appends after the two existing columns, so the new column gets index 2.
    EXPECT_EQ(ListViewInsertColumn(list, W(u"Name"), {.index = -1}), 2);

    EXPECT_TRUE(ListViewEnsureVisible(list, 0));
    ListViewClear(list);
    EXPECT_EQ(ListViewGetItemCount(list), 0);
}

} // namespace
