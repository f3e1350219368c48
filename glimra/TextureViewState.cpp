#include "TextureViewState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

std::pair<float, float> ToBackBufferUnits(ClientPoint p, int clientWidth, int clientHeight)
{
    // A minimised window has no client area; keep the units finite.
    float w = float(std::max(clientWidth, 1));
    float h = float(std::max(clientHeight, 1));
    return {float(p.x) * kViewBackBufferSize / w, float(p.y) * kViewBackBufferSize / h};
}

void ResetView(TextureViewState& s)
{
    s.centreX = s.centreY = 1024;
    s.zoomX = s.zoomY = 1;
    s.angle = 0;
    s.frameDue = true;
}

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

void ReleaseLeft(TextureViewState& s) { s.panning = false; }

void MoveMouse(TextureViewState& s, ClientPoint p, int clientWidth, int clientHeight)
{
    std::tie(s.cursorX, s.cursorY) = ToBackBufferUnits(p, clientWidth, clientHeight);
    if (s.rotating) {
        s.angle = s.savedAngle + float(p.x - s.rotatePressX) * 0.5f;
        if (std::abs(p.x - s.rotatePressX) > s.clickSlopX || std::abs(p.y - s.rotatePressY) > s.clickSlopY)
            s.rightDragged = true;
    }
    // Only a pan or a turn moves the picture; a bare move over it changes nothing shown.
    if (s.panning || s.rotating)
        s.frameDue = true;
}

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
    bool click = s.rotating && !s.rightDragged;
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
    float step = wheelDelta > 0 ? 0.1f : -0.1f;
    s.zoomX += step;
    s.zoomY += step;
    s.frameDue = true;
}

void PlaceSprite(TextureViewState& s, Graphics2DSprite& sprite)
{
    sprite.SelectFrame(1);
    if (s.panning) {
        s.centreX = s.savedCentreX + s.cursorX - s.pressX;
        s.centreY = s.savedCentreY + s.cursorY - s.pressY;
    }
    sprite.SetPosition(s.centreX, s.centreY);
    sprite.SetAngle(TruncateToInt(s.angle));
    if (sprite.Width() > 0 && sprite.Height() > 0)
        sprite.SetScale(float(kViewBackBufferSize) / float(sprite.Width()) * s.zoomX,
                        float(kViewBackBufferSize) / float(sprite.Height()) * s.zoomY, 1);
}

namespace {

std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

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
    nameStart = nameStart == std::u16string_view::npos ? 0 : nameStart + 1;
    std::size_t dot = shownPath.rfind(u'.');
    std::u16string stem(shownPath);
    if (dot != std::u16string_view::npos && dot >= nameStart)
        stem.resize(dot);
    const std::u16string proposed = stem + u'.' + Ascii(ext);
    if (!SameTextIgnoringAsciiCase(proposed, shownPath))
        return proposed;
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
    static constexpr Row kRows[] = {
        {"it is a folder, not a texture", "这是一个文件夹，不是纹理", "這是一個資料夾，不是紋理"},
        {"it is not a texture Glimra can show", "这不是 Glimra 能显示的纹理", "這不是 Glimra 能顯示的紋理"},
        {"it is a DX10 texture (BC7 and other new formats), which cannot be shown with Direct3D 9",
         "这是 DX10 纹理（BC7 等新格式），无法用 Direct3D 9 显示",
         "這是 DX10 紋理（BC7 等新格式），無法用 Direct3D 9 顯示"},
    };
    const Row& row = kRows[int(problem)];
    return codePage == 936 ? row.simplified : codePage == 950 ? row.traditional : row.english;
}

std::u16string CannotOpenTextureText(std::u16string_view path, std::u16string_view reason, std::uint32_t codePage)
{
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
    return head.size() >= kFourCc + 4 && std::memcmp(head.data(), "DDS ", 4) == 0 &&
           std::memcmp(head.data() + kFourCc, "DX10", 4) == 0;
}

std::u16string ExportFilter(std::string_view ext)
{
    std::u16string upper;
    for (char c : ext)
        upper += char16_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper + u"|*." + Ascii(ext);
}
