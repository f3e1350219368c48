#include "orvane/browser/LoadOrder.h"
#include "orvane/browser/PluginSummary.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using testing_support::Bytes;

namespace {

struct FakeFile {
    FakeFile(std::string m = {}, std::uint32_t f = 0, std::int64_t t = 0) : masters(std::move(m)), flags(f), time(t) {}
    std::string masters;  // "A.esm|B.esm"
    std::uint32_t flags = 0;
    std::int64_t time = 0;
    std::string letters;
};

LoadOrderEntry Named(std::string name)
{
    LoadOrderEntry e;
    e.name = std::move(name);
    return e;
}

class FakeSource : public PluginHeaderSource {
public:
    std::map<std::string, FakeFile> files;  // lower-case name
    std::map<std::string, int> reads;

    bool Exists(const std::string& name) override { return files.contains(LowerPluginName(name)); }
    std::optional<PluginFileInfo> Read(const std::string& name) override
    {
        ++reads[LowerPluginName(name)];
        auto it = files.find(LowerPluginName(name));
        if (it == files.end())
            return std::nullopt;
        PluginFileInfo info;
        std::string_view rest = it->second.masters;
        while (!rest.empty()) {
            std::size_t bar = rest.find('|');
            info.header.masters += std::string(rest.substr(0, bar)) + "\r\n";
            rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
        }
        info.header.flags = it->second.flags;
        info.header.typeLetters = it->second.letters;
        info.writeTime = it->second.time;
        return info;
    }
};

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
    PluginsTxt file = ParsePluginsTxt(Bytes(text), starGame);
    Built built;
    built.entries = BuildLoadOrder(file, LoadOrderOptionsFor(gameId, file.star, creationClub), files,
                                   [&](const LogPiece& p) { built.log += p.text; });
    return built;
}

} // namespace

TEST(LoadOrderMasters, PassesPlaceMastersBeforeTheirDependants)
{
    struct Case {
        const char* what;
        std::string text;
        std::map<std::string, FakeFile> files;
        std::string names, index, info;
        int missingLines;
    } cases[] = {
        {"an active master listed after its dependant moves up unwarned", "*A.esp\n*B.esm\n",
         {{"a.esp", {"B.esm"}}, {"b.esm", {}}}, "Skyrim.esm,B.esm,A.esp", "00,01,02", "[ALL],,", 0},
        {"so does an .esp master of the plain format", "A.esp\nB.esp\n", {{"a.esp", {"B.esp"}}, {"b.esp", {}}},
         "Skyrim.esm,B.esp,A.esp", "00,01,02", "[ALL],,", 0},
        {"an inactive master keeps its row and Must but takes no index", "*A.esp\nB.esm\n",
         {{"a.esp", {"B.esm"}}, {"b.esm", {}}}, "Skyrim.esm,B.esm,A.esp", "00,--,01", "[ALL],Must,", 1},
        {"missing master is inserted with Must and no index", "A.esp\nC.esp\n", {{"a.esp", {"X.esm"}}, {"c.esp", {}}},
         "Skyrim.esm,X.esm,A.esp,C.esp", "00,--,01,02", "[ALL],Must,,", 1},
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
        for (std::size_t at = 0; (at = b.log.find("> Missing master file : ", at)) != std::string::npos; ++at)
            ++count;
        EXPECT_EQ(count, std::size_t(c.missingLines)) << c.what << "\n" << b.log;
        for (const auto& [name, reads] : files.reads)
            EXPECT_EQ(reads, 1) << c.what << ": " << name << " read more than once";
    }
}

TEST(LoadOrderMasters, CircularMastersEndWithOneRedLineAndEachPluginOnce)
{
    FakeSource files;
    files.files = {{"a.esp", {"B.esp"}}, {"b.esp", {"C.esp"}}, {"c.esp", {"A.esp"}}, {"d.esp", {}}};
    Built b = Build("A.esp\nB.esp\nC.esp\nD.esp\n", files);
    std::vector<std::string> names;
    for (const auto& e : b.entries)
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.esp", "B.esp", "C.esp", "D.esp", "Skyrim.esm"}));
    EXPECT_NE(b.log.find("> Circular masters : "), std::string::npos) << b.log;
    EXPECT_EQ(b.log.find("> Circular masters : "), b.log.rfind("> Circular masters : "));
    EXPECT_EQ(b.entries.back().name, "D.esp");
    for (const auto& e : b.entries)
        EXPECT_NE(e.info, "Must") << e.name;
}

