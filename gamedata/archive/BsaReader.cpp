/*
 * Parses a BSA archive's header and directory into folder records, file records, one block of file
 * names and a per-file folder number, then answers lookups and reads entries. Open hands the
 * source to ParseDirectory, which fills those members and builds the folder hash index. Any
 * failure ends in Reset, so a reader is either fully parsed or empty. Lookups by full path go
 * through the index. Guessed paths and browsing use the path tree instead, which is built once and
 * whose node values hold a folder number. Folder and file numbers are 1-based, with 0 meaning
 * none, and Extract builds on ReadStored.
 */
#include "BsaReader.h"

#include "ArchiveText.h"
#include "PackedBlock.h"
#include "core/text/CodePage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

namespace {

// Of these 36 bytes, the fields read here are the signature, version, folder-record offset, flags,
// the two counts and, at 28, the file-name total.
constexpr std::uint32_t kHeaderSize = 36;
// Folder and file records share this size: a 64-bit hash, then two 32-bit words.
constexpr std::uint32_t kRecordSize = 16;

// Four bytes, low byte first, for LoadU32 in FolderNumberOfNode to read back; for example, 258
// gives {2, 1, 0, 0}.
std::vector<std::uint8_t> FolderValue(std::uint32_t number)
{
    return {std::uint8_t(number), std::uint8_t(number >> 8), std::uint8_t(number >> 16), std::uint8_t(number >> 24)};
}

// A folder path as the tree takes it: a last "\" ends the last component and adds none.
std::string_view FolderKey(std::string_view path)
{
    // Only one trailing "\" goes: "textures\" becomes "textures", and "a\\" becomes "a\".
    return !path.empty() && path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
}

// The folder index's text of folder number n.
auto FolderKeys(const std::vector<BsaFolderRecord>& folders)
{
    // The lambda holds a reference to the vector, so it is valid only while that vector lives and
    // is not reallocated.
    return [&folders](std::uint32_t n) { return FolderKey(folders[n - 1].name); };
}

// FullName gives an empty string for a number out of range, so such a label reads entry "".
std::string EntryLabel(const BsaReader& reader, std::int32_t fileNumber)
{
    return "entry \"" + reader.FullName(fileNumber) + "\"";
}

} // namespace

ArchiveStatus BsaReader::Open(const WideText& path)
{
    // Resetting before opening means a file that fails to open leaves the reader closed, not
    // holding the previous archive.
    Reset();
    auto source = OpenArchiveFile(path);
    if (!source)
        return ArchiveFailure(ArchiveError::CannotOpen, "cannot open the archive file");
    return Open(std::move(source), path);
}

ArchiveStatus BsaReader::Open(std::unique_ptr<ArchiveSource> source, const WideText& path)
{
    Reset();
    source_ = std::move(source);
    ArchiveStatus status = ParseDirectory();
    if (!status.Ok()) {
        // Drops the partly filled records and the source, so IsOpen stays false and no half-parsed
        // directory is visible.
        Reset();
        return status;
    }
    path_ = path;
    open_ = true;
    // A once_flag cannot be rearmed, so each open gets a new LazyTree for its own folders.
    tree_ = std::make_unique<LazyTree>();
    return status;
}

void BsaReader::Reset()
{
    source_.reset();
    folders_.clear();
    files_.clear();
    fileNames_.clear();
    folderOfFile_.clear();
    open_ = false;
    path_ = WideText();
    folderIndex_.Clear();
    tree_.reset();
}

std::string BsaReader::GetPath() const
{
    return WideToCodePage(path_, 0);
}

