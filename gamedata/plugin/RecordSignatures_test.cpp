/*
 * Tests the signature tables, the validity rule, the 1-based list searches, SplitText's handling
 * of empty pieces, and SignatureSet membership, including a set that grows well past sixteen
 * slots.
 */
#include "RecordSignatures.h"

#include <gtest/gtest.h>

#include <set>

TEST(RecordSignatures, KnownListHasEveryDistinctSignatureOnce)
{
    const auto& known = KnownSubrecordSignatures();
    ASSERT_EQ(known.size(), 696u);
    // Comparing against a std::set catches a signature listed twice, which the vector alone would
    // hold without complaint.
    EXPECT_EQ(std::set<std::uint32_t>(known.begin(), known.end()).size(), 696u);
    EXPECT_EQ(known.front(), SignatureOf("ACBS"));
    EXPECT_EQ(known.back(), SignatureOf("XPLK"));
    // IndexOfInt returns 1-based positions, so any item that is found gives a value above 0.
    EXPECT_GT(IndexOfInt(known, SignatureOf("XXXX")), 0);
    EXPECT_GT(IndexOfInt(known, SignatureOf("NVNM")), 0);
    for (std::uint32_t s : known)
        EXPECT_TRUE(IsSignature(s)) << SignatureText(s);
}

TEST(RecordSignatures, TypeLettersInRegistrationOrder)
{
    auto letters = RecordTypeLetters();
    ASSERT_EQ(letters.size(), 15u);
    EXPECT_EQ(letters[0].type, "ARMO");
    EXPECT_EQ(letters[3].letter, "O");
    EXPECT_EQ(letters[13].type, "NPC_");
    EXPECT_EQ(letters[14].letter, "T");
}

TEST(RecordSignatures, SignatureTestAcceptsDigitsUpperCaseAndUnderscoreOnly)
{
    struct Case {
        std::uint32_t value;
        bool valid;
    } cases[] = {
        {SignatureOf("NPC_"), true}, {SignatureOf("MO2T"), true}, {SignatureOf("npc_"), false},
        {0, false},                  {SignatureOf("AB C"), false}, {SignatureOf("ABC"), false},
    };
    // The lowercase letters, the space, and the zero padding of the three-letter "ABC" each put a
    // byte outside the alphabet; the value 0 itself is invalid too.
    for (const Case& c : cases)
        EXPECT_EQ(IsSignature(c.value), c.valid) << std::hex << c.value;
}

TEST(RecordSignatures, ListSearchesAreExactAndOneBased)
{
    EXPECT_EQ(IndexInSplitText("WEAP", "ARMO|WEAP", "|"), 2);
    // SplitText drops the trailing empty piece of "ARMO|", so the empty text is not found there.
    EXPECT_EQ(IndexInSplitText("", "ARMO|", "|"), 0);
    const std::uint8_t upper[] = {'N', 'P', 'C', '_'};
    const std::uint8_t digit[] = {'M', 'O', '2', 'T'};
    EXPECT_TRUE(IsUpperName(upper));
    // IsUpperName rejects the digit even though IsSignature accepts "MO2T".
    EXPECT_FALSE(IsUpperName(digit));
    EXPECT_TRUE(IsUpperName({}));
}

TEST(RecordSignatures, SplitTextDropsOnlyTheTrailingEmptyPiece)
{
    EXPECT_EQ(SplitText("a|b|", "|"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitText("a||b", "|"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(SplitText("", "|").empty());
    EXPECT_EQ(SplitText("Skyrim.esm\r\nUpdate.esm\r\n", "\r\n"), (std::vector<std::string>{"Skyrim.esm", "Update.esm"}));
}

TEST(SignatureSet, HoldsWhatWasAddedAndIgnoresInvalidValues)
{
    SignatureSet set;
    set.Add(SignatureOf("ZZZZ"));
    set.Add(SignatureOf("0000"));
    // Every byte of this value is a control character, so Add ignores it and Contains later
    // reports it absent.
    set.Add(0x01020304);
    EXPECT_TRUE(set.Contains(SignatureOf("ZZZZ")));
    EXPECT_TRUE(set.Contains(SignatureOf("0000")));
    EXPECT_FALSE(set.Contains(SignatureOf("ZZZY")));
    EXPECT_FALSE(set.Contains(0x01020304));
    EXPECT_FALSE(set.Contains(0));

    // The set grows well past its first size and still holds every member.
    const SignatureSet& known = KnownSignatureSet();
    // With 696 members the set has doubled several times, so this checks that rehashing kept every
    // member.
    for (std::uint32_t s : KnownSubrecordSignatures())
        EXPECT_TRUE(known.Contains(s)) << SignatureText(s);
    EXPECT_FALSE(known.Contains(SignatureOf("ZZZY")));
}
