/*
 * Checks how a load order is built from plugins.txt text: each test parses the list, builds the
 * order through BuildLoadOrder with a header source, and then compares the row names, the index
 * and info columns and the log text. FakeSource serves plug-in headers from an in-memory map keyed
 * by lower-case name and counts the reads of each name, so tests can require that each header is
 * read once. Build and Built bundle the parse and build steps and join the columns into
 * comma-separated strings. The later tests cover form IDs, Creation Club lists, the plug-ins left
 * out of the order, plug-in summary text and log lines in each UI code page, which
 * ProgramCodePageScope selects.
 */
#include "orvane/browser/LoadOrder.h"
#include "orvane/browser/PluginSummary.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <span>

using testing_support::Bytes;

namespace {

// Describes one plug-in on disk. The constructor's default arguments let a case write {},
// {"B.esm"}, {"", 1} or {"", 1, 10}. In these cases flag 1 marks a master-flagged header, 0x200 a
// light-flagged one, and 0x201 both.
struct FakeFile {
    FakeFile(std::string m = {}, std::uint32_t f = 0, std::int64_t t = 0) : masters(std::move(m)), flags(f), time(t) {}
    std::string masters;  // "A.esm|B.esm"
    std::uint32_t flags = 0;
    std::int64_t time = 0;
    // Not set by the constructor; Read copies it as it is into header.typeLetters.
    std::string letters;
};

// Builds an entry with only the name set and every other member at its default, for tests that
// need rows without a build.
LoadOrderEntry Named(std::string name)
{
    LoadOrderEntry e;
    e.name = std::move(name);
    return e;
}

// Both overrides lower-case the name they are asked for, so lookups ignore case, because the map
// keys are stored lower-case. Exists never touches the read counter; only Read counts.
class FakeSource : public PluginHeaderSource {
public:
    std::map<std::string, FakeFile> files;  // lower-case name
    std::map<std::string, int> reads;

    bool Exists(const std::string& name) override { return files.contains(LowerPluginName(name)); }
    std::optional<PluginFileInfo> Read(const std::string& name) override
    {
        // The count goes up before the lookup, so a Read for a name that is not on disk is counted
        // too and then returns nullopt.
        ++reads[LowerPluginName(name)];
        auto it = files.find(LowerPluginName(name));
        if (it == files.end())
            return std::nullopt;
        PluginFileInfo info;
        // Turns the '|'-separated masters into the header's CRLF-terminated list, e.g.
        // "Skyrim.esm|X.esm" becomes "Skyrim.esm\r\nX.esm\r\n". When no bar is left, substr(0,
        // npos) takes the rest and the view is emptied, which ends the loop. An empty string gives
        // an empty masters list.
        std::string_view rest = it->second.masters;
        while (!rest.empty()) {
            std::size_t bar = rest.find('|');
            info.header.masters += std::string(rest.substr(0, bar)) + "\r\n";
            rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
        }
        info.header.flags = it->second.flags;
        info.header.typeLetters = it->second.letters;
        // The file-time tests read this value as the plug-in's write time.
        info.writeTime = it->second.time;
        return info;
    }
};

// Keeps the built rows together with the log, which holds only the text of each log piece in
// order; the colours are dropped.
struct Built {
    std::vector<LoadOrderEntry> entries;
    std::string log;
    std::string Names() const
    {
        std::string s;
        for (const auto& e : entries)
            s += (s.empty() ? "" : ",") + e.name;
        return s;
    }
    // Takes a pointer to any string member of LoadOrderEntry, so one helper renders indexText,
    // info or numText. For example, info values "[ALL]", "" and "" give "[ALL],,".
    std::string Column(std::string LoadOrderEntry::*column) const
    {
        std::string s;
        for (const auto& e : entries)
            s += (s.empty() ? "" : ",") + e.*column;
        return s;
    }
};

// Skyrim with a star-format file stands for the Special Edition, as these cases were written.
Built Build(std::string_view text, FakeSource& files, std::string_view gameId = "Skyrim", bool starGame = false,
            std::vector<std::string> creationClub = {})
{
    // The starGame flag only steers the parse. The edition passed to LoadOrderOptionsFor comes
    // from the parsed file's star value, not from starGame.
    PluginsTxt file = ParsePluginsTxt(Bytes(text), starGame);
    Built built;
    built.entries = BuildLoadOrder(file, LoadOrderOptionsFor(gameId, file.star, creationClub), files,
                                   [&](const LogPiece& p) { built.log += p.text; });
    return built;
}

// The real Skyrim SE list over stub plug-ins: every listed one on disk, the .esm files
// master-flagged and the .esp files light-flagged; the four official masters in Data and not
// listed, as in a real Special Edition install.
struct RealSkyrimSe {
    // Every non-empty name in the real list gets a header with no masters: flag 1 when the
    // lower-case name ends in .esm, otherwise 0x200, which covers the .esl lines too. Skyrim.esm
    // itself is not put in the map.
    std::string text;
    FakeSource files;
    RealSkyrimSe()
    {
        auto bytes =
            testing_support::ReadAll(testing_support::RealDataDir() / "loadorders/sse-1024-lines-plugins.txt");
        text.assign(bytes.begin(), bytes.end());
        // The list is parsed as star-format, and comment and blank lines give empty names, which
        // the check below skips.
        for (const PluginsTxtLine& line : ParsePluginsTxt(bytes, true).lines) {
            std::string lower = LowerPluginName(line.name);
            if (!lower.empty())
                files.files[lower] = {"", lower.ends_with(".esm") ? 1u : 0x200u};
        }
        // These four are added with the master flag whether or not the list names them.
        for (const char* official : {"update.esm", "dawnguard.esm", "hearthfires.esm", "dragonborn.esm"})
            files.files[official] = {"", 1};
    }
};

} // namespace

