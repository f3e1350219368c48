/*
 * Checks that ReadFileBytesWide returns the exact bytes, a zero byte included, and nothing for
 * missing files or folders. It also checks that WriteFileBytesAtomic replaces a file with a
 * non-ASCII name and, when it fails, leaves no temporary file behind.
 */
#include "FileIo.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempDir;

TEST(FileIo, ReadsWholeFilesAndEmptyOnFailure)
{
    TempDir dir;
    dir.Write("a.bin", std::vector<std::uint8_t>{1, 2, 0, 3});
    EXPECT_EQ(ReadFileBytesWide(dir.WPath("a.bin")), (std::vector<std::uint8_t>{1, 2, 0, 3}));
    EXPECT_TRUE(ReadFileBytesWide(dir.WPath("missing.bin")).empty());
    EXPECT_TRUE(ReadFileBytesWide(dir.WPath()).empty());  // a folder is no file
}

TEST(FileIo, AtomicWriteReplacesWholeOrLeavesTheOldFile)
{
    TempDir dir;
    dir.Write("\xE4\xB8\xAD.ini", std::string_view("old contents"));
    const std::vector<std::uint8_t> next{'n', 'e', 'w'};
    ASSERT_TRUE(WriteFileBytesAtomic(dir.WPath("\xE4\xB8\xAD.ini"), next));
    EXPECT_EQ(ReadFileBytesWide(dir.WPath("\xE4\xB8\xAD.ini")), next);
    // A target in a folder that does not exist fails and leaves nothing behind.
    EXPECT_FALSE(WriteFileBytesAtomic(dir.WPath("no/such/dir/x.ini"), next));
    std::size_t files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    // Only the replaced file remains, so the failed write left no temporary file.
    EXPECT_EQ(files, 1u);
}

} // namespace
