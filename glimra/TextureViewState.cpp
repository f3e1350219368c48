/*
 * Turns mouse input into the viewer's pan, turn and zoom, places the sprite from that state,
 * proposes export file names, and reads fixed fields of DDS and PNG headers to build localised
 * reasons why a file is not shown. Each press snapshots the centre or angle, and later moves are
 * measured from that snapshot rather than added up step by step. The pan's new centre is only
 * computed in PlaceSprite. Every change to the picture sets frameDue, and nothing here clears it.
 * ReadDdsFacts yields the DdsFacts that DdsPixelFormatName and WholeBlockLevels work from, and
 * each text picks Simplified Chinese for code page 936, Traditional for 950 and English otherwise.
 */
#include "TextureViewState.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

// Scales each axis separately by 2048 over that client side, so a non-square client stretches the
// units. With a 512-pixel side, client x 100 becomes 100 * 2048 / 512 = 400. Negative client
// points stay negative.
std::pair<float, float> ToBackBufferUnits(ClientPoint p, int clientWidth, int clientHeight)
{
    // A minimised window has no client area; keep the units finite.
    float w = float(std::max(clientWidth, 1));
    float h = float(std::max(clientHeight, 1));
    return {float(p.x) * kViewBackBufferSize / w, float(p.y) * kViewBackBufferSize / h};
}

// Restores the same start values as TextureViewState's initialisers but leaves the press state,
// the slop and the loaded flags alone; a frame is due because the picture moves.
void ResetView(TextureViewState& s)
{
    s.centreX = s.centreY = 1024;
    s.zoomX = s.zoomY = 1;
    s.angle = 0;
    s.frameDue = true;
}

// Stores the press point in back-buffer units as both the press and the current cursor, and
// snapshots the centre, so PlaceSprite offsets from where the drag began. Without a loaded texture
// it changes nothing and returns false.
bool PressLeft(TextureViewState& s, ClientPoint p, int clientWidth, int clientHeight)
{
    if (!s.textureLoaded)
        return false;
    std::tie(s.pressX, s.pressY) = ToBackBufferUnits(p, clientWidth, clientHeight);
    s.cursorX = s.pressX;
    s.cursorY = s.pressY;
    s.savedCentreX = s.centreX;
    s.savedCentreY = s.centreY;
    s.panning = true;
    return true;
}

// The centre keeps whatever the last PlaceSprite computed, so a move after the last placed frame
// but before the release is not applied.
void ReleaseLeft(TextureViewState& s) { s.panning = false; }

// The cursor is updated on every move, even with no button down, but the centre only follows it
// later, in PlaceSprite.
void MoveMouse(TextureViewState& s, ClientPoint p, int clientWidth, int clientHeight)
{
    std::tie(s.cursorX, s.cursorY) = ToBackBufferUnits(p, clientWidth, clientHeight);
    if (s.rotating) {
        // The angle depends only on horizontal distance from the right press, half a degree per
        // client pixel: 180 pixels right gives savedAngle + 90. It uses client pixels, not
        // back-buffer units, so the window's size does not change the rate.
        s.angle = s.savedAngle + float(p.x - s.rotatePressX) * 0.5f;
        // Once either axis leaves the slop, rightDragged stays set for this press even if the
        // pointer comes back, and a purely vertical drag counts as a drag that turns nothing.
        if (std::abs(p.x - s.rotatePressX) > s.clickSlopX || std::abs(p.y - s.rotatePressY) > s.clickSlopY)
            s.rightDragged = true;
    }
    // Only a pan or a turn moves the picture; a bare move over it changes nothing shown.
    if (s.panning || s.rotating)
        s.frameDue = true;
}

// The press is kept in client pixels, unlike the left press, because both the turn and the slop
// test work in pixels. The angle is snapshotted so that each move sets an absolute angle from it.
void PressRight(TextureViewState& s, ClientPoint p, ClientPoint slop)
{
    s.rotatePressX = p.x;
    s.rotatePressY = p.y;
    s.clickSlopX = slop.x;
    s.clickSlopY = slop.y;
    s.savedAngle = s.angle;
    s.rotating = true;
    s.rightDragged = false;
}

