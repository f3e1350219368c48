// The device half of the 2D graphics module: collects pre-transformed vertices (back-buffer
// pixels) in one growable list and submits them as points, lines, strips and rectangles,
// runs the frame, recovers a lost device and writes the bound texture to a file. Direct3D
// itself sits behind Graphics2DBackend; Initialize makes the Direct3D 9 one for a window.
#pragma once

#include "Graphics2DBackend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#pragma pack(push, 1)
struct Graphics2DPlainVertex {
    float x, y, z, rhw;
    std::uint32_t colour;  // ARGB
};
struct Graphics2DTexturedVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
#pragma pack(pop)
static_assert(sizeof(Graphics2DPlainVertex) == 20 && sizeof(Graphics2DTexturedVertex) == 28);

// Written into every vertex: screen-space depth and reciprocal w.
inline constexpr float gGraphics2DVertexZ = 0.0f;
inline constexpr float gGraphics2DVertexRhw = 1.0f;

// The presentation record: windowed, or full screen at the given size when it is at least
// 640 x 480 and at the screen's size otherwise.
[[nodiscard]] Graphics2DPresentation BuildPresentation(bool fullScreen, int width, int height, int screenWidth,
                                                       int screenHeight);

struct Graphics2DSaveResult {
    bool ok = false;
    std::string reason;  // UTF-8
};

class Graphics2DDevice {
public:
    Graphics2DDevice() = default;
    Graphics2DDevice(Graphics2DDevice&&) noexcept = default;
    Graphics2DDevice& operator=(Graphics2DDevice&&) noexcept = default;

#ifdef _WIN32
    // Opens the log (without a file), builds the angle table and creates the Direct3D 9
    // device and its vertex buffer for the window. False with FailureReason() on failure.
    bool Initialize(HWND window, bool fullScreen = false, int width = 640, int height = 480);
    // The back buffer as ARGB pixels, row by row (empty when it cannot be read).
    [[nodiscard]] std::vector<std::uint32_t> ReadBackBuffer(int& width, int& height) const;
#endif
    // Draws through this backend from now on (the tests' stand-in, or Initialize's device).
    void UseBackend(std::unique_ptr<Graphics2DBackend> backend) { backend_ = std::move(backend); }
    [[nodiscard]] bool HasBackend() const { return backend_ != nullptr; }
    // Hands the backend over (the device then has none), for a wrapper that passes calls on.
    [[nodiscard]] std::unique_ptr<Graphics2DBackend> TakeBackend() { return std::move(backend_); }
    [[nodiscard]] const std::string& FailureReason() const { return failure_; }

    bool ResetPresentation(bool fullScreen, int width, int height);
    void BeginScene();
    void Clear(int alpha, int red, int green, int blue);
    static void FillVertex(Graphics2DTexturedVertex& vertex, float x, float y, std::uint32_t colour, float u, float v);
    void DrawTexturedLine(float x1, float y1, float x2, float y2, std::uint32_t colour);
    void DrawPoint(float x, float y, std::uint32_t colour);
    void BeginBatch(int type, bool textured);
    void AddBatchVertex(float x, float y, std::uint32_t colour);
    void AddBatchTexturedVertex(float x, float y, std::uint32_t colour, float u, float v);
    void EndBatch();
    [[nodiscard]] static int PrimitiveCount(int type, int vertexCount);
    void AddVertex(float x, float y, std::uint32_t colour);
    void AppendVertex(float x, float y, std::uint32_t colour) { AddVertex(x, y, colour); }
    void AddTexturedVertex(float x, float y, std::uint32_t colour, float u, float v);
    void DrawPointList();
    void DrawTexturedPointList();
    void DrawLineStrip();
    void DrawTriangleStrip();
    void DrawTexturedTriangleStrip();
    void DrawRectangleOutline(int x1, int y1, int x2, int y2, std::uint32_t colour);
    void FillRectangle(int x1, int y1, int x2, int y2, std::uint32_t colour);
    // Corner colours top-left, top-right, bottom-right, bottom-left, each truncated to a whole number.
    void FillGradientRectangle(float x1, float y1, float x2, float y2, double topLeft, double topRight,
                               double bottomRight, double bottomLeft);
    // 1 when the device was lost (and reset, or cannot be reset yet), 0 otherwise or when the reset failed.
    int RecoverLostDevice();
    Graphics2DPresent EndSceneAndPresent();
    void SetCamera(float x, float y, float z);
    // Lines of text centred in the back buffer.
    void DrawCentredText(const WideText& text, std::uint32_t argb);
    // Writes the texture bound to stage 0 as image file format `format`; an existing file
    // is replaced only once the whole image is written.
    Graphics2DSaveResult SaveTextureToFile(const WideText& path, int format);

    void BindTexture(const Graphics2DTexture* texture);
    [[nodiscard]] Graphics2DTextureLoad LoadTexture(const WideText& path);

    [[nodiscard]] const std::vector<std::uint8_t>& VertexList() const { return vertices_; }
    [[nodiscard]] std::uint32_t ClearColour() const { return clearColour_; }
    [[nodiscard]] const Graphics2DPresentation& Presentation() const { return presentation_; }
    [[nodiscard]] bool BatchOpen() const { return batchOpen_; }

private:
    void Submit(Graphics2DPrimitive type, std::uint32_t stride, std::uint32_t fvf, int count);

    std::unique_ptr<Graphics2DBackend> backend_;
    std::vector<std::uint8_t> vertices_;
    std::uint32_t clearColour_ = 0;
    Graphics2DPresentation presentation_{};
    int fullScreenWidth_ = 0;
    int fullScreenHeight_ = 0;
    float lineU_ = 1.0f;
    float lineV_ = 1.0f;
    int batchType_ = 0;
    bool batchTextured_ = false;
    bool batchOpen_ = false;
    std::string failure_;
};
