/*
 * Answers the plug-in reader host's queries from the game-table globals at each call, so a change
 * of current game needs no new host.
 */
#include "CurrentGamePluginHost.h"

#include "GamePathSet.h"
#include "core/text/CodePage.h"

std::string CurrentGamePluginHost::CurrentGameId()
{
    return gCurrentGameId;
}

std::string CurrentGamePluginHost::DataFolder()
{
    // Gives an empty path while gCurrentGame is still -1 or lies past the table.
    if (gCurrentGame < 0 || std::size_t(gCurrentGame) >= gDataFolders.size())
        return {};
    return gDataFolders[std::size_t(gCurrentGame)];
}

std::uint32_t CurrentGamePluginHost::ProgramCodePage()
{
    return gProgramCodePage;
}

void InstallCurrentGamePluginHost()
{
    static CurrentGamePluginHost host;
    SetDefaultPluginReaderHost(&host);
}
