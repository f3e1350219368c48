/*
 * Tests for the path tree: node numbers start at 1 for the root, and 0 stands for no node. Paths
 * split on backslashes into components that match without regard to case. AddPath makes one node
 * per missing component in order, and FindPath walks the same components down from the root. The
 * tests cover how the tree numbers nodes, how it finds them by path, and how Reset and child
 * removal behave.
 */
#include "PathTree.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> V(std::uint8_t b) { return {b}; }

TEST(PathTree, NewTreeHoldsOnlyTheRoot)
{
    PathTree tree;
    EXPECT_EQ(tree.NodeCount(), 1);
    EXPECT_TRUE(tree.RootChildNames().empty());
    // Node 1 is the root and is the only valid node here; 0 and numbers past the count are
    // refused.
    EXPECT_EQ(tree.IsValidNode(1), 1);
    EXPECT_EQ(tree.IsValidNode(2), 0);
    EXPECT_EQ(tree.IsValidNode(0), 0);
    EXPECT_EQ(tree.FindPath(""), 1);
}

TEST(PathTree, AddPathReusesExistingComponentsAndReplacesValues)
{
    PathTree tree;
    // Three new components take nodes 2, 3 and 4 in path order, and the call returns the last of
    // them.
    EXPECT_EQ(tree.AddPath("meshes\\armor\\iron", V(1)), 4);
    EXPECT_EQ(tree.AddPath("meshes\\armor", V(2)), 3);
    EXPECT_EQ(tree.NodeCount(), 4);
    EXPECT_EQ(tree.NodeValue(3), V(2));
    EXPECT_TRUE(tree.NodeValue(2).empty());  // lies on the way only
    EXPECT_EQ(tree.NodeDepth(2), 1);
    EXPECT_EQ(tree.NodeDepth(4), 3);
    EXPECT_EQ(tree.NodeParent(4), 3);
    // A node number that does not exist has parent 0.
    EXPECT_EQ(tree.NodeParent(9), 0);

    // The components match despite the case, and a second add does not rename the stored "iron".
    EXPECT_EQ(tree.AddPath("MESHES\\Armor\\Iron", V(3)), 4);  // same path again: one leaf, second value
    EXPECT_EQ(tree.NodeCount(), 4);
    EXPECT_EQ(tree.NodeValue(4), V(3));
    EXPECT_EQ(tree.NodeName(4), "iron");
    EXPECT_EQ(tree.NodeValue(1), std::vector<std::uint8_t>{});
    EXPECT_EQ(tree.NodeDepth(1), 0);
}

TEST(PathTree, FindPathFollowsComponentRules)
{
    PathTree tree;
    tree.AddPath("meshes\\armor", V(1));
    tree.AddPath("textures", V(2));
    struct Case { const char* path; std::int32_t node; };
    // A trailing backslash is accepted. A leading or doubled one adds an empty component, so the
    // path misses. A name found only deeper down, like "armor", is not found from the root.
    const Case cases[] = {
        {"meshes", 2},          {"meshes\\", 2},          {"MESHES\\Armor", 3},
        {"meshes\\weapons", 0}, {"\\meshes", 0},          {"meshes\\\\armor", 0},
        {"textures", 4},        {"", 1},                  {"armor", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree.FindPath(c.path), c.node) << c.path;
    EXPECT_EQ(tree.RootChildNames(), (std::vector<std::string>{"meshes", "textures"}));
}

TEST(PathTree, LeadingAndDoubledSeparatorsGiveEmptyComponents)
{
    PathTree tree;
    EXPECT_EQ(tree.AddPath("\\a\\\\b", V(7)), 5);  // "", "a", "", "b"
    // An empty component is stored as a node like any other, here node 2.
    EXPECT_EQ(tree.NodeName(2), "");
    EXPECT_EQ(tree.FindPath("\\a\\\\b"), 5);
    EXPECT_EQ(tree.AddPath("", V(9)), 1);  // nothing stored in the root
    EXPECT_TRUE(tree.NodeValue(1).empty());
}

TEST(PathTree, ResetLeavesTheRootAlone)
{
    PathTree tree;
    tree.AddPath("a\\b", V(1));
    // Numbering starts again after Reset, so the first new component takes node 2 again.
    tree.Reset();
    EXPECT_EQ(tree.NodeCount(), 1);
    EXPECT_EQ(tree.FindPath("a"), 0);
    EXPECT_EQ(tree.AddPath("a", V(1)), 2);
}

TEST(PathTreeNode, RemoveChildAtChecksThePosition)
{
    PathTreeNode node;
    node.AddChild(5);
    node.AddChild(6);
    // Child positions count from 1, so 0 and 3 are refused with 0. Removing position 1 moves child
    // 6 up into it.
    EXPECT_EQ(node.RemoveChildAt(0), 0);
    EXPECT_EQ(node.RemoveChildAt(3), 0);
    EXPECT_EQ(node.RemoveChildAt(1), 1);
    EXPECT_EQ(node.ChildCount(), 1);
    EXPECT_EQ(node.ChildAt(1), 6);
}

TEST(PathTree, ManySiblingsStayFast)
{
    PathTree tree;
    for (int i = 0; i < 50000; ++i)
        tree.AddPath("root\\folder" + std::to_string(i), V(1));
    // "root" is node 2 and folder i is node i + 3, so folder49999 is node 50002.
    EXPECT_EQ(tree.FindPath("ROOT\\Folder49999"), 50001 + 1);
}

} // namespace
