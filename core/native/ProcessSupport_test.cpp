/*
 * Runs the image reader against modules mapped in the running test process, and checks the WOW64
 * globals against the build's pointer size. The reads go through a handle from OpenProcessById
 * with WOW64 reads turned off, so they use the native path. Tests that need handle reads are
 * skipped when those reads fail under emulation.
 */
#include "ProcessSupport.h"

#include "core/testing/Emulation.h"
#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Returns the first entry with that exact name, or null. The pointer points into the list and is
// valid only while the list lives.
const ExportEntry* Find(const ExportList& list, const std::string& name)
{
    auto it = std::find_if(list.entries.begin(), list.entries.end(), [&](const ExportEntry& e) { return e.name == name; });
    return it == list.entries.end() ? nullptr : &*it;
}

TEST(ProcessImageReader, ReadsExportsOfModulesMappedInThisProcess)
{
    ORV_SKIP_WHEN_HANDLE_READS_FAIL_UNDER_EMULATION();
    UniqueHandle self = OpenProcessById();
    ASSERT_TRUE(self.Valid());
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
#ifdef ORV_PE_SAMPLE
    HMODULE sample = LoadLibraryW(WideText(testing_support::HostPath(ORV_PE_SAMPLE).u16string()).WStr().c_str());
    ASSERT_NE(sample, nullptr);
#else
    HMODULE sample = nullptr;
#endif
    // The sample DLL entry is null without ORV_PE_SAMPLE and is skipped in the loop.
    const std::pair<HMODULE, std::vector<const char*>> cases[] = {
        {ntdll, {"NtClose", "NtReadVirtualMemory"}},
        {sample, {"OrvSampleAdd", "OrvSampleTicks"}},
    };
    for (const auto& [module, names] : cases) {
        if (!module)
            continue;
        ProcessImageReader reader;
        auto base = std::int64_t(reinterpret_cast<std::uintptr_t>(module));
        auto result = reader.OpenImage(self.Get(), base, false);
        ASSERT_TRUE(result) << result.text;
        // Modules mapped in this process are PE32+ exactly when pointers are 8 bytes wide.
        EXPECT_EQ(reader.IsPe32Plus(), sizeof(void*) == 8);
        auto exports = reader.ReadExports();
        for (const char* name : names) {
            const ExportEntry* entry = Find(exports, name);
            ASSERT_NE(entry, nullptr) << name;
            auto address = reinterpret_cast<std::uintptr_t>(reinterpret_cast<void*>(GetProcAddress(module, name)));
            // An export's functionAddress is an RVA, so it must equal the address from
            // GetProcAddress minus the module base.
            EXPECT_EQ(entry->functionAddress, address - std::uintptr_t(base)) << name;
        }
    }
    if (sample)
        FreeLibrary(sample);
}

// The file and its mapped image must agree on section count, magic, import module order and entry
// counts; the individual entry names are not compared.
TEST(ProcessImageReader, MemoryAndFileOfTheRunningProgramAgree)
{
    ORV_SKIP_WHEN_HANDLE_READS_FAIL_UNDER_EMULATION();
    wchar_t path[MAX_PATH]{};
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    ProcessImageReader file, memory;
    ASSERT_TRUE(file.LoadFile(WideText::FromWide(path)));
    UniqueHandle self = OpenProcessById();
    ASSERT_TRUE(memory.OpenImage(self.Get(), std::int64_t(reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr))),
                                 false));
    EXPECT_EQ(memory.SectionCount(), file.SectionCount());
    EXPECT_EQ(memory.Magic(), file.Magic());
    auto memoryImports = memory.ReadImports();
    auto fileImports = file.ReadImports();
    ASSERT_TRUE(memoryImports && fileImports);
    ASSERT_EQ(memoryImports->size(), fileImports->size());
    for (std::size_t i = 0; i < fileImports->size(); ++i) {
        EXPECT_EQ((*memoryImports)[i].moduleName, (*fileImports)[i].moduleName);
        EXPECT_EQ((*memoryImports)[i].entries.size(), (*fileImports)[i].entries.size());
    }
}

TEST(ProcessImageReader, UnreadableBaseIsReported)
{
    UniqueHandle self = OpenProcessById();
    ProcessImageReader reader;
    // Above every user-mode address of the build.
    auto result = reader.OpenImage(self.Get(), sizeof(void*) == 8 ? 0x800000000000 : 0xFFFF0000, false);
    EXPECT_EQ(result.error, ImageError::ProcessHeaderUnreadable);
    EXPECT_EQ(result.text, "打开进程内存  读取模块头64字节失败");
}

TEST(ProcessSupport, WowFeaturesFollowTheHost)
{
    InitProcessSupport();
    UniqueHandle self = OpenProcessById();
#ifdef _WIN64
    // A 64-bit process has no WOW64 functions: the feature is off and reads nothing.
    EXPECT_FALSE(gWow64Host);
    EXPECT_TRUE(gNtdllExports.entries.empty());
    EXPECT_TRUE(ListProcessModules64(self.Get(), ModuleOrder::Load).empty());
    EXPECT_EQ(QueryPeb64(self.Get()).ldr, 0u);
#else
    if (gWow64Host) {
        EXPECT_NE(Find(gNtdllExports, "NtClose"), nullptr);
    }
#endif
    // An id that is not a multiple of 4 is expected not to open.
    EXPECT_FALSE(OpenProcessById(0xFFFFFFF0u).Valid());
}

} // namespace
