/*
 * Checks each model function against fixed inputs. Also checks that opening every folder of an
 * EntryTreeLevels depth first gives the same items, in the same order, as BuildEntryTreeModel over
 * the same names decoded with DecodeEntryName. Small helpers render both tree forms as indented
 * lines tagged with entry numbers, so they compare as string lists.
 */
#include "Ba2BrowserModel.h"
#include "Ba2BrowserText.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::u16string> Args(std::u16string_view line)
{
    std::vector<WideText> out;
    // Builds bare arguments, so comparing their Str() texts checks only the splitting.
    SplitCommandLine(WideText(line, true), out, true);
    std::vector<std::u16string> texts;
    for (const auto& a : out)
        texts.push_back(a.Str());
    return texts;
}

TEST(SplitCommandLine, QuotesKeepBlanksAndEmptyArgumentsAreDropped)
{
    using V = std::vector<std::u16string>;
    EXPECT_EQ(Args(u"k.exe \"C:\\My Games\\a.ba2\" \"Textures\\x.dds\""),
              (V{u"k.exe", u"C:\\My Games\\a.ba2", u"Textures\\x.dds"}));
    // Without quotes, the blank inside the path splits it into two arguments.
    EXPECT_EQ(Args(u"k.exe C:\\My Games\\a.ba2"), (V{u"k.exe", u"C:\\My", u"Games\\a.ba2"}));
    // The quoted empty argument and the doubled blanks add nothing.
    EXPECT_EQ(Args(u"k.exe   \"\"  a  "), (V{u"k.exe", u"a"}));
    EXPECT_EQ(Args(u""), V{});
    EXPECT_EQ(Args(u"\"中文 路径\\档案.ba2\""), (V{u"中文 路径\\档案.ba2"}));
    // A NUL ends the text.
    EXPECT_EQ(Args(std::u16string_view(u"a b\0c d", 7)), (V{u"a", u"b"}));
}

TEST(SplitCommandLine, ArgumentsAreTerminatedUnlessBare)
{
    std::vector<WideText> out;
    // Not bare: the quoted "b c" must come back terminated.
    EXPECT_EQ(SplitCommandLine(W(u"a \"b c\""), out, false), 2);
    EXPECT_EQ(out[1], W(u"b c"));
    EXPECT_TRUE(out[1].IsTerminated());
}

