/*
 * Exercises the batch-code text functions with table-driven cases: the FormID rebase against a
 * lookup built from a map, reading each storage form and writing it back byte for byte, the
 * recording of line ends and their return on save, code-page refusals, the bulk edits and the
 * settings comma lists. A loop checks each table row, and a streamed size or SCOPED_TRACE names
 * the failing row.
 */
#include "orvane/codegen/BatchCodeText.h"

#include "core/text/CodePage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The map keys must be lower case, because RebaseCodeText lowers a header's name before it calls
// the lookup.
PluginIndexLookup Listed(std::map<std::u16string, std::u16string> rows)
{
    return [rows = std::move(rows)](std::u16string_view name) -> std::optional<std::u16string> {
        auto it = rows.find(std::u16string(name));
        if (it == rows.end())
            return std::nullopt;
        return it->second;
    };
}

// Copies each char as a byte; literals that hold a 0 are passed as string_view with an explicit
// length, since a view of a plain literal would stop at its first 0.
std::vector<std::uint8_t> Bytes(std::string_view s)
{
    return {s.begin(), s.end()};
}

} // namespace

TEST(RebaseCodeText, TakesTheIndexOfTheNearestHeader)
{
    const auto lookup = Listed({{u"dawnguard.esm", u"0A"}, {u"small.esl", u"FE001"}, {u"top.esp", u"FF"}});
    // Rows: "#  DAWNGUARD.ESM  " is trimmed and lowered; "Gone.esp" is unlisted and gives "--",
    // and a "--" code then takes "FF"; "0500XD8B" is no FormID and "kill 12" has a short second
    // word, so both stay; a line already at FF keeps its two trailing blanks, while a rebased one
    // loses one.
    struct Case {
        const char16_t* in;
        const char16_t* out;
        // Passed as RebaseOptions::lightGame; in the light rows the index "FE001" keeps only three
        // object digits, and an FE code gives up all but its last three.
        bool light;
    } const cases[] = {
        {u"#Dawnguard.esm\r\nplayer.additem 05001D8B 1   ;Bow\r\n", u"#Dawnguard.esm\r\nplayer.additem 0A001D8B 1   ;Bow\r\n", false},
        {u"#  DAWNGUARD.ESM  \r\nadditem 05001D8B 1", u"#  DAWNGUARD.ESM  \r\nadditem 0A001D8B 1", false},
        {u"#Gone.esp\r\nadditem 05001D8B 1\r\n", u"#Gone.esp\r\nadditem --001D8B 1\r\n", false},
        {u"#Top.esp\r\nadditem --001D8B 1\r\n", u"#Top.esp\r\nadditem FF001D8B 1\r\n", false},
        // Lines it does not rebase stay as they were: empty ones, blanks at the end, other words.
        {u"#Top.esp\r\n\r\nbat orv  \r\n   \r\nkill 12\r\nadditem 0500XD8B 1\r\n\r\n",
         u"#Top.esp\r\n\r\nbat orv  \r\n   \r\nkill 12\r\nadditem 0500XD8B 1\r\n\r\n", false},
        {u"#Top.esp\r\n\r\nadditem 05001D8B 1 \r\n\r\n\r\nadditem FF001D8B 2  \r\n",
         u"#Top.esp\r\n\r\nadditem FF001D8B 1\r\n\r\n\r\nadditem FF001D8B 2  \r\n", false},
        // Light plug-ins: the index takes the place of as many digits as it has.
        {u"#Small.esl\r\nadditem 0A001D8B 1\r\n", u"#Small.esl\r\nadditem FE001D8B 1\r\n", true},
        {u"#Dawnguard.esm\r\nadditem FE007D8B 1\r\n", u"#Dawnguard.esm\r\nadditem 0A000D8B 1\r\n", true},
        {u"#Gone.esp\r\nadditem FE007D8B 1\r\n", u"#Gone.esp\r\nadditem --000D8B 1\r\n", true},
        // Without light plug-ins FE is an index like any other.
        {u"#Dawnguard.esm\r\nadditem FE007D8B 1\r\n", u"#Dawnguard.esm\r\nadditem 0A007D8B 1\r\n", false},
    };
    for (const Case& c : cases) {
        // RebaseOptions in order setPlayer, playerChecked, lightGame; only lightGame varies here.
        auto got = RebaseCodeText(c.in, lookup, {false, false, c.light});
        // The input's length tells which row failed.
        ASSERT_TRUE(got) << std::u16string_view(c.in).size();
        EXPECT_EQ(*got, c.out);
    }
}

