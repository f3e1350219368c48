// Tests that a user-mode x86 emulator keeps from working.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

namespace testing_support {

// Whether this system reads a process's memory through a process handle at all (wine does it
// in its server process, which under a user-mode emulator is refused access).
inline bool ProcessHandleReadsWork()
{
    const DWORD value = 0x5EEDF00D;
    DWORD copy = 0;
    SIZE_T got = 0;
    HANDLE self = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId());
    const bool read = self && ReadProcessMemory(self, &value, &copy, sizeof(copy), &got) && copy == value;
    if (self)
        CloseHandle(self);
    return read;
}

} // namespace testing_support
#endif

// Skips the current test when the 32-bit test stage runs x86 code under a user-mode emulator
// (it sets ORV_X86_EMULATOR to the emulator's name): for what the emulator, not our code,
// cannot do. The reason is printed with the skip.
#define ORV_SKIP_UNDER_EMULATION(reason)                                                      \
    do {                                                                                       \
        if (const char* emulator = std::getenv("ORV_X86_EMULATOR"); emulator && *emulator)      \
            GTEST_SKIP() << "under " << emulator << ": " << (reason);                          \
    } while (0)

// The skip of the tests that read a process's memory through its handle.
#define ORV_SKIP_WHEN_HANDLE_READS_FAIL_UNDER_EMULATION()                                     \
    do {                                                                                       \
        if (!::testing_support::ProcessHandleReadsWork())                                      \
            ORV_SKIP_UNDER_EMULATION("wine cannot read a process's memory through its handle"); \
    } while (0)
