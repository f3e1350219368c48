/*
 * Builds a whole-degree sine and cosine table and keeps one sprite's texture, image size, frame
 * grid, position, scale, angle and corner colours. Load sets the texture, size and grid, and
 * clears the size on failure. SelectFrame moves the texture rectangle within the grid. Draw turns
 * the four corners about the position using the shared table and submits them as one textured
 * triangle strip. BuildAngleTable must run first, or every lookup reads zero sine and cosine.
 */
#include "Graphics2DSprite.h"

#include "Graphics2DLog.h"
#include "Graphics2DText.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::array<AngleSineCosine, 361> gGraphics2DAngleTable{};

float DegreesToRadians(double degrees)
{
    return static_cast<float>(static_cast<long double>(degrees) * 3.1415926535L / 180.0L);
}

void BuildAngleTable()
{
    // Starts at 1: index 0 stays zero and is never read by RotatePoint.
    for (int d = 1; d <= 360; ++d) {
        float r = DegreesToRadians(d);
        gGraphics2DAngleTable[d] = {std::sin(r), std::cos(r)};
    }
}

int TruncateToInt(double value)
{
    // NaN is handled first because clamp cannot order it; out-of-range values are pinned to the
    // int limits, e.g. 3e9 gives 2147483647, and -2.7 gives -2.
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), lo, hi));
}

bool Graphics2DSprite::Load(Graphics2DDevice& device, const WideText& path, int columns, int rows)
{
    Graphics2DTextureLoad load = device.LoadTexture(path);
    texture_ = std::move(load.texture);
    if (!texture_) {
        // No size either: a failed load must not leave a blank quad of the previous picture's size.
        imageWidth_ = 0;
        imageHeight_ = 0;
        loadFailure_ = load.reason;
        gGraphics2DLog.Write(graphics2d_text::kLoadFailed);
        return false;
    }
    // An empty LoadFailure after a successful load depends on clearing the old reason here.
    loadFailure_.clear();
    imageWidth_ = load.width;
    imageHeight_ = load.height;
    // Zero or negative counts become one, so the divisions below never divide by zero.
    columns_ = std::max(columns, 1);
    rows_ = std::max(rows, 1);
    frameWidth_ = 1.0f / float(columns_);
    frameHeight_ = 1.0f / float(rows_);
    // True exactly when the grid has more than one cell, e.g. 4 x 2 gives 8 frames; a 1 x 1 sprite
    // has one frame, which SelectFrame ignores.
    if (double(columns_) * double(rows_) - 1 > 0.0000001) {
        hasFrames_ = true;
        frameCount_ = columns_ * rows_;
    } else {
        hasFrames_ = false;
        frameCount_ = 1;
    }
    gGraphics2DLog.Write(graphics2d_text::kLoadSucceeded);
    return true;
}

void Graphics2DSprite::MoveBy(float dx, float dy)
{
    // Adds in double and truncates toward zero, so moving by 0.9 from 10 stays at 10; fractional
    // steps never accumulate.
    positionX_ = TruncateToInt(double(positionX_) + dx);
    positionY_ = TruncateToInt(double(positionY_) + dy);
}

void Graphics2DSprite::SetPosition(float x, float y)
{
    positionX_ = TruncateToInt(x);
    positionY_ = TruncateToInt(y);
}

void Graphics2DSprite::SetScale(float sx, float sy, int aspectMode)
{
    if (aspectMode == 1) {
        // For a 512 x 256 image, mode 1 gives both scales sx; a square image gets sy in both
        // modes, since neither side is larger.
        scaleX_ = scaleY_ = imageWidth_ > imageHeight_ ? sx : sy;
    } else if (aspectMode == 2) {
        scaleX_ = scaleY_ = imageHeight_ > imageWidth_ ? sx : sy;
    } else {
        scaleX_ = sx;
        scaleY_ = sy;
    }
}

template <typename F>
void Graphics2DSprite::ForCorners(std::optional<int> corner, F&& f)
{
    if (corner) {
        // An out-of-range corner is clamped, so 0 acts as corner 1 and 9 as corner 4.
        f(colours_[std::clamp(*corner, 1, 4) - 1]);
        return;
    }
    for (auto& c : colours_)
        f(c);
}

