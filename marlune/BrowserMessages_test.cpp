/*
 * Checks PathProblemText with one path for both problems and for code pages 1252, 936 and 950;
 * 1252 falls to English.
 */
#include "BrowserMessages.h"

#include <gtest/gtest.h>

TEST(PathProblemText, NamesThePathAndWhatItIsInTheCodePagesLanguage)
{
    struct Case {
        PathProblem problem;
        std::uint32_t codePage;
        std::u16string_view text;
    };
    const Case cases[] = {
        {PathProblem::Missing, 1252, u"The archive \"C:\\a.bsa\" cannot be opened: the file does not exist."},
        {PathProblem::Folder, 1252, u"The archive \"C:\\a.bsa\" cannot be opened: it is a folder, not an archive file."},
        {PathProblem::Missing, 936, u"无法打开归档 \"C:\\a.bsa\"：该文件不存在。"},
        {PathProblem::Folder, 950, u"無法開啟封存檔 \"C:\\a.bsa\"：它是一個資料夾，不是封存檔。"},
    };
    // The code page is printed on failure to tell the cases apart.
    for (const Case& c : cases)
        EXPECT_EQ(PathProblemText(c.problem, u"C:\\a.bsa", c.codePage), c.text) << c.codePage;
}
