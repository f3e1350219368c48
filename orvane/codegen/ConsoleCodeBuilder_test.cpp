/*
 * Checks ConsoleCodeBuilder: one composed code per record type and command bit, the command masks
 * of types and the types of masks, the list and load-order lookups, and whole code texts built
 * from cached plug-ins. The CodeGolden fixture loads a master and two plug-ins into the global
 * caches and scans them by a list that includes a differently cased path and a path with no cache.
 * It compares the outputs with golden files, or rewrites those files when the environment variable
 * is set. Each test builds its own vocabulary through Construct.
 */
#include "orvane/codegen/ConsoleCodeBuilder.h"

#include "orvane/browser/CacheFixture_test.h"

#include "core/testing/TestSupport.h"
#include "core/text/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace cache_fixture;

// A fresh builder per call, so the tests share no vocabulary state.
ConsoleCodeBuilder Built()
{
    ConsoleCodeBuilder b;
    b.Construct();
    return b;
}

TEST(ConsoleCodes, EveryEntryAndBitComposesItsCodeOrNone)
{
    // Each case gives the type, editor ID, mask, player flag and expected code.
    struct Case { const char* type; const char* edid; std::int64_t mask; bool player; const char* code; };
    // nullptr: no code.
    const Case cases[] = {
        {"ARMO", "x", kCmdAdd, true, "player.additem 0A001D8B 1"},
        {"ARMO", "x", kCmdEquip, true, "player.equipitem 0A001D8B"},
        {"ARMO", "x", kCmdRemove, false, "removeitem 0A001D8B 1"},
        {"ARMO", "x", kCmdPlaceatme, true, "player.placeatme 0A001D8B 1"},
        {"ARMO", "x", kCmdUnequip, true, "player.unequipitem 0A001D8B"},
        {"ARMO", "x", kCmdSetAV, true, nullptr},
        {"CLOT", "x", kCmdAdd, true, "player.additem 0A001D8B 1"},
        {"WEAP", "x", DefaultComposeCommandMask, true, "player.additem 0A001D8B 1"},
        {"AMMO", "x", kCmdAdd, true, "player.additem 0A001D8B 100"},
        {"AMMO", "x", kCmdEquip, true, "player.equipitem 0A001D8B 100"},
        {"LIGH", "x", kCmdAdd, true, "player.additem 0A001D8B 1"},
        {"SLGM", "x", kCmdAdd, true, "player.additem 0A001D8B 10"},
        {"BOOK", "x", kCmdAdd, true, "player.additem 0A001D8B 1"},
        {"BOOK", "x", kCmdEquip, true, nullptr},
        {"MISC", "x", kCmdRemove, true, "player.removeitem 0A001D8B 10"},
        {"KEYM", "x", kCmdPlaceatme, true, "player.placeatme 0A001D8B 1"},
        {"INGR", "x", kCmdAdd, true, "player.additem 0A001D8B 10"},
        {"ALCH", "x", kCmdAdd, false, "additem 0A001D8B 10"},
        {"SCRL", "x", kCmdAdd, true, "player.additem 0A001D8B 10"},
        {"SPEL", "x", kCmdAdd, true, "player.addspell 0A001D8B left"},
        {"SPEL", "x", kCmdEquip, true, "player.equipspell 0A001D8B left"},
        {"SPEL", "x", kCmdRemove, true, "player.removespell 0A001D8B left"},
        {"SPEL", "x", kCmdUnequip, true, "player.unequipspell 0A001D8B"},
        {"SHOU", "x", kCmdAdd, true, "player.addshout 0A001D8B"},
        {"SHOU", "x", kCmdUnequip, true, "player.unequipshout 0A001D8B"},
        {"LVLN", "x", kCmdPlaceatme, true, "player.placeatme 0A001D8B 1"},
        {"CONT", "x", kCmdAdd, true, nullptr},
        {"CONT", "x", DefaultComposeCommandMask, true, "player.placeatme 0A001D8B 1"},
        {"FLOR", "x", kCmdPlaceatme, false, "placeatme 0A001D8B 1"},
        {"NPC_", "x", kCmdPlaceatme, true, "player.placeatme 0A001D8B 1"},
        {"NPC_", "x", kCmdSetEssential, true, "player.setessential 0A001D8B 1"},
        {"PERK", "x", kCmdAdd, true, "player.addperk 0A001D8B"},
        {"PERK", "x", kCmdRemove, true, "player.removeperk 0A001D8B"},
        {"MUSC", "x", kCmdAdd, false, "addmusic 0A001D8B"},
        {"MUSC", "x", kCmdRemove, false, "removemusic 0A001D8B"},
        {"SKIL", "SkillBlock", kCmdSetAC, true, "player.setac Block 100"},
        {"SKIL", "SkillBlock", kCmdModpcs, true, "player.modpcs Block 100"},
        {"SKIL", "Skill", kCmdSetAC, true, "player.setac  100"},
        {"AVIF", "AVHealth", kCmdSetAV, true, "player.setav Health 100"},
        {"AVIF", "AVHealth", kCmdModpca, true, "player.modpca Health 100"},
        {"AVIF", "AVHealth", kCmdForceAV, true, "player.forceav Health 100"},
        {"AVIF", "AV", kCmdSetAV, true, "player.setav  100"},
        {"AVIF", "", kCmdSetAV, true, "player.setav  100"},
        {"WOOP", "x", kCmdAdd, true, "player.teachword 0A001D8B"},
        {"WOOP", "x", kCmdEquip, true, "player.unlockword 0A001D8B"},
        {"ACHR", "x", kCmdMoveTo, true, "player.moveto 0A001D8B"},
        {"ACHR", "x", kCmdPrid, false, "prid 0A001D8B"},
        {"ACHR", "x", kCmdAdd, true, nullptr},
        {"STAT", "x", DefaultComposeCommandMask, true, nullptr},
        {"armo", "x", kCmdAdd, true, nullptr},
        {"", "x", kCmdAdd, true, nullptr},
    };
    ConsoleCodeBuilder b = Built();
    for (const Case& c : cases) {
        // Seeding the output shows that a failed compose leaves it untouched.
        std::string code = "untouched";
        bool made = b.ComposeCode(c.type, "0A001D8B", c.edid, c.mask, c.player, code);
        // Notable rows: AMMO keeps 100 for equipitem, and CONT takes placeatme only when the mask
        // allows it. The "Skill" and "AV" editor IDs leave an empty argument between two blanks,
        // and lower-case or empty types find no entry.
        EXPECT_EQ(made, c.code != nullptr) << c.type << " " << c.mask;
        EXPECT_EQ(code, c.code ? c.code : "untouched") << c.type << " " << c.mask;
    }
    CodeParts parts;
    std::string code;
    // The parts split the same code: the word keeps its blank and player prefix, and the amount
    // keeps its leading blank.
    ASSERT_TRUE(b.ComposeCode("AVIF", "0A001D8B", "AVHealth", kCmdSetAV, true, code, &parts));
    EXPECT_EQ(parts.word, "player.setav ");
    EXPECT_EQ(parts.argument, "Health");
    EXPECT_EQ(parts.amount, " 100");
}