ArchiveStatus BsaReader::ParseDirectory()
{
    const std::uint64_t size = source_->Size();
    std::uint8_t head[kHeaderSize]{};
    // Reading only four bytes first tells a short file or the old layout apart before the full
    // header is required.
    if (size < 4 || !source_->ReadAt(0, std::span(head, 4)))
        return ArchiveFailure(ArchiveError::NotThisFormat, "not a BSA archive (file too short)");
    // Checked before the signature, so the oldest layout reports UnsupportedVersion rather than
    // NotThisFormat.
    if (LoadU32(head) == 0x100)
        return ArchiveFailure(ArchiveError::UnsupportedVersion,
                              "BSA archive of the oldest layout (signature 0x100) is not supported");
    if (std::memcmp(head, "BSA\0", 4) != 0)
        return ArchiveFailure(ArchiveError::NotThisFormat, "not a BSA archive (no \"BSA\" signature)");
    if (size < kHeaderSize || !source_->ReadAt(0, head))
        return ArchiveFailure(ArchiveError::Truncated, "BSA header is truncated");
    version_ = LoadU32(head + 4);
    if (version_ != 103 && version_ != 104)
        return ArchiveFailure(ArchiveError::UnsupportedVersion,
                              "BSA version " + std::to_string(version_) + " is not supported (only 103 and 104)");
    // The sequential walk starts at kHeaderSize, so folder records placed anywhere else are
    // refused.
    if (LoadU32(head + 8) != kHeaderSize)
        return ArchiveFailure(ArchiveError::Corrupt, "BSA folder records do not follow the header");
    flags_ = LoadU32(head + 12);
    // Both low bits must be set; the parse reads folder names and the file-name block
    // unconditionally.
    if ((flags_ & 3) != 3)
        return ArchiveFailure(ArchiveError::UnsupportedVersion, "BSA archive without stored folder and file names");
    headerFolderCount_ = LoadU32(head + 16);
    headerFileCount_ = LoadU32(head + 20);
    // Multiplied in 64 bits so the product cannot wrap; size - kHeaderSize cannot underflow after
    // the check above. A count of 0x10000000 asks for 4 GiB and is refused before resize
    // allocates.
    if (std::uint64_t(headerFolderCount_) * kRecordSize > size - kHeaderSize)
        return ArchiveFailure(ArchiveError::Truncated, "BSA folder count exceeds the file");

    SequentialReader in(*source_, kHeaderSize);
    const auto truncated = [&](const char* what) {
        return ArchiveFailure(ArchiveError::Truncated,
                              std::string("BSA directory ends early (") + what + " at offset " +
                                  std::to_string(in.Position()) + ")");
    };
    folders_.resize(headerFolderCount_);
    for (BsaFolderRecord& folder : folders_) {
        const std::uint8_t* record = in.Take(kRecordSize);
        if (!record)
            return truncated("folder record");
        folder.nameHash = LoadU64(record);
        folder.fileCount = LoadU32(record + 8);
        folder.offset = LoadU32(record + 12);
    }
    // Reserves only when the header's count fits the file, so a damaged count cannot force a huge
    // allocation; otherwise the vectors grow as records arrive.
    if (std::uint64_t(headerFileCount_) * kRecordSize <= size) {
        files_.reserve(headerFileCount_);
        folderOfFile_.reserve(headerFileCount_);
    }
    // Each folder in record order contributes a length byte, its name, then its file records; the
    // walk reads this layout in sequence and never follows folder.offset.
    for (std::size_t f = 0; f < folders_.size(); ++f) {
        BsaFolderRecord& folder = folders_[f];
        const std::uint8_t* name = nullptr;
        // nameLength counts the terminator. For example, 9 bytes "textures" plus a zero yield
        // "textures"; a name without a zero keeps all its bytes.
        if (!in.U8(folder.nameLength) || !(name = in.Take(folder.nameLength)))
            return truncated("folder name");
        const auto* zero = static_cast<const std::uint8_t*>(std::memchr(name, 0, folder.nameLength));
        folder.name.assign(reinterpret_cast<const char*>(name), zero ? std::size_t(zero - name) : folder.nameLength);
        // A bogus count fails here, before any run is taken.
        if (std::uint64_t(folder.fileCount) * kRecordSize > size - in.Position())
            return truncated("file records");
        // The folder's records in runs of bytes already checked to lie in the file; a run
        // stays within one read block.
        const auto first = std::int32_t(files_.size() + 1);
        constexpr std::uint32_t kRun = 4096;
        for (std::uint32_t done = 0; done < folder.fileCount;) {
            // For example, 10000 files are read in runs of 4096, 4096 and 1808 records.
            const std::uint32_t run = std::min(kRun, folder.fileCount - done);
            const std::uint8_t* record = in.Take(std::size_t(run) * kRecordSize);
            if (!record)
                return truncated("file record");
            for (const std::uint8_t* end = record + std::size_t(run) * kRecordSize; record != end; record += kRecordSize)
                files_.push_back({LoadU64(record), LoadU32(record + 8), LoadU32(record + 12), {}});
            done += run;
        }
        folder.fileNumbers.resize(folder.fileCount);
        // A folder's files are contiguous: the first folder with 3 files gets 1, 2 and 3, and the
        // next starts at 4.
        std::iota(folder.fileNumbers.begin(), folder.fileNumbers.end(), first);
        // Parallel to files_: file k's folder number is at k - 1.
        folderOfFile_.insert(folderOfFile_.end(), folder.fileCount, std::int32_t(f + 1));
    }
    // The names go into one block, each with its zero; the header's total is only a hint
    // for the block's size.
    const std::uint64_t namesHint = std::min<std::uint64_t>(LoadU32(head + 28), size - in.Position());
    try {
        // Capped at SIZE_MAX / 2 so the conversion to size_t stays meaningful where size_t is 32
        // bits.
        fileNames_.reserve(std::size_t(std::min<std::uint64_t>(namesHint, SIZE_MAX / 2)));
    } catch (const std::bad_alloc&) {
        // a 32-bit process may lack the room a damaged header asks for; the block grows instead
    }
    // Each name's length until the block stops growing; then the views into it.
    const auto lengths = std::make_unique_for_overwrite<std::size_t[]>(files_.size());
    std::size_t start = 0;
    // end is the position of a name's terminating zero. For names "a.dds" and "b", end is 5 and
    // then 7, giving lengths 5 and 1.
    const bool complete = in.Texts(files_.size(), fileNames_, [&](std::size_t k, std::size_t end) {
        lengths[k] = end - start;
        start = end + 1;
    });
    // Fewer names than file records counts as truncation.
    if (!complete)
        return truncated("file name");
    start = 0;
    for (std::size_t k = 0; k < files_.size(); ++k) {
        // The view stays valid until fileNames_ is cleared by Reset.
        files_[k].name = std::string_view(fileNames_).substr(start, lengths[k]);
        start += lengths[k] + 1;
    }
    IndexFolders();
    return {};
}

