// Process support module: whether the program runs as a 32-bit process on 64-bit Windows,
// and the routines that reach a process's 64-bit loader data across that boundary.
#pragma once
#ifdef _WIN32
#include "LoaderModules.h"
#include "ProcessImageReader.h"
#include "core/files/UniqueHandle.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

// Set once at start; every WOW64 routine below is off when it is false (a 64-bit build,
// or 32-bit Windows).
extern bool gWow64Host;
// The exports of the 64-bit ntdll mapped into this process; filled at start on a WOW64 host.
extern ExportList gNtdllExports;

int InitProcessSupport();
void ReadOwnNtdllExports();

[[nodiscard]] DWORD CurrentProcessId();
// Opened through NtOpenProcess; an empty handle on failure.
[[nodiscard]] UniqueHandle OpenProcessById(std::optional<DWORD> processId = std::nullopt, DWORD threadId = 0,
                                           ACCESS_MASK access = 0x1F0FFF);

// A zero record when the PEB cannot be read.
[[nodiscard]] Peb64 QueryPeb64(HANDLE process);
struct PebLoaderDataAt {
    std::uint64_t address = 0;
    PebLoaderData64 data;
};
[[nodiscard]] std::optional<PebLoaderDataAt> GetPebLoaderData64(HANDLE process);
[[nodiscard]] std::vector<LoaderModuleRecord> ListProcessModules64(HANDLE process, ModuleOrder order);
[[nodiscard]] std::vector<std::uint8_t> ReadRemoteUnicodeString(HANDLE process, const CountedString64& s);
#endif