TEST(RebaseCodeText, KeepsEachLinesOwnEndAndTheFinalBreakOrItsLack)
{
    const auto lookup = Listed({{u"blank.esp", u"03"}});
    // Rows mix LF and CR LF, and each line must come back with its own end; "bat orv\rkill" is one
    // line whose second word is not 8 characters, so it is copied untouched.
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } const cases[] = {
        {u"#Blank.esp\nplayer.additem 07000ADE 1\n", u"#Blank.esp\nplayer.additem 03000ADE 1\n"},
        {u"#Blank.esp\nplayer.additem 07000ADE 1", u"#Blank.esp\nplayer.additem 03000ADE 1"},
        {u"#Blank.esp\r\nplayer.additem 07000ADE 1", u"#Blank.esp\r\nplayer.additem 03000ADE 1"},
        {u"#Blank.esp\r\nadditem 07000ADE 1\nadditem 07000ADF 2\r\nkill\n",
         u"#Blank.esp\r\nadditem 03000ADE 1\nadditem 03000ADF 2\r\nkill\n"},
        // Blank lines stay, a rebased line loses one blank at its end, a lone CR is no line end.
        {u"#Blank.esp\n\nadditem 07000ADE 1 \n\n", u"#Blank.esp\n\nadditem 03000ADE 1\n\n"},
        {u"#Blank.esp\nbat orv\rkill\n", u"#Blank.esp\nbat orv\rkill\n"},
    };
    for (const Case& c : cases) {
        // Default options: no player edit and no light plug-ins.
        auto got = RebaseCodeText(c.in, lookup, {});
        ASSERT_TRUE(got) << std::u16string_view(c.in).size();
        EXPECT_EQ(*got, c.out);
    }
    // A code line above every header still fails when only LF ends the lines.
    EXPECT_FALSE(RebaseCodeText(u"additem 07000ADE 1\n#Blank.esp\n", lookup, {}));
}

TEST(RebaseCodeText, FailsOnACodeWithoutHeader)
{
    const auto lookup = Listed({{u"a.esp", u"01"}});
    // In the first text a code line comes before any header; in the second, "#  " trims to an
    // empty name and clears the index, so the last code line fails.
    for (const char16_t* text : {u"additem 05001D8B 1\r\n#a.esp\r\n", u"#a.esp\r\nadditem 05001D8B 1\r\n#  \r\nadditem 05001D8B 1"})
        EXPECT_FALSE(RebaseCodeText(text, lookup, {}));
    // A line that is no code (second word not a FormID) needs no header.
    EXPECT_TRUE(RebaseCodeText(u"bat orv\r\nkill ABCDEFGX\r\n", lookup, {}));
}

