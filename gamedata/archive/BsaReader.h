// Reader of BSA archives of versions 103 and 104 (16-byte folder records): the directory
// and names in memory, folder paths indexed in a hash table (and, once something browses
// or guesses at paths, in a PathTree), entries read by path.
#pragma once

#include "ArchiveSource.h"
#include "ArchiveStatus.h"
#include "NameIndex.h"
#include "PathTree.h"
#include "core/text/WideText.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct BsaFolderRecord {
    std::uint64_t nameHash = 0;  // as stored; never computed
    std::uint32_t fileCount = 0;
    std::uint32_t offset = 0;    // as stored; the walk does not follow it
    std::uint8_t nameLength = 0; // counts the stored name's terminating zero
    std::string name;            // as stored, "\"-separated
    std::vector<std::int32_t> fileNumbers;  // 1-based numbers into the file records
};

struct BsaFileRecord {
    std::uint64_t nameHash = 0;
    std::uint32_t size = 0;    // bits 0-29 the stored byte count; bit 30 inverts the default compression
    std::uint32_t offset = 0;  // absolute offset of the stored bytes
    // Without its folder, as stored; it lies in the reader's name block, so it is valid
    // while the reader that gave the record stays open.
    std::string_view name;
};

// Bits of the archive flags and of an entry's size word.
inline constexpr std::uint32_t kBsaCompressedByDefault = 0x4;
inline constexpr std::uint32_t kBsaXboxArchive = 0x40;
inline constexpr std::uint32_t kBsaEmbeddedNames = 0x100;  // version 104
inline constexpr std::uint32_t kBsaXboxCompressed = 0x200;
inline constexpr std::uint32_t kBsaSizeMask = 0x3FFFFFFF;
inline constexpr std::uint32_t kBsaToggleCompression = 0x40000000;

// An entry's data with the reason it could not be read.
struct EntryBytes {
    ArchiveStatus status;
    std::vector<std::uint8_t> bytes;
    bool Ok() const { return status.Ok(); }
};

// Lookups and reads are const and safe from several threads at once (no cursor, positioned
// reads, the tree built once under a once-flag); Open and Reset are not.
class BsaReader {
public:
    // Opens and parses the archive; the file stays open (shared) until Reset.
    ArchiveStatus Open(const WideText& path);
    ArchiveStatus Open(std::unique_ptr<ArchiveSource> source, const WideText& path);
    void Reset();

    bool IsOpen() const { return open_; }
    const WideText& PathWide() const { return path_; }
    // The path in the system code page.
    std::string GetPath() const;
    std::uint64_t FileLength() const { return source_ ? source_->Size() : 0; }
    std::uint32_t Version() const { return version_; }
    std::uint32_t GetArchiveFlags() const { return flags_; }
    int IsCompressedArchive() const { return (flags_ & kBsaCompressedByDefault) ? 1 : 0; }
    // The counts of the header (the file count is reported, not used by the walk).
    std::uint32_t FolderCount() const { return headerFolderCount_; }
    std::uint32_t FileCount() const { return headerFileCount_; }
    const std::vector<BsaFolderRecord>& FolderRecords() const { return folders_; }
    const std::vector<BsaFileRecord>& FileRecords() const { return files_; }
    // Copies of both record lists (file names as above); returns the number of folder records.
    std::int32_t GetRecords(std::vector<BsaFolderRecord>& folders, std::vector<BsaFileRecord>& files) const;
    // count bytes of the archive file from offset (fewer at its end; empty when not open).
    std::vector<std::uint8_t> ReadBytes(std::uint64_t offset, std::uint64_t count) const;
    // The tree of folder paths, made on first use: a reader opened only to look entries up
    // by their full path never needs it.
    const PathTree& Tree() const;

    // The folder's tree node (0 when absent or not open). The record is set when the node
    // is a folder of the archive; children are sub-folder names; parentName is set when
    // the node has a parent.
    std::int32_t ListFolder(std::string_view folderPath, BsaFolderRecord* record, std::vector<std::string>* childNames,
                            std::string* parentName) const;
    // The file number of the entry at path (0 when absent). With tryVariants, a path with
    // one leading folder too many, or without its top folder, is found too. fullName
    // becomes the folder as stored + "\" + the lower-case file name.
    std::int32_t FindFile(std::string_view path, bool tryVariants, std::string* fullName = nullptr,
                          BsaFileRecord* record = nullptr) const;
    // The number of the first file of the folder whose lower-case name is lowerName; 0 when none.
    std::int32_t FindFileInFolder(const BsaFolderRecord& folder, std::string_view lowerName) const;
    // The stored bytes of the entry at path, the folder found by a scan of the folder
    // records; empty when absent or unreadable.
    std::vector<std::uint8_t> ReadFileByPath(std::string_view path) const;
    // The stored bytes of every entry with that path (repeated folder records included).
    std::vector<std::vector<std::uint8_t>> ReadFolderFiles(std::string_view path) const;

    // The entry's bytes as stored (a name in front, packed data and all).
    EntryBytes ReadStored(std::int32_t fileNumber) const;
    // The entry's file contents: an embedded name removed, packed data inflated by the
    // archive's default and the entry's toggle bit.
    EntryBytes Extract(std::int32_t fileNumber) const;
    // The full path of file n: its folder as stored + "\" + its name as stored.
    std::string FullName(std::int32_t fileNumber) const;
    // The same in UTF-16 (ArchiveNameToWide).
    WideText FullNameText(std::int32_t fileNumber) const;

private:
    ArchiveStatus ParseDirectory();
    std::int32_t FindInFolderNumber(std::uint32_t folderNumber, std::string_view lowerName) const;
    std::uint32_t FolderNumberOfNode(const PathTree& tree, std::int32_t node) const;
    void IndexFolders();
    // The number of the folder whose path, lower-cased, is lowerPath; 0 when none.
    std::uint32_t FolderNumber(std::string_view lowerPath) const;
    // FindFile's guesses for a folder the index lacks: one leading folder too many, or
    // the top folder left out.
    std::int32_t FindInVariants(std::string_view lowerFolder, std::string_view lowerName) const;

    std::unique_ptr<ArchiveSource> source_;
    std::vector<BsaFolderRecord> folders_;
    std::vector<BsaFileRecord> files_;
    std::string fileNames_;  // every file name, one after another (files_ point into it)
    std::vector<std::int32_t> folderOfFile_;  // 1-based folder number per file
    std::uint32_t flags_ = 0;
    std::uint32_t version_ = 0;
    std::uint32_t headerFolderCount_ = 0;
    std::uint32_t headerFileCount_ = 0;
    bool open_ = false;
    WideText path_;
    NameIndex folderIndex_;  // folder paths with a last "\\" dropped, as the tree drops it
    struct LazyTree {
        std::once_flag made;
        PathTree tree;
    };
    std::unique_ptr<LazyTree> tree_;  // set by Open
};