// Each case gives plugins.txt text and the files on disk, then the expected names, index and info
// columns and the count of missing-master lines. In the second case, B.esm is listed without a
// star, so it keeps its row with Must and "--" while A.esp takes 01.
TEST(LoadOrderMasters, MastersLoadOrAreNamedMissingBeforeTheirDependants)
{
    // names, index and info are comma-joined columns, with "[ALL]" in the info column of the game
    // master's row in every case.
    struct Case {
        const char* what;
        std::string text;
        std::map<std::string, FakeFile> files;
        std::string names, index, info;
        int missingLines;
    } cases[] = {
        {"an active .esm master listed after its dependant loads first, unwarned", "*A.esp\n*B.esm\n",
         {{"a.esp", {"B.esm"}}, {"b.esm", {}}}, "Skyrim.esm,B.esm,A.esp", "00,01,02", "[ALL],,", 0},
        {"an inactive master keeps its row and Must but takes no index", "*A.esp\nB.esm\n",
         {{"a.esp", {"B.esm"}}, {"b.esm", {}}}, "Skyrim.esm,B.esm,A.esp", "00,--,01", "[ALL],Must,", 1},
        {"missing master is inserted with Must and no index", "A.esp\nC.esp\n", {{"a.esp", {"X.esm"}}, {"c.esp", {}}},
         "Skyrim.esm,X.esm,A.esp,C.esp", "00,--,01,02", "[ALL],Must,,", 1},
        {"a missing master two plug-ins need: one row, a line naming each", "A.esp\nB.esp\nC.esp\n",
         {{"a.esp", {"X.esm"}}, {"b.esp", {}}, {"c.esp", {"Skyrim.esm|X.esm"}}}, "Skyrim.esm,X.esm,A.esp,B.esp,C.esp",
         "00,--,01,02,03", "[ALL],Must,,,", 2},
        {"a name twice is listed once, case-blind", "A.esp\na.ESP\n", {{"a.esp", {}}}, "Skyrim.esm,A.esp", "00,01",
         "[ALL],", 0},
        {"the game master is the bottom row once", "A.esp\nSkyrim.esm\n", {{"a.esp", {"Skyrim.esm"}}, {"skyrim.esm", {}}},
         "Skyrim.esm,A.esp", "00,01", "[ALL],", 0},
        {"comments and files no folder holds drop out", "# x\n\nGone.esp\nA.esp\n", {{"a.esp", {}}}, "Skyrim.esm,A.esp",
         "00,01", "[ALL],", 0},
        {"a plug-in naming itself counts as present", "A.esp\n", {{"a.esp", {"A.esp"}}}, "Skyrim.esm,A.esp", "00,01",
         "[ALL],", 0},
    };
    for (const Case& c : cases) {
        FakeSource files;
        files.files = c.files;
        Built b = Build(c.text, files);
        EXPECT_EQ(b.Names(), c.names) << c.what;
        EXPECT_EQ(b.Column(&LoadOrderEntry::indexText), c.index) << c.what;
        EXPECT_EQ(b.Column(&LoadOrderEntry::info), c.info) << c.what;
        std::size_t count = 0;
        // Moves one character past each match, so every occurrence of the label is counted. The
        // two-dependant case expects two lines for the single X.esm row.
        for (std::size_t at = 0; (at = b.log.find("> Missing master file : ", at)) != std::string::npos; ++at)
            ++count;
        EXPECT_EQ(count, std::size_t(c.missingLines)) << c.what << "\n" << b.log;
        // Requires that every header the build asked for was read exactly once, including masters
        // reached from several dependants.
        for (const auto& [name, reads] : files.reads)
            EXPECT_EQ(reads, 1) << c.what << ": " << name << " read more than once";
    }
}

// In both cases three plug-ins form a cycle and D.esp stands apart, so the order has the game
// master plus four plug-ins.
TEST(LoadOrderMasters, CircularMastersEndWithOneRedLineAndEachPluginOnce)
{
    struct Case {
        const char* what;
        std::string text;
        std::map<std::string, FakeFile> files;
        std::string cycle;
    } cases[] = {
        {"plain plug-ins, which move for no master", "A.esp\nB.esp\nC.esp\nD.esp\n",
         {{"a.esp", {"B.esp"}}, {"b.esp", {"C.esp"}}, {"c.esp", {"A.esp"}}, {"d.esp", {}}},
         "A.esp -> B.esp -> C.esp -> A.esp"},
        {"master files, which pull their masters up", "*A.esm\n*B.esm\n*C.esm\n*D.esp\n",
         {{"a.esm", {"B.esm"}}, {"b.esm", {"C.esm"}}, {"c.esm", {"A.esm"}}, {"d.esp", {}}},
         "A.esm -> B.esm -> C.esm -> A.esm"},
    };
    for (const Case& c : cases) {
        FakeSource files;
        files.files = c.files;
        Built b = Build(c.text, files);
        std::vector<std::string> names;
        for (const auto& e : b.entries)
            names.push_back(e.name);
        // Sorting, then checking that unique removes nothing, proves that no name appears twice,
        // whatever order the cycle leaves them in.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names.size(), 5u) << c.what;
        EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << c.what;
        // The cycle line starts at the first plug-in of the list and ends back on it, followed by
        // CRLF.
        EXPECT_NE(b.log.find("> Circular masters : " + c.cycle + "\r\n"), std::string::npos) << c.what << "\n" << b.log;
        // The first and the last match being at the same position means there is exactly one cycle
        // line.
        EXPECT_EQ(b.log.find("> Circular masters : "), b.log.rfind("> Circular masters : ")) << c.what;
        EXPECT_EQ(b.entries.back().name, "D.esp") << c.what;
        for (const auto& e : b.entries)
            EXPECT_NE(e.info, "Must") << c.what << ": " << e.name;
    }
}