TEST(RebaseCodeText, SetsOrDropsThePlayerPrefixOfItemAndSpellCommands)
{
    const auto lookup = Listed({{u"a.esp", u"01"}});
    // Every code line here has a FormID under the listed header, except "equipitem 123", whose
    // second word is too short for either edit.
    const std::u16string in =
        u"#a.esp\r\nplayer.additem 05000001 1\r\nplayer.AddItem 05000001 1\r\nremovespell 05000002\r\nkill 05000003\r\n"
        u"equipitem 123\r\n";
    // Dropping: "player.additem" loses its prefix, "player.AddItem" stays because the command must
    // match exactly in lower case, and "kill" is rebased but is no listed command.
    EXPECT_EQ(*RebaseCodeText(in, lookup, {true, false, false}),
              u"#a.esp\r\nadditem 01000001 1\r\nplayer.AddItem 01000001 1\r\nremovespell 01000002\r\nkill 01000003\r\n"
              u"equipitem 123\r\n");
    // Setting: "removespell" gains the prefix; lines already prefixed and "equipitem 123" stay.
    EXPECT_EQ(*RebaseCodeText(in, lookup, {true, true, false}),
              u"#a.esp\r\nplayer.additem 01000001 1\r\nplayer.AddItem 01000001 1\r\nplayer.removespell 01000002\r\n"
              u"kill 01000003\r\nequipitem 123\r\n");
    // The prefix is found in any case but written back in lower case.
    EXPECT_EQ(SetPlayerPrefixOfCode(u"PLAYER.additem", true), u"player.additem");
    EXPECT_EQ(SetPlayerPrefixOfCode(u"Player.AddItem", false), u"Player.AddItem");
}

TEST(CodeFileEncoding, ReadsEveryFormAndWritesItBackByteForByte)
{
    // The program code page is 1252 in every row. A mark wins even at a 1252 game, unmarked UTF-8
    // is taken only at a 65001 game, and unmarked UTF-16 LE is found at a 936 game before its code
    // page is tried.
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint32_t gameCodePage;
        CodeFileForm form;
        bool finalZero;
        std::u16string text;
    } const cases[] = {
        {Bytes("\xEF\xBB\xBF#a.esp\r\nx \xC3\xA9\xE4\xB8\xAD\r\n"), 1252, CodeFileForm::Utf8Mark, false,
         u"#a.esp\r\nx é中\r\n"},
        {Bytes(std::string_view("\xEF\xBB\xBFok\r\n\0", 8)), 65001, CodeFileForm::Utf8Mark, true, u"ok\r\n"},
        {Bytes("x \xC3\xA9\xF0\x9F\x98\x80\r\n"), 65001, CodeFileForm::Utf8, false, u"x é😀\r\n"},
        {Bytes("x \xE9\r\n"), 1252, CodeFileForm::CodePage, false, u"x é\r\n"},
        {Bytes(std::string_view("x \xE9\r\n\0", 6)), 1252, CodeFileForm::CodePage, true, u"x é\r\n"},
        // Not UTF-8 at a UTF-8 game: the program code page.
        {Bytes("x \xE9\r\n"), 65001, CodeFileForm::CodePage, false, u"x é\r\n"},
        {Bytes(std::string_view("\xFF\xFE" "a\0\x2D\x4E\r\0\n\0", 10)), 1252, CodeFileForm::Utf16LeMark, false,
         u"a中\r\n"},
        {Bytes(std::string_view("\xFE\xFF\0a\x4E\x2D", 6)), 1252, CodeFileForm::Utf16BeMark, false, u"a中"},
        {Bytes(std::string_view("#\0a\0\r\0\n\0", 8)), 936, CodeFileForm::Utf16Le, false, u"#a\r\n"},
    };
    for (const Case& c : cases) {
        CodeFileText read = ReadCodeFile(c.bytes, c.gameCodePage, 1252);
        EXPECT_EQ(read.encoding.form, c.form) << c.bytes.size();
        EXPECT_EQ(read.encoding.finalZero, c.finalZero) << c.bytes.size();
        EXPECT_EQ(read.text, c.text);
        EXPECT_TRUE(read.complete);
        // No badLine pointer; only success matters here.
        auto back = EncodeCodeFile(read.text, read.encoding);
        ASSERT_TRUE(back);
        // The whole file, mark and final zero included, must come back.
        EXPECT_EQ(*back, c.bytes);
    }
}

