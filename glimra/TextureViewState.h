// What the viewer window shows and how the mouse changes it, without the window: positions
// are in back-buffer units (the 2048 x 2048 back buffer is stretched over the square client
// area). And the export formats with the file name an export proposes.
#pragma once

#include "Graphics2DSprite.h"

#include <array>
#include <cstdint>
#include <span>
#include <functional>
#include <string>
#include <string_view>

inline constexpr int kViewBackBufferSize = 2048;

struct TextureViewState {
    float centreX = 1024, centreY = 1024;
    float zoomX = 1, zoomY = 1;
    float angle = 0;
    bool panning = false;
    float pressX = 0, pressY = 0;
    float savedCentreX = 0, savedCentreY = 0;
    float cursorX = 0, cursorY = 0;
    bool rotating = false;
    int rotatePressX = 0;
    int rotatePressY = 0;
    float savedAngle = 0;
    // The right button went further from its press than a click may: letting go opens no menu.
    bool rightDragged = false;
    int clickSlopX = 2, clickSlopY = 2;
    bool textureLoaded = false;
    bool deviceReady = false;
    bool loopRunning = false;
    // Something shown changed since the last frame; the render loop draws only then.
    bool frameDue = true;
};

struct ClientPoint {
    int x = 0;  // client pixels, signed (a captured drag goes negative)
    int y = 0;
};

// The client point in back-buffer units over a client area of the given size.
[[nodiscard]] std::pair<float, float> ToBackBufferUnits(ClientPoint p, int clientWidth, int clientHeight);

// Centre, zoom and angle back to their start (the angle only here, on a double click).
void ResetView(TextureViewState& s);
// True when the press starts a pan (a texture is loaded); false asks for a file instead.
bool PressLeft(TextureViewState& s, ClientPoint p, int clientWidth, int clientHeight);
void ReleaseLeft(TextureViewState& s);
void MoveMouse(TextureViewState& s, ClientPoint p, int clientWidth, int clientHeight);
// slop: how far (each way, in pixels) the button may wander and still make a click.
void PressRight(TextureViewState& s, ClientPoint p, ClientPoint slop = {2, 2});
// True when the press and release make a click (the menu's cue) rather than a turn; a
// click keeps the angle it started with.
bool ReleaseRight(TextureViewState& s);
// A step away from the user zooms in by 0.1, any other zooms out; there are no bounds.
void TurnWheel(TextureViewState& s, int wheelDelta);

// Moves a panning view's centre to follow the cursor, then places the sprite: at the
// centre, turned by the whole degrees of the angle, its larger side spanning the back
// buffer at zoom 1.
void PlaceSprite(TextureViewState& s, Graphics2DSprite& sprite);

struct TextureExportFormat {
    std::string_view extension;
    std::string_view menuText;
};
// Index = the image file format Direct3D writes.
inline constexpr std::array<TextureExportFormat, 9> kTextureExportFormatTable{{
    {"bmp", "BMP"},
    {"jpg", "JPG"},
    {"tga", "TGA"},
    {"png", "PNG"},
    {"dds", "DDS"},
    {"ppm", "PPM"},
    {"dib", "DIB"},
    {"hdr", "HDR"},
    {"pfm", "PFM"},
}};
// The export menu's items in order, as format indexes.
inline constexpr std::array<int, 9> kExportMenuOrder{4, 0, 1, 2, 3, 5, 6, 7, 8};

// The shown file with its file name's extension replaced by ext ("." + ext appended when
// the name has none, a dot in a folder name left alone); the bare ext when nothing was shown.
// A proposal that would name the shown file itself (a DDS exported as DDS) becomes the first
// free "<name> (2).<ext>", "<name> (3).<ext>" ... beside it, as exists tells.
[[nodiscard]] std::u16string ProposedExportName(std::u16string_view shownPath, std::string_view ext,
                                                const std::function<bool(std::u16string_view)>& exists = {});

// Why a file is not shown; the text in the language of the code page (936 Simplified,
// 950 Traditional Chinese, English otherwise), as UTF-8.
enum class TextureOpenProblem { Folder, NotATexture, NewDdsFormat };
[[nodiscard]] std::string TextureOpenProblemText(TextureOpenProblem problem, std::uint32_t codePage);
// "Cannot open "<path>": <reason>." in the language of the code page.
[[nodiscard]] std::u16string CannotOpenTextureText(std::u16string_view path, std::u16string_view reason,
                                                   std::uint32_t codePage);
// A DDS file whose pixel format names the DX10 header (BC7 and the other newer formats).
[[nodiscard]] bool IsDx10Dds(std::span<const std::uint8_t> head);
// "PNG|*.png"
[[nodiscard]] std::u16string ExportFilter(std::string_view ext);
