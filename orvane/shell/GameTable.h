// The five games in their fixed order (Fallout 4, Skyrim, Fallout: New Vegas, Fallout 3,
// Oblivion) and the filling of the per-game path set from the settings, the registry and
// the program's surroundings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Parallel to gGameIds (gamedata/GamePathSet.h); filled by FillGameTable.
extern std::vector<std::string> gGameLongNames;
extern std::vector<std::string> gGameNamesGbk;   // code page 936 bytes
extern std::vector<std::string> gGameNamesBig5;  // code page 950 bytes
extern std::vector<std::string> gGameExeNames;
extern std::vector<std::string> gGameLoaderNames;

// [BSAreadSettings] options read with the path set.
extern bool gNotPreloaded;
extern bool gAutoModBsa;
extern bool gAutoModMainBsa;

// Skyrim's install is the Special Edition when its folder holds SkyrimSE.exe (the first
// edition's program is TESV.exe).
[[nodiscard]] bool IsSkyrimSpecialEdition(const std::string& gameFolder);
// The folder (ending in "\") holds the game: its program from the table, or for Skyrim the
// Special Edition's.
[[nodiscard]] bool GameInstalledIn(int game, const std::string& gameFolder);
// Whether the game's folder of the path set is this game's: its Data folder is there, and a
// folder holding a game's program holds this game's own (a folder found beside Orvane serves
// every game without a setting, but it is one game's). Only then are its plug-ins listed and
// its batch code file read and written.
[[nodiscard]] bool GameFolderHoldsGame(int game);

// Copies the constant table into gGameIds and the lists above.
void FillGameTable();

// Replaces list with the default archive names of the game id (exact match); any other id
// leaves it unchanged. Names with a leading "-" are known but not preloaded.
void DefaultArchiveList(std::string_view gameId, std::vector<std::string>& list);

// The temporary work folders, code pages, folders, archive options, archive lists and one
// ArchiveSet per game, from gSettings, the registry and the current folder. FillGameTable first.
void FillGamePathSet();
