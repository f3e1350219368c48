/*
 * Tests the folder search on a small tree written under a temporary folder. It covers the
 * breadth-first order of FindFilesInTree, what the wildcards match, the single-folder ListFolder,
 * FolderExists with odd case and trailing separators, and symbolic links on the non-Windows build.
 * Paths are compared relative to the temporary folder. Entries within one level are compared as
 * sorted sets, since only the order between levels is fixed.
 */
#include "FileSearch.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::TempDir;

// Drops the temporary folder's own path, leaving the part that starts with "\", e.g. "\a\mid.exe".
std::u16string Rel(const WideText& path, const TempDir& dir) { return path.Str().substr(dir.WPath().Str().size()); }

std::vector<std::u16string> Relative(const std::vector<WideText>& paths, const TempDir& dir)
{
    std::vector<std::u16string> out;
    for (const auto& p : paths)
        out.push_back(Rel(p, dir));
    return out;
}

// The system lists a folder's entries in its own order; only the order between folders is fixed.
void ExpectLevels(std::vector<std::u16string> got, const std::vector<std::vector<std::u16string>>& levels)
{
    std::size_t at = 0;
    for (const auto& level : levels) {
        // Each level must fit in what remains, so a short result fails here instead of reading
        // past the end.
        ASSERT_LE(at + level.size(), got.size());
        std::vector<std::u16string> part(got.begin() + std::ptrdiff_t(at), got.begin() + std::ptrdiff_t(at + level.size()));
        std::sort(part.begin(), part.end());
        auto want = level;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(part, want);
        at += level.size();
    }
    // Every result must belong to some level, so extra paths fail too.
    EXPECT_EQ(at, got.size());
}

class FileSearchTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seven files under the folders a, b, a\x, b\y and b\y\z, three levels deep; the ".exe"
        // names differ in case.
        for (const char* f : {"Top.exe", "top.txt", "b/Deep.EXE", "a/mid.exe", "a/x/deepest.exe", "a/x/n.txt",
                              "b/y/z/bottom.exe"})
            dir.Write(f, "x");
    }
    TempDir dir;
};

TEST_F(FileSearchTree, ListsFilesFolderByFolderBreadthFirst)
{
    // Deep.EXE matches "*.exe" because case is ignored; top.txt and n.txt do not match.
    auto got = Relative(FindFilesInTree(dir.WPath(), W(u"*.exe")), dir);
    // The folder's own files, then those of a and b (in system order), then a\x, then b\y\z.
    ExpectLevels(got, {{u"\\Top.exe"}, {u"\\a\\mid.exe", u"\\b\\Deep.EXE"}, {u"\\a\\x\\deepest.exe"},
                       {u"\\b\\y\\z\\bottom.exe"}});
}

TEST_F(FileSearchTree, EmptyPatternListsTheFolderAndEveryFolderBelow)
{
    // The start folder itself comes first, as the empty relative path; b\y holds no file but is
    // still listed.
    ExpectLevels(Relative(FindFilesInTree(dir.WPath(), W(u"")), dir),
                 {{u""}, {u"\\a", u"\\b"}, {u"\\a\\x", u"\\b\\y"}, {u"\\b\\y\\z"}});
}

TEST_F(FileSearchTree, StarDotStarMatchesNamesWithoutADot)
{
    dir.Write("noext", "x");
    auto got = Relative(FindFilesInTree(dir.WPath(), W(u"*.*")), dir);
    EXPECT_NE(std::find(got.begin(), got.end(), u"\\noext"), got.end());
    // Eight: the seven set-up files plus "noext".
    EXPECT_EQ(got.size(), 8u);
}

TEST_F(FileSearchTree, QuestionMarkMatchesOneCharacter)
{
    // Only "n.txt" has a one-character name before ".txt"; "top.txt" has three characters.
    EXPECT_EQ(Relative(FindFilesInTree(dir.WPath(), W(u"?.txt")), dir), std::vector<std::u16string>{u"\\a\\x\\n.txt"});
}

