/*
 * Parses a PE image from an ImageSource in a fixed chain. Open stores the source, ParseDosHeader
 * reads e_lfanew, and ParseNtHeaders reads the NT headers, clamps the data directories, loads the
 * section table and reads the export directory for ModuleName. Later queries read only from the
 * stored source, directories_ and sections_. Locate is how RVAs become source offsets: unchanged
 * for a process, mapped through the section table for a file. Short reads end a walk or produce an
 * error, an empty list or nullopt.
 */
#include "ProcessImageReader.h"

#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

ImageResult Fail(ImageError error, std::string text) { return {error, std::move(text)}; }

constexpr std::size_t kDosHeaderSize = 64;
// The 4-byte signature plus the 20-byte file header, so the optional header and its magic start 24
// bytes after e_lfanew.
constexpr std::size_t kFileHeaderEnd = 24;  // signature and file header, before the optional header
// 1-based, as DirectoryRva takes them; subtract 1 to index directories_.
constexpr int kExportDirectory = 1;
constexpr int kImportDirectory = 2;

} // namespace

std::vector<std::uint8_t> ByteImageSource::Read(std::uint64_t offset, std::size_t count) const
{
    // An offset at or past the end yields nothing; otherwise the count is cut to what remains,
    // e.g. 10 bytes asked at 95 of 100 give 5.
    if (offset >= bytes_.size())
        return {};
    std::size_t n = std::min<std::uint64_t>(count, bytes_.size() - offset);
    return {bytes_.begin() + std::ptrdiff_t(offset), bytes_.begin() + std::ptrdiff_t(offset + n)};
}

void ProcessImageReader::Reset()
{
    source_.reset();
    hasMz_ = hasPe_ = false;
    ntHeaderOffset_ = 0;
    magic_ = 0;
    moduleName_.clear();
}

ImageResult ProcessImageReader::LoadFile(const WideText& path)
{
    Reset();
    std::error_code ec;
    if (!std::filesystem::exists(FsPathOf(path), ec))
        return Fail(ImageError::FileNotFound, "文件不存在");
    return LoadBytes(ReadFileBytesWide(path));
}

ImageResult ProcessImageReader::LoadBytes(std::vector<std::uint8_t> bytes)
{
    return Open(std::make_shared<ByteImageSource>(std::move(bytes)));
}

ImageResult ProcessImageReader::Open(std::shared_ptr<const ImageSource> source)
{
    Reset();
    source_ = std::move(source);
    // A process source must yield the first 64 bytes, reported with its own error; a file source
    // goes straight to the DOS-header check.
    if (source_->FromProcess() && source_->Read(0, kDosHeaderSize).size() < kDosHeaderSize)
        return Fail(ImageError::ProcessHeaderUnreadable, "打开进程内存  读取模块头64字节失败");
    return ParseDosHeader();
}

ImageResult ProcessImageReader::ParseDosHeader()
{
    auto dos = source_->Read(0, kDosHeaderSize);
    if (dos.size() < kDosHeaderSize)
        return Fail(ImageError::DosHeaderShort, "分析DOS头 数据读取错误，字节不足64");
    hasMz_ = dos[0] == 'M' && dos[1] == 'Z';  // recorded only: parsing goes on without it
    // e_lfanew is read as signed 32-bit, so a value with bit 31 set turns negative and fails
    // ByteImageSource's InRange.
    ntHeaderOffset_ = std::int32_t(ReadU32(dos, 60));
    return ParseNtHeaders();
}