// The game pulls a master that loads later up to just before its dependant only when the
// dependant is a master file (the header flag, or .esm and .esl where the game counts them);
// the masters of any other plug-in stay where the list puts them. Each master pulled up gets
// a line, as each master the game loads after its dependant.
TEST(LoadOrderMasters, OnlyAMasterFilePullsALaterMasterUpJustBeforeIt)
{
    // late and pulled each list the expected log lines of one kind, in order, with a case whose
    // list is empty expecting none. The index column shows that pulling a master up renumbers the
    // rows after it.
    struct Case {
        const char* what;
        const char* gameId;
        bool specialEdition;
        std::string text;
        std::map<std::string, FakeFile> files;
        std::string names, index;
        std::vector<std::string> late;  // "dependant -> master" of each line saying a master loads later
        std::vector<std::string> pulled;  // the same of each line saying a master was pulled up
    } cases[] = {
        {"an .esm before its later .esm master", "Skyrim", true, "*D.esm\n*P.esm\n*Q.esp\n*M.esm\n",
         {{"d.esm", {"M.esm"}}, {"p.esm", {}}, {"q.esp", {}}, {"m.esm", {}}}, "Skyrim.esm,M.esm,D.esm,P.esm,Q.esp",
         "00,01,02,03,04", {}, {"D.esm -> M.esm"}},
        {"an .esm before its later .esp master: out of the plain plug-ins", "Skyrim", true,
         "*D.esm\n*P.esm\n*Q.esp\n*M.esp\n", {{"d.esm", {"M.esp"}}, {"p.esm", {}}, {"q.esp", {}}, {"m.esp", {}}},
         "Skyrim.esm,M.esp,D.esm,P.esm,Q.esp", "00,01,02,03,04", {}, {"D.esm -> M.esp"}},
        {"an .esp before its later .esm master: not moved", "Skyrim", true, "*D.esp\n*P.esm\n*M.esm\n*Q.esp\n",
         {{"d.esp", {"M.esm"}}, {"p.esm", {}}, {"m.esm", {}}, {"q.esp", {}}}, "Skyrim.esm,P.esm,M.esm,D.esp,Q.esp",
         "00,01,02,03,04", {}, {}},
        {"an .esp before its later .esp master: not moved, one line", "Skyrim", true, "*D.esp\n*P.esp\n*M.esp\n",
         {{"d.esp", {"M.esp"}}, {"p.esp", {}}, {"m.esp", {}}}, "Skyrim.esm,D.esp,P.esp,M.esp", "00,01,02,03",
         {"D.esp -> M.esp"}, {}},
        {"a chain: the pulled master pulls its own later master", "Skyrim", true,
         "*D.esm\n*P.esm\n*M1.esm\n*Q.esp\n*M2.esp\n",
         {{"d.esm", {"M1.esm"}}, {"p.esm", {}}, {"m1.esm", {"M2.esp"}}, {"q.esp", {}}, {"m2.esp", {}}},
         "Skyrim.esm,M2.esp,M1.esm,D.esm,P.esm,Q.esp", "00,01,02,03,04,05", {},
         {"D.esm -> M1.esm", "M1.esm -> M2.esp"}},
        {"two later masters keep the header's order", "Skyrim", true, "*D.esm\n*P.esm\n*M2.esm\n*M1.esm\n",
         {{"d.esm", {"M1.esm|M2.esm"}}, {"p.esm", {}}, {"m1.esm", {}}, {"m2.esm", {}}},
         "Skyrim.esm,M1.esm,M2.esm,D.esm,P.esm", "00,01,02,03,04", {}, {"D.esm -> M1.esm", "D.esm -> M2.esm"}},
        {"a pulled plain plug-in pulls nothing", "Skyrim", true, "*D.esm\n*M.esp\n*N.esp\n",
         {{"d.esm", {"M.esp"}}, {"m.esp", {"N.esp"}}, {"n.esp", {}}}, "Skyrim.esm,M.esp,D.esm,N.esp", "00,01,02,03",
         {"M.esp -> N.esp"}, {"D.esm -> M.esp"}},
        {"an .esl is a master file", "Skyrim", true, "*L.esl\n*P.esp\n*M.esp\n",
         {{"l.esl", {"M.esp"}}, {"p.esp", {}}, {"m.esp", {}}}, "Skyrim.esm,M.esp,L.esl,P.esp", "00,01,FE000,02", {},
         {"L.esl -> M.esp"}},
        {"a light-flagged .esp is not", "Skyrim", true, "*F.esp\n*M.esp\n",
         {{"f.esp", {"M.esp", 0x200}}, {"m.esp", {}}},
         "Skyrim.esm,F.esp,M.esp", "00,FE000,01", {"F.esp -> M.esp"}, {}},
        {"a master-flagged .esp is", "Skyrim", true, "*D.esp\n*P.esp\n*M.esp\n",
         {{"d.esp", {"M.esp", 1}}, {"p.esp", {}}, {"m.esp", {}}}, "Skyrim.esm,M.esp,D.esp,P.esp", "00,01,02,03", {},
         {"D.esp -> M.esp"}},
        {"the first edition counts no .esm without the flag", "Skyrim", false, "D.esm\nP.esp\nM.esp\n",
         {{"d.esm", {"M.esp"}}, {"p.esp", {}}, {"m.esp", {}}}, "Skyrim.esm,D.esm,P.esp,M.esp", "00,01,02,03",
         {"D.esm -> M.esp"}, {}},
        {"Oblivion: a flagged .esm pulls its later .esp master", "Oblivion", false, "D.esm\nP.esp\nM.esp\n",
         {{"d.esm", {"M.esp", 1}}, {"p.esp", {}}, {"m.esp", {}}}, "Oblivion.esm,M.esp,D.esm,P.esp", "00,01,02,03", {},
         {"D.esm -> M.esp"}},
        {"Fallout 4: an .esp before its later .esm master", "Fallout4", false, "*D.esp\n*P.esm\n*M.esm\n",
         {{"d.esp", {"M.esm"}}, {"p.esm", {}}, {"m.esm", {}}}, "Fallout4.esm,P.esm,M.esm,D.esp", "00,01,02,03", {}, {}},
        {"a pulled master's missing master stays just before it", "Skyrim", true, "*D.esm\n*P.esm\n*M.esm\n",
         {{"d.esm", {"M.esm"}}, {"p.esm", {}}, {"m.esm", {"X.esm"}}}, "Skyrim.esm,X.esm,M.esm,D.esm,P.esm",
         "00,--,01,02,03", {}, {"D.esm -> M.esm"}},
    };
    // The lines of the log that start with the label, each "dependant -> master" of the
    // pairs given.
    auto lines = [](const std::string& log, const std::string& label, std::span<const std::string> pairs) {
        // expected is rebuilt from the pairs with the label and CRLF added. logged gathers every
        // log line that starts with the label, up to and including its CRLF, so comparing the two
        // checks the count, the order and the text together.
        std::string expected, logged;
        for (const std::string& pair : pairs)
            expected += label + pair + "\r\n";
        // Moving past the label after each match keeps one line from being found twice.
        for (std::size_t at = 0; (at = log.find(label, at)) != std::string::npos; at += label.size())
            logged += log.substr(at, log.find("\r\n", at) + 2 - at);
        return std::pair(logged, expected);
    };
    for (const Case& c : cases) {
        FakeSource files;
        files.files = c.files;
        // A star-format Skyrim list stands for the Special Edition.
        Built b = Build(c.text, files, c.gameId, StarFormatGame(c.gameId, c.specialEdition));
        // In the chain case, D.esm needs M1.esm, which is listed later, so M1.esm moves just
        // before D.esm. M1.esm is itself an .esm needing the later M2.esp, so M2.esp moves before
        // M1.esm, which gives Skyrim.esm,M2.esp,M1.esm,D.esm,P.esm,Q.esp.
        EXPECT_EQ(b.Names(), c.names) << c.what << "\n" << b.log;
        EXPECT_EQ(b.Column(&LoadOrderEntry::indexText), c.index) << c.what;
        const auto [late, lateExpected] = lines(b.log, "> Master loads after the plug-in that needs it : ", c.late);
        EXPECT_EQ(late, lateExpected) << c.what;
        const auto [pulled, pulledExpected] = lines(
            b.log, "> Master loads before the master file that needs it, not where plugins.txt lists it : ", c.pulled);
        EXPECT_EQ(pulled, pulledExpected) << c.what;
    }
}

