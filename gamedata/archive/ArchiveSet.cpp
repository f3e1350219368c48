/*
 * Keeps the BSA and BA2 archives opened by name in two lists, each entry holding the reader for
 * its file, and looks entries up in them. Archives are addressed by kind and a 1-based index, with
 * 0 meaning none. An archive that fails to open is recorded with a short reason instead.
 * OpenArchive fills the lists, ReadEntry and ExtractByPath search them, and CloseArchive removes
 * one, moving the archives after it down one index.
 */
#include "ArchiveSet.h"

#include "ArchiveText.h"
#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"

#include <algorithm>
#include <filesystem>

std::vector<ArchiveSet> gArchiveSets;

namespace {

int KindOfName(std::string_view name)
{
    const std::string ext = LowerArchiveText(ExtensionAfterDot(name));
    return ext == "bsa" ? kArchiveBsa : ext == "ba2" ? kArchiveBa2 : -1;
}

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(FsPathOf(path), ec);
}

template <typename List>
std::int32_t FindIn(const List& list, std::string_view name)
{
    const std::string lower = LowerArchiveText(name);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (lower == LowerArchiveText(list[i].path) || lower == LowerArchiveText(FileNameOfPath(list[i].path)))
            return std::int32_t(i + 1);
    return 0;
}

// The reader's reason without its tail ("BSA version 105 is not supported (only 103 and
// 104)" reads "BSA version 105"): short enough for a list cell.
std::string ShortReason(const std::string& message)
{
    const auto at = message.find(" is not supported");
    return at == std::string::npos ? message : message.substr(0, at);
}

} // namespace

std::string ArchiveSet::NotReadReason(std::string_view name) const
{
    const auto found = FindIn(unreadable_, name);
    return found ? "not read: " + unreadable_[std::size_t(found - 1)].reason : std::string();
}

std::int32_t ArchiveSet::OpenAll()
{
    // The result is NameCount(), whatever number of names actually opened; failures show in
    // NotReadReason.
    for (const std::string& name : std::vector<std::string>(names_))
        OpenArchive(name);
    return NameCount();
}

std::int32_t ArchiveSet::FindArchive(std::string_view name) const
{
    switch (KindOfName(name)) {
    case kArchiveBsa: return FindIn(bsa_, name);
    case kArchiveBa2: return FindIn(ba2_, name);
    default: return 0;
    }
}

std::int32_t ArchiveSet::OpenArchive(std::string_view name, ArchiveStatus* status)
{
    ArchiveStatus local;
    ArchiveStatus& s = status ? *status : local;
    s = {};
    const int kind = KindOfName(name);
    // Names with another extension, empty names and names starting with '-' are refused before any
    // file is touched.
    if (kind < 0 || name.empty() || name.front() == '-') {
        s = ArchiveFailure(ArchiveError::NotThisFormat, "not an archive to open: " + std::string(name));
        return 0;
    }
    // An archive already open returns its index, leaving the status as just reset.
    if (const std::int32_t open = FindArchive(name))
        return open;
    std::string path(name);
    // A name that is not a file as given is tried once more with dataFolder_ put directly in front
    // of it.
    if (!IsFile(path))
        path = dataFolder_ + path;
    if (!IsFile(path)) {
        s = ArchiveFailure(ArchiveError::CannotOpen, "archive not found: " + std::string(name));
        return 0;
    }
    const WideText widePath = FromFsPath(FsPathOf(path));
    // An earlier failure for the same path is dropped first, so a retry leaves no stale reason and
    // a new failure is not recorded twice.
    if (const std::int32_t known = FindIn(unreadable_, path))
        unreadable_.erase(unreadable_.begin() + (known - 1));
    const auto refused = [&] {
        unreadable_.push_back({path, ShortReason(s.message)});
        return 0;
    };
    if (kind == kArchiveBsa) {
        auto reader = std::make_unique<BsaReader>();
        if (!(s = reader->Open(widePath)).Ok())
            return refused();
        bsa_.push_back({path, std::move(reader)});
        // The new archive is the last of its kind, so its index is the list size after the push.
        return std::int32_t(bsa_.size());
    }
    auto reader = std::make_unique<Ba2Reader>();
    if (!(s = reader->Open(widePath)).Ok())
        return refused();
    ba2_.push_back({path, std::move(reader)});
    return std::int32_t(ba2_.size());
}

int ArchiveSet::CloseArchive(std::string_view name)
{
    const std::int32_t i = FindArchive(name);
    if (i == 0)
        return 0;
    // Erasing shifts every later archive of that kind down one index, so indices taken before the
    // close may point at another archive.
    if (KindOfName(name) == kArchiveBsa)
        bsa_.erase(bsa_.begin() + (i - 1));
    else
        ba2_.erase(ba2_.begin() + (i - 1));
    return 1;
}

