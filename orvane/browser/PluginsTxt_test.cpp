/*
 * Tests reading and writing plugins.txt. Compose runs the parse and then the write with a default
 * game master and an on-disk check built from a set of missing lower-case names, so each table row
 * gives one input text, one load order and the exact bytes expected. The real-data tests read
 * load-order files from the data folder, skip when it is absent, check the line counts, and expect
 * an unchanged order to reproduce each file byte for byte.
 */
#include "orvane/browser/LoadOrder.h"
#include "orvane/browser/PluginsTxt.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using testing_support::Bytes;
using testing_support::RealDataDir;

namespace {

// Every named file is on disk except those listed as missing.
std::function<bool(const std::string&)> OnDiskExcept(std::set<std::string> missing = {})
{
    // The set is copied into the closure, so the check outlives its argument; names arrive
    // lower-cased from ComposePluginsTxt, so entries must be lower-case too, as "gone.esp".
    return [missing](const std::string& lower) { return !missing.contains(lower); };
}

std::vector<std::string> ActiveNames(const PluginsTxt& file, std::string_view master)
{
    // The master comes first and any active line naming it is skipped, the same shape as a load
    // order with the master at its head.
    std::vector<std::string> names{std::string(master)};
    for (const PluginsTxtLine& line : file.lines)
        if (line.kind == PluginsTxtLineKind::Active && LowerPluginName(line.name) != LowerPluginName(master))
            names.push_back(line.name);
    return names;
}

std::string Compose(const std::string& text, std::vector<std::string> order, bool starGame = false,
                    std::set<std::string> missing = {}, std::string_view master = "Skyrim.esm",
                    bool masterImplicit = true)
{
    // The defaults, Skyrim.esm with masterImplicit true, stand for a game that loads its master by
    // itself, so the master is written back only when the text named it.
    PluginsTxt file = ParsePluginsTxt(Bytes(text), starGame);
    return ComposePluginsTxt(file, order, master, masterImplicit, OnDiskExcept(std::move(missing)));
}

} // namespace

TEST(PluginsTxtRead, EndsAtFirstZeroAndDropsOneCrBeforeEachLf)
{
    // The explicit length lets the literal hold its zero byte; the parse stops there, so "C.esp"
    // never becomes a line.
    PluginsTxt file = ParsePluginsTxt(Bytes(std::string("# c\r\nA.esp\r\n\r\nB.esm\0C.esp\n", 22)), false);
    ASSERT_EQ(file.lines.size(), 4u);
    EXPECT_EQ(file.lines[0].kind, PluginsTxtLineKind::Comment);
    EXPECT_EQ(file.lines[1].name, "A.esp");
    EXPECT_EQ(file.lines[2].kind, PluginsTxtLineKind::Blank);
    EXPECT_EQ(file.lines[3].name, "B.esm");
    EXPECT_FALSE(file.star);
    // Both give one line: a final line end adds no empty line.
    EXPECT_EQ(ParsePluginsTxt(Bytes("A.esp"), false).lines.size(), ParsePluginsTxt(Bytes("A.esp\n"), false).lines.size());
}

TEST(PluginsTxtRead, KeepsTheFirstLineEndAndWhetherTheLastLineHasOne)
{
    struct Case {
        std::string text;
        const char* lineEnd;
        bool finalLineEnd;
    } cases[] = {
        {"A.esp\r\nB.esp\r\n", "\r\n", true},
        {"A.esp\nB.esp\n", "\n", true},
        {"A.esp\nB.esp", "\n", false},
        {"A.esp\nB.esp\r\n", "\n", true},  // the first one decides
        {"\nA.esp\n", "\n", true},
        {"A.esp", "\r\n", false},  // no line end to go by: the games' own
        {"", "\r\n", true},
        {std::string("A.esp\n\0B.esp", 12), "\n", true},  // the file ends at its first zero
    };
    for (const Case& c : cases) {
        PluginsTxt file = ParsePluginsTxt(Bytes(c.text), false);
        // Streaming the text names the failing case.
        EXPECT_EQ(file.lineEnd, c.lineEnd) << c.text;
        EXPECT_EQ(file.finalLineEnd, c.finalLineEnd) << c.text;
    }
}