void BsaReader::IndexFolders()
{
    // Sized for the folder count; unnamed folders are skipped below.
    folderIndex_.Reset(folders_.size());
    for (std::size_t f = 0; f < folders_.size(); ++f) {
        // A folder without a name has no node in the tree either; of a repeated path the
        // last record wins, as in the tree.
        if (!folders_[f].name.empty())
            folderIndex_.Add(std::uint32_t(f + 1), FolderKey(folders_[f].name), true, FolderKeys(folders_));
    }
}

std::uint32_t BsaReader::FolderNumber(std::string_view lowerPath) const
{
    return folderIndex_.Find(FolderKey(lowerPath), FolderKeys(folders_));
}

const PathTree& BsaReader::Tree() const
{
    // Returned when no archive is open or the last open failed, since tree_ is then null.
    static const PathTree empty;
    if (!tree_)
        return empty;
    // Concurrent first callers wait while one builds the tree. Each folder's node gets its number
    // as its value.
    std::call_once(tree_->made, [this] {
        for (std::size_t f = 0; f < folders_.size(); ++f)
            tree_->tree.AddPath(folders_[f].name, FolderValue(std::uint32_t(f + 1)));
    });
    return tree_->tree;
}

std::uint32_t BsaReader::FolderNumberOfNode(const PathTree& tree, std::int32_t node) const
{
    const auto& value = tree.NodeValue(node);
    // A node without a four-byte value yields 0, which every caller treats as no folder of the
    // archive.
    return value.size() >= 4 ? LoadU32(value.data()) : 0;
}

std::int32_t BsaReader::FindFileInFolder(const BsaFolderRecord& folder, std::string_view lowerName) const
{
    // Linear over the folder's files, first match wins; numbers are 1-based, hence number - 1.
    for (std::int32_t number : folder.fileNumbers)
        if (LowerArchiveTextEquals(files_[std::size_t(number - 1)].name, lowerName))
            return number;
    return 0;
}

std::int32_t BsaReader::FindInFolderNumber(std::uint32_t folderNumber, std::string_view lowerName) const
{
    // Rejects 0 and numbers past the end, so tree values that are no folder number find nothing.
    if (folderNumber < 1 || folderNumber > folders_.size())
        return 0;
    return FindFileInFolder(folders_[folderNumber - 1], lowerName);
}

std::int32_t BsaReader::FindFile(std::string_view path, bool tryVariants, std::string* fullName,
                                 BsaFileRecord* record) const
{
    // No folder is the tree's root, which holds no files (and is no cause to guess).
    if (!open_ || FolderOfPath(path).empty())
        return 0;
    const std::string folder = LowerArchiveText(FolderOfPath(path));
    const std::string name = LowerArchiveText(NameOfPath(path));
    std::int32_t found = 0;
    // Variants are tried only when the index has no such folder.
    if (const std::uint32_t k = FolderNumber(folder))
        found = FindInFolderNumber(k, name);
    else if (tryVariants)
        found = FindInVariants(folder, name);
    if (found == 0)
        return 0;
    if (fullName)
        *fullName = folders_[std::size_t(folderOfFile_[std::size_t(found - 1)] - 1)].name + "\\" + name;
    if (record)
        *record = files_[std::size_t(found - 1)];
    return found;
}

