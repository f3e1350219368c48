/*
 * Graphics2DDevice turns drawing calls into raw vertex bytes in vertices_ and hands them to the
 * backend through the private Submit, together with a primitive type, stride, vertex format and
 * primitive count. Submit empties the list after every draw. Draw methods either fill the list
 * themselves (points, lines, rectangles) or draw what earlier AddVertex or AddTexturedVertex
 * calls, or an open batch, collected. The stride given at the draw decides how the bytes are read.
 * Without a backend, draws still empty the list, and presenting, loading and saving report
 * failure. ResetPresentation and RecoverLostDevice both reset the backend with the stored
 * presentation_ record.
 */
#include "Graphics2DDevice.h"

#include "Graphics2DLog.h"
#include "Graphics2DText.h"
#include "core/files/FileIo.h"

#include <cstring>

namespace {

// Copies the vertex's bytes as they lie in memory; the packed vertex structs (20 and 28 bytes) put
// no padding into the list.
template <typename Vertex>
void AppendRecord(std::vector<std::uint8_t>& list, const Vertex& v)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    list.insert(list.end(), p, p + sizeof v);
}

// Counts whole records only: a 45-byte list with stride 20 gives 2, and the 5 leftover bytes are
// ignored.
int VertexCount(const std::vector<std::uint8_t>& list, std::size_t stride)
{
    return static_cast<int>(list.size() / stride);
}

} // namespace

// Each side is checked on its own: full screen 320 x 200 on a 1920 x 1080 screen gives 1920 x
// 1080, 800 x 300 gives 800 x 1080, and 640 x 480 is kept. Windowed takes the size as given and
// leaves autoDepthStencil at false.
Graphics2DPresentation BuildPresentation(bool fullScreen, int width, int height, int screenWidth, int screenHeight)
{
    Graphics2DPresentation p;
    p.backBufferCount = 1;
    p.windowed = !fullScreen;
    p.swapEffect = 3;
    p.interval = 1;
    p.format = 21;
    if (fullScreen) {
        p.autoDepthStencil = false;
        p.width = width >= 640 ? width : screenWidth;
        p.height = height >= 480 ? height : screenHeight;
    } else {
        p.width = width;
        p.height = height;
    }
    return p;
}

// Only windowed, width and height change, and they are stored even when there is no backend; then
// the result is false.
bool Graphics2DDevice::ResetPresentation(bool fullScreen, int width, int height)
{
    presentation_.windowed = !fullScreen;
    presentation_.width = width;
    presentation_.height = height;
    return backend_ && backend_->Reset(presentation_);
}

void Graphics2DDevice::BeginScene()
{
    if (backend_)
        backend_->BeginScene();
}

// Each channel is masked to its low 8 bits before shifting, so 256 becomes 0 and -1 becomes 0xFF;
// (20, 1, 2, 3) gives 0x14010203. The colour is kept even without a backend.
void Graphics2DDevice::Clear(int alpha, int red, int green, int blue)
{
    clearColour_ = (std::uint32_t(alpha & 0xFF) << 24) | (std::uint32_t(red & 0xFF) << 16) |
                   (std::uint32_t(green & 0xFF) << 8) | std::uint32_t(blue & 0xFF);
    if (backend_)
        backend_->Clear(clearColour_);
}

void Graphics2DDevice::FillVertex(Graphics2DTexturedVertex& vertex, float x, float y, std::uint32_t colour, float u,
                                  float v)
{
    vertex = {x, y, gGraphics2DVertexZ, gGraphics2DVertexRhw, colour, u, v};
}

// Both ends take the same lineU_/lineV_ coordinate (1, 1 unless changed). The two vertices are
// appended to whatever the list already holds, and count 1 draws only the first pair.
void Graphics2DDevice::DrawTexturedLine(float x1, float y1, float x2, float y2, std::uint32_t colour)
{
    AddTexturedVertex(x1, y1, colour, lineU_, lineV_);
    AddTexturedVertex(x2, y2, colour, lineU_, lineV_);
    Submit(kLineList, sizeof(Graphics2DTexturedVertex), kTexturedVertexFormat, 1);
}

void Graphics2DDevice::DrawPoint(float x, float y, std::uint32_t colour)
{
    AddVertex(x, y, colour);
    Submit(kPointList, sizeof(Graphics2DPlainVertex), kPlainVertexFormat, 1);
}

