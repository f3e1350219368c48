/*
 * Runs PathResolver against a scratch folder with two roots, mods\A and mods\B, that share one
 * file name. It also holds files reachable only through a sub-folder, through the roots' common
 * parent, and one level higher. The tests pin the search order, the wider fallbacks, the refusal
 * of paths that leave the searched folders, and which lists root edits leave alone.
 */
#include "PathResolver.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::TempDir;

// The scratch folder as a Windows path text ending in "\" (the host build reads "\" as "/").
std::string Root(const TempDir& dir, std::string_view sub = {})
{
    // The scratch path may use "/"; it is rewritten with "\" because the resolver's parent search
    // looks only for "\".
    std::string text = dir.Path().string();
    std::replace(text.begin(), text.end(), '/', '\\');
    text += '\\';
    if (!sub.empty()) {
        text += sub;
        text += '\\';
    }
    return text;
}

class PathResolverRoots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // same.esp in both roots separates first-root from last-root lookups; Inner and mods hold
        // files found only by the wider search; secret.txt sits above every searched folder.
        dir.Write("mods/A/same.esp", "a");
        dir.Write("mods/B/same.esp", "b");
        dir.Write("mods/B/meshes/only.nif", "n");
        dir.Write("mods/B/Inner/wide.dds", "w");
        dir.Write("mods/above.txt", "p");
        dir.Write("secret.txt", "s");
        resolver.SetRoots({Root(dir, "mods\\A"), Root(dir, "mods\\B")});
    }
    TempDir dir;
    PathResolver resolver;
};

TEST_F(PathResolverRoots, ResolveTakesTheFirstRootAndFindRootOfTheLast)
{
    EXPECT_EQ(resolver.Resolve("same.esp", false), Root(dir, "mods\\A") + "same.esp");
    EXPECT_EQ(resolver.FindRootOf("same.esp"), Root(dir, "mods\\B"));
    EXPECT_EQ(resolver.FindRootOf("*same.esp"), Root(dir, "mods\\B"));  // active plugins.txt entry
    EXPECT_EQ(resolver.FindRootOf("absent.esp"), "");
    EXPECT_EQ(resolver.Resolve("absent.esp", true), "");
}

TEST_F(PathResolverRoots, LeadingBackslashResolvesLikeThePlainPath)
{
    EXPECT_EQ(resolver.Resolve("\\meshes\\only.nif", false), resolver.Resolve("meshes\\only.nif", false));
    EXPECT_EQ(resolver.Resolve("meshes\\only.nif", false), Root(dir, "mods\\B") + "meshes\\only.nif");
}

TEST_F(PathResolverRoots, WiderSearchTriesSubFoldersThenParents)
{
    EXPECT_EQ(resolver.Resolve("wide.dds", false), "");
    EXPECT_EQ(resolver.Resolve("wide.dds", true), Root(dir, "mods\\B\\Inner") + "wide.dds");
    EXPECT_EQ(resolver.Resolve("above.txt", true), Root(dir, "mods") + "above.txt");
    EXPECT_EQ(resolver.Parents(), (std::vector<std::string>{Root(dir, "mods"), Root(dir, "mods")}));
}

TEST_F(PathResolverRoots, NothingResolvesOutsideTheFoldersSearched)
{
    // Each path climbs to secret.txt from some searched folder; the "\..\" form checks that
    // dropping the leading "\" does not hide the "..".
    for (const char* path : {"..\\..\\secret.txt", "..\\..\\..\\secret.txt", "meshes\\..\\..\\..\\secret.txt",
                             "\\..\\..\\secret.txt", "../../secret.txt"}) {
        EXPECT_EQ(resolver.Resolve(path, true), "") << path;
        EXPECT_EQ(resolver.FindRootOf(path), "") << path;
    }
    std::string absolute = Root(dir) + "secret.txt";
    // An absolute path contains ":" and is refused although the file exists.
    EXPECT_EQ(resolver.Resolve(absolute, true), "");
}

TEST_F(PathResolverRoots, EmptyNamesWildcardsAndFoldersAreNotFound)
{
    // The plug-in list loader takes whatever is found for a file to open.
    for (const char* name : {"", "*", "**", "\\", "meshes", "meshes\\", "Inner", "*meshes"}) {
        // "\" and "*" shrink to an empty name; "meshes" and "Inner" name folders, which are not
        // regular files.
        EXPECT_EQ(resolver.FindRootOf(name), "") << name;
        EXPECT_EQ(resolver.Resolve(name, true), "") << name;
    }
}

TEST_F(PathResolverRoots, RootListEditsLeaveTheOtherListsAlone)
{
    auto subFolders = resolver.SubFolders();
    // Adding the scratch folder gives three roots; indices 0 and 4 lie outside 1..3 and change
    // nothing, while 1 drops mods\A.
    EXPECT_EQ(resolver.AddRoot(Root(dir)), 3u);
    EXPECT_EQ(resolver.RemoveRoot(0), 3u);
    EXPECT_EQ(resolver.RemoveRoot(4), 3u);
    EXPECT_EQ(resolver.RemoveRoot(1), 2u);
    EXPECT_EQ(resolver.GetRoots(), (std::vector<std::string>{Root(dir, "mods\\B"), Root(dir)}));
    EXPECT_EQ(resolver.SubFolders(), subFolders);
    // secret.txt is found through the root AddRoot appended, with wider off.
    EXPECT_EQ(resolver.Resolve("secret.txt", false), Root(dir) + "secret.txt");
}

TEST(PathResolver, ParentIsTheRootMinusItsLastLevel)
{
    PathResolver resolver;
    // Only the middle root has a "\" before its trailing one; "C:\" and "Data\" add no parent.
    resolver.SetRoots({"C:\\", "C:\\Games\\Skyrim\\", "Data\\"});
    EXPECT_EQ(resolver.Parents(), std::vector<std::string>{"C:\\Games\\"});
}

TEST(PathResolver, WithoutRootsNothingIsFound)
{
    PathResolver resolver;
    // Without SetRoots all three lists are empty, so even the wider search finds nothing.
    EXPECT_EQ(resolver.Resolve("a.esp", true), "");
    EXPECT_EQ(resolver.FindRootOf("a.esp"), "");
    EXPECT_EQ(resolver.RootCount(), 0u);
}

} // namespace