ImageResult ProcessImageReader::ParseNtHeaders()
{
    if (!InRange(ntHeaderOffset_))
        return Fail(ImageError::NtOffsetOutOfRange, "分析PE头 PE头偏移不在基地址范围内");
    // Always reads 264 bytes, the PE32+ size, so even a PE32 image needs that many bytes after
    // e_lfanew.
    auto bytes = source_->Read(std::uint64_t(ntHeaderOffset_), kNtHeadersSize64);
    if (bytes.size() < kNtHeadersSize64)
        return Fail(ImageError::NtHeadersShort, "分析PE头 数据长度不到264");
    // The magic is read first because IsPe32Plus, used below for the copy target and the directory
    // offset, depends on it.
    magic_ = ReadU16(bytes, kFileHeaderEnd);
    auto headers = ParsePeNtHeaders(bytes);  // the size check above covers both formats
    const auto& optional = headers->optionalHeader;
    (IsPe32Plus() ? headers64_ : headers32_) = *headers;
    // The signature only sets HasPe; a missing signature does not stop parsing.
    hasPe_ = headers->signature == 0x00004550;

    // Only the directories that the header says it has, and that fit in its stated size.
    std::uint32_t sizeOfOptional = headers->fileHeader.sizeOfOptionalHeader;
    // Example: PE32 with sizeOfOptionalHeader 224 fits (224 - 96) / 8 = 16 directories, and 100
    // fits none. A count of 0xFFFFFFFF is clamped to 16.
    std::uint32_t directoriesAt = IsPe32Plus() ? 112 : 96;
    std::uint32_t fitting = sizeOfOptional > directoriesAt ? (sizeOfOptional - directoriesAt) / 8 : 0;
    std::uint32_t count = std::min({std::uint32_t(16), optional.numberOfRvaAndSizes, fitting});
    // Cleared first so entries beyond count are zero, not left from a previous image.
    directories_ = {};
    std::copy_n(optional.dataDirectory.begin(), count, directories_.begin());

    // Read as signed 16-bit, so counts of 0x8000 and more turn negative and are rejected along
    // with 0 and anything above 254, which caps the table read at 10160 bytes.
    std::int16_t n = std::int16_t(headers->fileHeader.numberOfSections);
    if (n < 1 || n > 254)
        return Fail(ImageError::BadSectionCount, "分析PE头 节不正确 " + std::to_string(n));
    // The section table follows the optional header at its stated size, as the loader reads it.
    std::uint64_t tableAt = std::uint64_t(ntHeaderOffset_) + kFileHeaderEnd + sizeOfOptional;
    auto table = source_->Read(tableAt, kSectionHeaderSize * std::size_t(n));
    if (table.size() < kSectionHeaderSize * std::size_t(n))
        return Fail(ImageError::SectionTableShort, "分析PE头 节数不正确");
    sections_.clear();
    for (std::size_t i = 0; i < std::size_t(n); ++i)
        sections_.push_back(
            ParsePeSection(std::span<const std::uint8_t, kSectionHeaderSize>(table.data() + i * kSectionHeaderSize,
                                                                             kSectionHeaderSize)));

    const auto& exports = directories_[kExportDirectory - 1];
    // An RVA no section holds, or a short read, fails the whole load with ExportDirectoryShort.
    if (exports.virtualAddress != 0 && exports.size != 0) {
        auto at = Locate(exports.virtualAddress);
        auto dir = at ? source_->Read(*at, kExportDirectorySize) : std::vector<std::uint8_t>();
        if (dir.size() < kExportDirectorySize)
            return Fail(ImageError::ExportDirectoryShort, "分析PE头 导出表长度不正确");
        exportDirectory_ = ParsePeExportDirectory(std::span<const std::uint8_t, kExportDirectorySize>(dir.data(), kExportDirectorySize));
        if (exportDirectory_.name != 0)
            moduleName_ = ReadStringAt(Locate(exportDirectory_.name));
    }
    return {};
}

std::optional<std::uint64_t> ProcessImageReader::Locate(std::uint64_t rva) const
{
    // A process image is mapped at its base, so an RVA already is the offset into the source.
    if (FromProcess())
        return rva;
    for (const auto& s : sections_) {
        // The extent is virtualSize, not sizeOfRawData, and the first matching section wins.
        // Example: a section at RVA 0x1000, size 0x100, raw 0x200 maps RVA 0x1010 to 0x210.
        if (s.virtualAddress <= rva && rva < std::uint64_t(s.virtualAddress) + s.virtualSize)
            return rva - s.virtualAddress + s.pointerToRawData;
    }
    return std::nullopt;
}

std::int64_t ProcessImageReader::RvaToOffset(std::int64_t rva) const
{
    for (const auto& s : sections_) {
        if (rva >= 0 && s.virtualAddress <= std::uint64_t(rva) &&
            std::uint64_t(rva) < std::uint64_t(s.virtualAddress) + s.virtualSize)
            return rva - s.virtualAddress + s.pointerToRawData;
    }
    return 0;
}

std::int64_t ProcessImageReader::OffsetToRva(std::int64_t offset) const
{
    // Maps back through the raw file range (sizeOfRawData), first matching section first; unlike
    // Locate, this ignores the source kind.
    for (const auto& s : sections_) {
        if (offset >= 0 && s.pointerToRawData <= std::uint64_t(offset) &&
            std::uint64_t(offset) < std::uint64_t(s.pointerToRawData) + s.sizeOfRawData)
            return offset - s.pointerToRawData + s.virtualAddress;
    }
    return 0;
}