// Lists 259 plug-ins, P1 to P259, after the game master, so 260 rows in all, and checks where the
// indexes stop for each kind of game.
TEST(LoadOrderIndex, FullPluginsPastTheGamesLastIndexGetNone)
{
    struct Case {
        const char* gameId;
        bool star;
        // In hex; FD is 253 and FE is 254, so the row counts are 254 and 255 with 00 included.
        std::string lastIndex;  // of the last plug-in the game loads
        std::size_t loaded;     // full plug-ins with an index, game master included
    } cases[] = {
        {"Skyrim", true, "FD", 254},   // Skyrim SE: FE is the light plug-ins'
        {"Fallout4", true, "FD", 254},
        {"Skyrim", false, "FE", 255},  // the first edition: only FF is the game's own
        {"Oblivion", false, "FE", 255},
    };
    for (const Case& c : cases) {
        FakeSource files;
        std::string text;
        // Each plug-in is on disk with no masters and no flags, so each one is a full plug-in that
        // wants an index.
        for (int i = 1; i < 260; ++i) {
            std::string name = "P" + std::to_string(i) + ".esp";
            files.files[LowerPluginName(name)] = {};
            text += (c.star ? "*" : "") + name + "\n";
        }
        Built b = Build(text, files, c.gameId, c.star);
        ASSERT_EQ(b.entries.size(), 260u) << c.gameId;
        // Row 0 is the game master, so the last indexed row sits at position loaded - 1.
        EXPECT_EQ(b.entries[c.loaded - 1].indexText, c.lastIndex) << c.gameId << c.star;
        std::size_t without = 0, redLines = 0;
        for (const auto& e : b.entries)
            without += e.indexText == "--";
        for (std::size_t at = 0; (at = b.log.find("> No load-order index : ", at)) != std::string::npos; ++at)
            ++redLines;
        // Star games leave 260 - 254 = 6 rows at "--"; the first-edition games leave 5.
        EXPECT_EQ(without, 260 - c.loaded) << c.gameId << c.star;
        // One line that counts them and names the first.
        EXPECT_EQ(redLines, 1u) << c.gameId << c.star;
        // With the game master at row 0, row n holds Pn, so the first row without an index is P254
        // or P255.
        const std::string first = "P" + std::to_string(c.loaded) + ".esp";
        EXPECT_NE(b.log.find("> No load-order index : " + std::to_string(without) + " plug-ins, the first : " + first +
                             " -> the game loads no plug-in past " + c.lastIndex),
                  std::string::npos)
            << b.log;
        // The number column keeps counting rows that have no index; the last row is 259.
        EXPECT_EQ(b.entries.back().numText, "259");
        EXPECT_EQ(LoadOrderFormId(b.entries.back().indexText, 0x01000ABC), std::nullopt);  // no code names it
    }
}