// Ignored while a batch is open or when type lies outside 1 to 6. The list is cleared on opening,
// so vertices added before the batch are dropped.
void Graphics2DDevice::BeginBatch(int type, bool textured)
{
    if (batchOpen_ || type < kPointList || type > kTriangleFan)
        return;
    vertices_.clear();
    batchType_ = type;
    batchTextured_ = textured;
    batchOpen_ = true;
}

// A batch holds one kind of record only, so a plain vertex in a textured batch is dropped; this
// keeps the stride used at EndBatch true for every record.
void Graphics2DDevice::AddBatchVertex(float x, float y, std::uint32_t colour)
{
    if (batchOpen_ && !batchTextured_)
        AddVertex(x, y, colour);
}

void Graphics2DDevice::AddBatchTexturedVertex(float x, float y, std::uint32_t colour, float u, float v)
{
    if (batchOpen_ && batchTextured_)
        AddTexturedVertex(x, y, colour, u, v);
}

// A textured triangle list of 7 vertices gives stride 28, 196 bytes, 7 vertices and 2 triangles;
// all 7 are sent, the seventh unused. The batch closes even when the count is 0 and nothing is
// submitted.
void Graphics2DDevice::EndBatch()
{
    if (!batchOpen_)
        return;
    std::uint32_t stride = batchTextured_ ? sizeof(Graphics2DTexturedVertex) : sizeof(Graphics2DPlainVertex);
    Submit(static_cast<Graphics2DPrimitive>(batchType_), stride,
           batchTextured_ ? kTexturedVertexFormat : kPlainVertexFormat,
           PrimitiveCount(batchType_, VertexCount(vertices_, stride)));
    batchOpen_ = false;
    batchType_ = 0;
}

// Strip and fan counts go negative for short lists (a line strip of 0 vertices gives -1, a
// triangle strip of 0 gives -2); Submit drops any count below 1.
int Graphics2DDevice::PrimitiveCount(int type, int n)
{
    switch (type) {
    case kPointList: return n;
    case kLineList: return n / 2;
    case kLineStrip: return n - 1;
    case kTriangleList: return n / 3;
    case kTriangleStrip:
    case kTriangleFan: return n - 2;
    default: return 0;
    }
}

void Graphics2DDevice::AddVertex(float x, float y, std::uint32_t colour)
{
    AppendRecord(vertices_, Graphics2DPlainVertex{x, y, gGraphics2DVertexZ, gGraphics2DVertexRhw, colour});
}

void Graphics2DDevice::AddTexturedVertex(float x, float y, std::uint32_t colour, float u, float v)
{
    Graphics2DTexturedVertex vertex;
    FillVertex(vertex, x, y, colour, u, v);
    AppendRecord(vertices_, vertex);
}

void Graphics2DDevice::DrawPointList()
{
    Submit(kPointList, sizeof(Graphics2DPlainVertex), kPlainVertexFormat,
           VertexCount(vertices_, sizeof(Graphics2DPlainVertex)));
}

void Graphics2DDevice::DrawTexturedPointList()
{
    Submit(kPointList, sizeof(Graphics2DTexturedVertex), kTexturedVertexFormat,
           VertexCount(vertices_, sizeof(Graphics2DTexturedVertex)));
}

// One vertex gives count 0: nothing is drawn, but the list is still emptied.
void Graphics2DDevice::DrawLineStrip()
{
    Submit(kLineStrip, sizeof(Graphics2DPlainVertex), kPlainVertexFormat,
           VertexCount(vertices_, sizeof(Graphics2DPlainVertex)) - 1);
}

void Graphics2DDevice::DrawTriangleStrip()
{
    Submit(kTriangleStrip, sizeof(Graphics2DPlainVertex), kPlainVertexFormat,
           VertexCount(vertices_, sizeof(Graphics2DPlainVertex)) - 2);
}

void Graphics2DDevice::DrawTexturedTriangleStrip()
{
    Submit(kTriangleStrip, sizeof(Graphics2DTexturedVertex), kTexturedVertexFormat,
           VertexCount(vertices_, sizeof(Graphics2DTexturedVertex)) - 2);
}

