// The picture half of the 2D graphics module: one texture drawn as a rotated, scaled quad
// of four coloured, textured vertices centred on a position, with an optional grid of
// equal frames in the texture; and the whole-degree sine and cosine table it turns with.
#pragma once

#include "Graphics2DDevice.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct AngleSineCosine {
    float sine = 0;
    float cosine = 0;
};
// Index d (1 to 360) holds sin and cos of d degrees; index 0 is unused.
extern std::array<AngleSineCosine, 361> gGraphics2DAngleTable;
void BuildAngleTable();
[[nodiscard]] float DegreesToRadians(double degrees);

// A float truncated toward zero, held inside the int range (NaN gives 0).
[[nodiscard]] int TruncateToInt(double value);

class Graphics2DSprite {
public:
    Graphics2DSprite() = default;
    Graphics2DSprite(Graphics2DSprite&&) noexcept = default;
    Graphics2DSprite& operator=(Graphics2DSprite&&) noexcept = default;

    // Loads the texture at its own size and the image size; columns x rows frames. On failure
    // the sprite has no texture and no size (so nothing is drawn) and LoadFailure() says why.
    bool Load(Graphics2DDevice& device, const WideText& path, int columns, int rows);
    [[nodiscard]] int Width() const { return imageWidth_; }
    [[nodiscard]] int Height() const { return imageHeight_; }
    void MoveBy(float dx, float dy);
    void SetPosition(float x, float y);
    // Mode 1: both scales sx for an image wider than high, else sy; mode 2: both sx for one
    // higher than wide, else sy; any other mode: (sx, sy).
    void SetScale(float sx, float sy, int aspectMode);
    void SetAngle(int degrees) { angle_ = degrees; }
    // corner 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right; none means all four.
    void SetVertexAlpha(std::optional<int> corner, std::uint32_t value);
    void SetVertexRgba(std::optional<int> corner, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                       std::uint32_t alpha);
    // channel is clamped to 1 alpha, 2 red, 3 green, 4 blue.
    void SetVertexChannel(std::optional<int> corner, int channel, std::uint32_t value);
    void Draw(Graphics2DDevice& device);
    void SelectFrame(int frame);

    // 1 to 360; 0 becomes 360.
    [[nodiscard]] static int NormalizeAngle(int degrees);
    // (x, y) turned by whole degrees d (1 to 360) and moved by (px, py).
    [[nodiscard]] static std::pair<float, float> RotatePoint(float x, float y, int d, float px, float py);

    [[nodiscard]] bool HasTexture() const { return texture_ != nullptr; }
    [[nodiscard]] const Graphics2DTexture* Texture() const { return texture_.get(); }
    [[nodiscard]] const std::string& LoadFailure() const { return loadFailure_; }
    [[nodiscard]] std::pair<float, float> Scale() const { return {scaleX_, scaleY_}; }
    [[nodiscard]] std::pair<int, int> Position() const { return {positionX_, positionY_}; }
    [[nodiscard]] int Angle() const { return angle_; }
    struct TextureRect {
        float left, top, right, bottom;
        friend bool operator==(const TextureRect&, const TextureRect&) = default;
    };
    [[nodiscard]] TextureRect TextureRectangle() const { return {uLeft_, vTop_, uRight_, vBottom_}; }
    // ARGB of a corner (1 to 4).
    [[nodiscard]] std::uint32_t CornerColour(int corner) const;

private:
    // The corners the call names: one, or all four.
    template <typename F>
    void ForCorners(std::optional<int> corner, F&& f);

    std::unique_ptr<Graphics2DTexture> texture_;
    // Not 0 and 1: the quad samples one hundredth past the top-left edge, wrapping round.
    float uLeft_ = 0.0f, vTop_ = 0.0f, uRight_ = 1.0f, vBottom_ = 1.0f;
    float frameWidth_ = 0, frameHeight_ = 0;
    int columns_ = 0, rows_ = 0;
    bool hasFrames_ = false;
    int frameCount_ = 0;
    int positionX_ = 0, positionY_ = 0;
    int imageWidth_ = 0, imageHeight_ = 0;
    int angle_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    // Per corner: alpha, red, green, blue.
    std::array<std::array<std::uint8_t, 4>, 4> colours_{{{255, 255, 255, 255},
                                                         {255, 255, 255, 255},
                                                         {255, 255, 255, 255},
                                                         {255, 255, 255, 255}}};
    std::string loadFailure_;
};
