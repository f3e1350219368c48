// The opened archives of one game: BSA readers and BA2 readers (indexes 1-based per kind,
// in opening order), the game's archive names and its Data folder. Lookups try the archive
// opened last first, so it wins when two hold the same path.
#pragma once

#include "ArchiveKind.h"
#include "Ba2Reader.h"
#include "BsaReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>


// What a lookup reads of the entry: nothing, its bytes as stored (BSA: a stored name and
// packed data included; BA2 entries always come unpacked), or its file contents.
enum class EntryData { None, Stored, Contents };

struct ArchiveLookup {
    std::int32_t archiveIndex = 0;  // 0 when no archive holds the entry
    std::string fullName;           // the entry's path as the archive gives it
    std::string archivePath;        // of the archive that held it (or was tried last)
    std::uint32_t entryTag = 0;     // BSA: the top byte of the size word; BA2: the entry's index
    EntryBytes data;                // filled as asked; a failure when the entry is damaged
};

class ArchiveSet {
public:
    void SetArchiveNames(std::vector<std::string> names) { names_ = std::move(names); }
    void SetDataFolder(std::string folder) { dataFolder_ = std::move(folder); }
    const std::string& DataFolder() const { return dataFolder_; }
    // OpenArchive for every name; returns the number of names.
    std::int32_t OpenAll();
    std::int32_t NameCount() const { return std::int32_t(names_.size()); }
    // position is 1-based and valid.
    const std::string& Name(std::int32_t position) const { return names_[std::size_t(position - 1)]; }

    // The index of an opened archive whose path or file name equals name (case ignored); 0 when none.
    std::int32_t FindArchive(std::string_view name) const;
    // Opens the archive named (a path, or a name under the Data folder) unless it is open;
    // its index, or 0 when it is missing, not a .bsa/.ba2, named with a leading "-", or
    // fails to open (status, when given, says why).
    std::int32_t OpenArchive(std::string_view name, ArchiveStatus* status = nullptr);
    // Why the archive at path (or file name, case ignored) could not be read when it was last
    // tried, as "not read: BSA version 105"; empty when it was not tried, opened, or missing.
    std::string NotReadReason(std::string_view name) const;
    // 1 when the archive was open and is now closed and removed, else 0.
    int CloseArchive(std::string_view name);

    // Looks path up in one archive; 1 when found.
    int ReadEntry(int kind, std::int32_t index, std::string_view path, bool tryVariants, EntryData want,
                  ArchiveLookup& out);
    // Looks path up in the archives of a kind, last opened first; the index of the archive
    // that holds it, 0 when none. STRINGS tables inside archives are read with
    // EntryData::Contents.
    std::int32_t ExtractByPath(int kind, std::string_view path, bool tryVariants, EntryData want, ArchiveLookup& out);

    std::string ArchivePath(int kind, std::int32_t index) const;
    std::uint64_t ArchiveSize(int kind, std::int32_t index) const;
    std::int32_t ArchiveCount(int kind) const;
    BsaReader* Bsa(std::int32_t index);
    Ba2Reader* Ba2(std::int32_t index);

private:
    struct OpenedBsa {
        std::string path;
        std::unique_ptr<BsaReader> reader;
    };
    struct OpenedBa2 {
        std::string path;
        std::unique_ptr<Ba2Reader> reader;
    };
    int LookupBsa(std::size_t i, std::string_view path, bool tryVariants, EntryData want, ArchiveLookup& out);
    int LookupBa2(std::size_t i, std::string_view path, bool tryVariants, EntryData want, ArchiveLookup& out);

    std::vector<OpenedBsa> bsa_;
    std::vector<OpenedBa2> ba2_;
    std::vector<std::string> names_;
    std::string dataFolder_;
    struct Unreadable {
        std::string path;
        std::string reason;
    };
    std::vector<Unreadable> unreadable_;
};

// One set per game, in game-table order.
extern std::vector<ArchiveSet> gArchiveSets;
