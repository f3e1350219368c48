// The archive side of STRINGS loading: entries of the current game's archive set, and one
// archive opened on its own, handed to the plug-in reader as unpacked contents.
#pragma once

#include "gamedata/plugin/PluginHost.h"

class GameArchivesStringsLookup final : public StringsArchiveLookup {
public:
    // Nothing for an entry no archive holds or one that cannot be unpacked.
    std::optional<Hit> ExtractByPath(ArchiveKind kind, std::string_view entryPath) override;
    ArchiveRead ReadFromArchive(std::string_view archivePath, std::string_view entryPath) override;
};