bool ReleaseRight(TextureViewState& s)
{
    // A release with no matching press is no click, since rotating is false.
    bool click = s.rotating && !s.rightDragged;
    // A click may still have turned the picture inside the slop. For example, a move 2 pixels
    // right makes the angle savedAngle + 1. The click puts it back and asks for a frame only when
    // the angle really differed.
    if (click && s.angle != s.savedAngle) {
        s.angle = s.savedAngle;
        s.frameDue = true;
    }
    s.rotating = false;
    s.rightDragged = false;
    return click;
}

void TurnWheel(TextureViewState& s, int wheelDelta)
{
    // Only the sign matters: any positive delta adds 0.1, and zero or negative subtracts 0.1, on
    // both axes together. Ten steps down from 1 reach 0, and further steps go negative.
    float step = wheelDelta > 0 ? 0.1f : -0.1f;
    s.zoomX += step;
    s.zoomY += step;
    s.frameDue = true;
}

void PlaceSprite(TextureViewState& s, Graphics2DSprite& sprite)
{
    sprite.SelectFrame(1);
    // The centre is recomputed from the press snapshot. Pressed at 400 and dragged to -80, it
    // moves from 1024 to 1024 + (-80 - 400) = 544.
    if (s.panning) {
        s.centreX = s.savedCentreX + s.cursorX - s.pressX;
        s.centreY = s.savedCentreY + s.cursorY - s.pressY;
    }
    sprite.SetPosition(s.centreX, s.centreY);
    // The sprite is turned by whole degrees; the tests expect 1.5 to give 1 and -1.5 to give -1.
    sprite.SetAngle(TruncateToInt(s.angle));
    // A sprite with no size, such as one never loaded, keeps its scale rather than dividing by
    // zero. Otherwise each axis gets 2048 over that side times its zoom: width 100 at zoom 0.5
    // gives 10.24.
    if (sprite.Width() > 0 && sprite.Height() > 0)
        sprite.SetScale(float(kViewBackBufferSize) / float(sprite.Width()) * s.zoomX,
                        float(kViewBackBufferSize) / float(sprite.Height()) * s.zoomY, 1);
}

namespace {

// Widens each char to one char16_t, so the result matches the input character for character only
// for ASCII text.
std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// Folds only A to Z; any other character, non-ASCII letters included, must match exactly. The size
// check comes first so std::equal never reads past the end of b.
bool SameTextIgnoringAsciiCase(std::u16string_view a, std::u16string_view b)
{
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return fold(x) == fold(y);
           });
}

} // namespace

std::u16string ProposedExportName(std::u16string_view shownPath, std::string_view ext,
                                  const std::function<bool(std::u16string_view)>& exists)
{
    if (shownPath.empty())
        return Ascii(ext);
    std::size_t nameStart = shownPath.find_last_of(u"\\/");
    // The name starts after the last backslash or slash, or at 0 when there is none.
    nameStart = nameStart == std::u16string_view::npos ? 0 : nameStart + 1;
    std::size_t dot = shownPath.rfind(u'.');
    std::u16string stem(shownPath);
    // A dot before nameStart belongs to a folder and is left alone, so C:\mod.v2\wall gets .jpg
    // appended. wall. loses its trailing dot before .jpg is added.
    if (dot != std::u16string_view::npos && dot >= nameStart)
        stem.resize(dot);
    const std::u16string proposed = stem + u'.' + Ascii(ext);
    // Only a proposal equal to the shown path, ignoring ASCII case, needs another name: WALL.DDS
    // exported as dds gives WALL.dds, which counts as the same file.
    if (!SameTextIgnoringAsciiCase(proposed, shownPath))
        return proposed;
    // Tries (2), (3) and so on until exists reports a name as absent; with no exists callback the
    // first candidate, (2), is taken.
    for (int n = 2;; ++n) {
        std::u16string free = stem + u" (" + Ascii(std::to_string(n)) + u")." + Ascii(ext);
        if (!exists || !exists(free))
            return free;
    }
}