std::int32_t BsaReader::FindInVariants(std::string_view lowerFolder, std::string_view lowerName) const
{
    const PathTree& tree = Tree();
    // A folder that only leads to others is found, and holds no files.
    if (tree.IsValidNode(tree.FindPath(lowerFolder)))
        return 0;
    // For example, "data\textures\x" is tried as "textures\x".
    std::int32_t node = tree.FindPath(StripFirstComponent(lowerFolder));
    if (tree.IsValidNode(node)) {
        const std::uint32_t k = FolderNumberOfNode(tree, node);
        if (k < 1 || k > folders_.size())
            return 0;  // the stripped path names a node that is no folder of the archive
        if (const std::int32_t found = FindInFolderNumber(k, lowerName))
            return found;
    }
    // Otherwise each top-level folder is put in front, as in "meshes\" + lowerFolder; the first
    // hit in RootChildNames order wins.
    for (const std::string& top : tree.RootChildNames()) {
        node = tree.FindPath(top + "\\" + std::string(lowerFolder));
        if (tree.IsValidNode(node))
            if (const std::int32_t found = FindInFolderNumber(FolderNumberOfNode(tree, node), lowerName))
                return found;
    }
    return 0;
}

std::int32_t BsaReader::ListFolder(std::string_view folderPath, BsaFolderRecord* record,
                                   std::vector<std::string>* childNames, std::string* parentName) const
{
    if (!open_)
        return 0;
    const PathTree& tree = Tree();
    // folderPath is passed unchanged, not lower-cased.
    const std::int32_t node = tree.FindPath(folderPath);
    if (!tree.IsValidNode(node))
        return 0;
    const std::uint32_t k = FolderNumberOfNode(tree, node);
    // Only a node that is a folder of the archive sets the record; otherwise the caller's record
    // is left as it was.
    if (record && k >= 1 && k <= folders_.size())
        *record = folders_[k - 1];
    if (childNames) {
        // Cleared so a caller's old contents do not mix with this node's children.
        childNames->clear();
        for (std::int32_t child : tree.NodeChildren(node))
            childNames->push_back(tree.NodeName(child));
    }
    const std::int32_t parent = tree.NodeParent(node);
    // Only the parent's own component name, not its full path.
    if (parentName && tree.IsValidNode(parent))
        *parentName = tree.NodeName(parent);
    return node;
}

std::vector<std::uint8_t> BsaReader::ReadFileByPath(std::string_view path) const
{
    const std::string folder = LowerArchiveText(FolderOfPath(path));
    const std::string name = LowerArchiveText(NameOfPath(path));
    // Folders are scanned and stored names compared lower-cased, without the index or FolderKey's
    // trailing-"\" rule. The first matching folder ends the search even if the file is not in it.
    for (const BsaFolderRecord& f : folders_) {
        if (LowerArchiveText(f.name) != folder)
            continue;
        const std::int32_t number = FindFileInFolder(f, name);
        // A failed read's status is dropped; only its bytes, possibly empty, are returned.
        return number == 0 ? std::vector<std::uint8_t>{} : ReadStored(number).bytes;
    }
    return {};
}

std::vector<std::vector<std::uint8_t>> BsaReader::ReadFolderFiles(std::string_view path) const
{
    const std::string folder = LowerArchiveText(FolderOfPath(path));
    const std::string name = LowerArchiveText(NameOfPath(path));
    std::vector<std::vector<std::uint8_t>> out;
    // Every folder record with that path is searched, so repeated records each add their matches.
    for (const BsaFolderRecord& f : folders_) {
        if (LowerArchiveText(f.name) != folder)
            continue;
        for (std::int32_t number : f.fileNumbers)
            if (LowerArchiveTextEquals(files_[std::size_t(number - 1)].name, name))
                out.push_back(ReadStored(number).bytes);
    }
    return out;
}

std::string BsaReader::FullName(std::int32_t fileNumber) const
{
    if (fileNumber < 1 || std::size_t(fileNumber) > files_.size())
        return {};
    std::string full = folders_[std::size_t(folderOfFile_[std::size_t(fileNumber - 1)] - 1)].name;
    full += '\\';
    full += files_[std::size_t(fileNumber - 1)].name;
    return full;
}

