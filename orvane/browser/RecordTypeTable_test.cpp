/*
 * Tests for the vocabulary tables: their sizes and ordering, chosen rows, insert-command texts
 * under each code page, body-slot masks, biped slot texts and display names. SetUp runs all three
 * builds before every test. A build adds its rows only once, so the sizes stay the same whatever
 * order the tests run in. Each UiLanguage scope sets the program code page for its block only, and
 * that code page picks the language of the texts.
 */
#include "orvane/browser/RecordTypeTable.h"

#include "core/testing/TestSupport.h"
#include "core/text/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using UiLanguage = testing_support::ProgramCodePageScope;

// Every test starts from fully built tables, so no test depends on another having run first.
class VocabularyTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildRecordTypeTable();
        BuildInsertCommandTable();
        BuildBodySlotTables();
    }
};

// Exact, case-sensitive match of the signature against any row.
bool Holds(const std::vector<RecordTypeRow>& rows, std::string_view sig)
{
    return std::any_of(rows.begin(), rows.end(), [&](const RecordTypeRow& r) { return r.signature == sig; });
}

TEST_F(VocabularyTables, HoldTheirRowsOnceInTableOrder)
{
    // This calls the build a second time on purpose, so the size checks below also prove that
    // repeating a build adds nothing.
    BuildRecordTypeTable();  // a second build adds nothing
    ASSERT_EQ(RecordTypeTable.size(), 144u);
    // The filter list holds six fewer rows than the full table. The six signatures checked in the
    // loop below are those six.
    EXPECT_EQ(FilterRecordTypes.size(), 138u);
    std::set<std::string> unique;
    for (const auto& r : RecordTypeTable) {
        unique.insert(r.signature);
        EXPECT_FALSE(r.chinese.empty()) << r.signature;
        EXPECT_FALSE(r.english.empty()) << r.signature;
    }
    // 144 distinct signatures in 144 rows, so a lookup by signature finds at most one row.
    EXPECT_EQ(unique.size(), 144u);
    for (const char* left : {"WTHR", "INFO", "CELL", "ACHR", "WRLD", "DOBJ"}) {
        EXPECT_TRUE(Holds(RecordTypeTable, left));
        EXPECT_FALSE(Holds(FilterRecordTypes, left)) << left;
    }
    EXPECT_TRUE(Holds(FilterRecordTypes, "DIAL"));

    struct Row { std::size_t pos; const char* sig; int category; std::u16string_view chinese, english; };
    const Row rows[] = {
        {1, "ARMO", 1, u"护甲", u"Armor"},       {8, "BOOK", 2, u"书籍", u"Books"},
        {13, "COBJ", 0, u"锻造建造", u"ConsTructible Object"}, {30, "NPC_", 4, u"角色模版", u"Actor - NPC"},
        {32, "TACT", 4, u"说话物体", u"Talking Activatov"},   {110, "CONT", 5, u"容器", u"Container"},
        {123, "RADS", 5, u"轮", u"Rad"},         {130, "ECZN", 0, u"触发区", u" Encounter Zone "},
        {142, "ACHR", 0, u"演员", u"Actor - Cell"}, {144, "DOBJ", 0, u"默认对象", u"Default Object"},
    };
    for (const Row& r : rows) {
        // Positions in the cases count from 1, so the row sits at pos - 1.
        const RecordTypeRow& got = RecordTypeTable[r.pos - 1];
        EXPECT_EQ(got.signature, r.sig);
        EXPECT_EQ(got.category, r.category) << r.sig;
        EXPECT_EQ(got.chinese, r.chinese) << r.sig;
        EXPECT_EQ(got.english, r.english) << r.sig;
    }
}