TEST(PluginsTxtRead, StarFormatMakesOnlyStarLinesActive)
{
    struct Case {
        std::string text;
        bool starGame;
        std::vector<PluginsTxtLineKind> kinds;
    } cases[] = {
        {"*A.esp\nB.esp\n", false, {PluginsTxtLineKind::Active, PluginsTxtLineKind::Inactive}},
        {"A.esp\nB.esp\n", true, {PluginsTxtLineKind::Inactive, PluginsTxtLineKind::Inactive}},  // Fallout 4
        {"A.esp\nB.esp\n", false, {PluginsTxtLineKind::Active, PluginsTxtLineKind::Active}},
    };
    for (const Case& c : cases) {
        // starGame true forces star format even when no line has "*", so every star-less line
        // reads as Inactive.
        PluginsTxt file = ParsePluginsTxt(Bytes(c.text), c.starGame);
        std::vector<PluginsTxtLineKind> kinds;
        for (const auto& line : file.lines)
            kinds.push_back(line.kind);
        EXPECT_EQ(kinds, c.kinds) << c.text;
    }
}

TEST(PluginsTxtWrite, UnchangedRealOrdersComeBackByteForByte)
{
    // Line counts made with grep on the files themselves.
    struct Case {
        const char* file;
        const char* master;
        std::size_t lines, active, inactive, comments;
    } cases[] = {
        {"loadorders/sse-1024-lines-plugins.txt", "Skyrim.esm", 1024, 967, 57, 0},
        {"loadorders/fo4-plugins.txt", "Fallout4.esm", 81, 81, 0, 0},
        {"loadorders/mo2-profile/plugins.txt", "Skyrim.esm", 58, 57, 0, 1},
    };
    for (const Case& c : cases) {
        // GTEST_SKIP returns from the whole test, so a missing file also skips the cases after it.
        if (RealDataDir().empty() || !std::filesystem::exists(RealDataDir() / c.file))
            GTEST_SKIP() << "real data absent: " << c.file;
        auto bytes = testing_support::ReadAll(RealDataDir() / c.file);
        // Both are star-format games here: Skyrim SE and Fallout 4.
        PluginsTxt file = ParsePluginsTxt(bytes, true);
        EXPECT_TRUE(file.star) << c.file;
        std::size_t active = 0, inactive = 0, comments = 0;
        for (const PluginsTxtLine& line : file.lines) {
            // A bool adds as 0 or 1, so each kind is counted in one pass.
            active += line.kind == PluginsTxtLineKind::Active;
            inactive += line.kind == PluginsTxtLineKind::Inactive;
            comments += line.kind == PluginsTxtLineKind::Comment;
        }
        EXPECT_EQ(file.lines.size(), c.lines) << c.file;
        EXPECT_EQ(active, c.active) << c.file;
        EXPECT_EQ(inactive, c.inactive) << c.file;
        EXPECT_EQ(comments, c.comments) << c.file;
        auto order = ActiveNames(file, c.master);
        // order holds the master plus the active names, so this expects no active line in these
        // files to name the master itself.
        EXPECT_EQ(order.size() - 1, c.active) << c.file;
        // LF in the Skyrim SE and Fallout 4 lists, CR LF in Mod Organizer's.
        EXPECT_EQ(ComposePluginsTxt(file, order, c.master, true, OnDiskExcept()), std::string(bytes.begin(), bytes.end()))
            << c.file;
    }
}

TEST(PluginsTxtWrite, StarGamesWithNoActiveLineStayStarFormat)
{
    // Every plug-in inactive: still the star format, so the file comes back unchanged and
    // the game master is not added.
    const std::string text = "A.esp\r\nB.esm\r\n";
    for (const char* master : {"Skyrim.esm", "Fallout4.esm"}) {
        // ActiveNames yields only the master, which star format without a master line leaves out,
        // and each inactive line is on disk and kept raw.
        PluginsTxt file = ParsePluginsTxt(Bytes(text), true);
        EXPECT_EQ(ComposePluginsTxt(file, ActiveNames(file, master), master, true, OnDiskExcept()), text) << master;
    }
}

