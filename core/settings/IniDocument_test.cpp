/*
 * Tests IniDocument on byte buffers built from string literals: how lines, headers, line ends,
 * marks and NULs are parsed, how values are read and changed in place, and what is written back.
 * The tests that use gSettings parse empty bytes at their end, because gSettings is one document
 * shared by the whole test program.
 */
#include "IniDocument.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::Bytes;

// The output bytes as a string, so whole saved files can be compared as text.
std::string Text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

IniDocument Parsed(std::string_view text)
{
    IniDocument d;
    d.Parse(Bytes(text));
    return d;
}

TEST(IniParse, HeaderFirstGivesEmptyNamelessSectionAndSavesWithMark)
{
    struct Case { std::string_view file, saved; };
    // A file without the mark is saved with it; a file whose last line has no line end gets one on
    // save.
    for (const Case& c : {Case{"[System]\r\nCodePage=936\r\n", "\xEF\xBB\xBF[System]\r\nCodePage=936\r\n"},
                          Case{"\xEF\xBB\xBF[System]\r\nCodePage=936", "\xEF\xBB\xBF[System]\r\nCodePage=936\r\n"}}) {
        IniDocument d = Parsed(c.file);
        // Two sections, because a header first still leaves the empty nameless section before it.
        ASSERT_EQ(d.SectionCount(), 2);
        EXPECT_EQ(d.SectionName(1), "");
        EXPECT_EQ(d.SectionLineCount(1), 0);
        EXPECT_EQ(d.GetValue("System", "CodePage", "x"), "936");
        EXPECT_EQ(Text(d.ToBytes(false)), c.saved);
    }
    // A new file (none on disk) gets the mark and CR LF.
    IniDocument fresh = Parsed("");
    fresh.SetValue("System", "CodePage", "936");
    EXPECT_EQ(Text(fresh.ToBytes(false)), "\xEF\xBB\xBF[System]\r\nCodePage=936\r\n");
}

TEST(IniParse, LinesSurviveVerbatimBlankLinesDrop)
{
    IniDocument d = Parsed("top line\r\n\r\n[A]\r\n; comment\r\nno equals\r\n  k = v\r\n\r\n[B]\r\nx=1\r\n");
    // Blank lines are gone, while "  k = v" is kept exactly as written and is still found by the
    // key "k".
    EXPECT_EQ(Text(d.ToBytes(true)), "top line\r\n[A]\r\n; comment\r\nno equals\r\n  k = v\r\n[B]\r\nx=1\r\n");
    EXPECT_EQ(d.GetValue("A", "k", "def"), "v");
}

