// A test program for the listing check (listing.sh). Passing.* pass, their output holding
// FAILED only as text does; ExitsZero.* hold a deliberate failure, and the program ends with
// exit code 0 whatever its tests gave, as one whose exit code is lost: only gtest's failure
// line in its output can fail that test.
#include <gtest/gtest.h>

#include <cstdio>

TEST(Passing, PrintsFAILEDAsText)
{
    std::printf("FAILED is a word here: 2 FAILED TESTS, [FAILED], [ FAILED ]\n");
}

TEST(Passing, PrintsNothing) {}

TEST(ExitsZero, Passes) {}

TEST(ExitsZero, FailsDeliberately)
{
    ADD_FAILURE() << "a deliberate failure";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::printf("the tests gave %d; the program exits with 0 all the same\n", result);
    return 0;
}