// What a file's line ends are remembered as, and a save from an editor (which hands over CR
// LF, with or without a break at the end) putting them back.
TEST(CodeFileLineEnds, ASaveFromAnEditorGivesTheFileItsOwnLineEnds)
{
    struct Case {
        const char* file;
        bool lf;
        FinalBreak finalBreak;
        const char16_t* edited;  // the editor's text after an edit
        const char16_t* saved;
        // A mixed file records CR LF, so its lone LFs cannot come back and the byte check is
        // skipped.
        bool mixed = false;  // such a file comes back with CR LF throughout
    } const cases[] = {
        {"#A.esp\nkill\n", true, FinalBreak::Present, u"#A.esp\r\nkill\r\ntcl", u"#A.esp\nkill\ntcl\n"},
        {"#A.esp\nkill", true, FinalBreak::Absent, u"#A.esp\r\nkill\r\ntcl\r\n", u"#A.esp\nkill\ntcl"},
        {"#A.esp\r\nkill", false, FinalBreak::Absent, u"#A.esp\r\nkill\r\ntcl\r\n", u"#A.esp\r\nkill\r\ntcl"},
        {"#A.esp\r\nkill\r\n", false, FinalBreak::Present, u"#A.esp\r\ntcl", u"#A.esp\r\ntcl\r\n"},
        // Any CR LF, or no line break at all, keeps CR LF.
        {"#A.esp\r\nkill\n", false, FinalBreak::Present, u"#A.esp\r\nkill\r\n", u"#A.esp\r\nkill\r\n", true},
        {"kill", false, FinalBreak::Absent, u"kill\r\ntcl", u"kill\r\ntcl"},
        // A new (empty) file takes the text as it is; an emptied editor writes nothing.
        {"", false, FinalBreak::AsText, u"kill\r\n", u"kill\r\n"},
        {"", false, FinalBreak::AsText, u"kill", u"kill"},
        {"#A.esp\nkill\n", true, FinalBreak::Present, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Game and program code page 1252, so the unmarked files read as 8-bit text.
        const CodeFileText read = ReadCodeFile(Bytes(c.file), 1252, 1252);
        EXPECT_EQ(read.encoding.lineEnds.lf, c.lf);
        EXPECT_EQ(read.encoding.lineEnds.finalBreak, c.finalBreak);
        // An edited text in CR LF, fitted to the file's recorded ends, must equal the expected
        // save.
        EXPECT_EQ(FitLineEnds(c.edited, read.encoding.lineEnds), c.saved);
        if (c.mixed)
            continue;
        // The file as the editor shows it goes back byte for byte.
        std::u16string shown;
        for (char16_t ch : read.text)
            shown += ch == u'\n' && (shown.empty() || shown.back() != u'\r') ? u"\r\n" : std::u16string(1, ch);
        // Fitting that view back and encoding it must give the original bytes exactly.
        auto back = EncodeCodeFile(FitLineEnds(shown, read.encoding.lineEnds), read.encoding);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, Bytes(c.file));
    }
    // UTF-16 files remember theirs too.
    const CodeFileText utf16 = ReadCodeFile(Bytes(std::string_view("\xFF\xFEk\0\n\0", 6)), 1252, 1252);
    EXPECT_TRUE(utf16.encoding.lineEnds.lf);
    EXPECT_EQ(utf16.encoding.lineEnds.finalBreak, FinalBreak::Present);
}

