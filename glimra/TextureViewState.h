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
enum class TextureOpenProblem { Folder, NotATexture, Empty };
[[nodiscard]] std::string TextureOpenProblemText(TextureOpenProblem problem, std::uint32_t codePage);
// "Cannot open "<path>": <reason>." in the language of the code page.
[[nodiscard]] std::u16string CannotOpenTextureText(std::u16string_view path, std::u16string_view reason,
                                                   std::uint32_t codePage);
// A DDS file whose pixel format names the DX10 header (BC7 and the other newer formats).
[[nodiscard]] bool IsDx10Dds(std::span<const std::uint8_t> head);
// A user's name of the DXGI format in a DX10 header (the 148 bytes from the file's start):
// "BC4 (DXGI 80)", "BC7 sRGB (DXGI 99)", "DXGI 28" for one without a name of its own.
[[nodiscard]] std::string Dx10FormatName(std::span<const std::uint8_t> head);
// Why a DX10 texture is not shown, naming its format, in the language of the code page.
[[nodiscard]] std::string Dx10TextureText(const std::string& formatName, std::uint32_t codePage);

// What a DDS file's 128-byte header says; isDds false for anything else.
struct DdsFacts {
    bool isDds = false;
    std::uint32_t width = 0, height = 0;
    std::uint32_t levels = 1;  // the mipmap count, with or without its flag; 1 for a count of 0
    std::uint32_t fourCc = 0;  // 0 when the pixel format has none (uncompressed)
    std::uint32_t bitsPerPixel = 0;  // of an uncompressed pixel format
    std::uint32_t pixelFlags = 0;    // the pixel format's flags (FourCC 0x4, RGB 0x40, ...)
    std::array<std::uint32_t, 4> masks{};  // of an uncompressed pixel format: red, green, blue, alpha
    std::uint32_t depth = 1;         // slices of a volume texture
    std::uint32_t faces = 1;         // of a cube map: the faces its header names (at least 1)
    bool volume = false;
    bool plain2d = true;             // neither a cube map nor a volume texture
};
[[nodiscard]] DdsFacts ReadDdsFacts(std::span<const std::uint8_t> head);
[[nodiscard]] constexpr std::uint32_t FourCc(const char (&code)[5])
{
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}
// The one-channel and two-channel block formats Direct3D 9 knows only by FourCC: their bytes
// per 4 x 4 block (8 or 16), or 0 for any other FourCC.
[[nodiscard]] int TwoChannelBlockBytes(std::uint32_t fourCc);
// A user's name of a FourCC: "BC4 (ATI1)", "BC5 (ATI2)", "DXT1" ...; one that is not text as hex.
[[nodiscard]] std::string DdsFormatName(std::uint32_t fourCc);
// A user's name of a DDS pixel format in the language of the code page: its FourCC's, or its
// bit count, kind and masks ("24-bit RGB (masks R 0x0000F0, G 0x00FF0F, B 0xFF0000)"); empty
// when none of its flags says how its pixels are laid out.
[[nodiscard]] std::string DdsPixelFormatName(const DdsFacts& dds, std::uint32_t codePage);
// How many of the levels, from the top, the data after the header holds whole (0: not even
// the top one), for blocks of blockBytes per 4 x 4 pixels.
[[nodiscard]] std::uint32_t WholeBlockLevels(const DdsFacts& dds, int blockBytes, std::uint64_t dataBytes);

// Why a texture is not shown, with what it is, in the language of the code page, as UTF-8.
// A header that claims more pixels than the device holds:
[[nodiscard]] std::string TextureTooLargeText(std::uint32_t width, std::uint32_t height, std::uint32_t maxWidth,
                                              std::uint32_t maxHeight, std::uint32_t codePage);
// A format the device does not take (deviceLacks) or that Glimra cannot read at all:
[[nodiscard]] std::string TextureFormatText(const std::string& formatName, bool deviceLacks, std::uint32_t codePage);
// A DDS pixel format whose flags name no layout:
[[nodiscard]] std::string TextureNoLayoutText(std::uint32_t codePage);
// A PNG file of 16 bits a sample, which D3DX does not read under wine: "16-bit PNG" in the
// language of the code page; empty for any other file.
[[nodiscard]] std::string PngFormatName(std::span<const std::uint8_t> head, std::uint32_t codePage);
// An image file (not a DDS) of a format Glimra cannot read, named:
[[nodiscard]] std::string ImageFormatText(const std::string& formatName, std::uint32_t codePage);
// Pixels missing from the end of the file:
[[nodiscard]] std::string TextureCutShortText(std::uint32_t codePage);
// A file that ends after fileBytes of its headerBytes-byte header:
[[nodiscard]] std::string TextureEndsInHeaderText(std::uint32_t fileBytes, std::uint32_t headerBytes,
                                                  std::uint32_t codePage);
// A header with a side of 0:
[[nodiscard]] std::string TextureNoSideText(std::uint32_t width, std::uint32_t height, std::uint32_t codePage);
// A volume texture's depth that the file's bytes cannot hold:
[[nodiscard]] std::string TextureTooDeepText(std::uint32_t depth, std::uint32_t codePage);
// A mipmap count no texture of the header's sides can have:
[[nodiscard]] std::string TooManyLevelsText(std::uint32_t claimed, std::uint32_t width, std::uint32_t height,
                                            std::uint32_t most, std::uint32_t codePage);
// What the empty window says: how to open a texture, or why the last one is not shown and how
// to open another (failure: the reason, empty when none was tried).
[[nodiscard]] std::u16string ViewerHintText(std::u16string_view path, std::u16string_view failure,
                                            std::uint32_t codePage);
// "PNG|*.png"
[[nodiscard]] std::u16string ExportFilter(std::string_view ext);