// The same six files are built for each game. Only A.esm is an .esm without flags; L.esl is an
// .esl without flags; F.esp is light-flagged; M.esm is master- and light-flagged.
TEST(LoadOrderIndex, LightPluginsShareFeAndFullOnesCountOnWithoutGaps)
{
    struct Case {
        std::string gameId;
        bool star;
        std::string names, index;
    } cases[] = {
        // The newer games load every .esm and .esl with the masters.
        {"Skyrim", true, "Skyrim.esm,A.esm,L.esl,M.esm,B.esp,F.esp,C.esp", "00,01,FE000,FE001,02,FE002,03"},
        {"Fallout4", true, "Fallout4.esm,A.esm,L.esl,M.esm,B.esp,F.esp,C.esp", "00,01,FE000,FE001,02,FE002,03"},
        // The first edition has no light plug-ins and takes masters by their flag only.
        {"Skyrim", false, "Skyrim.esm,M.esm,A.esm,L.esl,B.esp,F.esp,C.esp", "00,01,02,03,04,05,06"},
        {"Oblivion", false, "Oblivion.esm,M.esm,A.esm,L.esl,B.esp,F.esp,C.esp", "00,01,02,03,04,05,06"},
    };
    for (const Case& c : cases) {
        FakeSource files;
        files.files = {{"a.esm", {}}, {"l.esl", {}}, {"b.esp", {}}, {"f.esp", {"", 0x200}},
                       {"c.esp", {}}, {"m.esm", {"", 0x201}}};
        // The game's own master is put on disk under its lower-case name, so it is present rather
        // than missing.
        std::string master = GameMasterName(c.gameId);
        files.files[LowerPluginName(master)] = {};
        std::string text = "A.esm\nL.esl\nB.esp\nF.esp\nC.esp\nM.esm\n";
        // Prefixes '*' at the start of the text and after every newline, turning each line into an
        // active star-format line.
        if (c.star) {
            std::string starred;
            for (char ch : text)
                starred += starred.empty() || starred.back() == '\n' ? std::string("*") + ch : std::string(1, ch);
            text = starred;
        }
        // starGame is true only for Fallout4, so for Skyrim the stars in the text alone tell the
        // two expected rows apart.
        Built b = Build(text, files, c.gameId, c.gameId == "Fallout4");
        EXPECT_EQ(b.Names(), c.names) << c.gameId << c.star;
        EXPECT_EQ(b.Column(&LoadOrderEntry::indexText), c.index) << c.gameId << c.star;
        // numText counts rows from 0, whether the index is full or light.
        EXPECT_EQ(b.Column(&LoadOrderEntry::numText), "0,1,2,3,4,5,6");
    }
}

// Runs BuildLoadOrder directly, so each case can pass its own edition flag and Creation Club list
// to LoadOrderOptionsFor.
TEST(LoadOrderIndex, TheGamesOwnMastersComeFirstListedOrNot)
{
    struct Case {
        const char* what;
        const char* gameId;
        bool specialEdition;
        std::string text;
        std::vector<std::string> ccc;
        std::map<std::string, FakeFile> files;
        std::string names, index;
    } cases[] = {
        {"Skyrim SE: Update.esm in Data, not listed", "Skyrim", true, "*Blank.esm\n", {},
         {{"update.esm", {}}, {"blank.esm", {"", 1}}}, "Skyrim.esm,Update.esm,Blank.esm", "00,01,02"},
        {"Skyrim SE: the DLCs in the game's order, Creation Club files after, listed ones at their place", "Skyrim",
         true, "*A.esp\n*Dragonborn.esm\n*ccB.esl\n", {"ccA.esm", "ccB.esl", "ccGone.esl"},
         {{"a.esp", {}}, {"update.esm", {}}, {"dawnguard.esm", {}}, {"dragonborn.esm", {}}, {"cca.esm", {}},
          {"ccb.esl", {}}},
         "Skyrim.esm,Update.esm,Dawnguard.esm,Dragonborn.esm,ccA.esm,ccB.esl,A.esp", "00,01,02,03,04,FE000,05"},
        {"Fallout 4: DLCRobot.esm not listed", "Fallout4", false, "*Blank.esp\n", {"ccX.esl"},
         {{"dlcrobot.esm", {}}, {"blank.esp", {"Fallout4.esm"}}, {"ccx.esl", {}}},
         "Fallout4.esm,DLCRobot.esm,ccX.esl,Blank.esp", "00,01,FE000,02"},
        {"Skyrim first edition: Update.esm, no Creation Club", "Skyrim", false, "A.esp\nUpdate.esm\n", {"ccA.esm"},
         {{"a.esp", {}}, {"update.esm", {"", 1}}, {"cca.esm", {"", 1}}}, "Skyrim.esm,Update.esm,A.esp", "00,01,02"},
        {"an ESM-flagged .esp after plain ones, a .esl between", "Skyrim", true, "*P1.esp\n*L.esl\n*P2.esp\n*MF.esp\n",
         {}, {{"p1.esp", {}}, {"l.esl", {}}, {"p2.esp", {}}, {"mf.esp", {"", 1}}},
         "Skyrim.esm,L.esl,MF.esp,P1.esp,P2.esp", "00,FE000,01,02,03"},
        {"a missing master stays just before its first dependant", "Skyrim", true, "*A.esm\n*B.esp\n*C.esm\n", {},
         {{"a.esm", {}}, {"b.esp", {"X.esm"}}, {"c.esm", {"Y.esp"}}},
         "Skyrim.esm,A.esm,Y.esp,C.esm,X.esm,B.esp", "00,01,--,02,--,03"},
        {"Oblivion keeps the list's order, masters first", "Oblivion", false, "B.esp\nA.esm\n", {},
         {{"a.esm", {"", 1}}, {"b.esp", {}}}, "Oblivion.esm,A.esm,B.esp", "00,01,02"},
    };
    for (const Case& c : cases) {
        FakeSource files;
        files.files = c.files;
        // The parse is steered by StarFormatGame, while the options get c.specialEdition as given,
        // not file.star.
        PluginsTxt file = ParsePluginsTxt(Bytes(c.text), StarFormatGame(c.gameId, c.specialEdition));
        Built b;
        b.entries = BuildLoadOrder(file, LoadOrderOptionsFor(c.gameId, c.specialEdition, c.ccc), files,
                                   [&](const LogPiece& p) { b.log += p.text; });
        EXPECT_EQ(b.Names(), c.names) << c.what << "\n" << b.log;
        EXPECT_EQ(b.Column(&LoadOrderEntry::indexText), c.index) << c.what;
        // The official masters and Creation Club files looked up here are also read at most once.
        for (const auto& [name, reads] : files.reads)
            EXPECT_EQ(reads, 1) << c.what << ": " << name << " read more than once";
    }
}