void Graphics2DSprite::SetVertexAlpha(std::optional<int> corner, std::uint32_t value)
{
    // Only the low byte is kept, e.g. 0x1A4 stores 0xA4.
    ForCorners(corner, [&](auto& c) { c[0] = std::uint8_t(value); });
}

void Graphics2DSprite::SetVertexRgba(std::optional<int> corner, std::uint32_t red, std::uint32_t green,
                                     std::uint32_t blue, std::uint32_t alpha)
{
    ForCorners(corner, [&](auto& c) { c = {std::uint8_t(alpha), std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue)}; });
}

void Graphics2DSprite::SetVertexChannel(std::optional<int> corner, int channel, std::uint32_t value)
{
    int index = std::clamp(channel, 1, 4) - 1;
    ForCorners(corner, [&](auto& c) { c[index] = std::uint8_t(value); });
}

std::uint32_t Graphics2DSprite::CornerColour(int corner) const
{
    const auto& c = colours_[std::clamp(corner, 1, 4) - 1];
    // Packs alpha, red, green and blue from the high byte down, so an all-white corner gives
    // 0xFFFFFFFF.
    return (std::uint32_t(c[0]) << 24) | (std::uint32_t(c[1]) << 16) | (std::uint32_t(c[2]) << 8) | c[3];
}

int Graphics2DSprite::NormalizeAngle(int degrees)
{
    int r = degrees % 360;
    // C++ % keeps the dividend's sign, so -90 stays -90 and becomes 270; 0 and -360 give 0 and
    // become 360.
    return r <= 0 ? r + 360 : r;
}

std::pair<float, float> Graphics2DSprite::RotatePoint(float x, float y, int d, float px, float py)
{
    const AngleSineCosine& t = gGraphics2DAngleTable[std::clamp(d, 1, 360)];
    // A standard rotation: at 90 degrees (cos 0, sin 1), (-20, -10) becomes (10, -20) before the
    // offset is added.
    return {x * t.cosine - y * t.sine + px, x * t.sine + y * t.cosine + py};
}

void Graphics2DSprite::Draw(Graphics2DDevice& device)
{
    if (imageWidth_ == 0 || imageHeight_ == 0)
        return;
    // A scale within 1e-7 of 1 uses the image size exactly. For example, 512 x 256 at scale 2
    // gives w 1024 and h 512; a negative scale swaps the corner signs.
    float w = std::fabs(scaleX_ - 1) <= 0.0000001f ? float(imageWidth_) : float(imageWidth_) * scaleX_;
    float h = std::fabs(scaleY_ - 1) <= 0.0000001f ? float(imageHeight_) : float(imageHeight_) * scaleY_;
    int d = NormalizeAngle(angle_);
    struct Corner {
        float x, y, u, v;
    };
    // Ordered top-left, top-right, bottom-left, bottom-right, matching the strip order and the
    // colour corners 1 to 4.
    const Corner corners[4] = {{-w / 2, -h / 2, uLeft_, vTop_},
                               {w / 2, -h / 2, uRight_, vTop_},
                               {-w / 2, h / 2, uLeft_, vBottom_},
                               {w / 2, h / 2, uRight_, vBottom_}};
    for (int i = 0; i < 4; ++i) {
        auto [x, y] = RotatePoint(corners[i].x, corners[i].y, d, float(positionX_), float(positionY_));
        device.AddTexturedVertex(x, y, CornerColour(i + 1), corners[i].u, corners[i].v);
    }
    device.BindTexture(texture_.get());
    device.DrawTexturedTriangleStrip();
}

void Graphics2DSprite::SelectFrame(int frame)
{
    if (!hasFrames_)
        return;
    // Only frames above the count wrap: with 8 frames, 11 becomes 3.
    if (frame > frameCount_)
        frame %= frameCount_;
    // Frames run along a row first: frame 5 in a 4 x 2 grid is column 1, row 1, giving u 0.25 to
    // 0.5 and v 0.5 to 1.
    int column = frame % columns_;
    int row = frame / columns_;
    uLeft_ = float(column) * frameWidth_;
    vTop_ = float(row) * frameHeight_;
    uRight_ = uLeft_ + frameWidth_;
    vBottom_ = vTop_ + frameHeight_;
}
