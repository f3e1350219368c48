/*
 * Unit tests for the scan's text helpers: the code page read from a remark, which archives belong
 * to a plug-in, minus-marked archive lists, the one-line scan summary and its shorter forms, and
 * the captions and hints of the record-type tabs. Tests whose text depends on the language set the
 * program code page with a scope object, 1252 giving English and 936 Chinese.
 */
#include "orvane/browser/ScanText.h"

#include "orvane/browser/RecordTypeTable.h"

#include "core/testing/TestSupport.h"
#include "core/text/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(ScanRemark, CodePageComesFromTheFirstCpPiece)
{
    // Only the first "cp" piece counts, in either case. A bare "cp" with no number gives 0, as
    // does a remark with no cp piece.
    EXPECT_EQ(RemarkCodePage("note|CP936"), 936u);
    EXPECT_EQ(RemarkCodePage("cp1252|cp936"), 1252u);
    EXPECT_EQ(RemarkCodePage("note"), 0u);
    EXPECT_EQ(RemarkCodePage(""), 0u);
    EXPECT_EQ(RemarkCodePage("x|cp"), 0u);
}

TEST(PluginArchives, PrefixOfTheNameAndAnArchiveExtension)
{
    struct Case { const char* archive; std::int32_t kind; };
    // The archive name must start with the plug-in's base name, in any case. Kind 0 is .bsa and 1
    // is .ba2. A shorter name, another base, or any extension after the archive one gives -1.
    const Case cases[] = {
        {"Foo.bsa", 0}, {"Foo - Textures.bsa", 0}, {"FooBar.ba2", 1}, {"FOO.BSA", 0},
        {"Foo.esp", -1}, {"Bar.bsa", -1}, {"Fo.bsa", -1}, {"Foo.bsa.bak", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PluginArchiveKind(c.archive, "Foo.esp"), c.kind) << c.archive;
}

TEST(PluginArchives, MinusMarkedNamesAreIgnored)
{
    const char* list = "Skyrim - Misc.bsa|-Foo - Textures.bsa|Foo.bsa";
    EXPECT_TRUE(IsArchiveMarkedSkipped(list, "foo - textures.BSA"));
    EXPECT_FALSE(IsArchiveMarkedSkipped(list, "Foo.bsa"));
    EXPECT_FALSE(IsArchiveMarkedSkipped(list, "Textures.bsa"));  // only whole names count
    EXPECT_FALSE(IsArchiveMarkedSkipped("", "Foo.bsa"));
}

TEST(ScanSummary, ReadsAsOneLine)
{
    // 3400 is shown as 3.4GHz and 1260 as 1.3s in the expected text, so the first figure is in MHz
    // and the time is in milliseconds.
    ScanFigures f{3400, u"1.50 GB", 2, 1, u"12.0 MB", 1260};
    {
        testing_support::ProgramCodePageScope en(1252);
        EXPECT_EQ(ScanSummaryText(f), u"CPU:3.4GHz  Memory:1.50 GB  MODs:2  BSAs:1  Measure:12.0 MB  Time:1.3s");
    }
    {
        testing_support::ProgramCodePageScope zh(936);
        EXPECT_EQ(ScanSummaryText(f), u"CPU:3.4GHz  Memory:1.50 GB  MODs:2  BSAs:1  Measure:12.0 MB  耗时:1.3秒");
    }
    // Trailing zeros are dropped, so 3.0 at two places reads "3", while 2.456 rounds up to "2.46".
    EXPECT_EQ(RoundedText(0, 1), "0");
    EXPECT_EQ(RoundedText(3.0, 2), "3");
    EXPECT_EQ(RoundedText(2.456, 2), "2.46");
}

TEST(ScanSummary, ShorterFormsLeaveOutWhatMattersLeastAndKeepTheFailures)
{
    testing_support::ProgramCodePageScope en(1252);
    // The seventh figure is the failure count, shown after MODs; the zero case below shows that it
    // is left out when it is 0.
    ScanFigures f{3400, u"1.50 GB", 4, 1, u"12.0 MB", 1260, 1};
    // Each shorter form drops one more piece: first CPU, then memory, then the measured size. The
    // shortest keeps only the mod and failure counts.
    EXPECT_EQ(ScanSummaryChoices(f), (std::vector<std::u16string>{
                                         u"CPU:3.4GHz  Memory:1.50 GB  MODs:4  Failed:1  BSAs:1  Measure:12.0 MB  Time:1.3s",
                                         u"Memory:1.50 GB  MODs:4  Failed:1  BSAs:1  Measure:12.0 MB  Time:1.3s",
                                         u"MODs:4  Failed:1  BSAs:1  Measure:12.0 MB  Time:1.3s",
                                         u"MODs:4  Failed:1  BSAs:1  Time:1.3s",
                                         u"MODs:4  Failed:1",
                                     }));
    f.failed = 0;
    EXPECT_EQ(ScanSummaryChoices(f).back(), u"MODs:4");
    testing_support::ProgramCodePageScope zh(936);
    f.failed = 2;
    EXPECT_EQ(ScanSummaryChoices(f)[3], u"MODs:4  失败:2  BSAs:1  耗时:1.3秒");
}

TEST(ScanTabs, CaptionsAndHints)
{
    // The captions look signatures up in the record-type table, so the table is built first. An
    // unknown signature such as XXXX shows as itself.
    BuildRecordTypeTable();
    {
        testing_support::ProgramCodePageScope en(1252);
        EXPECT_EQ(TypeTabCaption({"BOOK", 17}), u"Books(17)");
    }
    {
        testing_support::ProgramCodePageScope zh(936);
        EXPECT_EQ(TypeTabCaption({"BOOK", 17}), u"书籍(17)");
        EXPECT_EQ(TypeTabCaption({"XXXX", 2}), u"XXXX(2)");
    }
    EXPECT_EQ(TypeTabHint({"BOOK", 17}), u"BOOK(17)");
    EXPECT_EQ(AllTabHint(34), u"<b><c=33023>ALL</c></b>(34)");
    EXPECT_EQ(SplitTypeFilter("ARMO|BOOK"), (std::vector<std::string>{"ARMO", "BOOK"}));
    EXPECT_TRUE(SplitTypeFilter("").empty());
}

} // namespace
