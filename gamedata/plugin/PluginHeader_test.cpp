/*
 * Tests the header as PluginReader presents it, using plug-ins built by plugin_writer and served
 * by a FakePluginHost. The cases are both record-header widths, the type lists from the group
 * walk, the ONAM, INTV and XXXX sizing rules, the reporting of unknown subrecords, files that are
 * not plug-ins or are cut short, reopening unchanged and touched files, and 1-based byte ranges.
 */
#include "PluginReader.h"

#include "gamedata/testing/FakePluginHost.h"
#include "gamedata/testing/PluginWriter.h"

#include <gtest/gtest.h>

using namespace plugin_writer;
using plugin_testing::FakePluginHost;

namespace {

constexpr const char* kPath = "Data\\Test.esp";

struct Fixture {
    FakePluginHost host;
    PluginReader reader{&host};

    // Stores the bytes under path in the host, then returns what Open gives: the file's length, or
    // 0 on failure.
    std::int64_t Open(Bytes bytes, std::string path = kPath)
    {
        host.Put(path, std::move(bytes));
        return reader.Open(path);
    }
};

} // namespace

TEST(PluginHeader, ReadsFieldsForBothRecordHeaderWidths)
{
    for (bool shortHeaders : {false, true}) {
        SCOPED_TRACE(shortHeaders ? "20-byte headers" : "24-byte headers");
        Fixture f;
        Bytes bytes = SamplePlugin({shortHeaders});
        ASSERT_EQ(f.Open(bytes), std::int64_t(bytes.size()));
        PluginHeader h;
        EXPECT_TRUE(f.reader.GetHeader(h));
        EXPECT_EQ(f.reader.ShortRecordHeaders(), shortHeaders);
        EXPECT_EQ(h.flags, 0x1u);
        EXPECT_EQ(h.extraWord, shortHeaders ? 0u : 0x2Cu);
        EXPECT_EQ(h.versionControl, 0x00112233u);
        EXPECT_EQ(h.hedr.size(), 12u);
        EXPECT_EQ(h.author, "Tester");
        EXPECT_EQ(h.description, "Sample");
        EXPECT_EQ(h.masters, "Skyrim.esm\r\nUpdate.esm\r\n");
        // recordTypes lists every group label, but typeLetters holds letters only for some types:
        // CELL gets none.
        EXPECT_EQ(h.recordTypes, "ARMO|WEAP|NPC_|CELL");
        EXPECT_EQ(h.typeLetters, "A|W|N");
        EXPECT_TRUE(f.host.problems.empty());
    }
}

TEST(PluginHeader, TypeFieldsListGroupLabelsAndTheirLetters)
{
    Layout l;
    Fixture f;
    Bytes empty;
    f.Open(Plugin(l, {}, {TopGroup(l, "ARMO", empty), TopGroup(l, "LVLI", empty), TopGroup(l, "WEAP", empty)}));
    EXPECT_EQ(f.reader.Header().recordTypes, "ARMO|LVLI|WEAP");
    EXPECT_EQ(f.reader.Header().typeLetters, "A|W");

    // A second file with no groups gives empty lists, not those of the first file.
    f.Open(Plugin(l, {}, {}), "Data\\NoGroups.esp");
    EXPECT_EQ(f.reader.Header().recordTypes, "");
    EXPECT_EQ(f.reader.Header().typeLetters, "");
}

