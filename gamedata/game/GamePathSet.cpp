/*
 * Storage for the per-game globals declared in the header: every list starts empty and
 * gCurrentGame starts at -1.
 */
#include "GamePathSet.h"

int gCurrentGame = -1;
std::string gCurrentGameId;
std::vector<std::string> gGameIds;
std::vector<std::string> gGameFolders;
std::vector<std::string> gDataFolders;
std::vector<std::string> gPluginsTxtFolders;
std::vector<std::string> gMyGamesFolders;
std::vector<std::string> gGameTempFolders;
std::vector<std::uint32_t> gGameCodePages;
std::vector<std::string> gArchiveLists;