// The expected indexes are hexadecimal. Bashed Patch takes 19, which is 25: the five official
// masters plus the 20 .esm files. FE024 is 36, the count of .esl files before it.
TEST(LoadOrderIndex, RealSkyrimSeOrderOverStubPlugins)
{
    ORV_REQUIRE_REALDATA("loadorders/sse-1024-lines-plugins.txt");
    RealSkyrimSe real;
    // Setting the flags to 0 makes this the one .esp without the light flag, so it takes the next
    // full index after the masters.
    real.files.files["bashed patch, 0.esp"] = {};  // the only .esp not light-flagged
    Built b = Build(real.text, real.files, "Skyrim", true);
    ASSERT_EQ(b.entries.size(), 972u);  // 967 "*" lines and the five official masters
    // Keyed by name so rows can be checked without knowing their positions.
    std::map<std::string, std::string> index, num;
    for (const auto& e : b.entries) {
        index[e.name] = e.indexText;
        num[e.name] = e.numText;
    }
    // Worked out from the file: 20 active .esm and 36 .esl lines load first, in file order.
    struct Row {
        const char* name;
        const char* index;
    } rows[] = {
        {"Skyrim.esm", "00"},
        {"Update.esm", "01"},
        {"Dawnguard.esm", "02"},
        {"HearthFires.esm", "03"},
        {"Dragonborn.esm", "04"},
        {"Skyrim Project Optimization - Full Version.esm", "05"},    // line 2, the first .esm
        {"unofficial skyrim creation club content patch.esl", "FE000"},  // line 3
        {"Dismembering Framework.esm", "06"},                        // line 4
        {"NoRecoil.esm", "18"},                                      // line 67, the 20th .esm
        {"unofficial skyrim special edition patch.esp", "FE024"},    // line 1: after the 36 .esl files
        {"Wyrmstooth for FWMF.esp", "FE3B1"},                        // line 1023: the 946th light plug-in
        {"Bashed Patch, 0.esp", "19"},                               // the only full .esp
    };
    for (const Row& r : rows)
        EXPECT_EQ(index[r.name], r.index) << r.name;
    EXPECT_EQ(num["unofficial skyrim special edition patch.esp"], "61");  // 5 + 20 + 36
    // Only 26 full plug-ins get indexes, so none goes past the last index and no such line is
    // logged.
    EXPECT_EQ(b.log.find("> No load-order index"), std::string::npos);
}

// A plain plug-in near the top naming a master listed twenty lines later, as FISS.esp names
// Vigilant.esm in a real list: the game loads that master among the others in list order,
// so no index changes for it; the unofficial patch is an ESM-flagged .esp, as released.
TEST(LoadOrderIndex, RealSkyrimSeOrderKeepsAPlainPluginsLaterMasterInPlace)
{
    ORV_REQUIRE_REALDATA("loadorders/sse-1024-lines-plugins.txt");
    RealSkyrimSe real;
    // Master flag alone, without 0x200, so the unofficial patch takes full index 05 right after
    // the five official masters.
    real.files.files["unofficial skyrim special edition patch.esp"] = {"", 1};
    // The baseline build runs before fiss.esp gains the master; the second build differs only in
    // that header.
    const Built without = Build(real.text, real.files, "Skyrim", true);
    // operator[] changes the stored entry in place, keeping its flags and time.
    real.files.files["fiss.esp"].masters = "Vigilant.esm";
    const Built with = Build(real.text, real.files, "Skyrim", true);
    ASSERT_EQ(with.entries.size(), without.entries.size());
    std::string moved;  // the rows whose plug-in or index the master changed
    // Lists every position where the plug-in name or the index differs, so an empty string means
    // the extra master changed nothing.
    for (std::size_t i = 0; i < with.entries.size(); ++i)
        if (with.entries[i].name != without.entries[i].name ||
            with.entries[i].indexText != without.entries[i].indexText)
            moved += with.entries[i].name + " " + with.entries[i].indexText + "\n";
    EXPECT_EQ(moved, "");
    std::map<std::string, std::string> index;
    for (const auto& e : with.entries)
        index[e.name] = e.indexText;
    EXPECT_EQ(index["unofficial skyrim special edition patch.esp"], "05");  // line 1
    EXPECT_EQ(index["Lanterns Of Skyrim II.esm"], "08");                    // line 7
    EXPECT_EQ(index["Whiterun Has Walls - Navmeshed.esm"], "13");           // line 23
    EXPECT_EQ(index["Vigilant.esm"], "14");                                 // line 25, the 15th .esm
    // The master is listed after FISS.esp, yet no line says it loads after the plug-in that needs
    // it.
    EXPECT_EQ(with.log.find("> Master loads after"), std::string::npos) << with.log;
}

TEST(LoadOrderIndex, CreationClubListsAndStarFormatGames)
{
    // Lines are trimmed, split on CRLF or LF, and blank lines are dropped; the last line needs no
    // line ending.
    EXPECT_EQ(ParseCreationClubList(Bytes("ccA.esm\r\n\r\n  ccB.esl \nccC.esp")),
              (std::vector<std::string>{"ccA.esm", "ccB.esl", "ccC.esp"}));
    EXPECT_TRUE(ParseCreationClubList({}).empty());
    // Fallout4 is star-format for either edition flag, Skyrim only with the flag, and FalloutNV
    // never.
    EXPECT_TRUE(StarFormatGame("Fallout4", false));
    EXPECT_TRUE(StarFormatGame("Skyrim", true));
    EXPECT_FALSE(StarFormatGame("Skyrim", false));
    EXPECT_FALSE(StarFormatGame("FalloutNV", true));
}

