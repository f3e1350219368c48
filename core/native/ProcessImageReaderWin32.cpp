// The process source of ProcessImageReader: the image mapped in a process's memory.
#include "ProcessImageReader.h"

#include "NtApi.h"
#include "ProcessSupport.h"

namespace {

// An ImageSource that reads an image directly out of another process's memory; every offset it
// gets is relative to the image base given at construction.
class ProcessMemorySource : public ImageSource {
public:
    // The reader is built once from the handle and the WOW64 flag; targetNative64 only chooses
    // which query InRange uses.
    ProcessMemorySource(HANDLE process, std::int64_t base, bool wow64Read, bool targetNative64)
        : process_(process), base_(std::uint64_t(base)), wow64Read_(wow64Read), targetNative64_(targetNative64),
          read_(ProcessMemoryReader(process, wow64Read))
    {
    }
    bool FromProcess() const override { return true; }

    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) const override
    {
        // The base and the offset are added as unsigned 64-bit values, so a sum that overflows
        // wraps around instead of failing.
        return read_(base_ + offset, count);
    }

    // Asks the system for the memory region that starts at base_ and tests the offset against that
    // region's size. For a region of 0x1000 bytes, 0x800 is in range, while 0x1000 and 0 are not.
    bool InRange(std::int64_t offset) const override
    {
        const auto& nt = Nt();
        std::uint64_t regionSize = 0;
        if (wow64Read_ && targetNative64_) {
            MemoryBasicInformation64 info{};
            std::uint64_t length = 0;
            if (!nt.NtWow64QueryVirtualMemory64 ||
                nt.NtWow64QueryVirtualMemory64(process_, base_, 0, &info, sizeof(info), &length) != 0)
                return true;  // no way to ask: the reads themselves will tell
            regionSize = info.regionSize;
        } else if (nt.NtQueryVirtualMemory && base_ <= UINTPTR_MAX) {
            MEMORY_BASIC_INFORMATION info{};
            SIZE_T length = 0;
            if (nt.NtQueryVirtualMemory(process_, reinterpret_cast<void*>(std::uintptr_t(base_)), 0, &info,
                                        sizeof(info), &length) == 0)
                regionSize = info.RegionSize;
        }
        return offset > 0 && std::uint64_t(offset) < regionSize;
    }

private:
    HANDLE process_;
    std::uint64_t base_;
    bool wow64Read_;
    bool targetNative64_;
    ReadMemory64 read_;
};

} // namespace

// An unset wow64Read falls back to gWow64Host. targetNative64 is true only when WOW64 reads are on
// and IsWow64Process succeeds and reports that the target is not under WOW64; a failed call leaves
// it false.
ImageResult ProcessImageReader::OpenImage(void* process, std::int64_t base, std::optional<bool> wow64Read)
{
    bool wow64 = wow64Read.value_or(gWow64Host);
    bool targetNative64 = false;
    if (wow64 && Nt().IsWow64Process) {
        BOOL underWow64 = FALSE;
        targetNative64 = Nt().IsWow64Process(process, &underWow64) && !underWow64;
    }
    return Open(std::make_shared<ProcessMemorySource>(process, base, wow64, targetNative64));
}