TEST(PluginsTxtWrite, RealSkyrimSeMoveAndTakeOutKeepInactiveLinesInPlace)
{
    ORV_REQUIRE_REALDATA("loadorders/sse-1024-lines-plugins.txt");
    auto bytes = testing_support::ReadAll(RealDataDir() / "loadorders/sse-1024-lines-plugins.txt");
    // starGame false: the file's own "*" lines switch it to star format.
    PluginsTxt file = ParsePluginsTxt(bytes, false);
    auto order = ActiveNames(file, "Skyrim.esm");
    // Take out the first active plug-in and move the second after the third.
    std::string out = order[1];
    order.erase(order.begin() + 1);
    std::swap(order[1], order[2]);
    std::string text = ComposePluginsTxt(file, order, "Skyrim.esm", true, OnDiskExcept());
    // The taken-out plug-in is expected at the very top, now without its "*", ahead of the swapped
    // pair.
    EXPECT_TRUE(text.starts_with(out + "\n*" + order[1] + "\n*" + order[2] + "\n")) << text.substr(0, 200);
    // Every inactive line is still there, once.
    for (const PluginsTxtLine& line : file.lines) {
        if (line.kind == PluginsTxtLineKind::Inactive) {
            // Each inactive raw line must still stand between two LFs.
            EXPECT_NE(text.find("\n" + line.raw + "\n"), std::string::npos) << line.raw;
        }
    }
    EXPECT_EQ(text.size(), bytes.size() - 1);  // one "*" fewer, the line ends as they were
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(PluginsTxtWrite, EditsTable)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> order;
        bool starGame;
        std::set<std::string> missing;
        std::string expected;
    } cases[] = {
        {"move in plain format", "Skyrim.esm\r\nA.esp\r\nB.esp\r\nC.esp\r\n", {"Skyrim.esm", "B.esp", "A.esp", "C.esp"},
         false, {}, "Skyrim.esm\r\nB.esp\r\nA.esp\r\nC.esp\r\n"},
        {"plain take-out drops the line", "A.esp\r\nB.esp\r\n", {"Skyrim.esm", "B.esp"}, false, {}, "B.esp\r\n"},
        {"star take-out leaves an inactive line", "*A.esp\n*B.esp\n", {"Skyrim.esm", "B.esp"}, false, {}, "A.esp\n*B.esp\n"},
        {"comments and missing names follow their line", "# top\n*A.esp\n*Gone.esp\n# after B\n*B.esp\n",
         {"Skyrim.esm", "B.esp", "A.esp"}, false, {"gone.esp"}, "# top\n*B.esp\n*A.esp\n*Gone.esp\n# after B\n"},
        {"added plug-in takes its inactive line's place", "*A.esp\nB.esp\n", {"Skyrim.esm", "A.esp", "B.esp"}, false, {},
         "*A.esp\n*B.esp\n"},
        {"a name listed twice is written once", "A.esp\na.ESP\nB.esp\n", {"Skyrim.esm", "B.esp", "A.esp"}, false, {},
         "B.esp\nA.esp\n"},
        {"missing file: the games' line ends", "", {"Skyrim.esm", "A.esp"}, false, {}, "A.esp\r\n"},
        {"fallout 4 without stars", "A.esp\n", {"Skyrim.esm", "A.esp"}, true, {}, "*A.esp\n"},
        {"no line end at the end stays so", "A.esp\nB.esp", {"Skyrim.esm", "B.esp", "A.esp", "C.esp"}, false, {},
         "B.esp\nA.esp\nC.esp"},
        {"one line without a line end: CR LF between", "A.esp", {"Skyrim.esm", "B.esp", "A.esp"}, false, {},
         "B.esp\r\nA.esp"},
        {"the game master named after another plug-in goes first", "# top\nUpdate.esm\n# c\nskyrim.esm\nA.esp\nB.esp\n",
         {"Skyrim.esm", "B.esp", "A.esp"}, false, {"update.esm"}, "# top\nskyrim.esm\nUpdate.esm\n# c\nB.esp\nA.esp\n"},
        {"the game's own line for its master is kept", "Skyrim.esm\n*A.esp\n*B.esp\n", {"Skyrim.esm", "B.esp", "A.esp"},
         false, {}, "Skyrim.esm\n*B.esp\n*A.esp\n"},
    };
    // Example, "star take-out leaves an inactive line": A.esp is on disk, active and not in the
    // order, so in star format it is kept as "A.esp" in the "" group ahead of "*B.esp"; the master
    // is not written because no line named it.
    for (const Case& c : cases)
        EXPECT_EQ(Compose(c.text, c.order, c.starGame, c.missing), c.expected) << c.what;
}

// Oblivion, Fallout 3 and New Vegas load only what plugins.txt names, their master too.
TEST(PluginsTxtWrite, OlderGamesNameTheirMasterFirst)
{
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"A.esp\nB.esp\n", "Oblivion.esm\nB.esp\nA.esp\n"},
        {"# c\r\nGone.esp\r\noblivion.esm\r\nA.esp\r\nB.esp", "# c\r\nOblivion.esm\r\nGone.esp\r\nB.esp\r\nA.esp"},
        {"", "Oblivion.esm\r\nB.esp\r\nA.esp\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compose(c.text, {"Oblivion.esm", "B.esp", "A.esp"}, false, {"gone.esp"}, "Oblivion.esm", false),
                  c.expected)
            << c.text;
}

TEST(PluginsTxtBackup, NamesHaveNoLeadingZeros)
{
    // One-digit parts stay one digit.
    EXPECT_EQ(BackupFileName(2016, 3, 5, 9, 7, 3), "2016-3-5-9-7-3.txt");
    EXPECT_EQ(BackupFileName(2026, 12, 31, 23, 59, 0), "2026-12-31-23-59-0.txt");
}
