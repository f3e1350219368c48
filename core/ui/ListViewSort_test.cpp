/*
 * Tests ListViewSortByColumn on a real list view in a host window. The tests cover whole-number
 * order in both directions, descending text as the exact reverse of ascending, each row keeping
 * its own lParam, and an empty list.
 */
#include "ListView.h"
#include "ListViewSort.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testing_support::TestHostWindow;

class ListViewSortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = CreateListView(host.Get(), 100, {.width = 400, .height = 300});
        ListViewInsertColumn(list, W(u"Name"));
        ListViewInsertColumn(list, W(u"Size"));
    }
    // Column 0 holds the name, column 1 the value; each row's lParam is 1000 + its first row.
    void Fill(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> rows)
    {
        int i = 0;
        for (auto [name, value] : rows) {
            // The post-increment gives this row lParam 1000 + i before i moves on, so the next
            // line uses i - 1 to reach the same row. For example, the second pair gets lParam 1001
            // and its value in row 1.
            ListViewInsertItem(list, W(name), std::nullopt, {.lParam = 1000 + i++});
            ListViewSetItemText(list, i - 1, 1, W(value));
        }
    }
    // Reads the column from the top row down, so the result shows the order after a sort.
    std::vector<std::u16string> Column(int column)
    {
        std::vector<std::u16string> texts;
        for (int r = 0; r < ListViewGetItemCount(list); ++r)
            texts.push_back(ListViewGetItemText(list, r, column).Str());
        return texts;
    }

    TestHostWindow host;
    HWND list = nullptr;
};

using Texts = std::vector<std::u16string>;

TEST_F(ListViewSortTest, WholeNumbersFarApartSortInBothDirections)
{
    // Two values lie outside the 32-bit signed range, and one value is empty. The expected order
    // places the empty text after -3000000000 and before 2.
    Fill({{u"a", u"3000000001"}, {u"b", u"10"}, {u"c", u""}, {u"d", u"2"}, {u"e", u"-3000000000"}, {u"f", u"100"}});
    ListViewSortByColumn(list, 1, kSortWholeNumber, false);
    EXPECT_EQ(Column(1), (Texts{u"-3000000000", u"", u"2", u"10", u"100", u"3000000001"}));
    ListViewSortByColumn(list, 1, kSortWholeNumber, true);
    EXPECT_EQ(Column(1), (Texts{u"3000000001", u"100", u"10", u"2", u"", u"-3000000000"}));
}

TEST_F(ListViewSortTest, TextDescendingIsTheReverseOfAscending)
{
    Fill({{u"pear", u""}, {u"Apple", u""}, {u"fig", u""}, {u"梨", u""}});
    ListViewSortByColumn(list, 0, kSortText, false);
    Texts ascending = Column(0);
    ListViewSortByColumn(list, 0, kSortText, true);
    EXPECT_EQ(Column(0), Texts(ascending.rbegin(), ascending.rend()));
    // The test expects "Apple" first, ahead of the lowercase "fig" and "pear" and the non-Latin
    // name.
    EXPECT_EQ(ascending.front(), u"Apple");
}

TEST_F(ListViewSortTest, EveryRowKeepsItsOwnData)
{
    Fill({{u"c", u"3"}, {u"a", u"1"}, {u"b", u"2"}});
    ListViewSortByColumn(list, 0, kSortText, false);
    ASSERT_EQ(Column(0), (Texts{u"a", u"b", u"c"}));
    // Fill gave c, a and b the lParams 1000, 1001 and 1002. After sorting to a, b, c, the lParams
    // read 1001, 1002, 1000.
    EXPECT_EQ(ListViewGetItemParam(list, 0), 1001);
    EXPECT_EQ(ListViewGetItemParam(list, 1), 1002);
    EXPECT_EQ(ListViewGetItemParam(list, 2), 1000);
}

TEST_F(ListViewSortTest, EmptyListStaysEmpty)
{
    ListViewSortByColumn(list, 0, kSortText, false);
    EXPECT_EQ(ListViewGetItemCount(list), 0);
}

} // namespace