TEST_F(FileSearchTree, ListFolderStaysInTheFolder)
{
    auto sorted = [&](std::vector<WideText> paths) {
        auto got = Relative(paths, dir);
        std::sort(got.begin(), got.end());
        return got;
    };
    EXPECT_EQ(sorted(ListFolder(dir.WPath(), W(u"*.EXE"))), std::vector<std::u16string>{u"\\Top.exe"});
    // Only the top folder's two files, because ListFolder does not descend.
    EXPECT_EQ(sorted(ListFolder(dir.WPath(), W(u"*.*"))), (std::vector<std::u16string>{u"\\Top.exe", u"\\top.txt"}));
    // Only "a" and "b"; b\y is one level further down.
    EXPECT_EQ(sorted(ListFolder(dir.WPath(), W(u""))), (std::vector<std::u16string>{u"\\a", u"\\b"}));
    EXPECT_TRUE(ListFolder(dir.WPath("absent"), W(u"*.*")).empty());
    EXPECT_TRUE(ListFolder(W(u""), W(u"*.*")).empty());
}

TEST(FileSearch, MissingOrEmptyFolderGivesNothing)
{
    TempDir dir;
    EXPECT_TRUE(FindFilesInTree(dir.WPath("absent"), W(u"*.exe")).empty());
    EXPECT_TRUE(FindFilesInTree(W(u""), W(u"*.exe")).empty());
    // An existing folder with no matching file also gives an empty list.
    EXPECT_TRUE(FindFilesInTree(dir.WPath(), W(u"*.exe")).empty());
}

TEST(FolderExists, AcceptsAnyCaseATrailingSeparatorAndRefusesFiles)
{
    TempDir dir;
    dir.Write("Games/Skyrim/file.txt", "x");
    std::u16string base = dir.WPath().Str();
    EXPECT_TRUE(FolderExists(WideText(base + u"\\Games\\Skyrim")));
    // On a case-sensitive file system only the search of the parent finds this one.
    EXPECT_TRUE(FolderExists(WideText(base + u"\\Games\\SKYRIM")));
    EXPECT_TRUE(FolderExists(WideText(base + u"\\Games\\Skyrim\\")));
    EXPECT_FALSE(FolderExists(WideText(base + u"\\Games\\Skyrim\\file.txt")));
    EXPECT_FALSE(FolderExists(WideText(base + u"\\Games\\Oblivion")));
    EXPECT_FALSE(FolderExists(W(u"")));
}

#ifdef _WIN32
TEST(FolderExists, AcceptsADriveRoot)
{
    EXPECT_TRUE(FolderExists(W(u"C:\\")));
    EXPECT_TRUE(FolderExists(std::string_view("C:\\")));
}
#endif

} // namespace

#ifndef _WIN32
namespace {

TEST(FileSearch, LinkedFoldersAreNotFollowed)
{
    TempDir dir;
    dir.Write("a/file.exe", "x");
    // Following this link would bring the walk back to the top again and again.
    std::filesystem::create_directory_symlink(dir.Path(), dir.Path() / "a" / "loop");  // a loop back to the top
    auto got = FindFilesInTree(dir.WPath(), W(u"*.exe"));
    // One file only: the link is skipped, so a\file.exe is not found a second time through it.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Str().substr(dir.WPath().Str().size()), u"\\a\\file.exe");
}

TEST(RemoveFolderTree, RemovesEverythingButWhatLinksPointTo)
{
    TempDir dir;
    TempDir outside;
    outside.Write("keep.txt", "k");
    dir.Write("work/a/b.dds", "x");
    dir.Write("work/c.txt", "y");
    // A link inside the tree to a folder outside it, whose file must survive the removal.
    std::filesystem::create_directory_symlink(outside.Path(), dir.Path() / "work" / "a" / "link");
    RemoveFolderTree(dir.WPath("work"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "work"));
    EXPECT_TRUE(std::filesystem::exists(outside.Path() / "keep.txt"));
    RemoveFolderTree(dir.WPath("missing"));  // nothing there, nothing done
}

} // namespace
#endif
