#include "AssetLocator.h"

#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/archive/ArchiveText.h"
#include "gamedata/archive/ExtractTarget.h"
#include "GamePathSet.h"
#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

// Extensions are compared in lower case. A request with one of these extensions may be retried
// under AlternateSoundName.
constexpr std::array<std::string_view, 4> kSoundExtensions = {"wav", "xwm", "ogg", "mp3"};

bool IsSound(std::string_view ext)
{
    return std::find(kSoundExtensions.begin(), kSoundExtensions.end(), ext) != kSoundExtensions.end();
}

// An empty path is never a file. The error_code overload makes an unreadable path count as absent
// instead of throwing.
bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(FsPathOf(path), ec);
}

// Only the id Fallout4 selects BA2 archives; every other id, including an empty one, searches BSA
// archives.
int CurrentKind() { return gCurrentGameId == "Fallout4" ? kArchiveBa2 : kArchiveBsa; }

// Null when no game is current or its index is past the sets; callers then skip the archive
// search.
ArchiveSet* CurrentSet()
{
    return gCurrentGame >= 0 && std::size_t(gCurrentGame) < gArchiveSets.size() ? &gArchiveSets[std::size_t(gCurrentGame)]
                                                                                 : nullptr;
}

// Empty when no game is current. JoinInsideFolder refuses an empty folder, so nothing is then
// written relative to the current folder.
std::string CurrentTempFolder()
{
    return gCurrentGame >= 0 && std::size_t(gCurrentGame) < gGameTempFolders.size()
               ? gGameTempFolders[std::size_t(gCurrentGame)]
               : std::string();
}

std::string Lower(std::string_view s) { return LowerArchiveText(s); }

// The archive lookups of both routines: the path, then by extension "meshes\" or
// "textures\" in front, or the other sound name.
std::int32_t SearchArchives(ArchiveSet& set, std::string_view path, std::string_view ext,
                            const std::string& alternative, EntryData want, ArchiveLookup& hit)
{
    // The first form that hits wins, and at most one fallback is tried, chosen by extension. For
    // example, "armor\iron.nif" misses as asked and is then tried as "meshes\armor\iron.nif". A
    // .nif or .dds never tries the sound alternative.
    const int kind = CurrentKind();
    if (std::int32_t i = set.ExtractByPath(kind, path, true, want, hit))
        return i;
    if (ext == "nif")
        return set.ExtractByPath(kind, "meshes\\" + std::string(path), true, want, hit);
    if (ext == "dds")
        return set.ExtractByPath(kind, "textures\\" + std::string(path), true, want, hit);
    if (!alternative.empty())
        return set.ExtractByPath(kind, alternative, true, want, hit);
    return 0;
}

} // namespace

// Maps wav to the game's listed extension and any other extension back to wav. For Skyrim, "a.wav"
// gives "a.xwm" and "a.xwm" gives "a.wav". An unknown id gives an empty string, which callers read
// as no alternative.
std::string AlternateSoundName(std::string_view path, std::string_view lowerExtension, std::string_view gameId)
{
    struct Row { std::string_view id; std::string_view forWav; };
    static constexpr Row kRows[] = {
        {"Fallout4", "xwm"}, {"Skyrim", "xwm"}, {"FalloutNV", "ogg"}, {"Fallout3", "mp3"}, {"Oblivion", "mp3"},
    };
    for (const Row& r : kRows)
        if (r.id == gameId)
            return ReplaceExtension(path, lowerExtension == "wav" ? r.forWav : "wav");
    return {};
}

