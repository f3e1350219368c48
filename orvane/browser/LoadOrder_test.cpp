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

Built Build(std::string_view text, FakeSource& files, std::string_view gameId = "Skyrim", bool starGame = false)
{
    PluginsTxt file = ParsePluginsTxt(Bytes(text), starGame);
    Built built;
    built.entries = BuildLoadOrder(file, LoadOrderOptionsFor(gameId, file.star), files,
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
        {"master listed after its dependant moves up", "*A.esp\nB.esm\n", {{"a.esp", {"B.esm"}}, {"b.esm", {}}},
         "Skyrim.esm,B.esm,A.esp", "00,01,02", "[ALL],,", 1},
        {"missing master is inserted with Must", "A.esp\n", {{"a.esp", {"X.esm"}}}, "Skyrim.esm,X.esm,A.esp", "00,01,02",
         "[ALL],Must,", 1},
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

TEST(LoadOrderIndex, FullIndexesKeepTwoDigitsPastTwoHundredFiftyFive)
{
    FakeSource files;
    std::string text;
    for (int i = 1; i < 300; ++i) {
        std::string name = "P" + std::to_string(i) + ".esp";
        files.files[LowerPluginName(name)] = {};
        text += name + "\n";
    }
    Built b = Build(text, files);
    ASSERT_EQ(b.entries.size(), 300u);
    EXPECT_EQ(b.entries[257].indexText, "01");
    EXPECT_EQ(b.entries[257].numText, "257");
    EXPECT_EQ(b.entries[255].indexText, "FF");
}

TEST(LoadOrderIndex, LightPluginsShareFeAndFullOnesCountOnWithoutGaps)
{
    struct Case {
        std::string gameId;
        bool star;
        std::string index;
    } cases[] = {
        {"Skyrim", true, "00,01,FE000,02,FE001,03,FE002"},  // Skyrim SE
        {"Fallout4", true, "00,01,FE000,02,FE001,03,FE002"},
        {"Skyrim", false, "00,01,02,03,04,05,06"},  // the original edition has none
        {"Oblivion", false, "00,01,02,03,04,05,06"},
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
        EXPECT_EQ(b.Column(&LoadOrderEntry::indexText), c.index) << c.gameId << c.star;
        EXPECT_EQ(b.Column(&LoadOrderEntry::numText), "0,1,2,3,4,5,6");
    }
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