TEST(LoadOrderIndex, FullPluginsPastTheGamesLastIndexGetNone)
{
    struct Case {
        const char* gameId;
        bool star;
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
        for (int i = 1; i < 260; ++i) {
            std::string name = "P" + std::to_string(i) + ".esp";
            files.files[LowerPluginName(name)] = {};
            text += (c.star ? "*" : "") + name + "\n";
        }
        Built b = Build(text, files, c.gameId, c.star);
        ASSERT_EQ(b.entries.size(), 260u) << c.gameId;
        EXPECT_EQ(b.entries[c.loaded - 1].indexText, c.lastIndex) << c.gameId << c.star;
        std::size_t without = 0, redLines = 0;
        for (const auto& e : b.entries)
            without += e.indexText == "--";
        for (std::size_t at = 0; (at = b.log.find("> No load-order index : ", at)) != std::string::npos; ++at)
            ++redLines;
        EXPECT_EQ(without, 260 - c.loaded) << c.gameId << c.star;
        // One line that counts them and names the first.
        EXPECT_EQ(redLines, 1u) << c.gameId << c.star;
        const std::string first = "P" + std::to_string(c.loaded) + ".esp";
        EXPECT_NE(b.log.find("> No load-order index : " + std::to_string(without) + " plug-ins, the first : " + first +
                             " -> the game loads no plug-in past " + c.lastIndex),
                  std::string::npos)
            << b.log;
        EXPECT_EQ(b.entries.back().numText, "259");
        EXPECT_EQ(LoadOrderFormId(b.entries.back().indexText, 0x01000ABC), std::nullopt);  // no code names it
    }
}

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
        std::string master = GameMasterName(c.gameId);
        files.files[LowerPluginName(master)] = {};
        std::string text = "A.esm\nL.esl\nB.esp\nF.esp\nC.esp\nM.esm\n";
        if (c.star) {
            std::string starred;
            for (char ch : text)
                starred += starred.empty() || starred.back() == '\n' ? std::string("*") + ch : std::string(1, ch);
            text = starred;
        }
        Built b = Build(text, files, c.gameId, c.gameId == "Fallout4");
        EXPECT_EQ(b.Names(), c.names) << c.gameId << c.star;
        EXPECT_EQ(b.Column(&LoadOrderEntry::indexText), c.index) << c.gameId << c.star;
        EXPECT_EQ(b.Column(&LoadOrderEntry::numText), "0,1,2,3,4,5,6");
    }
}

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
        PluginsTxt file = ParsePluginsTxt(Bytes(c.text), StarFormatGame(c.gameId, c.specialEdition));
        Built b;
        b.entries = BuildLoadOrder(file, LoadOrderOptionsFor(c.gameId, c.specialEdition, c.ccc), files,
                                   [&](const LogPiece& p) { b.log += p.text; });
        EXPECT_EQ(b.Names(), c.names) << c.what << "\n" << b.log;
        EXPECT_EQ(b.Column(&LoadOrderEntry::indexText), c.index) << c.what;
        for (const auto& [name, reads] : files.reads)
            EXPECT_EQ(reads, 1) << c.what << ": " << name << " read more than once";
    }
}

TEST(LoadOrderIndex, RealSkyrimSeOrderOverStubPlugins)
{
    ORV_REQUIRE_REALDATA("loadorders/sse-1024-lines-plugins.txt");
    auto bytes = testing_support::ReadAll(testing_support::RealDataDir() / "loadorders/sse-1024-lines-plugins.txt");
    PluginsTxt file = ParsePluginsTxt(bytes, StarFormatGame("Skyrim", true));
    // Every listed plug-in on disk, the .esp files light-flagged but the bashed patch; the
    // four official masters in Data and not listed, as in a real Special Edition install.
    FakeSource files;
    for (const PluginsTxtLine& line : file.lines) {
        std::string lower = LowerPluginName(line.name);
        if (!lower.empty())
            files.files[lower] = {"", lower.ends_with(".esm") ? 1u : 0x200u};
    }
    files.files["bashed patch, 0.esp"] = {};
    for (const char* official : {"update.esm", "dawnguard.esm", "hearthfires.esm", "dragonborn.esm"})
        files.files[official] = {"", 1};
    Built b;
    b.entries = BuildLoadOrder(file, LoadOrderOptionsFor("Skyrim", true), files, [&](const LogPiece& p) { b.log += p.text; });
    ASSERT_EQ(b.entries.size(), 972u);  // 967 "*" lines and the five official masters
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
    EXPECT_EQ(b.log.find("> No load-order index"), std::string::npos);
}