std::string TextureOpenProblemText(TextureOpenProblem problem, std::uint32_t codePage)
{
    struct Row {
        const char* english;
        const char* simplified;
        const char* traditional;
    };
    // Rows are picked by the enum's value, so their order must stay Folder, NotATexture, Empty as
    // TextureOpenProblem declares it.
    static constexpr Row kRows[] = {
        {"it is a folder, not a texture", "这是一个文件夹，不是纹理", "這是一個資料夾，不是紋理"},
        {"it is not a texture Glimra can show", "这不是 Glimra 能显示的纹理", "這不是 Glimra 能顯示的紋理"},
        {"the file is empty", "文件是空的", "檔案是空的"},
    };
    const Row& row = kRows[int(problem)];
    return codePage == 936 ? row.simplified : codePage == 950 ? row.traditional : row.english;
}

std::u16string CannotOpenTextureText(std::u16string_view path, std::u16string_view reason, std::uint32_t codePage)
{
    // The path is quoted as given. The Chinese forms put a full-width colon and full stop around
    // the reason, so each language is built separately.
    const std::u16string quoted = u"\"" + std::u16string(path) + u"\"";
    if (codePage == 936)
        return u"无法打开 " + quoted + u"：" + std::u16string(reason) + u"。";
    if (codePage == 950)
        return u"無法開啟 " + quoted + u"：" + std::u16string(reason) + u"。";
    return u"Cannot open " + quoted + u": " + std::u16string(reason) + u".";
}

bool IsDx10Dds(std::span<const std::uint8_t> head)
{
    // "DDS ", then the 124-byte header whose pixel format's FourCC sits at file offset 84.
    constexpr std::size_t kFourCc = 84;
    // At least 88 bytes are needed so both compares stay inside head; an 87-byte span is not DX10
    // however it starts.
    return head.size() >= kFourCc + 4 && std::memcmp(head.data(), "DDS ", 4) == 0 &&
           std::memcmp(head.data() + kFourCc, "DX10", 4) == 0;
}

std::u16string ExportFilter(std::string_view ext)
{
    std::u16string upper;
    // Upper-cases only a to z for the filter's visible label, leaving other bytes unchanged; the
    // pattern keeps ext as given.
    for (char c : ext)
        upper += char16_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper + u"|*." + Ascii(ext);
}

namespace {

// Reads a little-endian 32-bit word at at without bounds checks, so each caller first makes sure
// at + 4 fits in b.
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// English, Simplified and Traditional Chinese by code page.
const char* ByCodePage(std::uint32_t codePage, const char* english, const char* simplified, const char* traditional)
{
    return codePage == 936 ? simplified : codePage == 950 ? traditional : english;
}

} // namespace

