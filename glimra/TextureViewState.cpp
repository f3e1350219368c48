#include "TextureViewState.h"

#include <algorithm>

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
    if (s.rotating)
        s.angle = s.savedAngle + float(p.x - s.rotatePressX) * 0.5f;
}

void PressRight(TextureViewState& s, ClientPoint p)
{
    s.rotatePressX = p.x;
    s.savedAngle = s.angle;
    s.rotating = true;
}

void ReleaseRight(TextureViewState& s) { s.rotating = false; }

void TurnWheel(TextureViewState& s, int wheelDelta)
{
    float step = wheelDelta > 0 ? 0.1f : -0.1f;
    s.zoomX += step;
    s.zoomY += step;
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

} // namespace

std::u16string ProposedExportName(std::u16string_view shownPath, std::string_view ext)
{
    if (shownPath.empty())
        return Ascii(ext);
    std::size_t nameStart = shownPath.find_last_of(u"\\/");
    nameStart = nameStart == std::u16string_view::npos ? 0 : nameStart + 1;
    std::size_t dot = shownPath.rfind(u'.');
    std::u16string out(shownPath);
    if (dot == std::u16string_view::npos || dot < nameStart)
        out += u'.';
    else
        out.resize(dot + 1);
    return out + Ascii(ext);
}

std::u16string ExportFilter(std::string_view ext)
{
    std::u16string upper;
    for (char c : ext)
        upper += char16_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper + u"|*." + Ascii(ext);
}
