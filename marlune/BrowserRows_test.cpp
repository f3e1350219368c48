/*
 * Checks the extension table, including upper and mixed case, an empty extension and near misses,
 * and the hex texts of a file row.
 */
#include "BrowserRows.h"

#include <gtest/gtest.h>

namespace {

TEST(FileIconForExtension, GroupsTypesAndIgnoresCase)
{
    struct Case {
        const char* extension;
        int image;
    };
    const Case cases[] = {{"nif", 1}, {"NIF", 1}, {"dds", 2}, {"txt", 3}, {"Log", 3}, {"ini", 4}, {"wav", 5},
                          {"xwm", 6}, {"fuz", 6}, {"ogg", 6}, {"MP3", 6}, {"swf", 7}, {"psc", 8}, {"pex", 8},
                          {"jpg", 9}, {"png", 9}, {"gif", 9}, {"bmp", 9}, {"esp", 0}, {"", 0}, {"nif2", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FileIconForExtension(c.extension), c.image) << c.extension;
}

TEST(FileRowTexts, HexAsStoredWithoutLeadingZerosAndHashInByteOrder)
{
    BsaFileRecord file;
    file.offset = 0x24;
    file.size = 0x40000010;  // the toggle bit is part of what is shown
    file.nameHash = 0x0123456789ABCDEFull;
    const FileRowTexts texts = FileRowTextsOf(file);
    EXPECT_EQ(texts.offset, "24");
    EXPECT_EQ(texts.size, "40000010");
    // The hash reads low byte first, the reverse of the 64-bit literal.
    EXPECT_EQ(texts.hash, "EFCDAB8967452301");

    file.offset = 0;
    file.size = 0;
    file.nameHash = 0;
    // A zero offset prints as a single digit, while the hash keeps all 16 digits, two per stored
    // byte.
    EXPECT_EQ(FileRowTextsOf(file).offset, "0");
    EXPECT_EQ(FileRowTextsOf(file).hash, "0000000000000000");
}

} // namespace