DdsFacts ReadDdsFacts(std::span<const std::uint8_t> head)
{
    DdsFacts d;
    // Fewer than 128 bytes or no DDS magic leaves every field at its default, and isDds false
    // marks the whole result unusable.
    if (head.size() < 128 || std::memcmp(head.data(), "DDS ", 4) != 0)
        return d;
    d.isDds = true;
    d.height = Get32(head, 12);
    d.width = Get32(head, 16);
    // D3DX reads the count whether or not the flag (0x20000) says it is there, so it is a
    // claim either way; 0 is one level.
    if (Get32(head, 28) > 0)
        d.levels = Get32(head, 28);
    constexpr std::uint32_t kHasFourCc = 0x4;
    d.pixelFlags = Get32(head, 80);
    // With the FourCC flag set, only fourCc is read and the bit count and masks stay 0. Otherwise
    // fourCc stays 0, which is what marks an uncompressed format.
    if (d.pixelFlags & kHasFourCc) {
        d.fourCc = Get32(head, 84);
    } else {
        d.bitsPerPixel = Get32(head, 88);
        for (std::size_t i = 0; i < d.masks.size(); ++i)
            d.masks[i] = Get32(head, 92 + 4 * i);
    }
    constexpr std::uint32_t kCubeMap = 0x200, kCubeFaces = 0xFC00, kVolume = 0x200000;
    const std::uint32_t caps2 = Get32(head, 112);
    d.plain2d = (caps2 & (kCubeMap | kVolume)) == 0;
    d.volume = (caps2 & kVolume) != 0;
    // A header with both the cube-map and volume bits is treated as a volume: the depth is read
    // and faces stay 1. A depth of 0 becomes 1.
    if (d.volume)
        d.depth = std::max(Get32(head, 24), 1u);
    else if (caps2 & kCubeMap)
        d.faces = std::max(std::uint32_t(std::popcount(caps2 & kCubeFaces)), 1u);
    return d;
}

int TwoChannelBlockBytes(std::uint32_t fourCc)
{
    // The signed BC4S and BC5S return 0 like any other code.
    if (fourCc == FourCc("ATI1") || fourCc == FourCc("BC4U"))
        return 8;
    if (fourCc == FourCc("ATI2") || fourCc == FourCc("BC5U"))
        return 16;
    return 0;
}

std::string DdsFormatName(std::uint32_t fourCc)
{
    struct Known {
        std::uint32_t code;
        const char* name;
    };
    static constexpr Known kKnown[] = {
        {FourCc("ATI1"), "BC4 (ATI1)"}, {FourCc("BC4U"), "BC4 (BC4U)"}, {FourCc("BC4S"), "signed BC4 (BC4S)"},
        {FourCc("ATI2"), "BC5 (ATI2)"}, {FourCc("BC5U"), "BC5 (BC5U)"}, {FourCc("BC5S"), "signed BC5 (BC5S)"},
    };
    for (const Known& k : kKnown)
        if (fourCc == k.code)
            return k.name;
    // Unnamed codes are spelled from their four bytes, lowest byte first, the order FourCc packs
    // them in.
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char c = char(fourCc >> (8 * i));
        // One byte outside printable ASCII turns the whole code into hex. 0x71 starts with a
        // printable q, but its second byte is 0, so it prints as 0x00000071.
        if (c < 0x20 || c > 0x7E) {
            char hex[16]{};
            std::snprintf(hex, sizeof hex, "0x%08X", unsigned(fourCc));
            return hex;
        }
        text += c;
    }
    return text;
}