TEST(ConsoleCodes, MasksOfTypesAndTypesOfMasks)
{
    ConsoleCodeBuilder b = Built();
    // These are the twelve entries of the built-in table.
    ASSERT_EQ(b.Vocabulary().size(), 12u);
    const std::pair<const char*, std::uint32_t> masks[] = {
        {"ARMO", 0x80F}, {"BOOK", 0xD}, {"SPEL", 0x807}, {"SHOU", 0x807}, {"CONT", 0x8}, {"NPC_", 0x408},
        {"PERK", 0x5}, {"MUSC", 0x5}, {"SKIL", 0x60}, {"AVIF", 0x190}, {"WOOP", 0x3}, {"ACHR", 0x10000200},
        {"STAT", 0}, {"ARM", 0},
    };
    // Each mask is the OR of the slot bits a type has words for; "ARM" matches no list element and
    // STAT no entry, so both give 0.
    for (auto [type, mask] : masks)
        EXPECT_EQ(b.CommandMaskOfType(type), mask) << type;

    std::vector<std::string> types;
    // Unequip alone selects nothing, because TypesForCommands skips that slot.
    EXPECT_EQ(b.TypesForCommands(0x800, types), 0);
    // These are the 17 types of every entry with an add word, in vocabulary order.
    EXPECT_EQ(b.TypesForCommands(0x1, types), 17);
    EXPECT_EQ(types, (std::vector<std::string>{"ARMO", "CLOT", "WEAP", "AMMO", "LIGH", "SLGM", "BOOK", "MISC", "KEYM",
                                               "INGR", "ALCH", "SCRL", "SPEL", "SHOU", "PERK", "MUSC", "WOOP"}));
    EXPECT_EQ(b.TypesForCommands(0, types), 24);  // every type of every entry
    // Only ACHR has prid.
    EXPECT_EQ(b.TypesForCommands(kCmdPrid, types), 1);

    EXPECT_EQ(ConsoleCodeBuilder::PositionInList("BOOK", "SLGM,BOOK,MISC", ','), 2);
    EXPECT_EQ(ConsoleCodeBuilder::PositionInList("BOO", "SLGM,BOOK", ','), 0);
    // Load-order names match case-insensitively, and a missing name gives "--".
    EXPECT_EQ(ConsoleCodeBuilder::LoadOrderIndexOf({{"05", "My Mod.esp"}}, "my mod.ESP"), "05");
    EXPECT_EQ(ConsoleCodeBuilder::LoadOrderIndexOf({{"05", "My Mod.esp"}}, "Other.esp"), "--");
}