std::int64_t ProcessImageReader::DirectoryRva(int index) const
{
    // The RVA is sign-extended through int32, so one with bit 31 set comes back negative.
    return index >= 1 && index <= 16 ? std::int64_t(std::int32_t(directories_[std::size_t(index - 1)].virtualAddress))
                                     : 0;
}

std::int64_t ProcessImageReader::DirectoryOffset(int index) const
{
    return index >= 1 && index <= 16 ? RvaToOffset(directories_[std::size_t(index - 1)].virtualAddress) : 0;
}

PeSection ProcessImageReader::Section(std::size_t index) const
{
    return index >= 1 && index <= sections_.size() ? sections_[index - 1] : PeSection{};
}

std::vector<std::uint8_t> ProcessImageReader::ReadBytes(std::int64_t offset, std::size_t count) const
{
    if (!source_)
        return {};
    return source_->Read(std::uint64_t(std::max<std::int64_t>(offset, 0)), count);
}

bool ProcessImageReader::InRange(std::int64_t offset) const { return source_ && source_->InRange(offset); }

std::string ProcessImageReader::ReadString(std::int64_t offset) const
{
    return offset < 0 ? std::string() : ReadStringAt(std::uint64_t(offset));
}

std::string ProcessImageReader::ReadStringAt(std::optional<std::uint64_t> offset) const
{
    std::string text;
    if (!source_ || !offset)
        return text;
    // Small chunks: a name near the end of a mapped region must not need the bytes after it.
    constexpr std::size_t kChunk = 16;
    // At most 626 chunks of 16 bytes (kMaxNameBytes). The loop stops at the first zero byte or at
    // a short chunk where the source ends, keeping what was read.
    for (std::size_t i = 0; i < kMaxNameBytes; i += kChunk) {
        auto chunk = source_->Read(*offset + i, kChunk);
        auto zero = std::find(chunk.begin(), chunk.end(), std::uint8_t(0));
        text.append(chunk.begin(), zero);
        if (zero != chunk.end() || chunk.size() < kChunk)
            break;
    }
    return text;
}

ExportList ProcessImageReader::ReadExports() const
{
    ExportList list;
    if (!source_)
        return list;
    // Re-reads the directory from directories_ and the source rather than using exportDirectory_.
    const auto& dirEntry = directories_[kExportDirectory - 1];
    if (dirEntry.virtualAddress == 0 || dirEntry.size == 0)
        return list;
    auto at = Locate(dirEntry.virtualAddress);
    auto bytes = at ? source_->Read(*at, kExportDirectorySize) : std::vector<std::uint8_t>();
    if (bytes.size() < kExportDirectorySize)
        return list;
    auto dir = ParsePeExportDirectory(std::span<const std::uint8_t, kExportDirectorySize>(bytes.data(), kExportDirectorySize));
    // Bounds are checked before any table read: at most 0x10000 functions, no more names than
    // functions, and a nonzero address table; failing any gives an empty list.
    if (dir.numberOfFunctions > kMaxExports || dir.numberOfNames > dir.numberOfFunctions || dir.addressOfFunctions == 0)
        return list;
    list.directory = dir;
    list.moduleName = ReadStringAt(Locate(dir.name));

    auto functionsAt = Locate(dir.addressOfFunctions);
    auto functions = functionsAt ? source_->Read(*functionsAt, 4 * std::size_t(dir.numberOfFunctions))
                                 : std::vector<std::uint8_t>();
    // One entry per whole 4-byte slot actually read, each with index i and no name; a table the
    // source cuts short gives fewer entries.
    for (std::uint32_t i = 0; i < functions.size() / 4; ++i)
        list.entries.push_back({dir.addressOfFunctions + 4 * i, ReadU32(functions, 4 * i), i, {}});

    auto ordinalsAt = Locate(dir.addressOfNameOrdinals);
    auto namesAt = Locate(dir.addressOfNames);
    auto ordinals = ordinalsAt ? source_->Read(*ordinalsAt, 2 * std::size_t(dir.numberOfNames)) : std::vector<std::uint8_t>();
    auto names = namesAt ? source_->Read(*namesAt, 4 * std::size_t(dir.numberOfNames)) : std::vector<std::uint8_t>();
    std::size_t namesRead = std::min(ordinals.size() / 2, names.size() / 4);
    for (std::size_t i = 0; i < namesRead; ++i) {
        // Name ordinals are read as signed 16-bit, so values of 0x8000 and above are negative and
        // skipped, as are indices past the address table. A zero name RVA, or one with bit 31 set,
        // leaves the entry unnamed.
        std::int16_t index = std::int16_t(ReadU16(ordinals, 2 * i));
        std::int32_t nameRva = std::int32_t(ReadU32(names, 4 * i));
        if (index < 0 || std::size_t(index) >= list.entries.size())
            continue;
        auto& entry = list.entries[std::size_t(index)];
        entry.index = std::uint32_t(index);
        if (nameRva > 0)
            entry.name = ReadStringAt(Locate(std::uint32_t(nameRva)));
    }
    return list;
}

