// What the graphics module draws through: the Direct3D 9 device in the programs, a recording
// stand-in in the host tests. The portable module (vertex lists, batches, sprites) composes
// the vertices; the backend only submits them, and loads, binds and writes textures.
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Direct3D's primitive types.
enum Graphics2DPrimitive : int {
    kPointList = 1,
    kLineList = 2,
    kLineStrip = 3,
    kTriangleList = 4,
    kTriangleStrip = 5,
    kTriangleFan = 6,
};

// Flexible vertex formats of the two vertex records.
inline constexpr std::uint32_t kPlainVertexFormat = 0x44;      // XYZRHW | DIFFUSE
inline constexpr std::uint32_t kTexturedVertexFormat = 0x144;  // XYZRHW | DIFFUSE | TEX1

// A texture of the backend; the portable code only holds and hands it back.
class Graphics2DTexture {
public:
    virtual ~Graphics2DTexture() = default;
};

struct Graphics2DTextureLoad {
    std::unique_ptr<Graphics2DTexture> texture;  // none on failure
    int width = 0;                               // the image file's own size
    int height = 0;
    std::string reason;                          // UTF-8, why it failed
};

struct Graphics2DEncodedImage {
    bool ok = false;
    std::vector<std::uint8_t> bytes;  // the whole image file
    std::string reason;               // UTF-8, why it failed
};

// The presentation record, in the parts this module sets.
struct Graphics2DPresentation {
    bool windowed = false;
    std::uint32_t swapEffect = 0;    // 3: copy
    std::uint32_t interval = 0;      // 1: once per refresh
    std::uint32_t format = 0;        // 21: A8R8G8B8
    std::uint32_t backBufferCount = 0;
    int width = 0;
    int height = 0;
    bool autoDepthStencil = false;
    friend bool operator==(const Graphics2DPresentation&, const Graphics2DPresentation&) = default;
};

enum class Graphics2DPresent { kShown, kLost, kFailed };
enum class Graphics2DCooperation { kReady, kLost, kNotReset, kOther };

class Graphics2DBackend {
public:
    virtual ~Graphics2DBackend() = default;
    virtual void BeginScene() = 0;
    virtual void Clear(std::uint32_t argb) = 0;
    virtual Graphics2DPresent EndSceneAndPresent() = 0;
    // count primitives of the vertices (stride bytes each, in vertex format fvf).
    virtual void Submit(Graphics2DPrimitive type, std::span<const std::uint8_t> vertices, std::uint32_t stride,
                        std::uint32_t fvf, std::uint32_t count) = 0;
    // Stage 0; none unbinds.
    virtual void BindTexture(const Graphics2DTexture* texture) = 0;
    [[nodiscard]] virtual Graphics2DTextureLoad LoadTexture(const WideText& path) = 0;
    // The texture bound to stage 0 as a file of image file format `format` (0 BMP ... 8 PFM).
    [[nodiscard]] virtual Graphics2DEncodedImage EncodeBoundTexture(int format) = 0;
    [[nodiscard]] virtual Graphics2DCooperation TestCooperativeLevel() = 0;
    // Resets the device with the record, its default-pool resources released before and made again after.
    virtual bool Reset(const Graphics2DPresentation& presentation) = 0;
    virtual void SetCamera(float x, float y, float z) = 0;
    // Lines of text centred in the back buffer, in the scene being drawn.
    virtual void DrawCentredText(const WideText& text, std::uint32_t argb) = 0;
};
