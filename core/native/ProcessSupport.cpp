/*
 * Keeps the WOW64 host flag and the exports of this process's 64-bit ntdll, both set by
 * InitProcessSupport, and reads a process's 64-bit PEB, loader data and module list through the
 * WOW64 query functions. The readers form a chain that returns empty at its first failure: no PEB
 * gives no loader data, and no loader data gives no modules. ReadOwnNtdllExports runs this chain
 * on the current process, so it can only find ntdll once gWow64Host is set.
 */
#include "ProcessSupport.h"

#include "core/text/CodePage.h"
#include "NtApi.h"
#include "core/ui/UiResources.h"

bool gWow64Host = false;
ExportList gNtdllExports;


// Always returns 0. The ntdll exports are read only on a WOW64 host, and each call reads them
// again.
int InitProcessSupport()
{
    gWow64Host = IsWow64Host() != 0;
    if (gWow64Host)
        ReadOwnNtdllExports();
    return 0;
}

// Finds ntdll by its lower-cased base name among the loader modules, in load order, and stops at
// the first match. gNtdllExports stays unchanged when no module matches or the image fails to
// open.
void ReadOwnNtdllExports()
{
    UniqueHandle process = OpenProcessById(CurrentProcessId());
    if (!process.Valid())
        return;
    std::uint64_t ntdllBase = 0;
    for (const auto& module : ListProcessModules64(process.Get(), ModuleOrder::Load)) {
        WideText name = WideText::FromBytes(module.baseName);
        if (WideLower(name).View() == u"ntdll.dll") {
            ntdllBase = module.dllBase;
            break;
        }
    }
    ProcessImageReader reader;
    // OpenImage is given no WOW64 flag here, so it falls back to gWow64Host.
    if (ntdllBase != 0 && reader.OpenImage(process.Get(), std::int64_t(ntdllBase)))
        gNtdllExports = reader.ReadExports();
}

DWORD CurrentProcessId() { return GetCurrentProcessId(); }

// The process defaults to the current one. The attributes are default-constructed, and any
// failure, including a missing NtOpenProcess, gives an empty handle.
UniqueHandle OpenProcessById(std::optional<DWORD> processId, DWORD threadId, ACCESS_MASK access)
{
    if (!Nt().NtOpenProcess)
        return UniqueHandle();
    NtObjectAttributes attributes;
    NtClientId client;
    client.uniqueProcess = reinterpret_cast<HANDLE>(std::uintptr_t(processId.value_or(CurrentProcessId())));
    client.uniqueThread = reinterpret_cast<HANDLE>(std::uintptr_t(threadId));
    HANDLE handle = nullptr;
    if (Nt().NtOpenProcess(&handle, access, &attributes, &client) != 0)
        return UniqueHandle();
    return UniqueHandle(handle);
}

// Information class 0 is ProcessBasicInformation; the PEB address is the 64-bit value at offset 8
// of the result. Off a WOW64 host, or when the query fails, the result is a zero record.
Peb64 QueryPeb64(HANDLE process)
{
    const auto& nt = Nt();
    if (!gWow64Host || !nt.NtWow64QueryInformationProcess64)
        return {};
    std::uint8_t info[48]{};  // PROCESS_BASIC_INFORMATION64
    ULONG length = 0;
    if (nt.NtWow64QueryInformationProcess64(process, 0, info, sizeof(info), &length) != 0)
        return {};
    std::uint64_t pebAddress = ReadU64(info, 8);
    return ParsePeb64(ProcessMemoryReader(process, gWow64Host)(pebAddress, kPeb64Size));
}

std::optional<PebLoaderDataAt> GetPebLoaderData64(HANDLE process)
{
    std::uint64_t ldr = QueryPeb64(process).ldr;
    if (ldr == 0)
        return std::nullopt;
    // A short read is rejected, so ParsePebLoaderData64 only ever sees a full record.
    auto bytes = ProcessMemoryReader(process, gWow64Host)(ldr, kPebLoaderData64Size);
    if (bytes.size() < kPebLoaderData64Size)
        return std::nullopt;
    return PebLoaderDataAt{ldr, ParsePebLoaderData64(bytes)};
}

std::vector<LoaderModuleRecord> ListProcessModules64(HANDLE process, ModuleOrder order)
{
    auto ldr = GetPebLoaderData64(process);
    if (!ldr)
        return {};
    return WalkLoaderModules(ldr->address, ldr->data, order, ProcessMemoryReader(process, gWow64Host));
}

std::vector<std::uint8_t> ReadRemoteUnicodeString(HANDLE process, const CountedString64& s)
{
    return ReadCountedString(s, ProcessMemoryReader(process, gWow64Host));
}
