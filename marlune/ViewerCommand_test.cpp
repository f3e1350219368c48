/*
 * Tests the quoting of program and file paths, the lookup of a program in an exe list by file
 * name, and the viewer table's order.
 */
#include "ViewerCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewerCommandLine, QuotesProgramAndFileAsOneArgumentEach)
{
    // Blanks and non-ASCII characters are kept, and each path is wrapped in one pair of quotes.
    EXPECT_EQ(ViewerCommandLine(W(u"C:\\Tools\\Nif Skope\\NifSkope.exe"), W(u"C:\\Temp\\MLTEMP\\1-1\\a b.bsa\\meshes\\椅子 1.nif")),
              W(u"\"C:\\Tools\\Nif Skope\\NifSkope.exe\" \"C:\\Temp\\MLTEMP\\1-1\\a b.bsa\\meshes\\椅子 1.nif\""));
    // A quote in a name cannot end the argument early.
    EXPECT_EQ(ViewerCommandLine(W(u"G.exe"), W(u"C:\\x\"y.dds")), W(u"\"G.exe\" \"C:\\x\\\"y.dds\""));
    EXPECT_EQ(ExplorerSelectCommandLine(W(u"C:\\windows\\explorer.exe"), W(u"C:\\a b\\c.txt")),
              W(u"\"C:\\windows\\explorer.exe\" /select,\"C:\\a b\\c.txt\""));
}

TEST(FindProgramInExeList, FirstPathOfThatFileNameCaseIgnored)
{
    const std::vector<WideText> list = {W(u"C:\\M\\Marlune.exe"), W(u"C:\\M\\glimra.EXE"), W(u"C:\\M\\sub\\Glimra.exe"),
                                        W(u"C:\\M\\NotGlimra.exe")};
    // The second path matches with case ignored and wins over the third, which also matches.
    // NotGlimra.exe does not match, because the whole file name is compared.
    EXPECT_EQ(FindProgramInExeList(list, u"Glimra.exe"), W(u"C:\\M\\glimra.EXE"));
    // A name with no match gives an empty WideText.
    EXPECT_EQ(FindProgramInExeList(list, u"WTV.exe"), WideText());
}

TEST(ViewersForExtension, NifThenDdsWithItsFallback)
{
    ASSERT_EQ(ViewersForExtension("nif").size(), 1u);
    EXPECT_EQ(ViewersForExtension("nif")[0], u"NifSkope.exe");
    ASSERT_EQ(ViewersForExtension("dds").size(), 2u);
    EXPECT_EQ(ViewersForExtension("dds")[0], u"Glimra.exe");
    EXPECT_EQ(ViewersForExtension("dds")[1], u"WTV.exe");
    // An extension that is not in the table gives an empty span.
    EXPECT_TRUE(ViewersForExtension("txt").empty());
}

} // namespace