TEST(IniValues, BlanksAroundKeysAndValuesAreNoPartOfThem)
{
    // As people write the file by hand: each line read, then changed, then written back.
    struct Case {
        std::string_view line, key, value, changed;
    };
    const Case cases[] = {
        {"Games = 1", "Games", "1", "Games = 0"},
        {"\tGames\t=\t1\t", "Games", "1", "\tGames\t=\t0"},
        {"  1 = Z:\\Games\\Skyrim\\  ", "1", "Z:\\Games\\Skyrim\\", "  1 = 0"},
        {"Games =", "Games", "", "Games =0"},
        {"Games= two words ", "Games", "two words", "Games= 0"},
        {"a=b = c", "a=b", "c", "a=b = 0"},  // a key holding "=" (a file name) finds its line
        {" = lone", "", "lone", " = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        IniDocument d = Parsed("[Options]\r\n; before\r\n" + std::string(c.line) + "\r\nEasyMode=1\r\n");
        // The empty value in the "Games =" case reads as the default.
        EXPECT_EQ(d.GetValue("Options", c.key, "dflt"), c.value.empty() ? "dflt" : c.value);
        EXPECT_EQ(d.HasKey("Options", c.key), 1);
        d.SetValue("Options", c.key, "0");
        // One line of the key, where it was; the others as they were.
        EXPECT_EQ(Text(d.ToBytes(true)), "[Options]\r\n; before\r\n" + std::string(c.changed) + "\r\nEasyMode=1\r\n");
    }
    // A key given with blanks is the same key; a longer key or a blank inside it is not.
    IniDocument d = Parsed("[S]\r\nGames = 1\r\nGamesX = 2\r\nGa mes = 3\r\n");
    EXPECT_EQ(d.GetValue("S", " Games ", ""), "1");
    EXPECT_EQ(d.GetValue("S", "Ga", "dflt"), "dflt");
    EXPECT_EQ(d.GetValue("S", "Ga mes", ""), "3");
    // Section 2 is S, because the nameless section comes first; GamesX is found because "=" must
    // follow the key.
    EXPECT_EQ(d.GetIntAt(2, "GamesX", 7), 2);
    EXPECT_EQ(d.DeleteKey("S", "Games"), 1);
    EXPECT_EQ(d.SectionLine(2, 1), "GamesX = 2");
}

TEST(IniValues, SplittingALineGivesKeyValueAndWhereTheValueStarts)
{
    struct Case {
        std::string_view line;
        bool keyLine;
        std::string_view key, value;
        std::size_t valueAt;
    };
    const Case cases[] = {
        {"k=v", true, "k", "v", 2},
        {" k = a,b, ", true, "k", "a,b,", 5},
        {"k =  ", true, "k", "", 5},
        {"a=b=c", true, "a", "b=c", 2},
        {"; no equals", false, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto split = SplitIniKeyLine(c.line);
        ASSERT_EQ(split.has_value(), c.keyLine);
        if (!split)
            continue;
        EXPECT_EQ(split->key, c.key);
        EXPECT_EQ(split->value, c.value);
        EXPECT_EQ(split->valueAt, c.valueAt);
    }
}

TEST(IniParse, HeaderShapes)
{
    // The sections are the nameless one, " a b " and the one from "[]"; " [C]" and "[D] " are
    // lines of " a b ".
    IniDocument d = Parsed("[ a b ]\r\n [C]\r\n[D] \r\n[]\r\nk=v\r\n");
    ASSERT_EQ(d.SectionCount(), 3);
    EXPECT_EQ(d.SectionName(2), " a b ");
    EXPECT_EQ(d.SectionLine(2, 1), " [C]");
    EXPECT_EQ(d.SectionLine(2, 2), "[D] ");
    EXPECT_EQ(d.SectionName(3), "");
    EXPECT_EQ(d.SectionLine(3, 1), "k=v");
}

TEST(IniParse, EveryLineEndIsReadAndTheFilesOwnIsWrittenBack)
{
    // A file a user wrote on another system: keys seen, one section each after a change,
    // its line ends kept.
    for (std::string_view end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : end == "\r" ? "CR" : "CRLF");
        auto lines = [&](std::initializer_list<std::string_view> ls) {
            std::string t;
            for (auto l : ls)
                t += std::string(l) + std::string(end);
            return t;
        };
        // The empty line is dropped; the three sections are the nameless one holding "; mine",
        // Options and Window.
        IniDocument d = Parsed(lines({"; mine", "[Options]", "Game=Skyrim", "", "[Window]", "Site=1,2"}));
        ASSERT_EQ(d.SectionCount(), 3);
        EXPECT_EQ(d.GetValue("Options", "Game", ""), "Skyrim");
        EXPECT_EQ(d.GetValue("Window", "Site", ""), "1,2");
        d.SetValue("Options", "Game", "Fallout4");
        // Lang is appended at the end of Options, before the Window header, not at the end of the
        // file.
        d.SetValue("Options", "Lang", "1");
        d.SetValue("Window", "Site", "3,4");
        EXPECT_EQ(Text(d.ToBytes(false)),
                  "\xEF\xBB\xBF" + lines({"; mine", "[Options]", "Game=Fallout4", "Lang=1", "[Window]", "Site=3,4"}));
        EXPECT_EQ(d.FindSection("Options"), 2);
        // Parsed again, the saved file still has three sections, so no section was split or added.
        EXPECT_EQ(Parsed(Text(d.ToBytes(false))).SectionCount(), 3);
    }
}

TEST(IniParse, MixedLineEndsAllSplitAndTheFirstOneIsWritten)
{
    // The first break is a lone LF, so every line is written back with LF; the final "\n\r\n" is
    // one break and then an empty line, which is dropped.
    IniDocument d = Parsed("\xEF\xBB\xBF[A]\na=1\r\nb=2\rc=3\n\r\n");
    EXPECT_EQ(d.GetValue("A", "a", ""), "1");
    EXPECT_EQ(d.GetValue("A", "b", ""), "2");
    EXPECT_EQ(d.GetValue("A", "c", ""), "3");
    EXPECT_EQ(Text(d.ToBytes(false)), "\xEF\xBB\xBF[A]\na=1\nb=2\nc=3\n");
}

TEST(IniParse, NulEndsALineEarlyAndEmptyFilesGiveNoSections)
{
    IniDocument d;
    // The NUL cuts "z" from the line.
    d.Parse(std::vector<std::uint8_t>{'k', '=', 'v', 0, 'z', '\r', '\n'});
    EXPECT_EQ(d.SectionLine(1, 1), "k=v");
    EXPECT_EQ(Parsed("").SectionCount(), 0);
    EXPECT_EQ(Parsed("\xEF\xBB\xBF").SectionCount(), 0);
    // Only the mark: no sections, and the save writes back nothing but the mark.
    EXPECT_EQ(Text(Parsed("\xEF\xBB\xBF").ToBytes(false)), "\xEF\xBB\xBF");
}

TEST(IniValues, FirstSectionFirstKeyExactCase)
{
    IniDocument d = Parsed("[S]\r\nk=1\r\nk=2\r\nempty=\r\nblank= \r\n[S]\r\nk=3\r\nj=4\r\n");
    EXPECT_EQ(d.GetValue("S", "k", ""), "1");
    EXPECT_EQ(d.GetValue("S", "j", "dflt"), "dflt");
    EXPECT_EQ(d.GetValue("s", "k", "dflt"), "dflt");
    EXPECT_EQ(d.GetValue("S", "K", "dflt"), "dflt");
    EXPECT_EQ(d.GetValue("S", "empty", "dflt"), "dflt");
    EXPECT_EQ(d.GetValue("S", "blank", "dflt"), "dflt");  // only blanks: empty
    // Only the first k of the first S changes; "new" goes to the end of that section and T becomes
    // a new section at the end.
    d.SetValue("S", "k", "9");
    d.SetValue("S", "new", "n");
    d.SetValue("T", "t", "x");
    EXPECT_EQ(Text(d.ToBytes(true)),
              "[S]\r\nk=9\r\nk=2\r\nempty=\r\nblank= \r\nnew=n\r\n[S]\r\nk=3\r\nj=4\r\n[T]\r\nt=x\r\n");
    EXPECT_EQ(d.HasKey("S", "new"), 1);
    EXPECT_EQ(d.DeleteKey("S", "new"), 1);
    EXPECT_EQ(d.DeleteKey("S", "new"), 0);
    EXPECT_EQ(d.DeleteKey("Z", "k"), 0);
}

TEST(IniValues, IntegersAndUtf8)
{
    IniDocument d = Parsed("[N]\r\nhex=0x1F\r\nneg=-5\r\nword=abc\r\nempty=\r\nmix=12ab\r\nutf=\xE4\xB8\xAD\r\n");
    EXPECT_EQ(d.GetIntAt(2, "hex", 7), 31);
    EXPECT_EQ(d.GetIntAt(2, "neg", 7), -5);
    // "abc" is present, so it parses to 0 rather than giving the default 7.
    EXPECT_EQ(d.GetIntAt(2, "word", 7), 0);
    EXPECT_EQ(d.GetIntAt(2, "empty", 7), 7);
    EXPECT_EQ(d.GetIntAt(2, "mix", 7), 12);
    // Section 9 does not exist, so the default is returned.
    EXPECT_EQ(d.GetIntAt(9, "hex", 7), 7);
    EXPECT_EQ(d.GetUtf8ValueAt(2, "utf", W(u"d")), WideText(u"\u4E2D", true));
    EXPECT_EQ(d.GetUtf8ValueAt(2, "none", W(u"d")), W(u"d"));
    EXPECT_EQ(ParseIntText("0xFFFFFFFF"), -1);
    EXPECT_EQ(ParseIntText(""), 0);
}

TEST(IniSections, IndexedAccessIsBoundedAndCopies)
{
    IniDocument d = Parsed("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");  // sections: nameless, A, B
    IniSection a = d.Section(2);
    a.AddLine("z=3");
    EXPECT_EQ(d.SectionLineCount(2), 1);  // Section hands out a copy
    d.SetSection(2, a);
    EXPECT_EQ(d.SectionLine(2, 2), "z=3");
    // The result is the index 2 of the replaced line.
    EXPECT_EQ(d.ReplaceSectionLineText(2, "z=3", "z=4"), 2);
    EXPECT_EQ(d.ReplaceSectionLine(2, 5, "q"), 0);
    EXPECT_EQ(d.DeleteSection(0), 0);
    EXPECT_EQ(d.DeleteSection(4), 0);
    // Out-of-range section indexes read as empty, and the next two calls change nothing.
    EXPECT_EQ(d.SectionLine(7, 1), "");
    d.SetSectionLine(7, 1, "ignored");
    d.AddSectionLine(7, "ignored");
    EXPECT_EQ(d.DeleteSection(3), 1);
    EXPECT_EQ(d.SectionCount(), 2);
    IniSection s = IniDocument::NewSection("N", "k", "v");
    EXPECT_EQ(s.ToText(), "[N]\r\nk=v\r\n");
    EXPECT_EQ(s.DeleteLine(2), 0);
    EXPECT_EQ(s.DeleteLine(1), 1);
    EXPECT_EQ(s.LineCount(), 0);
}

TEST(IniValues, LineBreaksAndNulsCannotAddLinesOrSections)
{
    IniDocument d = Parsed("[ModRemarkSkyrim]\r\nA.esp=old\r\n");
    // The length 28 is given so the NUL stays inside the value passed in.
    d.SetValue("ModRemarkSkyrim", "A.esp", std::string_view("x\r\n[System]\r\nCodePage=1200\0y", 28));
    // The section name, the key and the value each get blanks in place of their breaks.
    d.SetValue("New\nSection", "k\r", "v\n");
    IniSection s = d.Section(2);
    s.AddLine("a\r\nb");
    s.SetLine(1, s.Line(1) + "\n[Evil]");
    d.SetSection(2, s);
    const std::string saved = Text(d.ToBytes(true));
    EXPECT_EQ(saved, "[ModRemarkSkyrim]\r\nA.esp=x  [System]  CodePage=1200 y [Evil]\r\na  b\r\n"
                     "[New Section]\r\nk =v \r\n");
    IniDocument reloaded = Parsed(saved);
    // No "[System]" or "[Evil]" header came into being.
    EXPECT_EQ(reloaded.SectionCount(), 3);  // the nameless first one and the two above
    EXPECT_EQ(reloaded.FindSection("System"), 0);
}

TEST(Settings, ReadAndWriteGoToTheOneDocument)
{
    gSettings.Parse(Bytes("[System]\r\nCodePage=936\r\n"));
    EXPECT_EQ(ReadSetting("System", "CodePage"), "936");
    EXPECT_EQ(ReadSetting("System", "Missing"), "");
    EXPECT_EQ(ReadSetting("System", "Missing", "d"), "d");
    WriteSetting("Window", "Site", "1,2");
    EXPECT_EQ(ReadSetting("Window", "Site"), "1,2");
    // The shared document is emptied for the tests that follow.
    gSettings.Parse({});
}

TEST(Settings, SaveWritesTheWholeDocumentOrReportsFailure)
{
    testing_support::TempDir dir;
    // The old content on disk must be replaced entirely by the save.
    dir.Write("Orvane.ini", std::string_view("[Old]\r\nkept=1\r\n"));
    gSettings.Parse(Bytes("\xEF\xBB\xBF[System]\r\nCodePage=936\r\n\r\n[Window]\r\nSite=1,2\r\n"));
    WriteSetting("Window", "Max", "0");
    ASSERT_TRUE(SaveSettingsFile(dir.WPath("Orvane.ini")));
    EXPECT_EQ(Text(testing_support::ReadAll(dir.Path() / "Orvane.ini")),
              "\xEF\xBB\xBF[System]\r\nCodePage=936\r\n[Window]\r\nSite=1,2\r\nMax=0\r\n");
    // A save that cannot be written says so.
    EXPECT_FALSE(SaveSettingsFile(dir.WPath("missing-folder/Orvane.ini")));
    gSettings.Parse({});
}

} // namespace