TEST_F(VocabularyTables, InsertCommandTextsByKindAndLanguage)
{
    ASSERT_EQ(InsertCommandTable.size(), 16u);
    {
        UiLanguage zh(936);
        // Under code page 936, kind 1 joins the command, a run of TABs and the simplified
        // description. Kind 2 puts "   ;" before that description.
        EXPECT_EQ(InsertCommandText(6, 1), u"SetnpcWeight 100" + std::u16string(14, u'\t') + u"体重最大");
        EXPECT_EQ(InsertCommandText(6, 2), u"SetnpcWeight 100   ;体重最大");
        // 16 bytes in GBK, full-width brackets included: six TABs.
        EXPECT_EQ(InsertCommandText(15, 1), u"MountActor #" + std::u16string(6, u'\t') + u"（# = 马ID）骑马");
        EXPECT_EQ(InsertCommandMenuCaption(), u"插入指令 (Target)");
    }
    {
        UiLanguage tw(950);
        // Under code page 950 the traditional description is used. Here "kill" gets 18 TABs.
        EXPECT_EQ(InsertCommandText(9, 1), u"kill" + std::u16string(18, u'\t') + u"殺死");
        EXPECT_EQ(InsertCommandText(4, 2), u"UnequipItemSlot 32   ;脫掉身體部位");
    }
    {
        UiLanguage en(1252);
        // Under code page 1252 no description is added, so kind 1 is the bare command. Kind 2
        // still ends with "   ;".
        EXPECT_EQ(InsertCommandText(6, 1), u"SetnpcWeight 100");
        EXPECT_EQ(InsertCommandText(6, 2), u"SetnpcWeight 100   ;");
        EXPECT_EQ(InsertCommandText(1, 0), u"MoveTo Player");
        EXPECT_EQ(InsertCommandMenuCaption(), u"Insert Command (Target)");
    }
    // Numbers outside 1..16 give an empty text.
    EXPECT_EQ(InsertCommandText(17, 0), u"");
    EXPECT_EQ(InsertCommandText(0, 0), u"");
}

TEST_F(VocabularyTables, BodySlotFamiliesHaveOneBitPerRow)
{
    // Three families in the order T5, F3N, T4, with 32, 20 and 16 rows. Row k carries mask bit k.
    ASSERT_EQ(BodySlotTable.size(), 3u);
    const std::pair<const char*, std::size_t> sizes[] = {{"T5", 32}, {"F3N", 20}, {"T4", 16}};
    for (std::size_t f = 0; f < 3; ++f) {
        EXPECT_EQ(BodySlotTable[f].name, sizes[f].first);
        ASSERT_EQ(BodySlotTable[f].rows.size(), sizes[f].second);
        for (std::size_t k = 0; k < sizes[f].second; ++k) {
            EXPECT_EQ(BodySlotTable[f].rows[k].mask, 1u << k);
            EXPECT_FALSE(BodySlotTable[f].rows[k].traditional.empty());
        }
    }
    EXPECT_EQ(BodySlotTable[0].rows.front().slot, 30);
    // T5 numbering runs from 30, so its 32nd and last row is 30 + 31 = 61.
    EXPECT_EQ(BodySlotTable[0].rows.back().slot, 61);
}

TEST_F(VocabularyTables, BipedSlotsNameTheRowsOfTheGameFamily)
{
    struct Case { std::uint32_t flags; std::int32_t game; std::uint32_t codePage; std::u16string_view text; };
    // Each flag bit names one row: 0x5 is bits 0 and 2, which give slots 30 and 32 under game 4.
    // 0x4000 is bit 14, so slot 44. Zero flags, or game code 0, give an empty text.
    const Case cases[] = {
        {0x5, 4, 1252, u"30.HEAD|32.BODY"},
        {0x5, 1, 1252, u"Head|UpperBody"},
        {0xC, 4, 1252, u"32.BODY|33.Hands"},
        {0xC, 5, 936, u"32.身体|33.手部"},
        {0x18, 2, 1252, u"LeftHand|RightHand"},
        {0x6000, 3, 950, u"耳環|面具"},
        {0x80000000u, 4, 1252, u"61.FX01"},
        {0x4000, 4, 1252, u"44.Unnamed"},
        {0, 4, 1252, u""},
        {0x5, 0, 1252, u""},
    };
    for (const Case& c : cases) {
        // Each case sets its own code page, which picks the language of the slot names.
        UiLanguage lang(c.codePage);
        EXPECT_EQ(BipedSlotsText(c.flags, c.game), c.text) << std::hex << c.flags << " game " << c.game;
    }
}

TEST_F(VocabularyTables, DisplayNamesFollowTheUiLanguage)
{
    {
        UiLanguage zh(936);
        EXPECT_EQ(RecordTypeDisplayName("BOOK"), u"书籍");
        EXPECT_EQ(RecordTypeDisplayName("BOOK", 2), u"Books");
        EXPECT_EQ(RecordTypeDisplayName("ZZZZ"), u"ZZZZ");
    }
    {
        UiLanguage tw(950);
        // Under code page 950 the default display name is the English one. An explicit language of
        // 1 still gives the Chinese name.
        EXPECT_EQ(RecordTypeDisplayName("BOOK"), u"Books");
        EXPECT_EQ(RecordTypeDisplayName("BOOK", 1), u"书籍");
    }
}

} // namespace