TEST(DecodeEntryName, Utf8WhenValidElseTheAnsiCodePage)
{
    EXPECT_EQ(DecodeEntryName("textures\\\xE4\xB8\xAD\xE6\x96\x87.dds"), u"textures\\中文.dds");
    EXPECT_EQ(DecodeEntryName("plain\\a.nif"), u"plain\\a.nif");
    // 0xE9 alone is no UTF-8: read in the ANSI code page (Latin-1 on the host, 1252 under wine).
    EXPECT_EQ(DecodeEntryName("caf\xE9.txt"), u"café.txt");
    // An overlong form with lead C0, an encoded surrogate, a truncated three-byte form and a lead
    // past F4. Each is rejected at a different check.
    for (std::string_view bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE4\xB8", "\xF5\x80\x80\x80"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad.size();
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
}

TEST(EntryCellText, HeadTypeAndSizeFromTheRecordHead)
{
    std::vector<std::uint8_t> head(24, 0);
    head[0] = 0x0A, head[1] = 0x1B, head[2] = 0x2C, head[3] = 0x3D;
    head[16] = 0x00, head[17] = 0x08;  // height 2048
    head[18] = 0x00, head[19] = 0x04;  // width 1024
    head[21] = 71;                     // DXGI format
    EXPECT_EQ(EntryCellText(head, true, 7, kColumnHead), u"0A1B2C3D");
    EXPECT_EQ(EntryCellText(head, true, 7, kColumnType), u"71");
    EXPECT_EQ(EntryCellText(head, true, 7, kColumnSize), u"2048*1024");
    EXPECT_EQ(EntryCellText(head, true, 7, kColumnIndex), u"7");
    // Column 5 is kColumnCount, which no case handles.
    EXPECT_EQ(EntryCellText(head, true, 7, 5), std::nullopt);
    // Sixteen bytes, too few for the DX10 fields. With dx10 false, Type and Size give nothing
    // whatever the length.
    const std::vector<std::uint8_t> general(head.begin(), head.begin() + 16);
    EXPECT_EQ(EntryCellText(general, false, 1, kColumnHead), u"0A1B2C3D");
    EXPECT_EQ(EntryCellText(general, false, 1, kColumnType), std::nullopt);
    EXPECT_EQ(EntryCellText(general, false, 1, kColumnSize), std::nullopt);
}

std::vector<std::u16string> TreeLines(const std::vector<std::u16string>& names)
{
    std::vector<std::u16string> lines;
    const auto nodes = BuildEntryTreeModel(names);
    for (const auto& n : nodes) {
        std::u16string depth;
        for (auto p = n.parent; p >= 0; p = nodes[std::size_t(p)].parent)
            depth += u"  ";
        // A single digit character, so entry numbers here stay under ten.
        lines.push_back(depth + n.text + (n.entry ? u" #" + std::u16string(1, char16_t(u'0' + n.entry)) : u""));
    }
    return lines;
}

TEST(BuildEntryTreeModel, FoldersFirstInFirstSeenOrderCaseMerged)
{
    using V = std::vector<std::u16string>;
    // Insertion order: every folder, then the files; a parent always before its children.
    EXPECT_EQ(TreeLines({u"top.txt", u"a\\b\\x.dds", u"A\\B\\y.dds", u"a\\c\\z.nif", u"d/e.txt"}),
              (V{u"a", u"  b", u"  c", u"d", u"top.txt #1", u"    x.dds #2", u"    y.dds #3", u"    z.nif #4",
                 u"  e.txt #5"}));
    EXPECT_EQ(TreeLines({u"Textures\\x.dds", u"textures\\Sub\\y.dds"}),
              (V{u"Textures", u"  Sub", u"  x.dds #1", u"    y.dds #2"}));
    EXPECT_TRUE(TreeLines({u""}).empty());
}

std::u16string ItemLine(const std::u16string& indent, const std::u16string& text, std::int32_t entry)
{
    const std::string number = std::to_string(entry);
    return indent + text + (entry ? u" #" + std::u16string(number.begin(), number.end()) : u"");
}

// Every item depth first, a folder's items in their order, with " #n" for entry n.
void TreeModelLines(const std::vector<EntryTreeNode>& nodes, std::int32_t parent, const std::u16string& indent,
                    std::vector<std::u16string>& out)
{
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        if (nodes[n].parent != parent)
            continue;
        out.push_back(ItemLine(indent, nodes[n].text, nodes[n].entry));
        if (nodes[n].entry == 0)
            TreeModelLines(nodes, std::int32_t(n), indent + u"  ", out);
    }
}

void LevelLines(EntryTreeLevels& levels, std::int32_t folder, const std::u16string& indent,
                std::vector<std::u16string>& out)
{
    // Each folder's items are fetched only when the walk reaches it, as a view would on opening
    // it.
    for (const EntryTreeItem& item : levels.Items(folder)) {
        out.push_back(ItemLine(indent, item.text, item.entry));
        if (item.entry == 0)
            LevelLines(levels, item.folder, indent + u"  ", out);
    }
}

