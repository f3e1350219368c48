#include "ShellPictures.h"

#include <cstdint>

namespace {

struct Tile {
    COLORREF colour;
    const wchar_t* mark;
};

// 0..4 games, 5..7 unused spares, 8 Sponsors, 9 Advanced, 10 Options, 11 UpdateTXT, 12 spare,
// 13 Save, 14 Save as.
constexpr Tile kToolbarTiles[15] = {
    {RGB(40, 110, 40), L"4"},   {RGB(70, 90, 140), L"S"},  {RGB(150, 100, 30), L"N"},
    {RGB(110, 110, 40), L"3"},  {RGB(90, 60, 120), L"O"},  {RGB(120, 120, 120), L"·"},
    {RGB(120, 120, 120), L"·"}, {RGB(120, 120, 120), L"·"}, {RGB(200, 50, 80), L"\u2665"},
    {RGB(30, 120, 200), L"A"},  {RGB(100, 100, 100), L"\u2261"}, {RGB(30, 150, 110), L"\u21BB"},
    {RGB(120, 120, 120), L"·"}, {RGB(40, 90, 170), L"S"},  {RGB(40, 90, 170), L"S+"},
};

constexpr int kSize = 16;

using UniqueRegion = UniqueUiHandle<HRGN, GdiObjectTraits>;

// The tiles side by side in one 32-bit bitmap with alpha, each drawn inside its own 16 x 16
// cell as it would be alone; null when the system refuses the bitmap.
UniqueBitmap DrawTiles(std::span<const Tile> tiles)
{
    const int width = kSize * int(tiles.size());
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -kSize;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    UniqueBitmap colour(CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                         nullptr, 0));
    ReleaseDC(nullptr, screen);
    if (!colour || !bits)
        return {};
    {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectedObject selected(dc, colour.Get());
        SelectedObject pen(dc, GetStockObject(NULL_PEN));
        // One font for every tile: making a font is the slow part of drawing one.
        static UniqueFont font(CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                           ANTIALIASED_QUALITY, 0, L"Tahoma"));
        SelectedObject usedFont(dc, font.Get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const int x = kSize * int(i);
            UniqueRegion cell(CreateRectRgn(x, 0, x + kSize, kSize));
            SelectClipRgn(dc, cell.Get());
            UniqueBrush brush(CreateSolidBrush(tiles[i].colour));
            SelectedObject fill(dc, brush.Get());
            RoundRect(dc, x, 0, x + kSize + 1, kSize + 1, 5, 5);
            RECT r{x, 0, x + kSize, kSize};
            DrawTextW(dc, tiles[i].mark, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        SelectClipRgn(dc, nullptr);
        GdiFlush();
        DeleteDC(dc);
    }
    // GDI leaves alpha 0; each tile's rounded corners stay clear, the rest becomes opaque.
    auto* px = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < width * kSize; ++i) {
        int x = i % width % kSize, y = i / width;
        bool corner = (x < 1 || x > kSize - 2) && (y < 1 || y > kSize - 2);
        px[i] = corner ? 0 : (px[i] | 0xFF000000u);
    }
    return colour;
}

} // namespace

UniqueIcon MakeTileIcon(COLORREF tile, const wchar_t* mark)
{
    const Tile one[] = {{tile, mark}};
    UniqueBitmap colour = DrawTiles(one);
    if (!colour)
        return {};
    static const std::uint8_t kOpaqueMask[2 * kSize] = {};  // 1-bit rows of two bytes
    UniqueBitmap mask(CreateBitmap(kSize, kSize, 1, 1, kOpaqueMask));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour.Get();
    info.hbmMask = mask.Get();
    return UniqueIcon(CreateIconIndirect(&info));
}

UniqueIcon ToolbarIconPicture(int index)
{
    if (index < 0 || index >= 15)
        return {};
    return MakeTileIcon(kToolbarTiles[index].colour, kToolbarTiles[index].mark);
}

bool AddToolbarPictures(ImageList& list)
{
    const UniqueBitmap strip = DrawTiles(kToolbarTiles);
    return strip && list.AddBitmap(strip.Get()) >= 0;
}

UniqueIcon GameTabIconPicture(int game) { return ToolbarIconPicture(game); }
