// The current game's entry of the per-game tables.
#pragma once

#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/game/GamePathSet.h"

#include <vector>

// The current game's value, or an empty one when no game is current.
template <class T>
[[nodiscard]] T AtCurrentGame(const std::vector<T>& list)
{
    return gCurrentGame >= 0 && std::size_t(gCurrentGame) < list.size() ? list[std::size_t(gCurrentGame)] : T();
}

// The current game's archives, or null.
[[nodiscard]] inline ArchiveSet* CurrentArchiveSet()
{
    return gCurrentGame >= 0 && std::size_t(gCurrentGame) < gArchiveSets.size() ? &gArchiveSets[std::size_t(gCurrentGame)]
                                                                                 : nullptr;
}