TEST(LoadOrderIndex, FormIdsFollowTheIndexColumn)
{
    // A two-digit index replaces the top byte: 0x01012345 with "0A" gives 0x0A012345.
    EXPECT_EQ(LoadOrderFormId("0A", 0x01012345), 0x0A012345u);
    // A light index supplies the top 20 bits and keeps the low 12 bits of the form ID, so 0x805
    // with FE001 gives 0xFE001805.
    EXPECT_EQ(LoadOrderFormId("FE001", 0x01000805), 0xFE001805u);
    // A row without an index, or an index that is not hex, yields nullopt.
    EXPECT_EQ(LoadOrderFormId("--", 0x1), std::nullopt);
    EXPECT_EQ(LoadOrderFormId("FEXYZ", 0x1), std::nullopt);
}

// The older games load by file time, with the same master rules as the list shown: the log
// says so only when the times give another order than the one shown.
TEST(LoadOrderFileTimes, OlderGamesReportTimesOnlyWhenTheyGiveAnotherOrder)
{
    // Each case gives the masters, flags and write time of each file, the order the list shows,
    // and whether the log should mention file time.
    struct Case {
        const char* what;
        std::string text;
        std::map<std::string, FakeFile> files;  // masters, flags, time
        std::string names;                      // as shown, plugins.txt's order kept
        bool reported;
    } cases[] = {
        {"times in list order", "A.esm\nB.esp\nC.esp\n", {{"a.esm", {"", 1, 10}}, {"b.esp", {"", 0, 20}}, {"c.esp", {"", 0, 30}}},
         "A.esm,B.esp,C.esp", false},
        {"a master loads first whatever its time", "A.esm\nB.esp\nC.esp\n",
         {{"a.esm", {"", 1, 30}}, {"b.esp", {"", 0, 10}}, {"c.esp", {"", 0, 20}}}, "A.esm,B.esp,C.esp", false},
        {"two plug-ins the other way round", "A.esm\nC.esp\nB.esp\n",
         {{"a.esm", {"", 1, 30}}, {"b.esp", {"", 0, 10}}, {"c.esp", {"", 0, 20}}}, "A.esm,C.esp,B.esp", true},
        {"a later-listed master moved up, times in list order", "D.esm\nX.esm\nM.esm\n",
         {{"d.esm", {"M.esm", 1, 10}}, {"x.esm", {"", 1, 20}}, {"m.esm", {"", 1, 30}}}, "M.esm,D.esm,X.esm", false},
        {"a later-listed master moved up, times in shown order", "D.esm\nM.esm\n",
         {{"d.esm", {"M.esm", 1, 20}}, {"m.esm", {"", 1, 10}}}, "M.esm,D.esm", false},
        {"a later-listed master moved up, another master older", "D.esm\nX.esm\nM.esm\n",
         {{"d.esm", {"M.esm", 1, 10}}, {"x.esm", {"", 1, 5}}, {"m.esm", {"", 1, 30}}}, "M.esm,D.esm,X.esm", true},
        {"equal times keep the list's order", "B.esp\nA.esp\n", {{"a.esp", {"", 0, 7}}, {"b.esp", {"", 0, 7}}},
         "B.esp,A.esp", false},
        {"a missing master has no time", "A.esp\nB.esp\n", {{"a.esp", {"Gone.esm", 0, 10}}, {"b.esp", {"", 0, 20}}},
         "Gone.esm,A.esp,B.esp", false},
    };
    // Every case runs for all four games. The master rules, and so the names, are the same for
    // each; only the report depends on the game.
    for (const char* game : {"Oblivion", "Fallout3", "FalloutNV", "Skyrim"}) {
        const std::string master = GameMasterName(game);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(game) + ": " + c.what);
            FakeSource files;
            files.files = c.files;
            const Built built = Build(c.text, files, game);
            EXPECT_EQ(built.Names(), master + "," + c.names);
            // A report is recognised by the phrase "file time" anywhere in the log, so no other
            // line may contain it.
            const bool reported = built.log.find("file time") != std::string::npos;
            // Skyrim never reports, even in the cases that expect a report for the older games.
            EXPECT_EQ(reported, c.reported && game != std::string("Skyrim")) << built.log;
        }
    }
}

TEST(LoadOrderOthers, FoundFilesLessTheLoadOrderInFoundOrder)
{
    // The MissingMaster row for M.esm does not count as loaded, so the file found as "m.esm" is
    // still listed as other.
    std::vector<LoadOrderEntry> order{Named("Skyrim.esm"), Named("M.esm"), Named("A.esp")};
    order[1].kind = LoadOrderEntryKind::MissingMaster;  // on disk, not loaded: it can be put back
    std::vector<std::string> found{"a.ESP", "B.esp", "Skyrim.esm", "m.esm", "B.esp"};
    // Names are compared without regard to case, the found spelling and order are kept, and a
    // duplicate found name appears twice.
    EXPECT_EQ(OtherPluginNames(found, order), (std::vector<std::string>{"B.esp", "m.esm", "B.esp"}));
}

TEST(PluginSummaryText, MastersStandUnderOneAnother)
{
    // Flags 0x81 show as the master type with localized strings, per the expected text.
    PluginHeader h;
    h.flags = 0x81;
    h.author = "me";
    h.description = "d";
    h.masters = "Skyrim.esm\r\nUpdate.esm\r\n";
    auto pieces = ComposePluginSummary(1234, "1.20 KB", h, "M.esm", true);
    ASSERT_EQ(pieces.size(), 1u);
    // The label "> Parent Masters : " is 19 characters wide, so each later master is indented by
    // 19 spaces to stand under the first one.
    const std::string blanks(19, ' ');
    EXPECT_EQ(pieces[0].text, "> Size : 1.20 KB\r\n\r\n> Type : Master [ESM] | Use Localized Strings\r\n\r\n"
                              "> Created By : me\r\n\r\n> Summary : d\r\n\r\n> Parent Masters : Skyrim.esm\r\n" +
                                  blanks + "Update.esm\r\n" + blanks);
}