TEST(CodeFileEncoding, ChineseCodePagesKeepEveryCharacter)
{
    // Both code pages must be known to the system; otherwise the case is skipped.
    if (!IsCodePageKnown(936) || !IsCodePageKnown(950))
        GTEST_SKIP() << "this system converts no Chinese code pages";
    // "#a.esp / additem 01000001 1   ;铁剑" in GBK and in Big5 (鐵劍).
    const auto gbk = Bytes("#a.esp\r\nadditem 05000001 1   ;\xCC\xFA\xBD\xA3\r\n");
    const auto big5 = Bytes("#a.esp\r\nadditem 05000001 1   ;\xC5\x4B\xBC\x43\r\n");
    for (auto [bytes, codePage] : {std::pair{gbk, 936u}, std::pair{big5, 950u}}) {
        std::vector<std::uint8_t> expected = bytes;
        // The header line is 8 characters and "additem " another 8, so offset 17 is the FormID's
        // second digit.
        expected[17] = '1';  // 05 -> 01
        // The file of a game set to a Chinese code page is in that code page, whatever the
        // program's; at a UTF-8 game a file that is not UTF-8 is in the program's.
        for (auto [gameCodePage, programCodePage] : {std::pair{codePage, 1252u}, std::pair{65001u, codePage}}) {
            // Pairs: a game in the Chinese code page with program 1252, then a UTF-8 game with the
            // program in the Chinese code page; both must read as that code page.
            CodeFileText read = ReadCodeFile(bytes, gameCodePage, programCodePage);
            ASSERT_TRUE(read.complete);
            EXPECT_EQ(read.encoding.form, CodeFileForm::CodePage);
            EXPECT_EQ(read.encoding.codePage, codePage);
            // The last four units of the text: the two characters and the CR LF.
            EXPECT_EQ(read.text.substr(read.text.size() - 4), codePage == 936 ? u"铁剑\r\n" : u"鐵劍\r\n");
            // The rebase result is dereferenced unchecked; the only header is listed, so it cannot
            // fail here.
            auto rebased = RebaseCodeText(read.text, Listed({{u"a.esp", u"01"}}), {});
            auto written = EncodeCodeFile(*rebased, read.encoding);
            ASSERT_TRUE(written);
            // Written back, the file differs from the input only in that one digit.
            EXPECT_EQ(*written, expected);
        }
    }
}

TEST(CodeFileEncoding, FilesThatCannotBeWrittenBackAreMarkedIncomplete)
{
    // Each must be read as incomplete: data after an inner 0, a broken sequence after a UTF-8
    // mark, an odd UTF-16 length, and a size above the cap, which is refused before any decoding.
    const std::vector<std::vector<std::uint8_t>> partial = {
        Bytes(std::string_view("#a.esp\r\n\0\x01\x02garbage", 17)),        // binary after a 0
        Bytes("\xEF\xBB\xBF" "bad \xC3\x28 utf8"),                         // broken sequence
        Bytes(std::string_view("\xFF\xFE" "a\0b", 5)),                     // odd UTF-16 length
        std::vector<std::uint8_t>(kCodeFileSizeCap + 1, 'a'),              // above the cap
    };
    for (const auto& bytes : partial)
        EXPECT_FALSE(ReadCodeFile(bytes, 65001, 1252).complete) << bytes.size();
}

TEST(CodeFileEncoding, RefusesCharactersTheCodePageCannotHold)
{
    int line = 0;
    EXPECT_FALSE(EncodeCodeFile(u"#a.esp\r\nadditem 01000001 1   ;铁剑\r\n", GameEncoding(1252), &line));
    EXPECT_EQ(line, 2);
    // A lone surrogate has no UTF-8 form either.
    EXPECT_FALSE(EncodeCodeFile(std::u16string(u"ok\r\n") + char16_t(0xD800), GameEncoding(65001), &line));
    EXPECT_EQ(line, 2);
    auto utf8 = EncodeCodeFile(u"铁", GameEncoding(65001));
    ASSERT_TRUE(utf8);
    // At 65001 the bytes are the UTF-8 mark, the character's UTF-8 bytes and a final 0, as
    // GameEncoding asks.
    EXPECT_EQ(*utf8, Bytes(std::string_view("\xEF\xBB\xBF\xE9\x93\x81\0", 7)));
}

