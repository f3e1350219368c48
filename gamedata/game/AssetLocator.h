// Finds a game file by its relative path: loose under the resolver's roots first, then in
// the current game's archives; archive hits are written into the game's temporary work
// folder. Reads the current game from the per-game path set.
#pragma once

#include "core/text/WideText.h"
#include "gamedata/archive/ArchiveStatus.h"

#include <cstdint>
#include <string>
#include <string_view>

struct GameAsset {
    int found = 0;          // 1 when the file exists loose or was found (and written) from an archive
    std::string path;       // the loose file, or the extracted file in the temporary work folder
    WideText widePath;      // the same path in UTF-16: what was written, whatever the name's code page
    std::string extension;  // of the file found (the other sound extension when that one was found)
    ArchiveStatus status;   // why an archive hit could not be written (damaged entry, unsafe name, write)
};

// searchArchives: look in the archives when no loose file exists; writeExtracted: write an
// archive hit out (otherwise found means only that an archive holds it).
[[nodiscard]] GameAsset FindGameAsset(std::string_view relativePath, bool searchArchives, bool writeExtracted);

// Where a listed file comes from, as AssetSource finds it (no data is read).
struct AssetPlace {
    std::string source;       // "Alone", the archive's file name, or "Null"
    std::string path;         // the name it was found under (see AssetSource)
    std::string loosePath;    // the loose file, with the folders the resolver found it in
    std::string archivePath;  // the archive that holds it, in full
    std::string entryName;    // the entry's path inside that archive, as the archive gives it
};
[[nodiscard]] AssetPlace LocateAsset(std::string_view path);
// The place as one path: the loose file, or the archive's full path, "\" and the entry's
// path inside it ("/" turned into "\"); empty when found nowhere.
[[nodiscard]] std::string AssetPlaceText(const AssetPlace& place);

// "Alone" for a loose file, the archive's file name, or "Null"; 1 unless "Null". path
// becomes the name the file was found under when only another sound extension or the
// meshes\ or textures\ folder found it.
int AssetSource(std::string& path, std::string& source);

// The path with the game's other sound extension; empty for an unknown game id.
[[nodiscard]] std::string AlternateSoundName(std::string_view path, std::string_view lowerExtension,
                                             std::string_view gameId);
