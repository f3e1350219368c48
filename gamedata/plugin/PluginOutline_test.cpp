// The outline (header and top-level group labels read at offsets) against the whole-file
// reader, on real plug-ins of every record-header width and on damaged shapes.
#include "PluginOutline.h"
#include "PluginReader.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs ReadPluginOutline over an in-memory file. readAt refuses any request that runs past the
// end, as a short file read would. reads, when given, counts every call.
std::optional<PluginOutline> OutlineOf(const std::vector<std::uint8_t>& bytes, int* reads = nullptr)
{
    return ReadPluginOutline(
        [&](std::uint64_t offset, std::span<std::uint8_t> into) {
            if (reads)
                ++*reads;
            if (offset + into.size() > bytes.size())
                return false;
            std::memcpy(into.data(), bytes.data() + offset, into.size());
            return true;
        },
        bytes.size());
}

} // namespace

// For each real plug-in, the outline's header plus group types must equal the header that the
// whole-file reader builds in Open. GTEST_SKIP ends the whole test at the first missing file.
TEST(PluginOutline, RealPluginsGiveTheWholeFileReadersHeaderAndTypes)
{
    const char* files[] = {"testing-plugins/Oblivion/Data/Blank.esm", "testing-plugins/Skyrim/Data/Blank.esm",
                           "testing-plugins/Skyrim/Data/Blank - Plugin Dependent.esp",
                           "testing-plugins/Fallout 4/Data/Blank.esp", "pyffi/test.esp"};
    for (const char* file : files) {
        if (testing_support::RealDataDir().empty() || !std::filesystem::exists(testing_support::RealDataDir() / file))
            GTEST_SKIP() << "real data absent: " << file;
        std::string path = (testing_support::RealDataDir() / file).string();
        PluginReader reader;
        // Appended after the built-in pairs. FillGroupTypes takes the first pair whose type
        // matches, so this one counts only if no built-in pair names BOOK.
        reader.AddTypeLetter("BOOK", "B");
        ASSERT_GT(reader.Open(path), 0) << file;
        auto bytes = testing_support::ReadAll(testing_support::RealDataDir() / file);
        int reads = 0;
        auto outline = OutlineOf(bytes, &reads);
        ASSERT_TRUE(outline) << file;
        PluginHeader header = outline->header;
        // The outline header carries only fields 0-12. Filling the type fields the way Open does
        // lets the two headers be compared whole.
        reader.FillGroupTypes(header, outline->groupLabels);
        EXPECT_EQ(header, reader.Header()) << file;
        // Read budget: two header reads, one per group, and one more read that ends the walk. With
        // three groups that is at most 6.
        EXPECT_LE(reads, 2 + int(outline->groupLabels.size()) + 1) << file;
    }
}

// 64 'x' bytes fail the "TES4" test, and the empty file fails the 20-byte minimum. The third
// file's header claims 65535 data bytes but ends after its 24-byte head, so the parser refuses it.
TEST(PluginOutline, DamagedFilesGiveNothingOrStopTheGroupWalk)
{
    std::vector<std::uint8_t> notPlugin(64, 'x');
    EXPECT_FALSE(OutlineOf(notPlugin));
    EXPECT_FALSE(OutlineOf({}));
    std::vector<std::uint8_t> cut = {'T', 'E', 'S', '4', 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(OutlineOf(cut));
}