// In the third case INCC has size 0 and only two bytes follow, fewer than the four it always
// reads, so the walk stops with incc 0. In the last case XXXX gives OFST four bytes, so the 3 4
// behind its two-byte field is skipped with it and INCC is read.
TEST(PluginHeader, OnamOfSizeZeroTakesTheRestAndIntvReadsFourBytes)
{
    Layout l;
    struct Case {
        const char* name;
        Bytes extra;
        Bytes onam;
        std::uint32_t intv;
        std::uint32_t incc;
    } cases[] = {
        {"ONAM of size 0 swallows INTV behind it",
         Cat({Sub("ONAM", {}), U32Bytes(0x11), SubU32("INTV", 7)}),
         Cat({U32Bytes(0x11), SubU32("INTV", 7)}), 0, 0},
        {"INTV with size 2 still reads four bytes and moves by four",
         Cat({Sub("INTV", Bytes{5, 0}), Bytes{1, 0}, SubU32("INCC", 9)}), {}, 0x00010005, 9},
        {"INCC cut short by the end of the header data", Cat({Sub("INCC", Bytes{}), Bytes{1, 2}}), {}, 0, 0},
        {"XXXX gives ONAM its size, and INTV behind it is read",
         Cat({SubU32("XXXX", 8), Sub("ONAM", {}), U32Bytes(0x11), U32Bytes(0x22), SubU32("INTV", 7)}),
         Cat({U32Bytes(0x11), U32Bytes(0x22)}), 7, 0},
        {"XXXX gives any subrecord its size",
         Cat({SubU32("XXXX", 4), Sub("OFST", Bytes{1, 2}), Bytes{3, 4}, SubU32("INCC", 9)}), {}, 0, 9},
    };
    for (const Case& c : cases) {
        Fixture f;
        HeaderSpec h;
        h.extra = c.extra;
        ASSERT_GT(f.Open(Plugin(l, h, {})), 0) << c.name;
        EXPECT_EQ(f.reader.Header().onam, c.onam) << c.name;
        EXPECT_EQ(f.reader.Header().intv, c.intv) << c.name;
        EXPECT_EQ(f.reader.Header().incc, c.incc) << c.name;
    }
}

TEST(PluginHeader, UnknownSubrecordsGiveOneMessageAndTheWalkGoesOn)
{
    Layout l;
    Fixture f;
    HeaderSpec h;
    Bytes unknown;
    for (int i = 0; i < 500; ++i) {
        Bytes s = Sub("QQQQ", Bytes{1, 2});
        unknown.insert(unknown.end(), s.begin(), s.end());
    }
    // A signature led by a zero byte, then 500 unknown QQQQ subrecords, and after them a CNAM that
    // must still be read.
    h.extra = Cat({Sub(std::string("\0ABC", 4), Bytes{}), unknown, SubZ("CNAM", "After")});
    ASSERT_GT(f.Open(Plugin(l, h, {})), 0);
    EXPECT_EQ(f.reader.Header().author, "After");
    // All of these together produce one message, which names the zero-led signature in hex and the
    // file.
    ASSERT_EQ(f.host.problems.size(), 1u);
    EXPECT_NE(f.host.problems[0].find("00414243"), std::string::npos);
    EXPECT_NE(f.host.problems[0].find("Test.esp"), std::string::npos);
}

TEST(PluginHeader, AFileThatIsNotAPluginLeavesNoHeaderBehind)
{
    Fixture f;
    ASSERT_GT(f.Open(SamplePlugin({})), 0);
    Bytes notPlugin = Bytes{'B', 'S', 'A', 0};
    notPlugin.resize(200, 7);
    // Opening a file that is not a plug-in after a good one fails with 0.
    EXPECT_EQ(f.Open(notPlugin, "Data\\Other.esp"), 0);
    PluginHeader h;
    h.author = "stale";
    // GetHeader returns false and also overwrites the stale value with an empty header.
    EXPECT_FALSE(f.reader.GetHeader(h));
    EXPECT_EQ(h, PluginHeader{});
    // The path moves to the failed file and the length is 0, so nothing of the earlier file stays.
    EXPECT_EQ(f.reader.GetPath(), "Data\\Other.esp");
    EXPECT_EQ(f.reader.FileLength(), 0);
    std::string again = "Data\\Other.esp";
    EXPECT_EQ(f.reader.Open(again), 0);
}

