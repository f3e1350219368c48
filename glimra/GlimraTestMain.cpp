// The Windows test program's main: once the tests have their result, the process ends at once
// with it. An ordinary exit runs the exit code of the libraries under wine (the OpenGL driver's
// waits there for a thread of its own to end) after wine's server has counted every thread of
// the program ended, and the server kills a program that is slow to go then: on a busy machine
// programs whose tests had passed were reported killed. Ended here, the program has nothing left
// to run after that count. Output is flushed first; files and windows are closed by the tests.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(result));
    return result;
}
