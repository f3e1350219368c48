/*
 * Builds a minimal PE image in memory: headers at the start of the file and one section at file
 * offset 0x200, mapped at RVA kFixtureSectionRva. FillData first appends the export table and
 * import tables to a growing buffer and returns where each directory landed. BuildPeImage then
 * sizes the file from that buffer and writes the DOS fields, the NT headers, the data-directory
 * entries and a single section header. It records the file offset of each part so tests can
 * corrupt it with Put16/32/64.
 */
#include "PeImageFixture.h"

#include <algorithm>

namespace {

// The NT headers sit right after the 64-byte DOS header, so e_lfanew is 0x40.
constexpr std::size_t kNtAt = 0x40;
// Section data starts at 0x200, past the section table, which ends at 0x140 (PE32) or 0x150
// (PE32+).
constexpr std::size_t kDataAt = 0x200;

void PutLe(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// The section's contents; positions are offsets inside the section.
struct Data {
    std::vector<std::uint8_t> b;
    static std::uint32_t Rva(std::size_t at) { return kFixtureSectionRva + std::uint32_t(at); }
    // Appends n zero bytes and returns their offset. A later Reserve can reallocate b, so
    // positions are kept as offsets, never as pointers or iterators.
    std::size_t Reserve(std::size_t n)
    {
        std::size_t at = b.size();
        b.resize(at + n);
        return at;
    }
    std::size_t Text(const std::string& s)
    {
        // The extra byte is the terminator, already zeroed by resize.
        std::size_t at = Reserve(s.size() + 1);
        std::copy(s.begin(), s.end(), b.begin() + std::ptrdiff_t(at));
        return at;
    }
    void Put(std::size_t at, std::uint64_t v, std::size_t n) { PutLe(b, at, v, n); }
};

struct Placed {
    std::size_t exportDirectory = 0;
    std::size_t importDescriptors = 0;
    std::size_t firstLookupTable = 0;
};

Placed FillData(const PeImageFixture& f, Data& d)
{
    Placed p;
    if (!f.exports.empty()) {
        // Example with two exports: directory at 0, address table at 40, name-pointer table at 48,
        // ordinal table at 56, module name at 60 (12 bytes), and each export's name after that.
        p.exportDirectory = d.Reserve(40);
        std::size_t functions = d.Reserve(4 * f.exports.size());
        std::size_t names = d.Reserve(4 * f.exports.size());
        std::size_t ordinals = d.Reserve(2 * f.exports.size());
        std::size_t module = d.Text(f.moduleName);
        for (std::size_t i = 0; i < f.exports.size(); ++i) {
            // Export i gets address 0x3000 + 0x10 * i and ordinal-table value i, so name i maps to
            // function i; with Base 1 its ordinal is i + 1.
            d.Put(functions + 4 * i, kFixtureFunctionRvaBase + 0x10 * i, 4);
            d.Put(names + 4 * i, Data::Rva(d.Text(f.exports[i])), 4);
            d.Put(ordinals + 2 * i, i, 2);
        }
        std::size_t e = p.exportDirectory;
        d.Put(e + 12, Data::Rva(module), 4);                  // Name
        d.Put(e + 16, 1, 4);                                  // Base
        d.Put(e + 20, f.exports.size(), 4);                   // NumberOfFunctions
        d.Put(e + 24, f.exports.size(), 4);                   // NumberOfNames
        d.Put(e + 28, Data::Rva(functions), 4);               // AddressOfFunctions
        d.Put(e + 32, Data::Rva(names), 4);                   // AddressOfNames
        d.Put(e + 36, Data::Rva(ordinals), 4);                // AddressOfNameOrdinals
    }
    if (!f.imports.empty()) {
        const std::size_t thunk = f.pe32Plus ? 8 : 4;
        p.importDescriptors = d.Reserve(20 * (f.imports.size() + 1));  // closed by a zero descriptor
        for (std::size_t m = 0; m < f.imports.size(); ++m) {
            const auto& [module, functions] = f.imports[m];
            // The lookup and address tables each get one more thunk than there are functions; it
            // stays zero and ends the table.
            std::size_t lookup = d.Reserve(thunk * (functions.size() + 1));
            std::size_t slots = d.Reserve(thunk * (functions.size() + 1));
            if (m == 0)
                p.firstLookupTable = lookup;
            for (std::size_t i = 0; i < functions.size(); ++i) {
                std::uint64_t value;
                // "#12" sets the ordinal flag (bit 31 for PE32, bit 63 for PE32+) with ordinal 12.
                // stoul throws if no number follows the #.
                if (functions[i].starts_with("#")) {
                    std::uint64_t flag = f.pe32Plus ? 0x8000000000000000ull : 0x80000000ull;
                    value = flag | std::stoul(functions[i].substr(1));
                } else {
                    // A by-name import points at a hint/name entry: a 2-byte hint i, then the
                    // zero-terminated name.
                    std::size_t hint = d.Reserve(2);
                    d.Put(hint, i, 2);
                    d.Text(functions[i]);
                    value = Data::Rva(hint);
                }
                // Both tables get the same value, so a reader gets the same result whether it
                // walks the lookup table or falls back to the address table.
                d.Put(lookup + thunk * i, value, thunk);
                d.Put(slots + thunk * i, value, thunk);
            }
            std::size_t desc = p.importDescriptors + 20 * m;
            d.Put(desc + 0, Data::Rva(lookup), 4);     // OriginalFirstThunk
            d.Put(desc + 12, Data::Rva(d.Text(module)), 4);  // Name
            d.Put(desc + 16, Data::Rva(slots), 4);     // FirstThunk
        }
    }
    d.Reserve(16);  // something after the last text
    return p;
}

} // namespace

void PeImage::Put16(std::size_t at, std::uint16_t v) { PutLe(bytes, at, v, 2); }
void PeImage::Put32(std::size_t at, std::uint32_t v) { PutLe(bytes, at, v, 4); }
void PeImage::Put64(std::size_t at, std::uint64_t v) { PutLe(bytes, at, v, 8); }

PeImage BuildPeImage(const PeImageFixture& f)
{
    Data d;
    Placed placed = FillData(f, d);
    // Rounds the raw size up to 0x200: 0x7C bytes become 0x200, and 0x201 become 0x400.
    std::size_t rawSize = (d.b.size() + 0x1FF) & ~std::size_t(0x1FF);

    PeImage img;
    img.bytes.assign(kDataAt + rawSize, 0);
    std::copy(d.b.begin(), d.b.end(), img.bytes.begin() + kDataAt);
    img.sectionData = kDataAt;
    img.sectionDataSize = d.b.size();
    img.ntHeaders = kNtAt;

    img.bytes[0] = 'M';
    img.bytes[1] = 'Z';
    img.Put32(60, kNtAt);                                    // e_lfanew
    // These sizes hold all 16 directories: 96 + 16 * 8 = 224 for PE32, and 112 + 128 = 240 for
    // PE32+.
    const std::uint16_t optionalSize = f.pe32Plus ? 240 : 224;
    img.Put32(kNtAt, 0x00004550);                            // "PE\0\0"
    img.Put16(kNtAt + 4, f.pe32Plus ? 0x8664 : 0x14C);       // Machine
    img.Put16(kNtAt + 6, 1);                                 // NumberOfSections
    img.Put16(kNtAt + 20, optionalSize);                     // SizeOfOptionalHeader
    std::size_t opt = kNtAt + 24;
    img.Put16(opt, f.pe32Plus ? 0x20B : 0x10B);              // Magic
    // Directories start 96 (PE32) or 112 (PE32+) bytes into the optional header.
    // NumberOfRvaAndSizes is the 4 bytes just before them.
    std::size_t directories = opt + (f.pe32Plus ? 112 : 96);
    img.Put32(directories - 4, 16);                          // NumberOfRvaAndSizes
    if (placed.exportDirectory || !f.exports.empty()) {
        img.Put32(directories, Data::Rva(placed.exportDirectory));
        // The size covers only the 40-byte directory, not the tables that follow it.
        img.Put32(directories + 4, 40);
        img.exportDirectory = kDataAt + placed.exportDirectory;
    }
    if (!f.imports.empty()) {
        img.Put32(directories + 8, Data::Rva(placed.importDescriptors));
        img.Put32(directories + 12, std::uint32_t(20 * (f.imports.size() + 1)));
        img.importDescriptors = kDataAt + placed.importDescriptors;
        img.firstLookupTable = kDataAt + placed.firstLookupTable;
    }
    img.sectionTable = opt + optionalSize;
    std::size_t s = img.sectionTable;
    const char name[] = ".rdata";
    std::copy(name, name + 6, img.bytes.begin() + std::ptrdiff_t(s));
    // VirtualSize is the unrounded data length, so an RVA past the data lies outside the section
    // even though raw bytes continue up to the alignment.
    img.Put32(s + 8, std::uint32_t(d.b.size()));             // VirtualSize
    img.Put32(s + 12, kFixtureSectionRva);                   // VirtualAddress
    img.Put32(s + 16, std::uint32_t(rawSize));               // SizeOfRawData
    img.Put32(s + 20, kDataAt);                              // PointerToRawData
    return img;
}