TEST(EntryTreeLevels, OpeningEveryFolderGivesTheWholeTreeInItsOrder)
{
    // Names as stored: case-merged folders spelled as first met, both separators, empty
    // parts, a name ending in a separator, UTF-8 and bytes that are not UTF-8.
    std::vector<std::vector<std::string>> cases = {
        {"top.txt", "a\\b\\x.dds", "A\\B\\y.dds", "a\\c\\z.nif", "d/e.txt"},
        {"Textures\\x.dds", "textures\\Sub\\y.dds", "TEXTURES/sub/z.dds", "other\\q.txt", "textures\\w.dds"},
        {"a\\\\b.txt", "\\x.txt", "a\\", "b\\c\\", "", "a//c.txt", "a\\\\\\d.txt"},
        {"\xE4\xB8\xAD\xE6\x96\x87\\\xE5\x90\x8D.txt", "\xE4\xB8\xAD\xE6\x96\x87\\b.txt", "\xC4\xE3\\a.txt",
         "\xC4\xE3\\b.txt", "x\xFF\\y.txt"},
        {"Root\\x\\1.nif", "", "root\\X\\2.nif", "ROOT\\x\\3.nif", "root\\y\\z\\4.nif"},
        {"s0\\g1\\p1.nif", "s1\\g0\\p2.nif", "s0\\g0\\p3.nif", "S1\\G0\\p4.nif", "s0\\G1\\p5.nif", "p6.nif"},
    };
    // More folders under one parent than are tried in turn, taking turns and in two cases.
    std::vector<std::string> many;
    // Forty folders named f0 to f39, spelled "f" for i 0-39 and 80-119 and "F" for i 40-79. That
    // passes the 16 folders scanned in turn, so lookups go through the folded map and must merge
    // the case.
    for (int i = 0; i < 120; ++i)
        many.push_back(((i / 40) % 2 ? "F" : "f") + std::to_string(i % 40) + "\\e" + std::to_string(i) + ".txt");
    cases.push_back(many);
    for (const auto& stored : cases) {
        std::vector<std::u16string> names;
        for (const std::string& s : stored)
            names.push_back(DecodeEntryName(s));
        std::vector<std::u16string> expected, got;
        TreeModelLines(BuildEntryTreeModel(names), -1, u"", expected);
        EntryTreeLevels levels(std::int32_t(stored.size()),
                               [&](std::int32_t k) { return std::string_view(stored[std::size_t(k - 1)]); });
        LevelLines(levels, EntryTreeLevels::kTopLevel, u"", got);
        EXPECT_EQ(got, expected) << stored[0];
    }
}

TEST(EntryTreeLevels, TheTopLevelAloneHoldsOnlyItsOwnItems)
{
    const std::vector<std::string> stored = {"a\\b\\x.dds", "c.txt", "a\\y.dds"};
    EntryTreeLevels levels(3, [&](std::int32_t k) { return std::string_view(stored[std::size_t(k - 1)]); });
    const auto top = levels.Items(EntryTreeLevels::kTopLevel);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].text, u"a");
    EXPECT_EQ(top[0].entry, 0);
    EXPECT_EQ(top[1].text, u"c.txt");
    EXPECT_EQ(top[1].entry, 2);
    const auto a = levels.Items(top[0].folder);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].text, u"b");
    EXPECT_EQ(a[1].text, u"y.dds");
    EXPECT_EQ(a[1].entry, 3);
    // There are only two folders, a and a\b, so folder 99 gives nothing.
    EXPECT_TRUE(levels.Items(99).empty());
}

TEST(GetUiText, TextsByLanguageAndEmptyForUnknownIds)
{
    // The language is a global, so it is restored at the end to keep other tests unaffected.
    const int saved = gBa2BrowserLanguage;
    gBa2BrowserLanguage = kLanguageSimplified;
    EXPECT_EQ(GetUiText(1000), W(u"打开"));
    EXPECT_EQ(GetUiText(1091), W(u"Language"));
    gBa2BrowserLanguage = kLanguageEnglish;
    EXPECT_EQ(GetUiText(3003), W(u"Size"));
    EXPECT_EQ(GetUiText(4242), W(u""));
    // An unknown id still yields a terminated empty text.
    EXPECT_TRUE(GetUiText(4242).IsTerminated());
    EXPECT_EQ(LanguageOfCodePage(936), kLanguageSimplified);
    EXPECT_EQ(LanguageOfCodePage(950), kLanguageTraditional);
    EXPECT_EQ(LanguageOfCodePage(1252), kLanguageEnglish);
    gBa2BrowserLanguage = saved;
}

} // namespace