std::optional<std::vector<ImportItem>> ProcessImageReader::ReadImports() const
{
    std::vector<ImportItem> items;
    // No source or no import directory gives an empty list. nullopt is for tables that exist but
    // break a bound or cannot be located.
    if (!source_)
        return items;
    const auto& dirEntry = directories_[kImportDirectory - 1];
    if (dirEntry.virtualAddress == 0 || dirEntry.size == 0)
        return items;
    auto descriptorAt = Locate(dirEntry.virtualAddress);
    if (!descriptorAt)
        return std::nullopt;
    const std::size_t thunkSize = IsPe32Plus() ? 8 : 4;
    std::size_t totalEntries = 0;
    // Runs until an all-zero descriptor or a short read. A 4097th descriptor makes the whole
    // result nullopt.
    for (std::uint64_t at = *descriptorAt;; at += kImportDescriptorSize) {
        auto bytes = source_->Read(at, kImportDescriptorSize);
        if (bytes.size() < kImportDescriptorSize ||
            std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
            return items;
        if (items.size() == kMaxImportDescriptors)
            return std::nullopt;
        ImportItem item;
        item.descriptor =
            ParsePeImportDescriptor(std::span<const std::uint8_t, kImportDescriptorSize>(bytes.data(), kImportDescriptorSize));
        const auto& d = item.descriptor;
        if (std::int32_t(d.firstThunk) < 0 || std::int32_t(d.originalFirstThunk) < 0 || std::int32_t(d.name) < 0)
            return std::nullopt;
        item.moduleName = ReadStringAt(Locate(d.name));
        // Without a lookup table the address table itself names the imports (old linkers).
        auto slot = Locate(d.firstThunk);
        auto lookup = Locate(d.originalFirstThunk != 0 ? d.originalFirstThunk : d.firstThunk);
        if (!slot || !lookup)
            return std::nullopt;
        // The lookup and address tables advance together, one thunk per import, and the lookup
        // table decides where the list ends.
        for (;; *slot += thunkSize, *lookup += thunkSize) {
            auto thunkBytes = source_->Read(*lookup, thunkSize);
            if (thunkBytes.size() < thunkSize)
                break;  // a table without its closing zero ends with the source
            std::uint64_t thunk = thunkSize == 8 ? ReadU64(thunkBytes, 0)
                                                 : std::uint64_t(std::int64_t(std::int32_t(ReadU32(thunkBytes, 0))));
            if (thunk == 0)
                break;
            // Counted across all modules, so the 0x10000 cap applies to the whole walk, not to
            // each module.
            if (++totalEntries > kMaxImportEntries)
                return std::nullopt;
            ImportEntry entry;
            entry.slotAddress = *slot;
            // Negative, or above 0x80000000, means by ordinal. hintOrOrdinal keeps the low 32
            // bits, flag included (0x8000000C for ordinal 12 in PE32).
            if (std::int64_t(thunk) < 0 || thunk > 0x80000000ull) {
                entry.hintOrOrdinal = std::uint32_t(thunk);
            } else {
                // Otherwise the thunk is the RVA of a hint/name entry: a sign-extended 2-byte
                // hint, then the name. An RVA no section holds leaves the hint 0 and the name
                // empty.
                auto hintAt = FromProcess() ? std::optional<std::uint64_t>(thunk) : Locate(std::uint32_t(thunk));
                if (hintAt) {
                    entry.hintOrOrdinal = std::uint32_t(std::int32_t(std::int16_t(ReadU16(source_->Read(*hintAt, 2), 0))));
                    entry.name = ReadStringAt(*hintAt + 2);
                }
            }
            // Read separately from the address table, so slotValue shows whatever that table
            // holds, which in a process can differ from the lookup thunk.
            auto slotBytes = source_->Read(*slot, thunkSize);
            entry.slotValue = thunkSize == 8 ? ReadU64(slotBytes, 0) : ReadU32(slotBytes, 0);
            item.entries.push_back(std::move(entry));
        }
        items.push_back(std::move(item));
    }
}
