/*
 * Tests MirrorFolders and the folder helpers on a TempDir. They cover mirror containment, separate
 * window folders, shared-root removal, parent-first folder chains, listing only sub-folders,
 * deletion that spares link targets, and waiting for a background deletion.
 */
#include "MirrorFolder.h"

#include "core/files/FileIo.h"
#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::TempDir;

TEST(MirrorFolders, MirrorsLieStrictlyInsideTheWindowsOwnFolder)
{
    TempDir dir;
    MirrorFolders mirrors;
    ASSERT_TRUE(mirrors.Prepare(dir.WPath()));
    const std::wstring own = mirrors.WindowFolder().WStr();
    // The window folder must sit directly in dir\\MLTEMP, as <pid>-<n>.
    EXPECT_EQ(fs::path(own).parent_path(), dir.Path() / "MLTEMP");
    EXPECT_EQ(mirrors.MirrorFor(W(u"Skyrim - Meshes.bsa")), WideText::FromWide(own + L"\\Skyrim - Meshes.bsa"));
    EXPECT_EQ(mirrors.MirrorFor(W(u"中文.bsa")), WideText::FromWide(own + L"\\中文.bsa"));
    // ".." and "." leave the folder, "" is empty, and "/", "\\" and ":" are forbidden characters.
    // "..." and " " resolve to the window folder itself. Each must give nothing.
    for (const char16_t* name : {u"..", u".", u"", u"a.bsa/..", u"a/b.bsa", u"C:", u"...", u" "})
        EXPECT_FALSE(mirrors.MirrorFor(W(name))) << WideText(name).WStr().size();

    MirrorFolders other;
    ASSERT_TRUE(other.Prepare(dir.WPath()));
    EXPECT_NE(other.WindowFolder(), mirrors.WindowFolder());
    mirrors.RemoveAll();
    // Removing one window's folders leaves the other's. MLTEMP goes only with the last RemoveAll,
    // because it is removed only when empty.
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::exists(other.WindowFolder().WStr()));
    other.RemoveAll();
    EXPECT_FALSE(fs::exists(dir.Path() / "MLTEMP"));
}

TEST(MirrorFolders, NoRelativeTemporaryFolder)
{
    MirrorFolders mirrors;
    EXPECT_FALSE(mirrors.Prepare(W(u"relative\\temp")));
    EXPECT_TRUE(mirrors.WindowFolder().View().empty());
    EXPECT_FALSE(mirrors.MirrorFor(W(u"a.bsa")));
}

TEST(MirrorFolder, ChainsAreMadeParentsFirstAndListedWithoutFiles)
{
    TempDir dir;
    EXPECT_TRUE(CreateFolderChain(dir.WPath("m/a/b/c")));
    EXPECT_TRUE(CreateFolderChain(dir.WPath("m/a/b/c")));  // existing
    EXPECT_TRUE(CreateFolderChain(dir.WPath("m/z")));
    dir.Write("m/file.txt", "x");
    dir.Write("m/blocked", "x");
    // The parent "m/blocked" exists as a file, so the chain reports false instead of creating
    // anything.
    EXPECT_FALSE(CreateFolderChain(dir.WPath("m/blocked/below")));
    // The file entries are left out, and only the two folders made above are listed.
    EXPECT_EQ(ListSubfolders(dir.WPath("m")), (std::vector<WideText>{W(u"a"), W(u"z")}));
    EXPECT_TRUE(ListSubfolders(dir.WPath("missing")).empty());
}

TEST(MirrorFolder, DeletionRemovesLinksButNotWhatTheyPointTo)
{
    TempDir dir;
    dir.Write("outside/precious.txt", "keep");
    dir.Write("mirror/a/extracted.nif", "x");
    const std::wstring link = (dir.Path() / "mirror" / "a" / "link").wstring();
    const std::wstring target = (dir.Path() / "outside").wstring();
    // Creating a symbolic link can require a privilege. Without the link, the read-only file's
    // deletion is still checked, and then the test is skipped.
    const bool linked = CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != 0;
    SetFileAttributesW((dir.Path() / "mirror" / "a" / "extracted.nif").wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    DeleteMirrorFolder(dir.WPath("mirror"));
    EXPECT_FALSE(fs::exists(dir.Path() / "mirror"));
    EXPECT_EQ(testing_support::ReadAll(dir.Path() / "outside" / "precious.txt"), Bytes("keep"));
    if (!linked)
        GTEST_SKIP() << "the system made no link; the rest was checked";
}

TEST(MirrorFolders, ReopeningWaitsForThePendingDeletionOfThatMirror)
{
    TempDir dir;
    MirrorFolders mirrors;
    ASSERT_TRUE(mirrors.Prepare(dir.WPath()));
    const WideText mirror = *mirrors.MirrorFor(W(u"a.bsa"));
    // 200 nested pairs give the worker enough to delete that the wait has something to wait for.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(CreateFolderChain(WideText::FromWide(mirror.WStr() + L"\\f" + std::to_wstring(i) + L"\\g")));
    mirrors.DeleteInBackground(mirror);
    // A new WideText with the same path text matches the pending entry, because matching is by
    // path text.
    mirrors.WaitForDeletion(WideText::FromWide(L"" + mirror.WStr()));
    EXPECT_FALSE(fs::exists(mirror.WStr()));
    // Creating inside the mirror after the wait must succeed, so the deletion is over.
    ASSERT_TRUE(CreateFolderChain(WideText::FromWide(mirror.WStr() + L"\\after")));
    EXPECT_TRUE(fs::exists(mirror.WStr() + L"\\after"));
}

} // namespace
