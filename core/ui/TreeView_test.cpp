/*
 * Tests the tree-view wrappers on a tree the fixture makes in each test's host window: insertion
 * defaults and read-back, how position numbers map, walking, selection and deletion, the
 * 260-character cut, and hit testing by rows, halves and label width.
 */
#include "NativeWindows.h"
#include "TreeView.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TestHostWindow;

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 400 by 300 tree; SetUp stops the test when the control cannot be made.
        tree = CreateTreeView(host.Get(), 200, {.width = 400, .height = 300, .borderKind = 5});
        ASSERT_NE(tree, nullptr);
    }
    // Reads both image indexes with a raw TVM_GETITEMW, independent of the wrappers' own readers.
    int Image(HTREEITEM item, bool selected)
    {
        TVITEMW i{};
        i.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        i.hItem = item;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&i));
        return selected ? i.iSelectedImage : i.iImage;
    }

    TestHostWindow host;
    HWND tree = nullptr;
};

TEST_F(TreeViewTest, InsertDefaultsAndReadBack)
{
    HTREEITEM a = TreeViewInsertItem(tree, TVI_ROOT, W(u"节点 Node"), {.lParam = 42});
    HTREEITEM b = TreeViewInsertItem(tree, TVI_ROOT, W(u"b"), {.image = 3});
    HTREEITEM c = TreeViewInsertItem(tree, TVI_ROOT, W(u"c"), {.image = 3, .selectedImage = 5});
    // b gave no selected image, so it shows its normal image 3 when selected; c keeps its own 5.
    EXPECT_EQ(Image(b, true), 3);
    EXPECT_EQ(Image(c, true), 5);
    EXPECT_EQ(TreeViewGetItemTextW(tree, a, false), W(u"节点 Node"));
    EXPECT_EQ(TreeViewGetItemTextW(tree, a, true), WideText(u"节点 Node", true));
    EXPECT_EQ(TreeViewGetItemTextA(tree, b), "b");
    EXPECT_EQ(TreeViewGetItemParam(tree, a), 42);
    // The first item inserted at the root level is the one TreeViewGetRoot returns.
    EXPECT_EQ(TreeViewGetRoot(tree), a);
}

TEST_F(TreeViewTest, UnknownPositionsAppendAsLastChild)
{
    HTREEITEM parent = TreeViewInsertItem(tree, TVI_ROOT, W(u"parent"));
    TreeViewInsertItem(tree, parent, W(u"one"));
    TreeViewInsertItem(tree, parent, W(u"zero"), {.position = kTreeFirst});
    // 0 and 5 name no position, so both items go last, after "one"; the children then read zero,
    // one, end, end, last.
    for (int position : {0, 5})
        TreeViewInsertItem(tree, parent, W(u"end"), {.position = position});
    HTREEITEM last = TreeViewInsertItem(tree, parent, W(u"last"));
    // Expanding makes the children visible, which the last-visible and previous-visible answers
    // need.
    TreeViewExpand(tree, parent);
    HTREEITEM child = TreeViewGetChild(tree, parent);
    EXPECT_EQ(TreeViewGetItemTextW(tree, child, true).Str(), u"zero");
    EXPECT_EQ(TreeViewGetParent(tree, child), parent);
    EXPECT_EQ(TreeViewGetLastVisible(tree), last);
    EXPECT_EQ(TreeViewGetItemTextW(tree, TreeViewGetPreviousVisible(tree, last), true).Str(), u"end");
    EXPECT_NE(TreeViewGetItemHasChildren(tree, parent), 0);
    EXPECT_TRUE(TreeViewSelectItem(tree, child));
    EXPECT_EQ(TreeViewGetSelection(tree), child);
    EXPECT_TRUE(TreeViewDeleteItem(tree, child));
    // With "zero" deleted the first child is "one".
    EXPECT_EQ(TreeViewGetItemTextW(tree, TreeViewGetChild(tree, parent), true).Str(), u"one");
}

TEST_F(TreeViewTest, LongTextsAreCutAt260)
{
    std::u16string longText(300, u'长');
    HTREEITEM item = TreeViewInsertItem(tree, TVI_ROOT, W(longText));
    // 300 characters go in and the first 260 come back.
    EXPECT_EQ(TreeViewGetItemTextW(tree, item, true).Str(), longText.substr(0, 260));
}

TEST_F(TreeViewTest, HitTestingFindsRowsHalvesAndSharedLines)
{
    // An empty tree has no rows, so no point hits.
    EXPECT_EQ(TreeViewItemFromPoint(tree, 5, 5, false).item, nullptr);
    HTREEITEM top = TreeViewInsertItem(tree, TVI_ROOT, W(u"上 top"));
    HTREEITEM below = TreeViewInsertItem(tree, TVI_ROOT, W(u"下 below"));
    RECT a{};
    RECT b{};
    ASSERT_TRUE(TreeViewGetItemRect(tree, top, a, false));
    // a is the whole row of the top item, b only the label of the lower one; x at b.left + 1 lies
    // inside both rows.
    ASSERT_TRUE(TreeViewGetItemRect(tree, below, b, true));

    TreeViewHit hit = TreeViewItemFromPoint(tree, b.left + 1, a.top + 1, false);
    EXPECT_EQ(hit.item, top);
    EXPECT_EQ(hit.top, a.top);
    EXPECT_EQ(hit.bottom, a.bottom);
    EXPECT_FALSE(hit.lowerHalf);
    // The midpoint's offset equals half the height, which the code counts as the lower half.
    EXPECT_TRUE(TreeViewItemFromPoint(tree, b.left + 1, a.top + (a.bottom - a.top) / 2, false).lowerHalf);
    // A line both rows claim (edges count as inside) belongs to the lower row.
    EXPECT_EQ(TreeViewItemFromPoint(tree, b.left + 1, b.top, false).item, below);
    EXPECT_TRUE(TreeViewItemFromPoint(tree, b.left + 1, a.bottom, false).lowerHalf);
    // 20 pixels past the label's right edge misses the label but still lies in the full row.
    EXPECT_EQ(TreeViewItemFromPoint(tree, b.right + 20, b.top + 1, true).item, nullptr);
    EXPECT_EQ(TreeViewItemFromPoint(tree, b.right + 20, b.top + 1, false).item, below);
}

} // namespace
