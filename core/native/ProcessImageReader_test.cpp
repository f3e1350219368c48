/*
 * Unit tests build PE images in memory with BuildPeImage, patch single fields of them, load them
 * through LoadBytes and check what the reader reports: headers, exports, imports, address
 * conversions, and the error code and text for each broken header. kDll is the shared base
 * fixture, and Plus turns any fixture into PE32+, so most checks run for both formats. The last
 * test reads a DLL produced by the build, and only when ORV_PE_SAMPLE is defined.
 */
#include "ProcessImageReader.h"

#include "PeImageFixture.h"
#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

// Three named exports, plus two import modules, one of which has an ordinal import written as
// "#12"; the tests rely on this order and on these counts.
const PeImageFixture kDll{false, "fixture.dll", {"Alpha", "Beta", "Gamma"},
                          {{"KERNEL32.dll", {"GetTickCount", "#12"}}, {"USER32.dll", {"MessageBoxW"}}}};

PeImageFixture Plus(PeImageFixture f)
{
    f.pe32Plus = true;
    return f;
}

// The reader is returned even when loading fails; the failure only shows as a failed EXPECT, so
// later checks run against whatever state was loaded.
ProcessImageReader Loaded(const PeImage& img)
{
    ProcessImageReader reader;
    auto result = reader.LoadBytes(img.bytes);
    EXPECT_TRUE(result) << result.text;
    return reader;
}

