// A test program for the listing check (listing.sh). Passing.* pass, their output holding
// FAILED only as text does; ExitsZero.* hold a deliberate failure and a crash as wine tells
// it, and the program ends with exit code 0 whatever its tests gave, as one whose exit code is
// lost: only the failure line in its output can fail that test. Each test that runs appends
// "<test> in <filter>" to the file ORV_LISTING_RUNS names, so the check counts how often each
// ran.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void NoteRun()
{
    const char* runs = std::getenv("ORV_LISTING_RUNS");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!runs || !*runs || !test)
        return;
    // One write in append mode: the programs that ctest runs side by side add whole lines.
    const std::string line = std::string(test->test_suite_name()) + "." + test->name() + " in " +
                             std::string(GTEST_FLAG_GET(filter)) + "\n";
    if (std::FILE* file = std::fopen(runs, "a")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

} // namespace

TEST(Passing, PrintsFAILEDAsText)
{
    NoteRun();
    std::printf("FAILED is a word here: 2 FAILED TESTS, [FAILED], [ FAILED ]\n");
}

TEST(Passing, PrintsNothing)
{
    NoteRun();
}

TEST(ExitsZero, Passes)
{
    NoteRun();
}

TEST(ExitsZero, FailsDeliberately)
{
    NoteRun();
    ADD_FAILURE() << "a deliberate failure";
}

// What wine prints when a program crashes; the program's exit code may then be lost.
TEST(ExitsZero, CrashesAsWineTellsIt)
{
    NoteRun();
    std::printf("wine: Unhandled page fault on read access to 0000000000000000 at address 0000000140001000 "
                "(thread 0024), starting debugger...\n");
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::printf("the tests gave %d; the program exits with 0 all the same\n", result);
    return 0;
}