std::string DdsPixelFormatName(const DdsFacts& dds, std::uint32_t codePage)
{
    constexpr std::uint32_t kFourCcFlag = 0x4, kAlphaPixels = 0x1, kAlphaOnly = 0x2;
    // A FourCC format is named by its code alone; the masks are not consulted.
    if (dds.pixelFlags & kFourCcFlag)
        return DdsFormatName(dds.fourCc);
    struct Kind {
        std::uint32_t flag;
        const char* english;
        const char* simplified;
        const char* traditional;
        const char* letters;  // of the red, green, blue and alpha masks as this kind uses them ('-': unused)
    };
    // In the order D3DX looks at the flags.
    static constexpr Kind kKinds[] = {
        {0x20, "palette", "调色板", "調色盤", "----"},
        {0x40, "RGB", "RGB", "RGB", "RGBA"},
        {0x20000, "luminance", "亮度", "亮度", "L--A"},
        {kAlphaOnly, "alpha", "Alpha", "Alpha", "---A"},
        {0x80000, "bump map", "凹凸贴图", "凹凸貼圖", "UVWA"},
    };
    // The first flag in table order wins, so a format with several kind flags takes the earliest.
    // With none, the empty result tells callers that no layout is named.
    const Kind* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const Kind& k) { return (dds.pixelFlags & k.flag) != 0; });
    if (kind == std::end(kKinds))
        return {};
    // As many hex digits as the pixel has, so that a mask shows where its bits sit.
    const std::uint32_t bits = dds.bitsPerPixel;
    // 24 bits gives 6 digits (0x0000F0). A count outside 8 to 32 or not a multiple of 4, 0
    // included, falls back to 8 digits.
    const int digits = bits >= 8 && bits <= 32 && bits % 4 == 0 ? int(bits / 4) : 8;
    std::string masks;
    int shown = 0;
    for (std::size_t i = 0; i < dds.masks.size(); ++i) {
        const char letter = kind->letters[i];
        // The alpha mask counts only where a flag says the pixels have alpha.
        if (letter == '-' || (i == 3 && !(dds.pixelFlags & (kAlphaPixels | kAlphaOnly))))
            continue;
        char mask[32]{};
        std::snprintf(mask, sizeof mask, "%c 0x%0*X", letter, digits, unsigned(dds.masks[i]));
        // The separator goes before every mask but the first; the Chinese forms use the
        // ideographic comma.
        if (shown++ > 0)
            masks += ByCodePage(codePage, ", ", "、", "、");
        masks += mask;
    }
    std::string name = std::to_string(bits) + ByCodePage(codePage, "-bit ", " 位 ", " 位元 ") +
                       ByCodePage(codePage, kind->english, kind->simplified, kind->traditional);
    // When every mask was skipped, as for a palette, no parenthesis is added. English says mask or
    // masks by the count shown.
    if (shown > 0)
        name += ByCodePage(codePage, shown == 1 ? " (mask " : " (masks ", "（掩码 ", "（遮罩 ") + masks +
                ByCodePage(codePage, ")", "）", "）");
    return name;
}

std::uint32_t WholeBlockLevels(const DdsFacts& dds, int blockBytes, std::uint64_t dataBytes)
{
    std::uint64_t used = 0;
    std::uint32_t w = dds.width, h = dds.height;
    std::uint32_t whole = 0;
    // The level count is capped at 32. Sides halve by integer division and are floored at 1 when
    // sized.
    for (std::uint32_t level = 0; level < dds.levels && level < 32; ++level) {
        // Each side rounds up to whole 4 x 4 blocks in 64-bit arithmetic, so 6 x 3 is 2 x 1
        // blocks, or 16 bytes at 8 a block.
        std::uint64_t bytes = std::uint64_t((std::max(w, 1u) + 3) / 4) * ((std::max(h, 1u) + 3) / 4) *
                              std::uint64_t(blockBytes);
        // Stops at the first level that does not fit, so smaller levels after it are not counted
        // even when bytes remain.
        if (used + bytes > dataBytes)
            break;
        used += bytes;
        ++whole;
        // 16 x 8 runs 16x8, 8x4, 4x2, 2x1, then 1x0, which is sized as 1x1 and ends the loop: five
        // levels, whatever larger count the header claims.
        if (w <= 1 && h <= 1)
            break;
        w /= 2;
        h /= 2;
    }
    return whole;
}

std::string TextureTooLargeText(std::uint32_t width, std::uint32_t height, std::uint32_t maxWidth,
                                std::uint32_t maxHeight, std::uint32_t codePage)
{
    const std::string claimed = std::to_string(width) + " x " + std::to_string(height);
    const std::string most = std::to_string(maxWidth) + " x " + std::to_string(maxHeight);
    // The numbers stay digits in every language; only the phrases around them change.
    return ByCodePage(codePage, "its header claims ", "其文件头声称 ", "其檔頭宣稱 ") + claimed +
           ByCodePage(codePage, " pixels, more than this graphics device can show (at most ",
                      " 像素，超过此显卡能显示的大小（最大 ", " 像素，超過此顯示卡能顯示的大小（最大 ") +
           most + ByCodePage(codePage, ")", "）", "）");
}