GameAsset FindGameAsset(std::string_view relativePath, bool searchArchives, bool writeExtracted)
{
    GameAsset out;
    out.extension = ExtensionAfterDot(relativePath);
    const std::string ext = Lower(out.extension);
    // No extension, or a ']' in it, ends the search at once with found 0 and an empty path.
    if (ext.empty() || ext.find(']') != std::string::npos)
        return out;

    out.path = gPathResolver.Resolve(relativePath, true);
    out.found = IsFile(out.path) ? 1 : 0;
    std::string alternative;
    // Only a sound with no loose file gets the alternative. The alternative is kept for the
    // archive search below even when no loose file exists under it either.
    if (!out.found && IsSound(ext)) {
        alternative = AlternateSoundName(relativePath, ext, gCurrentGameId);
        out.path = alternative.empty() ? std::string() : gPathResolver.Resolve(alternative, true);
        if (IsFile(out.path)) {
            out.found = 1;
            // The extension follows the name actually found, for example xwm for a request for
            // .wav.
            out.extension = ExtensionAfterDot(out.path);
        }
    }
    ArchiveSet* set = CurrentSet();
    // Loose hits, searches without archives, and games with no archive set stop here. A miss
    // leaves path empty; a hit gets its UTF-16 path.
    if (out.found || !searchArchives || !set) {
        if (!out.found)
            out.path.clear();
        else
            out.widePath = WidePathOf(out.path);
        return out;
    }

    ArchiveLookup hit;
    // With writeExtracted false no entry data is requested, so found then means only that an
    // archive holds the entry.
    if (SearchArchives(*set, relativePath, ext, alternative, writeExtracted ? EntryData::Contents : EntryData::None, hit) == 0) {
        out.path.clear();
        return out;
    }
    // The extension and the target both come from the entry's stored name, not the request, so a
    // prefixed or alternative hit is written under its real name.
    out.extension = ExtensionAfterDot(hit.fullName);
    // Decoded once, so a name in another code page (cp1252 "täst.bin") is written as it reads.
    const auto target = JoinInsideFolder(WidePathOf(CurrentTempFolder()), ArchiveNameToWide(hit.fullName));
    // JoinInsideFolder gives nothing for names that climb out with "..", carry a drive or UNC
    // root, or hold a stream colon, and for an empty work folder. Such a hit is reported as
    // Corrupt and nothing is written.
    if (!target) {
        out.path.clear();
        out.status = ArchiveFailure(ArchiveError::Corrupt, "entry name leaves the work folder: " + hit.fullName);
        return out;
    }
    out.widePath = *target;
    out.path = PathTextOf(*target);
    if (writeExtracted) {
        // An entry that failed to unpack keeps its archive error and found stays 0, so no empty
        // file is written in its place.
        if (!hit.data.Ok()) {
            out.status = hit.data.status;
            return out;
        }
        // A failed write is reported as CannotOpen, with found still 0.
        if (!WriteFileCreatingFolders(out.widePath, hit.data.bytes)) {
            out.status = ArchiveFailure(ArchiveError::CannotOpen, "cannot write " + out.path);
            return out;
        }
    }
    out.found = 1;
    return out;
}

AssetPlace LocateAsset(std::string_view pathView)
{
    AssetPlace place;
    place.path = std::string(pathView);
    const std::string& path = place.path;
    const std::string ext = Lower(ExtensionAfterDot(path));
    place.source = "Null";
    ArchiveSet* set = CurrentSet();
    ArchiveLookup hit;
    // Records an archive hit. With renamed set, path becomes the entry's stored name, because the
    // file was found under a name other than the one asked.
    auto archived = [&](bool renamed) {
        place.source = FileNameOfPath(hit.archivePath);
        place.archivePath = hit.archivePath;
        place.entryName = hit.fullName;
        if (renamed)
            place.path = hit.fullName;
    };
    // A loose hit keeps path as asked. loosePath holds the resolved file, which may include a type
    // folder the resolver added.
    if (std::string loose = gPathResolver.Resolve(path, true); IsFile(loose)) {
        place.source = "Alone";
        place.loosePath = std::move(loose);
    } else if (set && set->ExtractByPath(CurrentKind(), path, true, EntryData::None, hit)) {
        archived(false);
    } else if (IsSound(ext)) {
        const std::string alternative = AlternateSoundName(path, ext, gCurrentGameId);
        if (std::string other = alternative.empty() ? std::string() : gPathResolver.Resolve(alternative, true);
            IsFile(other)) {
            place.source = "Alone";
            place.path = alternative;
            place.loosePath = std::move(other);
        } else if (set && !alternative.empty() &&
                   set->ExtractByPath(CurrentKind(), alternative, true, EntryData::None, hit)) {
            archived(true);
        }
    } else if (set && (ext == "nif" || ext == "dds") &&
               set->ExtractByPath(CurrentKind(), (ext == "nif" ? "meshes\\" : "textures\\") + path, true,
                                  EntryData::None, hit)) {
        archived(true);
    }
    return place;
}

std::string AssetPlaceText(const AssetPlace& place)
{
    if (!place.loosePath.empty())
        return place.loosePath;
    if (place.archivePath.empty())
        return {};
    std::string entry = place.entryName;
    std::replace(entry.begin(), entry.end(), '/', '\\');
    return place.archivePath + "\\" + entry;
}

// path is always overwritten with place.path, which equals the input unless a renamed archive hit
// changed it.
int AssetSource(std::string& path, std::string& source)
{
    AssetPlace place = LocateAsset(path);
    path = std::move(place.path);
    source = std::move(place.source);
    return source == "Null" ? 0 : 1;
}