TEST(BulkEdits, RewriteTheFirstWordsAndAmountsOfCodeLines)
{
    struct Case {
        const char* edit;
        const char16_t* in;
        // Rows: "added" skips "kill", shorter than "player."; "remove" keeps the header and
        // "AddItemToList"; "add" keeps "RemoveAllItems"; "set5" skips "left", fills an empty third
        // word and keeps the header; the last row trims lines and headers and ends every line in
        // CR LF.
        const char16_t* out;
    } const cases[] = {
        {"added", u"additem 0001A2B3 1\r\nplayer.AddItem 0001A2B3 1\r\nkill\r\n",
         u"player.additem 0001A2B3 1\r\nplayer.AddItem 0001A2B3 1\r\nkill\r\n"},
        {"deleted", u"Player.AddItem 0001A2B3 1\r\n", u"AddItem 0001A2B3 1\r\n"},
        {"remove", u"player.additem 1 1\r\nAddSpell x\r\naddperk x\r\n#Add.esp\r\nAddItemToList x\r\n",
         u"player.removeitem 1 1\r\nremoveSpell x\r\nremoveperk x\r\n#Add.esp\r\nAddItemToList x\r\n"},
        {"add", u"removeitem x\r\nRemoveAllItems\r\nplayer.removeshout x\r\n",
         u"additem x\r\nRemoveAllItems\r\nplayer.addshout x\r\n"},
        {"set5", u"additem 0A001234 1\r\nadditem --001234 -3\r\nadditem 0A001234 left\r\nadditem 0A001234  1\r\n#h 0A001234 1",
         u"additem 0A001234 5\r\nadditem --001234 5\r\nadditem 0A001234 left\r\nadditem 0A001234 5 1\r\n#h 0A001234 1\r\n"},
        {"added", u"  x  \r\n\r\n  #  head  \r\nlast", u"x\r\n\r\n#  head\r\nlast\r\n"},
    };
    for (const Case& c : cases) {
        const std::string edit = c.edit;
        // The edit name picks the function and its flag; any other name sets the amounts to 5.
        std::u16string got = edit == "added"     ? EditPlayerPrefixes(c.in, true)
                             : edit == "deleted" ? EditPlayerPrefixes(c.in, false)
                             : edit == "remove"  ? SwapAddRemove(c.in, false)
                             : edit == "add"     ? SwapAddRemove(c.in, true)
                                                 : SetCodeAmounts(c.in, 5);
        EXPECT_EQ(got, c.out) << edit;
    }
    const std::u16string once = EditPlayerPrefixes(u"additem 1 1", true);
    // Adding the prefix a second time changes nothing.
    EXPECT_EQ(EditPlayerPrefixes(once, true), once);
    // A negative amount is written with its sign, and the single line gains CR LF.
    EXPECT_EQ(SetCodeAmounts(u"additem 0A001234 1", -7), u"additem 0A001234 -7\r\n");
}

TEST(SettingLists, ComparesWholeItemsWithoutRegardToCase)
{
    // The match ignores ASCII case, and the remaining items keep their own commas.
    EXPECT_EQ(RemoveSettingListItem("data.txt,A.TXT,b.txt,", "a.txt"), "data.txt,b.txt,");
    EXPECT_EQ(RemoveSettingListItem("data.txt,", "a.txt"), "data.txt,");
    EXPECT_EQ(AppendSettingListItem("data.txt,", "a.txt"), "data.txt,a.txt,");
    // An item already listed in another case is not appended again.
    EXPECT_EQ(AppendSettingListItem("data.txt,A.txt,", "a.TXT"), "data.txt,A.txt,");
    EXPECT_EQ(AppendSettingListItem("x.txt", "Data\\y.txt"), "x.txt,Data\\y.txt,");
    // Empty items between and after commas are not returned.
    EXPECT_EQ(SplitSettingList("a.txt,,b.txt,"), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_FALSE(SettingListHas("data.txt,", "a.txt"));
}
