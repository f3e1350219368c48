/*
 * Checks HundredthsOfText case by case against decimal texts with truncation, signs, blanks,
 * exponents, trailing text and clamping, then the four bytes BatchEditValueBytes gives in each
 * mode.
 */
#include "orvane/browser/BatchEditValue.h"

#include <gtest/gtest.h>

#include <string>

TEST(BatchEditValue, DefenceIsTheIntegerPartOfHundredthsOfTheDecimalText)
{
    struct Case {
        std::string text;
        std::int32_t hundredths;
    } const cases[] = {
        {"1.15", 115},  // a binary float gives 114
        {"12.345", 1234},
        {"25.5", 2550},
        {"-2.5", -250},
        {"-1.155", -115},
        {"abc", 0},
        {"", 0},
        {"  7", 700},
        {".5", 50},
        {"3e1", 3000},
        {"12abc", 1200},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HundredthsOfText(c.text), c.hundredths) << c.text;
}

TEST(BatchEditValue, BytesByMode)
{
    using Bytes = std::array<std::uint8_t, 4>;
    // 2.5f is 0x40200000, written low byte first.
    EXPECT_EQ(BatchEditValueBytes(kBatchEditWeight, "2.5"), (Bytes{0x00, 0x00, 0x20, 0x40}));
    EXPECT_EQ(BatchEditValueBytes(kBatchEditWeight, "abc"), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(BatchEditValueBytes(kBatchEditWeight, "-1"), (Bytes{0x00, 0x00, 0x80, 0xBF}));
    EXPECT_EQ(BatchEditValueBytes(kBatchEditWeight, "1e300"), (Bytes{0x00, 0x00, 0x80, 0x7F}));  // held at infinity
    EXPECT_EQ(BatchEditValueBytes(kBatchEditDefence, "1.15"), (Bytes{115, 0, 0, 0}));
    // -250 as a 32-bit two's complement is 0xFFFFFF06, low byte first.
    EXPECT_EQ(BatchEditValueBytes(kBatchEditDefence, "-2.5"), (Bytes{0x06, 0xFF, 0xFF, 0xFF}));
    EXPECT_DOUBLE_EQ(NumberOfText("0.1"), 0.1);
}