TEST(LoadOrderIndex, CreationClubListsAndStarFormatGames)
{
    EXPECT_EQ(ParseCreationClubList(Bytes("ccA.esm\r\n\r\n  ccB.esl \nccC.esp")),
              (std::vector<std::string>{"ccA.esm", "ccB.esl", "ccC.esp"}));
    EXPECT_TRUE(ParseCreationClubList({}).empty());
    EXPECT_TRUE(StarFormatGame("Fallout4", false));
    EXPECT_TRUE(StarFormatGame("Skyrim", true));
    EXPECT_FALSE(StarFormatGame("Skyrim", false));
    EXPECT_FALSE(StarFormatGame("FalloutNV", true));
}

TEST(LoadOrderIndex, FormIdsFollowTheIndexColumn)
{
    EXPECT_EQ(LoadOrderFormId("0A", 0x01012345), 0x0A012345u);
    EXPECT_EQ(LoadOrderFormId("FE001", 0x01000805), 0xFE001805u);
    EXPECT_EQ(LoadOrderFormId("--", 0x1), std::nullopt);
    EXPECT_EQ(LoadOrderFormId("FEXYZ", 0x1), std::nullopt);
}

TEST(LoadOrderFileTimes, OlderGamesReportDisagreeingTimesOnce)
{
    FakeSource files;
    files.files = {{"a.esm", {"", 1, 30}}, {"b.esp", {"", 0, 10}}, {"c.esp", {"", 0, 20}}};
    Built agree = Build("A.esm\nB.esp\nC.esp\n", files, "Oblivion");
    EXPECT_EQ(agree.log.find("file time"), std::string::npos);
    Built disagree = Build("A.esm\nC.esp\nB.esp\n", files, "Oblivion");
    EXPECT_NE(disagree.log.find("file time"), std::string::npos);
    EXPECT_EQ(disagree.Names(), "Oblivion.esm,A.esm,C.esp,B.esp");  // plugins.txt's order kept
    Built skyrim = Build("A.esm\nC.esp\nB.esp\n", files, "Skyrim");
    EXPECT_EQ(skyrim.log.find("file time"), std::string::npos);
}

TEST(LoadOrderOthers, FoundFilesLessTheLoadOrderInFoundOrder)
{
    std::vector<LoadOrderEntry> order{Named("Skyrim.esm"), Named("A.esp")};
    std::vector<std::string> found{"a.ESP", "B.esp", "Skyrim.esm", "B.esp"};
    EXPECT_EQ(OtherPluginNames(found, order), (std::vector<std::string>{"B.esp", "B.esp"}));
}

TEST(PluginSummaryText, MastersStandUnderOneAnother)
{
    PluginHeader h;
    h.flags = 0x81;
    h.author = "me";
    h.description = "d";
    h.masters = "Skyrim.esm\r\nUpdate.esm\r\n";
    auto pieces = ComposePluginSummary(1234, "1.20 KB", h);
    ASSERT_EQ(pieces.size(), 1u);
    const std::string blanks(19, ' ');
    EXPECT_EQ(pieces[0].text, "> Size : 1.20 KB\r\n\r\n> Type : Master [ESM] | Use Localized Strings\r\n\r\n"
                              "> Created By : me\r\n\r\n> Summary : d\r\n\r\n> Parent Masters : Skyrim.esm\r\n" +
                                  blanks + "Update.esm\r\n" + blanks);
    auto failed = ComposePluginSummary(0, "", h);
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed[1], (LogPiece{" failed !", kLogRed}));
}