// A file the summary cannot read is named, with why, in the UI language: the game master's
// row stands at the bottom whether or not the file is in Data.
TEST(PluginSummaryText, AFailureNamesTheFileAndWhyInTheUiLanguage)
{
    // found picks the reason: the file is absent from Data, or it is present but could not be read
    // as a plug-in.
    struct Case {
        std::uint32_t codePage;
        bool found;
        std::string line;  // UTF-8
    } const cases[] = {
        {1252, false, "> Read the file Skyrim.esm failed ! It is not in the Data folder.\r\n"},
        {1252, true, "> Read the file Skyrim.esm failed ! It cannot be read, or it is not a plug-in.\r\n"},
        {936, false, "> 读取文件 Skyrim.esm 失败 ! 它不在 Data 文件夹中。\r\n"},
        {936, true, "> 读取文件 Skyrim.esm 失败 ! 无法读取，或者它不是插件。\r\n"},
        {950, false, "> 讀取檔案 Skyrim.esm 失敗 ! 它不在 Data 資料夾中。\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + (c.found ? " found" : " not found"));
        // Each case composes its summary under the code page scope for c.codePage, and the
        // expected text changes with it.
        testing_support::ProgramCodePageScope language(c.codePage);
        // An empty header with found false or true gives only the failure line, with no size or
        // type lines.
        const std::vector<LogPiece> pieces = ComposePluginSummary(0, "", PluginHeader{}, "Skyrim.esm", c.found);
        std::string line;
        for (const LogPiece& piece : pieces)
            line += piece.text;
        EXPECT_EQ(line, c.line);
        // Only "failed" is red; the name is the one piece in the system code page.
        ASSERT_EQ(pieces.size(), 4u);
        // The name piece is compared with a LogPiece that has only its text set, so every other
        // member must be at its default.
        EXPECT_EQ(pieces[1], (LogPiece{"Skyrim.esm"}));
        EXPECT_EQ(pieces[2].colour, kLogRed);
        EXPECT_TRUE(pieces[0].utf8 && pieces[2].utf8 && pieces[3].utf8);
    }
}

// The lines that say why a plug-in does not load as listed follow the UI language.
TEST(LoadOrderLog, ReasonsAreWrittenInTheUiLanguage)
{
    // Each case holds the expected text of five kinds of log line, and each kind is produced by
    // its own small build below.
    struct Case {
        std::uint32_t codePage;
        std::string cycle, unindexed, fileTime, pulled, noGameMaster;
    } const cases[] = {
        {1252, "> Circular masters : A.esp -> B.esp -> A.esp",
         "> No load-order index : 5 plug-ins, the first : P255.esp -> the game loads no plug-in past FE",
         "> The game loads plug-ins by file time",
         "> Master loads before the master file that needs it, not where plugins.txt lists it : D.esm -> M.esm\r\n",
         "> Missing game master file : Skyrim.esm\r\n"},
        {936, "> 前置插件循环依赖 : A.esp -> B.esp -> A.esp", "> 无加载序号 : 5 个插件，第一个 : P255.esp -> 游戏不加载 FE 之后的插件",
         "> 游戏按文件时间加载插件", "> 前置插件在需要它的主文件之前加载，而非 plugins.txt 所列的位置 : D.esm -> M.esm\r\n",
         "> 缺少游戏主文件 : Skyrim.esm\r\n"},
        {950, "> 前置插件循環依賴 : A.esp -> B.esp -> A.esp", "> 無載入序號 : 5 個插件，第一個 : P255.esp -> 遊戲不載入 FE 之後的插件",
         "> 遊戲按檔案時間載入插件", "> 前置插件在需要它的主檔案之前載入，而非 plugins.txt 所列的位置 : D.esm -> M.esm\r\n",
         "> 缺少遊戲主檔案 : Skyrim.esm\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        testing_support::ProgramCodePageScope language(c.codePage);
        // Two plug-ins naming each other form the shortest cycle, A.esp -> B.esp -> A.esp.
        FakeSource cycle;
        cycle.files = {{"a.esp", {"B.esp"}}, {"b.esp", {"A.esp"}}};
        EXPECT_NE(Build("A.esp\nB.esp\n", cycle).log.find(c.cycle), std::string::npos);
        FakeSource many;
        std::string text;
        for (int i = 1; i < 260; ++i) {
            const std::string name = "P" + std::to_string(i) + ".esp";
            many.files[LowerPluginName(name)] = {};
            text += name + "\n";
        }
        // Oblivion indexes up to FE, so 255 of the 260 rows load and 5 are left without an index,
        // starting with P255.esp, as the expected line says.
        const std::string log = Build(text, many, "Oblivion").log;
        EXPECT_NE(log.find(c.unindexed), std::string::npos) << log;
        FakeSource timed;
        timed.files = {{"a.esm", {"", 1, 30}}, {"b.esp", {"", 0, 10}}, {"c.esp", {"", 0, 20}}};
        // B.esp is older than C.esp but listed after it, so file times give another order and the
        // report appears.
        EXPECT_NE(Build("A.esm\nC.esp\nB.esp\n", timed, "Oblivion").log.find(c.fileTime), std::string::npos);
        FakeSource pulled;
        pulled.files = {{"d.esm", {"M.esm"}}, {"m.esm", {}}};
        // skyrim.esm is not in the map, so this build also logs the missing game master.
        const std::string pulledLog = Build("*D.esm\n*M.esm\n", pulled).log;
        EXPECT_NE(pulledLog.find(c.pulled), std::string::npos) << pulledLog;
        EXPECT_NE(pulledLog.find(c.noGameMaster), std::string::npos) << pulledLog;
        // With the game master on disk, the same list no longer logs that line.
        pulled.files["skyrim.esm"] = {"", 1};
        EXPECT_EQ(Build("*D.esm\n*M.esm\n", pulled).log.find(c.noGameMaster), std::string::npos);
    }
}