// Code texts of generated caches against golden files beside this test (ORV_UPDATE_GOLDEN=1 rewrites them).
class CodeGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The caches are global, so each test starts and ends with them cleared.
        gPluginCaches.clear();
        builder.Construct();
        // Master: one armour and one spell of its own.
        AddCache({"C:\\Game\\Data\\Skyrim.esm", {}, 0x1,
                  {{"ARMO", {Item("ARMO", 0x00012E49, "IronHelmet", "Iron Helmet")}},
                   {"SPEL", {Item("SPEL", 0x00012FCD, "Flames", "Flames")}}}});
        // Mod: overrides of both masters, a new armour (non-playable), a book, a placed actor.
        AddCache({"C:\\Game\\Data\\Mod.esp", {"Skyrim.esm", "Missing.esm"}, 0,
                  {{"ARMO", {Item("ARMO", 0x00012E49, "IronHelmet", "Iron Helmet"),
                             Item("ARMO", 0x01000800, "MissingArmor", "Gone"),
                             Item("ARMO", 0x02000801, "ModArmor", "护甲", 0x4)}},
                   {"BOOK", {Item("BOOK", 0x02000802, "ModBook", "")}},
                   {"CELL", {Rec("CELL", 0x02000900, {}), Rec("ACHR", 0x02000901, {{"EDID", Z("Ref")}})}}}});
        // Second plug-in over the same master.
        AddCache({"C:\\Game\\Data\\Other.esp", {"Skyrim.esm"}, 0,
                  {{"ARMO", {Item("ARMO", 0x00012E49, "IronHelmet", "Iron Helmet"),
                             Item("ARMO", 0x01000D00, "OtherArmor", "Other")}}}});
        // Mod.esp is named through a lower-case path, yet the tests expect its codes, since
        // Missing.esm, one of its masters, is reported as unlisted. NotScanned.esp has no cache
        // and is skipped.
        builder.SetScannedFiles({"C:\\Game\\Data\\Skyrim.esm", "c:\\game\\data\\MOD.esp", "C:\\Game\\Data\\Other.esp",
                                 "C:\\Game\\Data\\NotScanned.esp"});
    }
    void TearDown() override { gPluginCaches.clear(); }

    void ExpectGolden(const std::string& name, const WideText& text)
    {
        // Built text must carry its terminator.
        ASSERT_TRUE(text.IsTerminated());
        std::string utf8 = WideToUtf8(text);
        std::filesystem::path file = testing_support::HostPath(ORV_CODEGEN_GOLDEN) / (name + ".txt");
        // When ORV_UPDATE_GOLDEN is set, the output becomes the new golden file and nothing is
        // compared.
        if (std::getenv("ORV_UPDATE_GOLDEN")) {
            std::ofstream(file, std::ios::binary) << utf8;
            return;
        }
        std::vector<std::uint8_t> golden = testing_support::ReadAll(file);
        EXPECT_EQ(utf8, std::string(golden.begin(), golden.end())) << file;
    }

    ConsoleCodeBuilder builder;
    // Missing.esm is absent from this order, so its codes carry "--", and "mod.esp" differs in
    // case from the file name.
    std::vector<LoadOrderPair> order{{"02", "Other.esp"}, {"01", "mod.esp"}, {"00", "Skyrim.esm"}};
};

