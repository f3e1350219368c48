// The plug-in reader's host for the program: the current game's id, Data folder and
// archive set, and the program's code page, read from the game table at each call.
#pragma once

#include "ArchiveStringsLookup.h"
#include "gamedata/plugin/PluginHost.h"

// Scan-log and status lines stay silent here; the scan derives its own host from this one.
class CurrentGamePluginHost : public PluginReaderHost {
public:
    std::string CurrentGameId() override;
    std::string DataFolder() override;
    std::uint32_t ProgramCodePage() override;
    StringsArchiveLookup* Archives() override { return &archives_; }

private:
    GameArchivesStringsLookup archives_;
};

// Makes one CurrentGamePluginHost the default host of readers without one of their own
// (gPluginReader among them). The program calls it once at start.
void InstallCurrentGamePluginHost();