TEST(PluginHeader, AHeaderCutShortFailsEveryTime)
{
    Bytes whole = SamplePlugin({});
    Fixture f;
    for (std::size_t cut : {std::size_t(3), std::size_t(20), std::size_t(23), std::size_t(40)}) {
        std::string path = "Data\\Cut" + std::to_string(cut) + ".esp";
        EXPECT_EQ(f.Open(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)), path), 0) << cut;
        // The cuts fall inside the signature, before offset 24, and inside the data. A second open
        // of the same file fails again.
        EXPECT_EQ(f.reader.Open(path), 0) << cut << " (second open)";
        EXPECT_EQ(f.reader.Header(), PluginHeader{});
    }
}

TEST(PluginHeader, AnUnchangedFileIsReadOnceAndATouchedOneAgain)
{
    Fixture f;
    Bytes bytes = SamplePlugin({});
    f.host.Put(kPath, bytes, 100);
    // The leading * is removed from path by Open, which writes the path back without it.
    std::string path = std::string("*") + kPath;
    EXPECT_EQ(f.reader.Open(path), std::int64_t(bytes.size()));
    EXPECT_EQ(path, kPath);
    // The stamp is unchanged, so no second read happens.
    EXPECT_EQ(f.reader.Open(path), std::int64_t(bytes.size()));
    EXPECT_EQ(f.host.reads, 1);
    // A new write time alone causes a full read again.
    f.host.files[kPath].time = 101;
    EXPECT_EQ(f.reader.Open(path), std::int64_t(bytes.size()));
    EXPECT_EQ(f.host.reads, 2);
}

TEST(PluginHeader, AMissingOrUnreadableFileGivesZeroAndAnEmptyHeader)
{
    Fixture f;
    ASSERT_GT(f.Open(SamplePlugin({})), 0);
    // Listed by its stamp, but reading it gives nothing (as a file locked by another program).
    struct Unreadable : FakePluginHost {
        bool ReadWholeFile(const std::string&, ByteBuffer&) override { return false; }
    };
    // Missing.esp is not in the host at all. Locked.esp has a stamp, but reading it fails.
    for (const char* path : {"Data\\Missing.esp", "Data\\Locked.esp"}) {
        Unreadable host;
        host.Put("Data\\Locked.esp", SamplePlugin({}));
        f.reader.SetHost(&host);
        std::string p = path;
        EXPECT_EQ(f.reader.Open(p), 0) << path;
        EXPECT_EQ(f.reader.GetPath(), p);
        PluginHeader h;
        h.author = "stale";
        EXPECT_FALSE(f.reader.GetHeader(h)) << path;
        EXPECT_EQ(h, PluginHeader{}) << path << ": callers copy it whatever Open said";
        // The good host and file are restored, so each pass starts from a loaded reader.
        f.reader.SetHost(&f.host);
        ASSERT_GT(f.Open(SamplePlugin({})), 0);
    }
}

TEST(PluginReaderBytes, RangesAreOneBasedAndStopAtTheEnd)
{
    Fixture f;
    Bytes bytes = SamplePlugin({});
    f.Open(bytes);
    EXPECT_EQ(f.reader.GetBytesRange(1, 4), (Bytes{'T', 'E', 'S', '4'}));
    // Starting at the second-to-last byte, a request for 10 returns only the two bytes left.
    EXPECT_EQ(f.reader.GetBytesRange(std::int64_t(bytes.size()) - 1, 10).size(), 2u);
    EXPECT_TRUE(f.reader.GetBytesRange(0, 4).empty());
    EXPECT_TRUE(f.reader.GetBytesRange(std::int64_t(bytes.size()) + 1, 4).empty());
    // Replaces the four bytes at 1 with one byte, so the file shrinks by three and the old fifth
    // byte moves to position 2.
    f.reader.ReplaceBytes(1, 4, Bytes{'X'});
    EXPECT_EQ(f.reader.FileLength(), std::int64_t(bytes.size()) - 3);
    EXPECT_EQ(f.reader.GetBytesRange(1, 2), (Bytes{'X', bytes[4]}));
}