// The fifth corner repeats the first, so the strip's 4 segments close the outline.
void Graphics2DDevice::DrawRectangleOutline(int x1, int y1, int x2, int y2, std::uint32_t colour)
{
    const int corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (const auto& c : corners)
        AddVertex(float(c[0]), float(c[1]), colour);
    DrawLineStrip();
}

// Corners go top-left, top-right, bottom-left, bottom-right, so the strip's triangles TL-TR-BL and
// TR-BL-BR cover the rectangle.
void Graphics2DDevice::FillRectangle(int x1, int y1, int x2, int y2, std::uint32_t colour)
{
    const int corners[4][2] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};
    for (const auto& c : corners)
        AddVertex(float(c[0]), float(c[1]), colour);
    DrawTriangleStrip();
}

void Graphics2DDevice::FillGradientRectangle(float x1, float y1, float x2, float y2, double topLeft, double topRight,
                                             double bottomRight, double bottomLeft)
{
    // Truncates toward zero through a 64-bit integer, then keeps the low 32 bits: 4278190084.7
    // becomes 0xFF000004, and negative values wrap modulo 2^32.
    auto whole = [](double c) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(c)); };
    AddVertex(x1, y1, whole(topLeft));
    AddVertex(x2, y1, whole(topRight));
    // The parameters run clockwise but the vertices follow strip order, so bottomLeft goes third
    // and bottomRight last.
    AddVertex(x1, y2, whole(bottomLeft));
    AddVertex(x2, y2, whole(bottomRight));
    DrawTriangleStrip();
}

int Graphics2DDevice::RecoverLostDevice()
{
    if (!backend_)
        return 0;
    // kLost returns 1 without a reset (the device cannot be reset yet); kNotReset resets with
    // presentation_; kReady and kOther return 0 and log nothing.
    switch (backend_->TestCooperativeLevel()) {
    case Graphics2DCooperation::kLost:
        gGraphics2DLog.Write(graphics2d_text::kLostNotResettable);
        return 1;
    case Graphics2DCooperation::kNotReset:
        gGraphics2DLog.Write(graphics2d_text::kLostResetting);
        if (backend_->Reset(presentation_)) {
            gGraphics2DLog.Write(graphics2d_text::kResetSucceeded);
            return 1;
        }
        gGraphics2DLog.Write(graphics2d_text::kResetFailed);
        return 0;
    default:
        return 0;
    }
}

Graphics2DPresent Graphics2DDevice::EndSceneAndPresent()
{
    return backend_ ? backend_->EndSceneAndPresent() : Graphics2DPresent::kFailed;
}

void Graphics2DDevice::SetCamera(float x, float y, float z)
{
    if (backend_)
        backend_->SetCamera(x, y, z);
}

Graphics2DSaveResult Graphics2DDevice::SaveTextureToFile(const WideText& path, int format)
{
    if (!backend_)
        return {false, "there is no Direct3D device"};
    // Encoding happens before any write, so a refused format or an unbound texture leaves an
    // existing file as it was.
    Graphics2DEncodedImage image = backend_->EncodeBoundTexture(format);
    if (!image.ok)
        return {false, image.reason};
    if (!WriteFileBytesAtomic(path, image.bytes))
        return {false, "the file cannot be written"};
    return {true, {}};
}

void Graphics2DDevice::DrawCentredText(const WideText& text, std::uint32_t argb)
{
    if (backend_)
        backend_->DrawCentredText(text, argb);
}

void Graphics2DDevice::BindTexture(const Graphics2DTexture* texture)
{
    if (backend_)
        backend_->BindTexture(texture);
}

Graphics2DTextureLoad Graphics2DDevice::LoadTexture(const WideText& path)
{
    if (!backend_) {
        Graphics2DTextureLoad none;
        none.reason = "there is no Direct3D device";
        return none;
    }
    return backend_->LoadTexture(path);
}

// An empty or short list gives no primitive (a negative count must not reach the device).
void Graphics2DDevice::Submit(Graphics2DPrimitive type, std::uint32_t stride, std::uint32_t fvf, int count)
{
    // The list is cleared whether or not anything was sent, so vertices of a skipped draw never
    // reach the next one.
    if (backend_ && count > 0)
        backend_->Submit(type, vertices_, stride, fvf, static_cast<std::uint32_t>(count));
    vertices_.clear();
}
