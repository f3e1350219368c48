/*
 * Checks the code-text helpers that the console-code features rely on: menu captions and
 * destination suffixes under code pages 1252, 936 and 950, bat lines for code files, the extra
 * text for prid, amounts raised in 64 bits, the clipboard batch buffer, the file that owns a
 * FormID, and the piece index that says whether a text may hold a search string. Each Language
 * scope sets the program code page only for the block it lives in. The owner test fills and clears
 * the global plug-in caches itself.
 */
#include "orvane/codegen/CodeText.h"

#include "orvane/browser/CacheFixture_test.h"
#include "orvane/codegen/ConsoleCodeBuilder.h"

#include "core/testing/TestSupport.h"
#include "core/text/CodePage.h"

#include <gtest/gtest.h>

namespace {

using Language = testing_support::ProgramCodePageScope;

TEST(RecordMenuCaptions, LabelCodeAndDestinationByLanguage)
{
    const std::u16string code = u"player.additem 0A001D8B 1";
    {
        Language en(1252);
        // In code page 1252 the add command has an empty caption, so the sum is the code alone.
        // Destinations 0 and 2 get a tab and a bracketed target, while destination 3 names the
        // given file with no tab.
        EXPECT_EQ(CommandMenuLabel(kCmdAdd) + CodeDestinationSuffix(code, 0, u"TXT"), code + u"\t -> [Console]");
        EXPECT_EQ(CodeDestinationSuffix(code, 2, u"TXT"), code + u"\t -> [Batch Code]");
        EXPECT_EQ(CodeDestinationSuffix(code, 3, u"weapons.txt"), code + u" -> [weapons.txt]");
        // Unequip has no caption in this code page.
        EXPECT_EQ(CommandMenuLabel(kCmdUnequip), u"");
    }
    {
        Language zh(936);
        // Under 936 the add command gets a caption ending in " = ", and the destination texts are
        // in that code page's language; the file argument is empty here.
        EXPECT_EQ(CommandMenuLabel(kCmdAdd) + CodeDestinationSuffix(code, 1, u""), u"添加项目 = " + code + u"\t -> 复制到剪辑板");
        EXPECT_EQ(CodeDestinationSuffix(code, 2, u""), code + u"\t -> 默认编辑");
        EXPECT_EQ(CommandMenuLabel(kCmdPrid), u"选中目标对象 = ");
    }
    {
        Language tw(950);
        EXPECT_EQ(CommandMenuLabel(kCmdPrid), u"選中目標對象 = ");
        EXPECT_EQ(CodeDestinationSuffix(code, 0, u""), code + u"\t -> 復制到剪輯板");
    }
}

TEST(CodeFileLines, BatCommandAndPridExtra)
{
    // A .txt file becomes a bat line of its lowercased name. The next case shows that the
    // directory and everything from the first dot are dropped, and that a comment follows after
    // three blanks and a semicolon. Any other extension keeps the whole lowercased name and gets
    // no bat.
    EXPECT_EQ(BatCommandForFile(u"Weapons.txt", u""), u"bat weapons");
    EXPECT_EQ(BatCommandForFile(u"C:\\Game\\My.Set.TXT", u"Armour set"), u"bat my   ;Armour set");
    EXPECT_EQ(BatCommandForFile(u"Readme.ini", u""), u"readme.ini");
    // Each CRLF becomes one CR and a missing final CR is added; a lone LF is kept as it is, and
    // empty input stays empty.
    EXPECT_EQ(PridExtraText(u"a\r\nb\r\n"), u"a\rb\r");
    EXPECT_EQ(PridExtraText(u"a\r\nb"), u"a\rb\r");
    EXPECT_EQ(PridExtraText(u"a\rb\n"), u"a\rb\n\r");
    EXPECT_EQ(PridExtraText(u""), u"");
}

TEST(CodeBoxAmounts, AddIn64BitsOrLeaveTheDigits)
{
    // The amount carries its leading blank, as it does in a code. The sum must fit a signed 64-bit
    // value, so 9223372036854775806 + 1 is the largest that passes and one more gives nullopt.
    // Digits too long to parse, a non-numeric amount such as left, and empty digits also give
    // nullopt.
    EXPECT_EQ(RaisedAmount(u"1", " 1"), u"2");
    EXPECT_EQ(RaisedAmount(u"9", " 10"), u"19");
    EXPECT_EQ(RaisedAmount(u"4294967295", " 1"), u"4294967296");
    EXPECT_EQ(RaisedAmount(u"9223372036854775806", " 1"), u"9223372036854775807");
    EXPECT_EQ(RaisedAmount(u"9223372036854775807", " 1"), std::nullopt);
    EXPECT_EQ(RaisedAmount(u"123456789012345678901234", " 1"), std::nullopt);
    EXPECT_EQ(RaisedAmount(u"3", " left"), std::nullopt);
    EXPECT_EQ(RaisedAmount(u"", " 1"), std::nullopt);
}

TEST(ClipboardBatch, GroupsInOrderFirstMetNewestCodeOnTop)
{
    Language en(1252);
    BatchCodeBuffer b;
    EXPECT_TRUE(b.Empty());
    // Groups keep the order in which their plug-in first appears, with the newest line on top.
    // Only the line added with true gets its name comment, so Helm is not written.
    b.Add("Mod.esp", "player.additem 01000801 1", u"Helm", false);
    b.Add("Other.esp", "player.additem 02000D00 1", u"", false);
    b.Add("Mod.esp", "player.additem 01000802 1", u"剑", true);
    EXPECT_EQ(b.Text(), u"#Mod.esp\r\nplayer.additem 01000802 1   ;剑\r\nplayer.additem 01000801 1\r\n"
                        u"#Other.esp\r\nplayer.additem 02000D00 1\r\n");
    b.Clear();
    EXPECT_EQ(b.Text(), u"");
}

TEST(CodeOwners, TopDigitsNameAMasterElseThePlugin)
{
    using namespace cache_fixture;
    gPluginCaches.clear();
    std::vector<std::string> masters;
    for (int i = 0; i < 11; ++i)
        masters.push_back("M" + std::to_string(i) + ".esm");
    // Big.esp has eleven masters, so top byte 0x0A (10) picks the last master, and 0x0B, one past
    // them, falls to the plug-in itself. Cache 2 does not exist and gives the empty name.
    AddCache({"C:\\Data\\Big.esp", masters, 0, {}});
    EXPECT_EQ(OwningFileOfFormId("0A001D8B", 1), "M10.esm");  // the eleventh master
    EXPECT_EQ(OwningFileOfFormId("00001D8B", 1), "M0.esm");
    EXPECT_EQ(OwningFileOfFormId("0B001D8B", 1), "Big.esp");
    EXPECT_EQ(OwningFileOfFormId("0B001D8B", 2), "");
    gPluginCaches.clear();
}


TEST(TextPieces, ANoIsSureAndNewTextAddsThePiecesItMakesWithItsNeighbours)
{
    std::u16string text = u"#Mod.esp\rplayer.additem 05000800 1\r";
    TextPieceIndex index;
    EXPECT_TRUE(index.MayHold(u"additem 05000801"));  // nothing indexed: only a search can tell
    // Indexing length 16 sets the reach to one less, 15: the overlap a new text must be checked
    // with on each side.
    index.AddLength(16, text);
    EXPECT_TRUE(index.Indexes(16));
    EXPECT_EQ(index.Reach(), 15u);
    EXPECT_TRUE(index.MayHold(u"additem 05000800"));
    // A no is certain: no 16-unit piece of the text equals this string.
    EXPECT_FALSE(index.MayHold(u"additem 05000801"));
    EXPECT_TRUE(index.MayHold(u"additem 0500080"));  // another length: not known
    // A code inserted after the header line; the piece across its start is noted too.
    const std::u16string code = u"additem 05000801 1\r";
    const std::size_t at = 9;
    text.insert(at, code);
    // The view runs from the text start through the inserted code and one reach beyond it, so
    // pieces that cross either end of the insertion are noted.
    index.Add(std::u16string_view(text).substr(0, at + code.size() + index.Reach()));  // the start is nearer than the reach
    EXPECT_TRUE(index.MayHold(u"additem 05000801"));
    EXPECT_TRUE(index.MayHold(text.substr(at - 3, 16)));
    index.Clear();
    EXPECT_FALSE(index.Indexes(16));
}

// Whatever is inserted where, every piece of an indexed length that the text holds is a "maybe".
TEST(TextPieces, NeverSayNoToAPieceTheTextHolds)
{
    // A fixed-seed linear congruential generator makes every run the same, and the letters come
    // only from a, b and c.
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto randomText = [&](std::size_t n) {
        std::u16string t;
        for (std::size_t i = 0; i < n; ++i)
            t += char16_t(u'a' + next(3));
        return t;
    };
    std::u16string text = randomText(40);
    TextPieceIndex index;
    index.AddLength(3, text);
    index.AddLength(6, text);
    for (int step = 0; step < 200; ++step) {
        const std::size_t at = next(std::uint32_t(text.size() + 1));
        const std::u16string piece = randomText(1 + next(5));
        text.insert(at, piece);
        // The window starts one reach before the insertion (clamped at 0) and ends one reach after
        // it, the smallest span that holds every new piece; substr clamps a count that runs past
        // the end.
        const std::size_t from = at >= index.Reach() ? at - index.Reach() : 0;
        index.Add(std::u16string_view(text).substr(from, at - from + piece.size() + index.Reach()));
        if (step == 100)
            index.AddLength(4, text);
        for (std::size_t length : {3u, 4u, 6u}) {
            // An unindexed length answers maybe to everything, so it is skipped.
            if (!index.Indexes(length))
                continue;
            for (std::size_t i = 0; i + length <= text.size(); ++i) {
                ASSERT_TRUE(index.MayHold(std::u16string_view(text).substr(i, length))) << step << " " << i;
            }
        }
    }
    // The text holds only a, b and c, so this six-unit piece must get a sure no.
    EXPECT_FALSE(index.MayHold(u"dddddd"));
}

} // namespace