std::string TextureFormatText(const std::string& formatName, bool deviceLacks, std::uint32_t codePage)
{
    // deviceLacks chooses between a format the device refuses, named bare, and a DDS format that
    // cannot be shown at all, whose name the Chinese forms place before the noun.
    if (deviceLacks)
        return ByCodePage(codePage, "it is a ", "这是 ", "這是 ") + formatName +
               ByCodePage(codePage, " texture, which this graphics device cannot show",
                          " 纹理，此显卡无法显示", " 紋理，此顯示卡無法顯示");
    return ByCodePage(codePage, "it is a DDS texture in the format ", "这是格式为 ", "這是格式為 ") + formatName +
           ByCodePage(codePage, ", which Glimra cannot show", " 的 DDS 纹理，Glimra 无法显示",
                      " 的 DDS 紋理，Glimra 無法顯示");
}

std::string Dx10FormatName(std::span<const std::uint8_t> head)
{
    constexpr std::size_t kDxgiFormat = 128;  // the first word of the DX10 header
    // The DXGI word ends at byte 132; a shorter head gives a placeholder rather than a read past
    // the end.
    if (head.size() < kDxgiFormat + 4)
        return "DXGI ?";
    const std::uint32_t dxgi = Get32(head, kDxgiFormat);
    struct Known {
        std::uint32_t dxgi;
        const char* name;
    };
    static constexpr Known kKnown[] = {
        {70, "BC1 typeless"}, {71, "BC1"},          {72, "BC1 sRGB"},     {73, "BC2 typeless"}, {74, "BC2"},
        {75, "BC2 sRGB"},     {76, "BC3 typeless"}, {77, "BC3"},          {78, "BC3 sRGB"},     {79, "BC4 typeless"},
        {80, "BC4"},          {81, "signed BC4"},   {82, "BC5 typeless"}, {83, "BC5"},          {84, "signed BC5"},
        {94, "BC6H typeless"}, {95, "BC6H"},        {96, "signed BC6H"},  {97, "BC7 typeless"}, {98, "BC7"},
        {99, "BC7 sRGB"},
    };
    // The code prints unsigned in decimal, so an unnamed one still says which it is: 0xFFFFFFFF
    // gives DXGI 4294967295.
    const std::string number = "DXGI " + std::to_string(dxgi);
    for (const Known& k : kKnown)
        if (k.dxgi == dxgi)
            return std::string(k.name) + " (" + number + ")";
    return number;
}

std::string Dx10TextureText(const std::string& formatName, std::uint32_t codePage)
{
    return ByCodePage(codePage, "it is a DX10 texture in the format ", "这是格式为 ", "這是格式為 ") + formatName +
           ByCodePage(codePage, ", which cannot be shown with Direct3D 9", " 的 DX10 纹理，无法用 Direct3D 9 显示",
                      " 的 DX10 紋理，無法用 Direct3D 9 顯示");
}

std::string TextureNoLayoutText(std::uint32_t codePage)
{
    return ByCodePage(codePage,
                      "its header's pixel format has none of the flags that say how its pixels are laid out "
                      "(FourCC, RGB, luminance, alpha)",
                      "其文件头的像素格式没有任何说明像素布局的标志（FourCC、RGB、亮度、Alpha）",
                      "其檔頭的像素格式沒有任何說明像素配置的旗標（FourCC、RGB、亮度、Alpha）");
}

std::string PngFormatName(std::span<const std::uint8_t> head, std::uint32_t codePage)
{
    // The signature, then the IHDR chunk (length, type, width, height), then the bit depth.
    constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    constexpr std::size_t kBitDepth = 24;
    // 25 bytes are needed to read the depth at offset 24. The signature and IHDR at offset 12 must
    // both match, and only a depth of exactly 16 is named, whatever the colour type.
    if (head.size() <= kBitDepth || std::memcmp(head.data(), kSignature, sizeof kSignature) != 0 ||
        std::memcmp(head.data() + 12, "IHDR", 4) != 0 || head[kBitDepth] != 16)
        return {};
    return ByCodePage(codePage, "16-bit PNG", "16 位 PNG", "16 位元 PNG");
}

