// The per-game path set: parallel lists in game-table order (Fallout 4, Skyrim, Fallout:
// New Vegas, Fallout 3, Oblivion), filled once at start by the game table and read by
// every part that needs a game's folders. Index 0 is the first game; the current game is
// the entry at gCurrentGame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kGameCount = 5;

// The selected tab's game (0-based); -1 until the first game-tab change is handled.
extern int gCurrentGame;
// The game id at gCurrentGame ("Fallout4", "Skyrim", "FalloutNV", "Fallout3", "Oblivion").
extern std::string gCurrentGameId;

extern std::vector<std::string> gGameIds;
extern std::vector<std::string> gGameFolders;        // ending in "\"
extern std::vector<std::string> gDataFolders;        // game folder + "Data\"
extern std::vector<std::string> gPluginsTxtFolders;
extern std::vector<std::string> gMyGamesFolders;
extern std::vector<std::string> gGameTempFolders;    // no trailing "\"
extern std::vector<std::uint32_t> gGameCodePages;
extern std::vector<std::string> gArchiveLists;       // archive names joined by "|"