int ArchiveSet::LookupBsa(std::size_t i, std::string_view path, bool tryVariants, EntryData want, ArchiveLookup& out)
{
    BsaReader& reader = *bsa_[i].reader;
    out.archivePath = bsa_[i].path;
    BsaFileRecord record;
    const std::int32_t n = reader.FindFile(path, tryVariants, &out.fullName, &record);
    // The BSA tag is the top 8 bits of the record's size field, and 0 when nothing was found.
    out.entryTag = n ? record.size >> 24 : 0;
    if (n == 0)
        return 0;
    // Stored asks the reader's ReadStored and Contents its Extract; None reads no data.
    if (want == EntryData::Stored)
        out.data = reader.ReadStored(n);
    else if (want == EntryData::Contents)
        out.data = reader.Extract(n);
    return 1;
}

int ArchiveSet::LookupBa2(std::size_t i, std::string_view path, bool tryVariants, EntryData want, ArchiveLookup& out)
{
    Ba2Reader& reader = *ba2_[i].reader;
    out.archivePath = ba2_[i].path;
    std::int32_t n = reader.FindByName(path, tryVariants, &out.fullName);
    // A name with forward slashes that was not found is tried again with each '/' turned into a
    // backslash, e.g. textures/a.dds as textures\a.dds.
    if (n == 0 && path.find('/') != std::string_view::npos) {
        std::string backslashed(path);
        std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
        n = reader.FindByName(backslashed, tryVariants, &out.fullName);
    }
    // For BA2 the tag is the entry number FindByName returned.
    out.entryTag = std::uint32_t(n);
    if (n == 0)
        return 0;
    if (want != EntryData::None)
        out.data = reader.Extract(n);
    return 1;
}

int ArchiveSet::ReadEntry(int kind, std::int32_t index, std::string_view path, bool tryVariants, EntryData want,
                          ArchiveLookup& out)
{
    // An unknown kind counts 0 archives, so it fails here before reaching the BA2 branch; a bad
    // index also returns before out is cleared, leaving it as passed in.
    if (index < 1 || index > ArchiveCount(kind))
        return 0;
    out = {};
    const int found = kind == kArchiveBsa ? LookupBsa(std::size_t(index - 1), path, tryVariants, want, out)
                                          : LookupBa2(std::size_t(index - 1), path, tryVariants, want, out);
    out.archiveIndex = found ? index : 0;
    return found;
}

std::int32_t ArchiveSet::ExtractByPath(int kind, std::string_view path, bool tryVariants, EntryData want,
                                       ArchiveLookup& out)
{
    out = {};
    // The search runs from the last opened archive down to the first, so an entry in a later
    // archive wins over the same path in an earlier one.
    for (std::int32_t i = ArchiveCount(kind); i >= 1; --i) {
        out.fullName.clear();
        const int found = kind == kArchiveBsa ? LookupBsa(std::size_t(i - 1), path, tryVariants, want, out)
                                              : LookupBa2(std::size_t(i - 1), path, tryVariants, want, out);
        if (found) {
            out.archiveIndex = i;
            return i;
        }
    }
    return 0;
}

std::string ArchiveSet::ArchivePath(int kind, std::int32_t index) const
{
    if (index < 1 || index > ArchiveCount(kind))
        return {};
    return kind == kArchiveBsa ? bsa_[std::size_t(index - 1)].path : ba2_[std::size_t(index - 1)].path;
}

std::uint64_t ArchiveSet::ArchiveSize(int kind, std::int32_t index) const
{
    if (index < 1 || index > ArchiveCount(kind))
        return 0;
    return kind == kArchiveBsa ? bsa_[std::size_t(index - 1)].reader->FileLength()
                               : ba2_[std::size_t(index - 1)].reader->ArchiveSize();
}

std::int32_t ArchiveSet::ArchiveCount(int kind) const
{
    return kind == kArchiveBsa ? std::int32_t(bsa_.size()) : kind == kArchiveBa2 ? std::int32_t(ba2_.size()) : 0;
}

BsaReader* ArchiveSet::Bsa(std::int32_t index)
{
    // Out-of-range indices give nullptr rather than a reader.
    return index >= 1 && index <= ArchiveCount(kArchiveBsa) ? bsa_[std::size_t(index - 1)].reader.get() : nullptr;
}

Ba2Reader* ArchiveSet::Ba2(std::int32_t index)
{
    return index >= 1 && index <= ArchiveCount(kArchiveBa2) ? ba2_[std::size_t(index - 1)].reader.get() : nullptr;
}