std::string ImageFormatText(const std::string& formatName, std::uint32_t codePage)
{
    return ByCodePage(codePage, "it is a ", "这是 ", "這是 ") + formatName +
           ByCodePage(codePage, " image, which Glimra cannot show", " 图像，Glimra 无法显示", " 圖像，Glimra 無法顯示");
}

std::string TextureEndsInHeaderText(std::uint32_t fileBytes, std::uint32_t headerBytes, std::uint32_t codePage)
{
    const std::string file = std::to_string(fileBytes), header = std::to_string(headerBytes);
    // The Chinese forms give the header size before the file size, an order one shared ByCodePage
    // pattern cannot give, so each language is written out.
    if (codePage == 936)
        return "文件在文件头之内就结束了（只有 " + header + " 字节中的 " + file + " 字节）";
    if (codePage == 950)
        return "檔案在檔頭之內就結束了（只有 " + header + " 位元組中的 " + file + " 位元組）";
    return "the file ends inside its header, after " + file + " of its " + header + " bytes";
}

std::string TextureCutShortText(std::uint32_t codePage)
{
    return ByCodePage(codePage, "the file ends before its pixels do", "文件在像素数据结束之前就结束了",
                      "檔案在像素資料結束之前就結束了");
}

std::string TextureNoSideText(std::uint32_t width, std::uint32_t height, std::uint32_t codePage)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    return ByCodePage(codePage, "its header claims ", "其文件头声称 ", "其檔頭宣稱 ") + size +
           ByCodePage(codePage, " pixels, and a texture has no side of 0", " 像素，但纹理的边长不能为 0",
                      " 像素，但紋理的邊長不能為 0");
}

std::string TextureTooDeepText(std::uint32_t depth, std::uint32_t codePage)
{
    return ByCodePage(codePage, "its header claims a depth of ", "其文件头声称深度为 ", "其檔頭宣稱深度為 ") +
           std::to_string(depth) +
           ByCodePage(codePage, " slices, more than the file holds", " 层，超过文件所含的数据",
                      " 層，超過檔案所含的資料");
}

std::string TooManyLevelsText(std::uint32_t claimed, std::uint32_t width, std::uint32_t height, std::uint32_t most,
                              std::uint32_t codePage)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    // The last piece is empty in English and a counter word in Chinese, so each sentence ends
    // properly.
    return ByCodePage(codePage, "its header claims ", "其文件头声称有 ", "其檔頭宣稱有 ") + std::to_string(claimed) +
           ByCodePage(codePage, " mipmap levels, but a ", " 个 mipmap 级别，但 ", " 個 mipmap 層級，但 ") + size +
           ByCodePage(codePage, " texture has at most ", " 的纹理最多只有 ", " 的紋理最多只有 ") + std::to_string(most) +
           ByCodePage(codePage, "", " 个", " 個");
}

std::u16string ViewerHintText(std::u16string_view path, std::u16string_view failure, std::uint32_t codePage)
{
    // With no path the failure is ignored, and the window explains how to open a file and reach
    // the menu.
    if (path.empty())
        return codePage == 936   ? u"单击此处打开纹理。\n右键单击打开菜单（打开、导出）。"
               : codePage == 950 ? u"按一下此處開啟紋理。\n按右鍵開啟選單（開啟、匯出）。"
                                 : u"Click here to open a texture.\nRight-click for the menu (Open, Export).";
    const std::u16string next = codePage == 936   ? u"\n单击此处打开另一个纹理。"
                                : codePage == 950 ? u"\n按一下此處開啟另一個紋理。"
                                                  : u"\nClick here to open another texture.";
    // Otherwise the reason goes into the same sentence as an open failure, followed by a line
    // saying a click opens another texture.
    return CannotOpenTextureText(path, failure, codePage) + next;
}
