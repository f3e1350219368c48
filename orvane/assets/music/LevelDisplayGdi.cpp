/*
 * Fills the whole width by height area with the background colour, then draws each shape in the
 * given colour, using a 2-pixel pen for shapes wider than 1 and a 1-pixel pen otherwise.
 */
#include "LevelDisplayGdi.h"

void DrawLevelShapes(HDC back, int width, int height, const std::vector<LevelShape>& shapes, COLORREF colour,
                     COLORREF background)
{
    RECT all{0, 0, width, height};
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(back, &all, fill);
    DeleteObject(fill);
    HPEN thin = CreatePen(PS_SOLID, 1, colour);
    HPEN thick = CreatePen(PS_SOLID, 2, colour);
    HGDIOBJ oldPen = SelectObject(back, thin);
    // A null brush leaves ellipses hollow, so only their outlines are drawn.
    HGDIOBJ oldBrush = SelectObject(back, GetStockObject(NULL_BRUSH));
    for (const auto& s : shapes) {
        SelectObject(back, s.penWidth > 1 ? thick : thin);
        switch (s.kind) {
        case LevelShape::Line:
            MoveToEx(back, s.x1, s.y1, nullptr);
            LineTo(back, s.x2, s.y2);
            break;
        case LevelShape::Point:
            SetPixel(back, s.x1, s.y1, colour);
            break;
        case LevelShape::Ellipse:
            Ellipse(back, s.x1, s.y1, s.x2, s.y2);
            break;
        }
    }
    // The DC's original pen and brush go back in before the pens are deleted, since a pen still
    // selected into a DC must not be deleted.
    SelectObject(back, oldBrush);
    SelectObject(back, oldPen);
    DeleteObject(thick);
    DeleteObject(thin);
}