TEST(ProcessImageReader, ReadsHeadersExportsAndImportsOfBothFormats)
{
    for (bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        auto img = BuildPeImage(plus ? Plus(kDll) : kDll);
        auto reader = Loaded(img);
        EXPECT_TRUE(reader.HasMz());
        EXPECT_TRUE(reader.HasPe());
        EXPECT_EQ(reader.IsPe32Plus(), plus);
        EXPECT_EQ(reader.IsPe32(), !plus);
        EXPECT_EQ(reader.SectionCount(), 1u);
        // Sections are numbered from 1: Section(1) is the only section, and Section(2) reads as
        // zeros.
        EXPECT_EQ(reader.Section(1).virtualAddress, kFixtureSectionRva);
        EXPECT_EQ(reader.ModuleName(), "fixture.dll");
        EXPECT_EQ((plus ? reader.NtHeaders64() : reader.NtHeaders32()).optionalHeader.magic, plus ? 0x20B : 0x10B);

        auto exports = reader.ReadExports();
        EXPECT_EQ(exports.moduleName, "fixture.dll");
        ASSERT_EQ(exports.entries.size(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(exports.entries[i].name, kDll.exports[i]);
            EXPECT_EQ(exports.entries[i].index, i);
            // Function RVAs are spaced 0x10 apart from kFixtureFunctionRvaBase, so entry 2 sits at
            // base + 0x20; each slot in the address table is 4 bytes wide.
            EXPECT_EQ(exports.entries[i].functionAddress, kFixtureFunctionRvaBase + 0x10 * i);
            EXPECT_EQ(exports.entries[i].slotAddress, exports.directory.addressOfFunctions + 4 * i);
        }

        auto imports = reader.ReadImports();
        ASSERT_TRUE(imports.has_value());
        ASSERT_EQ(imports->size(), 2u);
        EXPECT_EQ((*imports)[0].moduleName, "KERNEL32.dll");
        ASSERT_EQ((*imports)[0].entries.size(), 2u);
        EXPECT_EQ((*imports)[0].entries[0].name, "GetTickCount");
        // An import by name reports hint 0.
        EXPECT_EQ((*imports)[0].entries[0].hintOrOrdinal, 0u);
        EXPECT_EQ((*imports)[0].entries[1].name, "");
        // A 32-bit ordinal keeps its flag bit; a 64-bit one keeps only the low half.
        EXPECT_EQ((*imports)[0].entries[1].hintOrOrdinal, plus ? 12u : 0x8000000Cu);
        // A lookup thunk is 4 bytes in PE32 and 8 in PE32+, so the second KERNEL32 slot sits 16 or
        // 32 bytes past the table start.
        std::size_t thunk = plus ? 8 : 4;
        EXPECT_EQ((*imports)[0].entries[1].slotAddress,
                  img.firstLookupTable + 4 * thunk);  // after 3 lookup thunks, the second slot
        EXPECT_EQ((*imports)[1].entries.at(0).name, "MessageBoxW");
    }
}

// Pairs one corruption of a freshly built image with the error code and the exact text that
// LoadBytes must report for it.
struct HeaderFault {
    const char* what;
    void (*corrupt)(PeImage&);
    ImageError error;
    const char* text;
};

// The patched offsets follow the PE layout: 60 is the NT header offset, ntHeaders+6 the section
// count, ntHeaders+20 the optional header size, and ntHeaders+24+96 the export directory RVA of
// PE32. A count of 0xFFFF shows as -1 in the text, so the count is read as a signed 16-bit value.
// A count of 254 passes the count check but runs the table past the end of the file.
const HeaderFault kHeaderFaults[] = {
    {"file of 63 bytes", [](PeImage& i) { i.bytes.resize(63); }, ImageError::DosHeaderShort,
     "分析DOS头 数据读取错误，字节不足64"},
    {"NT offset 0", [](PeImage& i) { i.Put32(60, 0); }, ImageError::NtOffsetOutOfRange,
     "分析PE头 PE头偏移不在基地址范围内"},
    {"NT offset negative", [](PeImage& i) { i.Put32(60, 0xFFFFFFF0u); }, ImageError::NtOffsetOutOfRange,
     "分析PE头 PE头偏移不在基地址范围内"},
    {"NT offset past the end", [](PeImage& i) { i.Put32(60, 0x7FFFFFFF); }, ImageError::NtOffsetOutOfRange,
     "分析PE头 PE头偏移不在基地址范围内"},
    {"NT headers cut", [](PeImage& i) { i.bytes.resize(i.ntHeaders + 263); }, ImageError::NtHeadersShort,
     "分析PE头 数据长度不到264"},
    {"no sections", [](PeImage& i) { i.Put16(i.ntHeaders + 6, 0); }, ImageError::BadSectionCount,
     "分析PE头 节不正确 0"},
    {"255 sections", [](PeImage& i) { i.Put16(i.ntHeaders + 6, 255); }, ImageError::BadSectionCount,
     "分析PE头 节不正确 255"},
    {"section count 0xFFFF", [](PeImage& i) { i.Put16(i.ntHeaders + 6, 0xFFFF); }, ImageError::BadSectionCount,
     "分析PE头 节不正确 -1"},
    {"section table past the end", [](PeImage& i) { i.Put16(i.ntHeaders + 6, 254); }, ImageError::SectionTableShort,
     "分析PE头 节数不正确"},
    {"optional header size 0xFFFF", [](PeImage& i) { i.Put16(i.ntHeaders + 20, 0xFFFF); },
     ImageError::SectionTableShort, "分析PE头 节数不正确"},
    {"export table in no section", [](PeImage& i) { i.Put32(i.ntHeaders + 24 + 96, 0x90000); },
     ImageError::ExportDirectoryShort, "分析PE头 导出表长度不正确"},
};

TEST(ProcessImageReader, BrokenHeadersGiveTheirErrorText)
{
    for (const auto& fault : kHeaderFaults) {
        SCOPED_TRACE(fault.what);
        auto img = BuildPeImage(kDll);
        fault.corrupt(img);
        ProcessImageReader reader;
        auto result = reader.LoadBytes(img.bytes);
        EXPECT_EQ(result.error, fault.error);
        EXPECT_EQ(result.text, fault.text);
        EXPECT_FALSE(result);
    }
}

// Neither a missing signature nor an unknown magic stops loading; IsPe32 turns false, yet the
// exports are still found through the PE32 layout.
TEST(ProcessImageReader, MissingSignaturesAreRecordedNotFatal)
{
    auto img = BuildPeImage(kDll);
    img.bytes[0] = 'X';
    img.Put32(img.ntHeaders, 0);
    img.Put16(img.ntHeaders + 24, 0x1234);  // unknown magic: read as PE32
    auto reader = Loaded(img);
    EXPECT_FALSE(reader.HasMz());
    EXPECT_FALSE(reader.HasPe());
    EXPECT_FALSE(reader.IsPe32());
    EXPECT_EQ(reader.Magic(), 0x1234);
    EXPECT_EQ(reader.ReadExports().entries.size(), 3u);
}

// NumberOfRvaAndSizes sits at optional header offset 92 in PE32; set to 0, it hides every
// directory, and ReadImports then gives an empty list rather than no value.
TEST(ProcessImageReader, OnlyDeclaredDirectoriesAreUsed)
{
    auto img = BuildPeImage(kDll);
    img.Put32(img.ntHeaders + 24 + 92, 0);  // NumberOfRvaAndSizes
    auto reader = Loaded(img);
    EXPECT_EQ(reader.DirectoryRva(1), 0);
    EXPECT_TRUE(reader.ReadExports().entries.empty());
    EXPECT_TRUE(reader.ReadImports()->empty());
}

// 224 is the PE32 optional header size, so 224 + 8 points the reader at the moved copy of the
// table.
TEST(ProcessImageReader, SectionTableFollowsTheStatedOptionalHeaderSize)
{
    auto img = BuildPeImage(kDll);
    // Move the section table 8 bytes further and say so; the old place now holds garbage.
    std::vector<std::uint8_t> table(img.bytes.begin() + std::ptrdiff_t(img.sectionTable),
                                    img.bytes.begin() + std::ptrdiff_t(img.sectionTable + 40));
    std::fill_n(img.bytes.begin() + std::ptrdiff_t(img.sectionTable), 8, 0xEE);
    std::copy(table.begin(), table.end(), img.bytes.begin() + std::ptrdiff_t(img.sectionTable + 8));
    img.Put16(img.ntHeaders + 20, 224 + 8);
    auto reader = Loaded(img);
    EXPECT_EQ(reader.Section(1).virtualAddress, kFixtureSectionRva);
    EXPECT_EQ(reader.ReadExports().entries.size(), 3u);
}

// The section's raw data starts at 0x200, so kFixtureSectionRva + 4 maps to 0x204 and back. A
// result of 0 means that no section holds the address. Directory indexes count from 1, with export
// at 1, so index 0 and index 17 both give 0.
TEST(ProcessImageReader, AddressConversionsNeedASectionThatHoldsTheAddress)
{
    auto img = BuildPeImage(kDll);
    auto reader = Loaded(img);
    EXPECT_EQ(reader.RvaToOffset(kFixtureSectionRva + 4), 0x204);
    EXPECT_EQ(reader.OffsetToRva(0x204), kFixtureSectionRva + 4);
    EXPECT_EQ(reader.RvaToOffset(0x500), 0);
    EXPECT_EQ(reader.RvaToOffset(-1), 0);
    EXPECT_EQ(reader.OffsetToRva(0x10), 0);
    EXPECT_EQ(reader.DirectoryOffset(1), std::int64_t(img.exportDirectory));
    EXPECT_EQ(reader.DirectoryRva(0), 0);
    EXPECT_EQ(reader.DirectoryRva(17), 0);
    EXPECT_EQ(reader.Section(2).virtualAddress, 0u);

    // After the failed load, the reader holds no sections, so every conversion gives 0.
    img.Put32(img.sectionTable + 8, 0);  // VirtualSize 0 holds nothing
    ProcessImageReader empty;
    EXPECT_FALSE(empty.LoadBytes(img.bytes));  // the export directory is now in no section
    EXPECT_EQ(empty.RvaToOffset(kFixtureSectionRva), 0);
}

// One export directory field to overwrite, together with the number of entries ReadExports must
// still return; every one of those entries must be unnamed.
struct ExportFault {
    const char* what;
    std::size_t field;  // offset inside the export directory
    std::uint32_t value;
    std::size_t entries;
};

TEST(ProcessImageReader, HostileExportTablesGiveBoundedResults)
{
    // Fields 20, 24, 28 and 32 are NumberOfFunctions, NumberOfNames, AddressOfFunctions and
    // AddressOfNames. Only an unreachable name table keeps all three entries, each of them
    // unnamed.
    const ExportFault faults[] = {
        {"huge function count", 20, 0x7FFFFFFF, 0},
        {"more names than functions", 24, 4, 0},
        {"no address table", 28, 0, 0},
        {"address table in no section", 28, 0x90000, 0},
        {"names in no section", 32, 0x90000, 3},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        auto img = BuildPeImage(kDll);
        img.Put32(img.exportDirectory + f.field, f.value);
        auto exports = Loaded(img).ReadExports();
        EXPECT_EQ(exports.entries.size(), f.entries);
        for (const auto& e : exports.entries)
            EXPECT_EQ(e.name, "");
    }
}

// Name ordinals are read as signed 16-bit values, so 0x8000 is negative; 3 points past entries 0
// to 2. A name RVA of 0 also names nothing.
TEST(ProcessImageReader, NameOrdinalsOutOfRangeNameNothing)
{
    auto img = BuildPeImage(kDll);
    auto ordinals = img.sectionData + (ReadU32(img.bytes, img.exportDirectory + 36) - kFixtureSectionRva);
    img.Put16(ordinals, 0x8000);     // negative
    img.Put16(ordinals + 2, 3);      // past the last entry
    auto names = img.sectionData + (ReadU32(img.bytes, img.exportDirectory + 32) - kFixtureSectionRva);
    img.Put32(names + 8, 0);         // name address 0
    auto exports = Loaded(img).ReadExports();
    ASSERT_EQ(exports.entries.size(), 3u);
    for (const auto& e : exports.entries)
        EXPECT_EQ(e.name, "");
}

// With PE32 thunks of 4 bytes, the first module gets one entry per remaining 4 bytes of the file,
// so reading stops at the end of the data.
TEST(ProcessImageReader, ImportTablesWithoutEndStopAtTheSource)
{
    auto img = BuildPeImage(kDll);
    // Every byte from the first lookup table on is non-zero: no closing thunk, no closing
    // descriptor, names without end.
    std::fill(img.bytes.begin() + std::ptrdiff_t(img.firstLookupTable), img.bytes.end(), 0x41);
    auto imports = Loaded(img).ReadImports();
    ASSERT_TRUE(imports.has_value());
    ASSERT_FALSE(imports->empty());
    EXPECT_EQ((*imports)[0].entries.size(), (img.bytes.size() - img.firstLookupTable) / 4);
}

// Offset 16 of a descriptor is FirstThunk; a value with the high bit set makes the whole import
// read give no value.
TEST(ProcessImageReader, ImportDescriptorsWithNegativeFieldsFail)
{
    auto img = BuildPeImage(kDll);
    img.Put32(img.importDescriptors + 16, 0x80000000u);
    EXPECT_FALSE(Loaded(img).ReadImports().has_value());
}

// This pins the boundary in PE32+ lookup thunks: exactly 0x80000000 is read as a name RVA, which
// lies in no section and so gives hint 0, while 0x80000001 is reported with its low 32 bits as the
// ordinal.
TEST(ProcessImageReader, A64BitThunkOfExactly2Pow31IsByName)
{
    auto img = BuildPeImage(Plus(kDll));
    img.Put64(img.firstLookupTable, 0x80000000ull);
    auto imports = Loaded(img).ReadImports();
    ASSERT_TRUE(imports.has_value());
    EXPECT_EQ((*imports)[0].entries.at(0).hintOrOrdinal, 0u);  // a name at an RVA in no section
    img.Put64(img.firstLookupTable, 0x80000001ull);
    EXPECT_EQ(Loaded(img).ReadImports()->at(0).entries.at(0).hintOrOrdinal, 0x80000001u);
}

// A path that does not exist gives FileNotFound and its fixed text.
TEST(ProcessImageReader, MissingFileIsReported)
{
    testing_support::TempDir dir;
    ProcessImageReader reader;
    auto result = reader.LoadFile(dir.WPath("absent.dll"));
    EXPECT_EQ(result.error, ImageError::FileNotFound);
    EXPECT_EQ(result.text, "文件不存在");
}

// Each char is passed to tolower as unsigned char, because negative values are undefined for it.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Each exported function RVA of the real DLL must map to a nonzero file offset, and module names
// are compared in lower case.
TEST(ProcessImageReader, ReadsARealDllOfTheBuild)
{
#ifndef ORV_PE_SAMPLE
    GTEST_SKIP() << "no cross compiler made the sample DLL";
#else
    auto path = testing_support::HostPath(ORV_PE_SAMPLE);
    ProcessImageReader reader;
    auto result = reader.LoadFile(WideText(path.u16string()));
    ASSERT_TRUE(result) << result.text;
    EXPECT_TRUE(reader.IsPe32Plus() || reader.IsPe32());
    EXPECT_EQ(Lower(reader.ModuleName()), "pe_sample.dll");
    auto exports = reader.ReadExports();
    std::vector<std::string> names;
    for (const auto& e : exports.entries) {
        names.push_back(e.name);
        EXPECT_NE(reader.RvaToOffset(std::int64_t(e.functionAddress)), 0) << e.name;
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "OrvSampleAdd"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "OrvSampleTicks"), names.end());
    auto imports = reader.ReadImports();
    ASSERT_TRUE(imports.has_value());
    bool kernel32 = false;
    for (const auto& item : *imports) {
        if (Lower(item.moduleName) != "kernel32.dll")
            continue;
        kernel32 = true;
        bool tick = std::any_of(item.entries.begin(), item.entries.end(),
                                [](const ImportEntry& e) { return e.name == "GetTickCount"; });
        EXPECT_TRUE(tick);
    }
    EXPECT_TRUE(kernel32);
#endif
}

} // namespace