std::int32_t BsaReader::GetRecords(std::vector<BsaFolderRecord>& folders, std::vector<BsaFileRecord>& files) const
{
    // The copied file records' names still view this reader's name block.
    folders = folders_;
    files = files_;
    return std::int32_t(folders_.size());
}

std::vector<std::uint8_t> BsaReader::ReadBytes(std::uint64_t offset, std::uint64_t count) const
{
    std::vector<std::uint8_t> out;
    if (!source_ || offset >= source_->Size())
        return out;
    (void)source_->ReadRange(offset, std::min(count, source_->Size() - offset), out);
    return out;
}

WideText BsaReader::FullNameText(std::int32_t fileNumber) const
{
    return ArchiveNameToWide(FullName(fileNumber));
}

EntryBytes BsaReader::ReadStored(std::int32_t fileNumber) const
{
    EntryBytes out;
    if (!open_ || fileNumber < 1 || std::size_t(fileNumber) > files_.size()) {
        out.status = ArchiveFailure(ArchiveError::NotFound, "no such entry");
        return out;
    }
    const BsaFileRecord& file = files_[std::size_t(fileNumber - 1)];
    // The mask drops bit 30 and above, so the toggle bit does not inflate the length; the bytes
    // include any embedded name and size prefix.
    if (!source_->ReadRange(file.offset, file.size & kBsaSizeMask, out.bytes))
        out.status = ArchiveFailure(ArchiveError::Truncated, EntryLabel(*this, fileNumber) + " lies past the end of the archive");
    return out;
}

EntryBytes BsaReader::Extract(std::int32_t fileNumber) const
{
    EntryBytes out = ReadStored(fileNumber);
    if (!out.Ok())
        return out;
    // Clears the bytes, sets the status and returns a copy of out.
    const auto fail = [&](ArchiveError error, const std::string& why) {
        out.bytes.clear();
        out.status = ArchiveFailure(error, EntryLabel(*this, fileNumber) + ": " + why);
        return out;
    };
    std::span<const std::uint8_t> data = out.bytes;
    // The first byte is the name's length, and that many bytes follow it. With data[0] = 5, at
    // least 6 bytes are needed and the contents start at byte 6.
    if (version_ == 104 && (flags_ & kBsaEmbeddedNames)) {
        if (data.empty() || std::size_t(data[0]) + 1 > data.size())
            return fail(ArchiveError::Corrupt, "its embedded name is longer than its data");
        data = data.subspan(std::size_t(data[0]) + 1);
    }
    // The archive default XOR the entry's bit 30: in a compressed-by-default archive, an entry
    // with bit 30 set is stored plain.
    const bool packed = ((flags_ & kBsaCompressedByDefault) != 0) !=
                        ((files_[std::size_t(fileNumber - 1)].size & kBsaToggleCompression) != 0);
    if (!packed) {
        // data views into out.bytes, so the tail is copied before out.bytes is replaced.
        std::vector<std::uint8_t> plain(data.begin(), data.end());
        out.bytes = std::move(plain);
        return out;
    }
    if ((flags_ & kBsaXboxArchive) && (flags_ & kBsaXboxCompressed))
        return fail(ArchiveError::BadCompression, "XMem-compressed entries (Xbox archives) are not supported");
    if (data.size() < 4)
        return fail(ArchiveError::Truncated, "packed data shorter than its size field");
    // Packed data starts with the unpacked byte count, followed by the compressed stream.
    const std::uint32_t unpackedSize = LoadU32(data.data());
    if (unpackedSize == 0) {
        out.bytes.clear();  // a packed empty file
        return out;
    }
    // A stated size that IsPlausibleUnpackedSize refuses for this many packed bytes fails before
    // any inflation.
    if (!IsPlausibleUnpackedSize(data.size() - 4, unpackedSize))
        return fail(ArchiveError::Corrupt, "it states " + std::to_string(unpackedSize) + " unpacked bytes, more than its " +
                                               std::to_string(data.size() - 4) + " packed bytes can give");
    // The result must come to exactly unpackedSize bytes, or the entry counts as badly compressed.
    InflateResult inflated = InflateExact(data.subspan(4), unpackedSize);
    if (!inflated.Ok())
        return fail(ArchiveError::BadCompression, "packed data does not inflate to its stated size");
    out.bytes = std::move(inflated.bytes);
    return out;
}