TEST_F(CodeGolden, AddForEveryTypeWithPlayer)
{
    std::vector<std::string> unlisted;
    // The options are type list, mask, player, names, exclude and name code page; 65001 is UTF-8.
    ExpectGolden("add-all-player", builder.BuildCodesForType({"", kCmdAdd, true, false, false, 65001}, order, &unlisted));
    // Missing.esm is the only owner whose codes lack a load-order index, and it is listed once.
    EXPECT_EQ(unlisted, (std::vector<std::string>{"Missing.esm"}));
}

TEST_F(CodeGolden, NamesAsComments)
{
    // CONT drops out because it has no add word; the names are decoded through code page 65001.
    ExpectGolden("names", builder.BuildCodesForType({"ARMO|BOOK|CONT", kCmdAdd, false, true, false, 65001}, order));
}

TEST_F(CodeGolden, ExcludeLeavesOutWhatThePlayerCannotUse)
{
    std::string all = WideToUtf8(builder.BuildCodesForType({"ARMO", kCmdAdd, false, false, false, 0}, order));
    std::string some = WideToUtf8(builder.BuildCodesForType({"ARMO", kCmdAdd, false, false, true, 0}, order));
    // ModArmor, FormID 0x02000801 owned by Mod.esp with index "01", carries the non-playable flag
    // 0x4.
    EXPECT_NE(all.find("additem 01000801 1 \r\n"), std::string::npos);
    EXPECT_EQ(some.find("01000801"), std::string::npos);
    // Leaving ModArmor out removes Mod.esp's only own armour, so its header goes too, and the
    // difference is the header plus one line.
    EXPECT_EQ(all.size() - some.size(), std::string("#Mod.esp\r\nadditem 01000801 1 \r\n").size());
}

TEST_F(CodeGolden, DefaultMaskPlacedActorsAndUnlistedPlugins)
{
    // Only Skyrim.esm is in the load order, so the other owners' codes carry "--". Under the
    // default mask, the ACHR in Mod.esp's CELL group gets moveto, its first allowed slot.
    ExpectGolden("default-mask-unlisted", builder.BuildCodesForType({"", 0, false, false, false, 65001}, {{"00", "Skyrim.esm"}}));
}

TEST_F(CodeGolden, ActorValueCodesTakeTheEditorIdBetweenItemCodes)
{
    // Stats.esp has no masters, so every record is its own and gets index "03".
    AddCache({"C:\\Game\\Data\\Stats.esp", {}, 0,
              {{"AVIF", {Rec("AVIF", 0x00000800, {{"EDID", Z("AVHealth")}}), Rec("AVIF", 0x00000801, {{"EDID", Z("AV")}})}},
               {"ARMO", {Item("ARMO", 0x00000802, "StatArmor", "")}},
               {"SKIL", {Rec("SKIL", 0x00000803, {{"EDID", Z("SkillArchery")}})}}}});
    builder.SetScannedFiles({"C:\\Game\\Data\\Stats.esp"});
    // One owner's lines follow group order. The AVIF and SKIL codes take the editor ID less its
    // prefix, "AV" leaves an empty argument, and the armour still gets additem with 1.
    EXPECT_EQ(WideToUtf8(builder.BuildCodesForType({"AVIF|ARMO|SKIL", kCmdAdd | kCmdSetAV | kCmdSetAC, false, false,
                                                    false, 0},
                                                   {{"03", "Stats.esp"}})),
              "#Stats.esp\r\nsetav Health 100 \r\nsetav  100 \r\nadditem 03000802 1 \r\nsetac Archery 100 \r\n");
}

TEST_F(CodeGolden, NothingScannedGivesTheEmptyText)
{
    // With nothing scanned, the result is just the terminator.
    builder.SetScannedFiles({});
    EXPECT_EQ(builder.BuildCodesForType({"", kCmdAdd, true, false, false, 0}, order), WideText(u""));
    builder.SetScannedFiles({"C:\\Game\\Data\\Mod.esp"});
    // Mod.esp holds no PERK group, so nothing is written, not even a header.
    EXPECT_EQ(builder.BuildCodesForType({"PERK", kCmdAdd, true, false, false, 0}, order), WideText(u""));
}

} // namespace
