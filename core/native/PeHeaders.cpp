#include "PeHeaders.h"

std::uint16_t ReadU16(std::span<const std::uint8_t> b, std::size_t at)
{
    return at <= b.size() && b.size() - at >= 2 ? std::uint16_t(b[at] | (b[at + 1] << 8)) : 0;
}

std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at)
{
    return at <= b.size() && b.size() - at >= 4 ? std::uint32_t(ReadU16(b, at)) | (std::uint32_t(ReadU16(b, at + 2)) << 16)
                                                : 0;
}

std::uint64_t ReadU64(std::span<const std::uint8_t> b, std::size_t at)
{
    return at <= b.size() && b.size() - at >= 8 ? std::uint64_t(ReadU32(b, at)) | (std::uint64_t(ReadU32(b, at + 4)) << 32)
                                                : 0;
}

namespace {

// Reads fields in order from a span whose size the caller has checked.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> b) : b_(b) {}
    std::uint8_t U8() { return at_ < b_.size() ? b_[at_++] : (at_++, 0); }
    std::uint16_t U16() { return Advance(ReadU16(b_, at_), 2); }
    std::uint32_t U32() { return Advance(ReadU32(b_, at_), 4); }
    std::uint64_t U64() { return Advance(ReadU64(b_, at_), 8); }
    std::uint64_t Wide(bool is64) { return is64 ? U64() : U32(); }

private:
    template <class T>
    T Advance(T v, std::size_t n)
    {
        at_ += n;
        return v;
    }
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 0;
};

} // namespace

std::optional<PeNtHeaders> ParsePeNtHeaders(std::span<const std::uint8_t> bytes)
{
    bool is64 = ReadU16(bytes, 24) == kPe32PlusMagic;
    if (bytes.size() < (is64 ? kNtHeadersSize64 : kNtHeadersSize32))
        return std::nullopt;
    Cursor c(bytes);
    PeNtHeaders h;
    h.signature = c.U32();
    auto& f = h.fileHeader;
    f.machine = c.U16();
    f.numberOfSections = c.U16();
    f.timeDateStamp = c.U32();
    f.pointerToSymbolTable = c.U32();
    f.numberOfSymbols = c.U32();
    f.sizeOfOptionalHeader = c.U16();
    f.characteristics = c.U16();
    auto& o = h.optionalHeader;
    o.magic = c.U16();
    o.majorLinkerVersion = c.U8();
    o.minorLinkerVersion = c.U8();
    o.sizeOfCode = c.U32();
    o.sizeOfInitializedData = c.U32();
    o.sizeOfUninitializedData = c.U32();
    o.addressOfEntryPoint = c.U32();
    o.baseOfCode = c.U32();
    o.baseOfData = is64 ? 0 : c.U32();
    o.imageBase = c.Wide(is64);
    o.sectionAlignment = c.U32();
    o.fileAlignment = c.U32();
    o.majorOperatingSystemVersion = c.U16();
    o.minorOperatingSystemVersion = c.U16();
    o.majorImageVersion = c.U16();
    o.minorImageVersion = c.U16();
    o.majorSubsystemVersion = c.U16();
    o.minorSubsystemVersion = c.U16();
    o.win32VersionValue = c.U32();
    o.sizeOfImage = c.U32();
    o.sizeOfHeaders = c.U32();
    o.checkSum = c.U32();
    o.subsystem = c.U16();
    o.dllCharacteristics = c.U16();
    o.sizeOfStackReserve = c.Wide(is64);
    o.sizeOfStackCommit = c.Wide(is64);
    o.sizeOfHeapReserve = c.Wide(is64);
    o.sizeOfHeapCommit = c.Wide(is64);
    o.loaderFlags = c.U32();
    o.numberOfRvaAndSizes = c.U32();
    for (auto& d : o.dataDirectory) {
        d.virtualAddress = c.U32();
        d.size = c.U32();
    }
    return h;
}

PeSection ParsePeSection(std::span<const std::uint8_t, kSectionHeaderSize> bytes)
{
    Cursor c(bytes);
    PeSection s;
    for (auto& ch : s.name)
        ch = c.U8();
    s.virtualSize = c.U32();
    s.virtualAddress = c.U32();
    s.sizeOfRawData = c.U32();
    s.pointerToRawData = c.U32();
    s.pointerToRelocations = c.U32();
    s.pointerToLinenumbers = c.U32();
    s.numberOfRelocations = c.U16();
    s.numberOfLinenumbers = c.U16();
    s.characteristics = c.U32();
    return s;
}

PeExportDirectory ParsePeExportDirectory(std::span<const std::uint8_t, kExportDirectorySize> bytes)
{
    Cursor c(bytes);
    PeExportDirectory d;
    d.characteristics = c.U32();
    d.timeDateStamp = c.U32();
    d.majorVersion = c.U16();
    d.minorVersion = c.U16();
    d.name = c.U32();
    d.base = c.U32();
    d.numberOfFunctions = c.U32();
    d.numberOfNames = c.U32();
    d.addressOfFunctions = c.U32();
    d.addressOfNames = c.U32();
    d.addressOfNameOrdinals = c.U32();
    return d;
}

PeImportDescriptor ParsePeImportDescriptor(std::span<const std::uint8_t, kImportDescriptorSize> bytes)
{
    Cursor c(bytes);
    PeImportDescriptor d;
    d.originalFirstThunk = c.U32();
    d.timeDateStamp = c.U32();
    d.forwarderChain = c.U32();
    d.name = c.U32();
    d.firstThunk = c.U32();
    return d;
}
