// Whole real plug-ins (skipped when the real data folder is absent), against facts that an
// independent reader found.
#include "PluginReader.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// What one file must show: the HEDR version, the header flags, the master names as one string with
// "\r\n" after each, whether record headers are short, and the number of records per type.
struct RealPlugin {
    const char* path;
    float version;
    std::uint32_t flags;
    const char* masters;
    bool shortHeaders;
    std::map<std::string, int> records;
};

// Reads the first four HEDR bytes as a float through memcpy; a HEDR shorter than 4 bytes gives 0.
float HedrVersion(const PluginHeader& h)
{
    float v = 0;
    if (h.hedr.size() >= 4)
        std::memcpy(&v, h.hedr.data(), 4);
    return v;
}

// The platform's files; the scan log kept.
struct LoggingHost : PluginReaderHost {
    std::string log;
    bool WriteScanLog(std::string_view text, std::uint32_t) override
    {
        log += text;
        return false;
    }
};

// Opens a file, walks every record type ("*"), counts the records per type and how many carry the
// compressed flag; groups and records are numbered from 1.
struct Scanned {
    LoggingHost host;
    // Declared after host because it is built with &host, and members are initialized in
    // declaration order.
    PluginReader reader{&host};
    PluginCache cache;
    std::int64_t size = 0;
    std::map<std::string, int> counts;
    int compressed = 0;

    explicit Scanned(const std::string& path)
    {
        std::string p = path;
        size = reader.Open(p);
        std::vector<std::string> unused;
        reader.FindRecords("*", unused, false, cache, true);
        for (std::int32_t i = 1; i <= cache.GroupCount(); ++i)
            for (std::int32_t j = 1; j <= cache.GroupRecordCount(i); ++j) {
                ++counts[cache.GroupRecordType(i, j)];
                compressed += cache.Group(i).At(j).CompressedFlag() ? 1 : 0;
            }
    }
};

// As the program holds paths: 8-bit text with "\" separators.
std::string RealPath(const char* relative)
{
    std::string path = (testing_support::RealDataDir() / relative).string();
    // The path from the filesystem may use "/", which is turned into "\" so it matches how the
    // program holds paths.
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

} // namespace

TEST(PluginRealData, HeadersAndRecordCountsMatchAnIndependentReader)
{
    ORV_REQUIRE_REALDATA("testing-plugins");
    const RealPlugin cases[] = {
        {"testing-plugins/Oblivion/Data/Blank.esm", 0.80f, 0x1, "", true, {{"BOOK", 9}, {"CELL", 1}}},
        {"testing-plugins/Oblivion/Data/Blank - Master Dependent.esm", 0.80f, 0x1, "Blank.esm\r\n", true, {{"BOOK", 8}}},
        {"testing-plugins/Oblivion/Data/Blank.esp", 0.80f, 0x0, "", true, {}},
        {"testing-plugins/Skyrim/Data/Blank.esm", 0.94f, 0x1, "", false, {{"BPTD", 9}, {"CELL", 1}}},
        {"testing-plugins/Skyrim/Data/Blank.esp", 0.94f, 0x0, "", false, {{"BPTD", 6}}},
        {"testing-plugins/Skyrim/Data/Blank - Different Master Dependent.esm", 0.94f, 0x1, "Blank - Different.esm\r\n",
         false, {{"BPTD", 7}}},
        {"testing-plugins/Skyrim/Data/Blank - Plugin Dependent.esp", 0.94f, 0x0, "Blank.esp\r\n", false, {{"BPTD", 2}}},
        {"testing-plugins/SkyrimSE/Data/Blank.esl", 1.70f, 0x200, "", false, {{"BPTD", 6}}},
        {"testing-plugins/Fallout 4/Data/Blank.esp", 1.00f, 0x0, "Fallout4.esm\r\n", false, {}},
        // Ten REFR in the file, but one is a deleted reference without data: records of data
        // size 0 are not read.
        {"pyffi/test.esp", 1.00f, 0x0, "Oblivion.esm\r\nMakeYourselfComfortable.esm\r\n", true,
         {{"CELL", 5}, {"REFR", 9}, {"WRLD", 1}}},
    };
    for (const RealPlugin& c : cases) {
        SCOPED_TRACE(c.path);
        // Each missing file is skipped on its own, so a partial data folder still checks the files
        // it has.
        if (!std::filesystem::exists(testing_support::RealDataDir() / c.path))
            continue;
        Scanned s(RealPath(c.path));
        ASSERT_GT(s.size, 0);
        const PluginHeader& h = s.reader.Header();
        EXPECT_FLOAT_EQ(HedrVersion(h), c.version);
        EXPECT_EQ(h.flags, c.flags);
        // Masters are compared as one joined string, so both order and separators must match.
        EXPECT_EQ(h.masters, c.masters);
        EXPECT_EQ(s.reader.ShortRecordHeaders(), c.shortHeaders);
        // Map equality also fails on any type the walk found that the case does not list; an empty
        // map expects no records at all.
        EXPECT_EQ(s.counts, c.records);
        // Deleted and empty records are no damage.
        EXPECT_EQ(s.host.log.find("> Damaged"), std::string::npos) << s.host.log;
    }
}

TEST(PluginRealData, SkyrimBlankMasterHasACompressedRecordAndXxxxBeforeItsOnam)
{
    ORV_REQUIRE_REALDATA("testing-plugins/Skyrim/Data/Blank.esm");
    Scanned s(RealPath("testing-plugins/Skyrim/Data/Blank.esm"));
    EXPECT_EQ(s.compressed, 1);
    // "XXXX" gives ONAM's real size; ONAM's own size field is 0, so it takes the rest.
    EXPECT_EQ(s.reader.Header().onam.size(), 16384u * 4);
    // The types are joined with "|" in the order the file holds them.
    EXPECT_EQ(s.reader.Header().recordTypes, "CELL|BPTD");  // file order
}

TEST(PluginRealData, OblivionDescriptionKeepsItsCodePageBytes)
{
    ORV_REQUIRE_REALDATA("testing-plugins/Oblivion/Data/Blank.esp");
    // A reader built without a host.
    PluginReader reader;
    std::string path = RealPath("testing-plugins/Oblivion/Data/Blank.esp");
    ASSERT_GT(reader.Open(path), 0);
    // Bytes above 0x7F come back as stored, with no conversion from the code page.
    EXPECT_EQ(reader.Header().description, "\x80\x83\x8A");
    EXPECT_EQ(reader.Header().extraWord, 0u);
}
