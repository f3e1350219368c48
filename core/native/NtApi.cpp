#include "NtApi.h"

namespace {

template <class Fn>
void Bind(Fn& fn, HMODULE module, const char* name)
{
    fn = module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

NtApi Load()
{
    NtApi api;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    Bind(api.NtOpenProcess, ntdll, "NtOpenProcess");
    Bind(api.NtReadVirtualMemory, ntdll, "NtReadVirtualMemory");
    Bind(api.NtQueryVirtualMemory, ntdll, "NtQueryVirtualMemory");
    Bind(api.NtWow64QueryInformationProcess64, ntdll, "NtWow64QueryInformationProcess64");
    Bind(api.NtWow64ReadVirtualMemory64, ntdll, "NtWow64ReadVirtualMemory64");
    Bind(api.NtWow64QueryVirtualMemory64, ntdll, "NtWow64QueryVirtualMemory64");
    Bind(api.IsWow64Process, GetModuleHandleW(L"kernel32.dll"), "IsWow64Process");
    return api;
}

} // namespace

const NtApi& Nt()
{
    static const NtApi api = Load();
    return api;
}

ReadMemory64 ProcessMemoryReader(HANDLE process, bool wow64)
{
    return [process, wow64](std::uint64_t address, std::size_t count) {
        std::vector<std::uint8_t> buffer(count);
        const auto& nt = Nt();
        if (wow64 && nt.NtWow64ReadVirtualMemory64) {
            std::uint64_t got = 0;
            if (nt.NtWow64ReadVirtualMemory64(process, address, buffer.data(), count, &got) != 0)
                got = 0;
            buffer.resize(std::size_t(std::min<std::uint64_t>(got, count)));
        } else if (!wow64 && nt.NtReadVirtualMemory && address <= UINTPTR_MAX) {
            SIZE_T got = 0;
            if (nt.NtReadVirtualMemory(process, reinterpret_cast<void*>(std::uintptr_t(address)), buffer.data(), count,
                                       &got) != 0)
                got = 0;
            buffer.resize(std::min<std::size_t>(got, count));
        } else {
            buffer.clear();
        }
        return buffer;
    };
}
