// The main window's small pictures, drawn in code: toolbar icons, game tab icons, the note.
#pragma once
#ifdef _WIN32
#include "core/ui/ImageList.h"
#include "core/ui/UiHandles.h"

#include <windows.h>

// A 16 x 16 icon: a rounded tile of the colour with a one- or two-letter mark.
[[nodiscard]] UniqueIcon MakeTileIcon(COLORREF tile, const wchar_t* mark);
// The fifteen toolbar icons in their order: 0..4 the games, then the tools.
[[nodiscard]] UniqueIcon ToolbarIconPicture(int index);
// The same fifteen pictures added to the list at once (one drawing, one addition), in that
// order; false when the system refused them.
bool AddToolbarPictures(ImageList& list);
// The five game tab icons in game-table order.
[[nodiscard]] UniqueIcon GameTabIconPicture(int game);
#endif
