// Draws level display shapes with GDI.
#pragma once
#ifdef _WIN32
#include "LevelDisplay.h"

#include <windows.h>

#include <vector>

// Clears the back bitmap's DC (width x height) and draws the shapes on it in the colour.
void DrawLevelShapes(HDC back, int width, int height, const std::vector<LevelShape>& shapes, COLORREF colour,
                     COLORREF background);
#endif
