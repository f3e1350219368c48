/*
 * Exercises ArchiveSet against small archives written into a temporary Data folder. It checks
 * which archive wins a lookup, what OpenArchive opens or refuses, how the reason an archive was
 * not read is kept and then cleared, and how per-kind indexes shift when an archive closes. Each
 * test opens its own archives, so the fixture only writes files and sets the Data folder.
 */
#include "ArchiveSet.h"

#include "core/testing/TestSupport.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <gtest/gtest.h>

namespace {

using testing_support::Bytes;
using testing_support::TempDir;

struct ArchiveSetTest : ::testing::Test {
    TempDir dir;
    std::string data;  // the Data folder, 8-bit with "\" as the set expects

    void SetUp() override
    {
        data = dir.Path().string() + "\\Data\\";
        dir.Write("Data/First.bsa", WriteBsa({{"meshes", "x.nif", Bytes("first")}, {"meshes", "only1.nif", Bytes("1")}}).bytes);
        // Unlike First.bsa, whose Stored bytes equal its contents, this archive's entry reads back
        // differently when Stored and equal when Contents; the packing test below relies on that.
        dir.Write("Data/Second.bsa", WriteBsa({{"meshes", "x.nif", Bytes("second")}}, {104, 0x7}).bytes);
        dir.Write("Data/Third.bsa", WriteBsa({{"other", "y.nif", Bytes("third")}}).bytes);
        // The leading "-" makes OpenArchive refuse this one when it is named by file name alone.
        dir.Write("Data/-Hidden.bsa", WriteBsa({{"meshes", "h.nif", Bytes("h")}}).bytes);
        dir.Write("Data/Main.ba2", WriteBa2General({{"sound\\fx\\a.xwm", Bytes("xwm data")}}).bytes);
        // Eleven bytes with the right signature are shorter than the 24-byte header, so opening
        // this file fails as Truncated rather than NotThisFormat.
        dir.Write("Data/Broken.ba2", Bytes("BTDX broken"));
        set.SetDataFolder(data);
    }
    ArchiveSet set;
};

TEST_F(ArchiveSetTest, LaterOpenedArchiveWins)
{
    set.SetArchiveNames({"First.bsa", "Second.bsa", "-Hidden.bsa", "Missing.bsa", "Main.ba2"});
    // OpenAll counts names, not successes. -Hidden.bsa is refused and Missing.bsa is absent, yet
    // it returns 5 while only two BSAs and one BA2 open.
    EXPECT_EQ(set.OpenAll(), 5);
    EXPECT_EQ(set.ArchiveCount(kArchiveBsa), 2);
    EXPECT_EQ(set.ArchiveCount(kArchiveBa2), 1);
    EXPECT_EQ(set.ArchiveCount(2), 0);

    ArchiveLookup hit;
    // Both BSAs hold meshes\x.nif. Second.bsa opened later, so its index 2 and its bytes win, and
    // fullName keeps the archive's own case.
    EXPECT_EQ(set.ExtractByPath(kArchiveBsa, "MESHES\\X.NIF", true, EntryData::Contents, hit), 2);
    EXPECT_EQ(hit.data.bytes, Bytes("second"));
    EXPECT_EQ(hit.fullName, "meshes\\x.nif");
    EXPECT_EQ(hit.archivePath, data + "Second.bsa");

    EXPECT_EQ(set.ExtractByPath(kArchiveBsa, "meshes\\only1.nif", true, EntryData::Stored, hit), 1);
    EXPECT_EQ(hit.data.bytes, Bytes("1"));

    // A miss returns 0 and resets entryTag. The search ran from the last opened archive to the
    // first, so archivePath names First.bsa.
    EXPECT_EQ(set.ExtractByPath(kArchiveBsa, "meshes\\h.nif", true, EntryData::Contents, hit), 0);
    EXPECT_EQ(hit.archivePath, data + "First.bsa");  // the last one tried
    EXPECT_EQ(hit.entryTag, 0u);
}

TEST_F(ArchiveSetTest, StoredBytesKeepPackingAndContentsAreInflated)
{
    ASSERT_EQ(set.OpenArchive("Second.bsa"), 1);
    ArchiveLookup stored, contents;
    ASSERT_EQ(set.ReadEntry(kArchiveBsa, 1, "meshes\\x.nif", false, EntryData::Stored, stored), 1);
    ASSERT_EQ(set.ReadEntry(kArchiveBsa, 1, "meshes\\x.nif", false, EntryData::Contents, contents), 1);
    EXPECT_NE(stored.data.bytes, Bytes("second"));
    EXPECT_EQ(contents.data.bytes, Bytes("second"));
    EXPECT_EQ(set.ReadEntry(kArchiveBsa, 2, "meshes\\x.nif", false, EntryData::Contents, contents), 0);
}

TEST_F(ArchiveSetTest, OpenArchiveOpensOnceAndRefusesWhatItMustNot)
{
    EXPECT_EQ(set.OpenArchive("First.bsa"), 1);
    EXPECT_EQ(set.OpenArchive("FIRST.BSA"), 1);
    // The full path matches the same archive as the bare name, so nothing is opened twice and the
    // BSA count stays 1.
    EXPECT_EQ(set.OpenArchive(data + "First.bsa"), 1);
    EXPECT_EQ(set.ArchiveCount(kArchiveBsa), 1);
    EXPECT_EQ(set.FindArchive("first.bsa"), 1);

    ArchiveStatus why;
    EXPECT_EQ(set.OpenArchive("-Hidden.bsa", &why), 0);
    // Opened as index 2 and closed again at once, which is why the BSA count is back to 1 at the
    // end.
    EXPECT_EQ(set.OpenArchive(data + "-Hidden.bsa"), 2);  // only a leading "-" of the name given counts
    set.CloseArchive("-Hidden.bsa");
    EXPECT_EQ(set.OpenArchive("Missing.bsa", &why), 0);
    EXPECT_EQ(why.error, ArchiveError::CannotOpen);
    EXPECT_EQ(set.OpenArchive("Broken.ba2", &why), 0);
    EXPECT_EQ(why.error, ArchiveError::Truncated);
    EXPECT_EQ(set.OpenArchive("notes.txt", &why), 0);
    EXPECT_EQ(set.ArchiveCount(kArchiveBsa), 1);
    EXPECT_EQ(set.ArchiveCount(kArchiveBa2), 0);
}

TEST_F(ArchiveSetTest, AnArchiveThatCannotBeReadKeepsItsReasonUntilItOpens)
{
    // Written with version 105, which the BSA reader does not open, so a reason is recorded for
    // this file.
    dir.Write("Data/New.bsa", WriteBsa({{"meshes", "n.nif", Bytes("n")}}, {105, 3}).bytes);
    set.SetArchiveNames({"New.bsa", "Broken.ba2", "Missing.bsa", "First.bsa"});
    set.OpenAll();
    EXPECT_EQ(set.NotReadReason("New.bsa"), "not read: BSA version 105");
    EXPECT_EQ(set.NotReadReason(data + "NEW.BSA"), "not read: BSA version 105");
    EXPECT_EQ(set.NotReadReason("Broken.ba2").rfind("not read: BA2 ", 0), 0u);
    EXPECT_EQ(set.NotReadReason("Missing.bsa"), "");  // nothing there to read
    EXPECT_EQ(set.NotReadReason("First.bsa"), "");
    EXPECT_EQ(set.NotReadReason("Third.bsa"), "");   // never tried

    // Rewritten with default settings, the same file now opens, and a successful open drops the
    // kept reason.
    dir.Write("Data/New.bsa", WriteBsa({{"meshes", "n.nif", Bytes("n")}}).bytes);
    EXPECT_NE(set.OpenArchive(data + "New.bsa"), 0);
    EXPECT_EQ(set.NotReadReason("New.bsa"), "");
}

TEST_F(ArchiveSetTest, IndexesPerKindAndClosing)
{
    ASSERT_EQ(set.OpenArchive("First.bsa"), 1);
    ASSERT_EQ(set.OpenArchive("Main.ba2"), 1);
    EXPECT_EQ(set.ArchivePath(kArchiveBa2, 1), data + "Main.ba2");
    EXPECT_EQ(set.ArchivePath(kArchiveBsa, 2), "");
    EXPECT_GT(set.ArchiveSize(kArchiveBsa, 1), 36u);
    EXPECT_EQ(set.ArchiveSize(kArchiveBsa, 2), 0u);

    ArchiveLookup hit;
    EXPECT_EQ(set.ExtractByPath(kArchiveBa2, "Sound/FX/a.xwm", true, EntryData::Contents, hit), 1);
    EXPECT_EQ(hit.data.bytes, Bytes("xwm data"));
    // For a BA2 hit, entryTag holds the entry's index, here the first and only entry.
    EXPECT_EQ(hit.entryTag, 1u);

    ASSERT_EQ(set.OpenArchive("Second.bsa"), 2);
    ASSERT_EQ(set.OpenArchive("Third.bsa"), 3);
    // Closing the first BSA moves the later ones down one index. Closing it again finds nothing
    // and returns 0.
    EXPECT_EQ(set.CloseArchive("first.bsa"), 1);
    EXPECT_EQ(set.CloseArchive("first.bsa"), 0);
    EXPECT_EQ(set.FindArchive("Second.bsa"), 1);
    EXPECT_EQ(set.FindArchive("Third.bsa"), 2);
}

} // namespace
