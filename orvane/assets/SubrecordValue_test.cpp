#include "SubrecordValue.h"

#include "core/text/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SubrecordValue, NumbersAndTexts)
{
    struct Case {
        Bytes data;
        bool numbers;  // the tree's mode; the resource rules try 4 and 2 bytes as text
        std::string text, letter;
    } const cases[] = {
        {{0x00, 0x00, 0xC0, 0x3F}, true, "0x3FC00000 [F=1.5]", "F"},
        {{0x10, 0x00, 0x00, 0x00}, true, "0x00000010 [I=16]", "I"},  // a denormal shows in e-form: integer
        {{0x00, 0x00, 0x00, 0x00}, true, "0x00000000 [0]", ""},
        {{0x00, 0x00, 0x00, 0x80}, true, "0x80000000 [F=-0]", "F"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, true, "0xFFFFFFFF [F=nan]", "F"},
        {{0x00, 0x00, 0x80, 0x7F}, true, "0x7F800000 [F=inf]", "F"},
        {{0x00, 0x00, 0x80, 0xFF}, true, "0xFF800000 [F=-inf]", "F"},
        // 1000000.0 shows as "1e+06" in six significant digits: the e-form gives the integer.
        {{0x00, 0x24, 0x74, 0x49}, true, "0x49742400 [I=1232348160]", "I"},
        {{0xFF, 0xFF}, true, "0xFFFF [i=65535]", "i"},
        {{0x05}, true, "0x05 [b=5]", "b"},
        {{0x00}, true, "", ""},
    };
    for (const Case& c : cases) {
        SubrecordValue v = FormatSubrecordValue(c.data, 1252, c.numbers, c.numbers);
        EXPECT_EQ(v.text, c.text);
        EXPECT_EQ(v.letter, c.letter) << c.text;
        EXPECT_EQ(v.Shown(), !c.text.empty());
    }
}

TEST(SubrecordValue, TextTest)
{
    struct Case {
        Bytes data;
        const char* wide;  // nullptr: not text
    } const cases[] = {
        {{'a', 'b', 0, 0}, "ab"},
        {{'a', 'b', 0}, "ab"},
        {{'a', 'b', 0, 0, 0, 0}, nullptr},  // as many zeros after the text as its length
        {{'a', 0, 'b', 0}, nullptr},
        {{'a', 'b'}, nullptr},
        {{}, nullptr},
        {{0x01, 'a', 0, 0}, nullptr},       // a control byte before a padded end
        {{0x01, 'a', 0}, "\x01" "a"},       // a single terminator is text whatever comes before it
        {{0}, nullptr},                     // one byte: a number or nothing
    };
    for (const Case& c : cases) {
        SubrecordValue v = FormatSubrecordValue(c.data, 1252, false, false);
        if (!c.wide) {
            EXPECT_FALSE(v.Shown()) << c.data.size();
            continue;
        }
        EXPECT_EQ(v.letter, "S");
        EXPECT_EQ(WideToUtf8(v.wide), c.wide);
    }
}

} // namespace
