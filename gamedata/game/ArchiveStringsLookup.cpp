/*
 * Serves STRINGS tables to the plug-in reader from archives. ExtractByPath searches the current
 * game's archive set and returns the unpacked contents with the path of the archive that holds
 * them. ReadFromArchive opens one named archive on its own and looks up a single entry. Neither
 * keeps state between calls.
 */
#include "ArchiveStringsLookup.h"

#include "gamedata/archive/ArchiveSet.h"
#include "GamePathSet.h"
#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"

std::optional<StringsArchiveLookup::Hit> GameArchivesStringsLookup::ExtractByPath(ArchiveKind kind,
                                                                                  std::string_view entryPath)
{
    // With a negative or out-of-range current game there is no archive set to search, so the
    // lookup reports no hit instead of indexing past gArchiveSets.
    if (gCurrentGame < 0 || std::size_t(gCurrentGame) >= gArchiveSets.size())
        return std::nullopt;
    ArchiveLookup found;
    // A zero return means no archive holds the entry. An entry that is found but fails to unpack
    // also counts as no hit.
    if (gArchiveSets[std::size_t(gCurrentGame)].ExtractByPath(kind, entryPath, true, EntryData::Contents, found) == 0 ||
        !found.data.Ok())
        return std::nullopt;
    return Hit{std::move(found.data.bytes), std::move(found.archivePath)};
}

StringsArchiveLookup::ArchiveRead GameArchivesStringsLookup::ReadFromArchive(std::string_view archivePath,
                                                                            std::string_view entryPath)
{
    ArchiveRead read;
    BsaReader reader;
    if (!reader.Open(FromFsPath(FsPathOf(archivePath))).Ok())
        return read;
    // opened is set as soon as the archive itself opens. This lets a caller tell a missing archive
    // (opened false) from a missing or unreadable entry (opened true, contents empty).
    read.opened = true;
    // FindFile gives zero for an absent entry; any other value is the index passed to Extract.
    if (const std::int32_t n = reader.FindFile(entryPath, false)) {
        EntryBytes entry = reader.Extract(n);
        if (entry.Ok())
            read.contents = std::move(entry.bytes);
    }
    return read;
}
