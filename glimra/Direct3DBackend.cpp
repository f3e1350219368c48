/*
 * Runs a 2D renderer on Direct3D 9: it makes the device and a growable default-pool vertex buffer,
 * sets fixed blend and sampler states, draws caller-built vertex lists, loads and binds textures,
 * draws centred text, encodes the bound texture and reads back the frame.
 * Graphics2DDevice::Initialize builds the presentation and calls Create, which makes the device,
 * then the buffer, then applies the states. bound_ and parameters_ are kept after those calls
 * because ApplyStates rebinds the texture and DrawCentredText and Reset reuse the back-buffer size
 * and window. After a lost device, Reset must drop the buffer and tell the font before the device
 * resets, then rebuild both and reapply the states. LoadTexture checks a file's header, size and
 * device limits before D3DX sees it, and may send two-channel block formats to their own loader or
 * patch the level count in memory.
 */
#include "Direct3DBackend.h"

#include "DdsSizeCheck.h"
#include "Graphics2DDevice.h"
#include "Graphics2DLog.h"
#include "Graphics2DSprite.h"
#include "Graphics2DText.h"
#include "TextureViewState.h"
#include "core/text/CodePage.h"

#include <d3dx9.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <cstring>

namespace {

// Returns text that starts with a space so it can be appended to a message: hr 0x00000001 gives "
// (error 0x00000001)". The 32-byte buffer holds the 25 characters this produces.
std::string ErrorCode(HRESULT hr)
{
    char text[32]{};
    std::snprintf(text, sizeof text, " (error 0x%08lX)", static_cast<unsigned long>(hr));
    return text;
}

// The first bytes of a file (fewer for a short or unreadable one).
std::vector<std::uint8_t> ReadFileHead(const std::wstring& file)
{
    // 148 is the 128-byte basic header plus the 20-byte DX10 extension.
    std::vector<std::uint8_t> head(148);  // with the DX10 header when there is one
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    // gcount is the number of bytes actually read, so a missing or empty file gives an empty
    // vector and a 60-byte file gives 60 bytes.
    head.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return head;
}

constexpr std::size_t kDdsHeaderBytes = 128;  // "DDS " and the 124-byte header
// Offset of the mip-map count in a DDS file: the 4-byte magic plus six 4-byte header fields before
// it.
constexpr std::size_t kDdsMipCountAt = 28;

std::vector<std::uint8_t> ReadWholeFile(const std::wstring& file)
{
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    // Reads to end of file; a file that cannot be opened gives an empty vector, which the caller
    // catches by its size.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes least significant byte first: value 10 at 28 puts 10 in byte 28 and zero in bytes 29 to
// 31. The caller must make sure that at + 4 is no more than the size.
void PutLittle32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(value >> (8 * i));
}

// The system's text for an error code, as UTF-8 without its trailing line break.
std::string SystemErrorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and returns its length without the
    // terminator, or 0 on failure. That memory is released with LocalFree below.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", n);
    if (buffer)
        LocalFree(buffer);
    // Strips the trailing line break, full stop and spaces, so "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.' || text.back() == L' '))
        text.pop_back();
    // A code with no system text is still reported, by its number.
    if (text.empty())
        return "system error " + std::to_string(code);
    return WideToUtf8(WideText::FromWide(text));
}

// The texture's top level converted to A8R8G8B8 in system memory; empty when it cannot be.
ComObject<IDirect3DTexture9> TopLevelAsArgb(IDirect3DDevice9* device, IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC desc{};
    ComObject<IDirect3DTexture9> argb;
    ComObject<IDirect3DSurface9> from, to;
    // Returns empty as well when the top level is already A8R8G8B8, since converting it would give
    // nothing new. The copy is a one-level system-memory texture of the same size, so no filter is
    // needed.
    if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Format == D3DFMT_A8R8G8B8 ||
        FAILED(device->CreateTexture(desc.Width, desc.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, argb.Out(),
                                     nullptr)) ||
        FAILED(texture->GetSurfaceLevel(0, from.Out())) || FAILED(argb->GetSurfaceLevel(0, to.Out())) ||
        FAILED(D3DXLoadSurfaceFromSurface(to.Get(), nullptr, nullptr, from.Get(), nullptr, nullptr, D3DX_FILTER_NONE,
                                          0)))
        return {};
    return argb;
}

// The presentation already holds Direct3D's own numeric codes for format and swap effect, so they
// are cast straight across.
D3DPRESENT_PARAMETERS ToParameters(const Graphics2DPresentation& p, HWND window)
{
    D3DPRESENT_PARAMETERS d{};
    d.BackBufferWidth = static_cast<UINT>(p.width);
    d.BackBufferHeight = static_cast<UINT>(p.height);
    d.BackBufferFormat = static_cast<D3DFORMAT>(p.format);
    d.BackBufferCount = p.backBufferCount;
    d.SwapEffect = static_cast<D3DSWAPEFFECT>(p.swapEffect);
    d.hDeviceWindow = window;
    d.Windowed = p.windowed;
    d.EnableAutoDepthStencil = p.autoDepthStencil;
    d.PresentationInterval = p.interval;
    return d;
}

} // namespace

// Errors return nullptr with reason set; the half-built backend is released by its unique_ptr.
// previous is only read for its device caps.
std::unique_ptr<Direct3DBackend> Direct3DBackend::Create(HWND window, const Graphics2DPresentation& presentation,
                                                         Direct3DBackend* previous, std::string& reason)
{
    std::unique_ptr<Direct3DBackend> b(new Direct3DBackend);
    b->parameters_ = ToParameters(presentation, window);

    DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    D3DCAPS9 caps{};
    // The caps come from the previous device because the new one does not exist yet. With no
    // previous device, hardware vertex processing is requested without checking, and that is
    // logged.
    if (previous && previous->device_ && SUCCEEDED(previous->device_->GetDeviceCaps(&caps))) {
        if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE) {
            flags = D3DCREATE_PUREDEVICE | D3DCREATE_HARDWARE_VERTEXPROCESSING;
            gGraphics2DLog.Write(graphics2d_text::kPureHardware);
        } else if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
            gGraphics2DLog.Write(graphics2d_text::kHardware);
        } else {
            flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
            gGraphics2DLog.Write(graphics2d_text::kSoftware);
        }
    } else {
        gGraphics2DLog.Write(graphics2d_text::kNoCaps);
    }

    b->direct3d_.Reset(Direct3DCreate9(D3D_SDK_VERSION));
    if (!b->direct3d_) {
        gGraphics2DLog.Write(graphics2d_text::kDeviceFailed);
        reason = "Direct3D 9 is not available";
        return nullptr;
    }
    // Without FPU_PRESERVE the device puts this thread's x87 unit in single precision, and
    // every double the 32-bit program computes on it afterwards is rounded to 24 bits.
    flags |= D3DCREATE_FPU_PRESERVE;
    // The parameters are kept in parameters_, which later gives DrawCentredText the back-buffer
    // size and Reset the window.
    HRESULT hr = b->direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, flags, &b->parameters_,
                                            b->device_.Out());
    if (FAILED(hr)) {
        gGraphics2DLog.Write(graphics2d_text::kDeviceFailed);
        reason = "Direct3D 9 could not create a device" + ErrorCode(hr);
        return nullptr;
    }
    gGraphics2DLog.Write(graphics2d_text::kDeviceCreated);
    // The buffer can only be made once device_ exists.
    if (!b->CreateVertexBuffer(kInitialBufferBytes)) {
        gGraphics2DLog.Write(graphics2d_text::kBufferFailed);
        reason = "Direct3D 9 could not create a vertex buffer";
        return nullptr;
    }
    gGraphics2DLog.Write(graphics2d_text::kBufferCreated);
    // Fixed states go in last, on a device that now has everything it draws with.
    b->ApplyStates();
    return b;
}

// Releases the old buffer first and zeroes bufferBytes_, so on failure the backend holds no buffer
// and Submit skips drawing instead of locking a dead one.
bool Direct3DBackend::CreateVertexBuffer(UINT bytes)
{
    buffer_.Reset();
    bufferBytes_ = 0;
    if (FAILED(device_->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_DEFAULT, buffer_.Out(), nullptr)))
        return false;
    bufferBytes_ = bytes;
    return true;
}

// Also after every Reset, which returns the device to its default states.
void Direct3DBackend::ApplyStates()
{
    // ApplyStates sets this default format; Submit replaces it with each caller's fvf.
    device_->SetFVF(kTexturedVertexFormat);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    // The texture's edge texels repeat past its border rather than the opposite edge's.
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Triangles whose vertices run counter-clockwise on screen are culled, so submitted triangles
    // must be wound clockwise to show.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    // With no depth test, overlap is decided by drawing order alone.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Rebinds whatever BindTexture last set, so a texture survives a Reset.
    device_->SetTexture(0, bound_.Get());
}

void Direct3DBackend::BeginScene() { device_->BeginScene(); }

void Direct3DBackend::Clear(std::uint32_t argb) { device_->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0); }

// EndScene must come before Present. A lost device is reported apart from other failures so the
// caller can wait and Reset.
Graphics2DPresent Direct3DBackend::EndSceneAndPresent()
{
    device_->EndScene();
    HRESULT hr = device_->Present(nullptr, nullptr, nullptr, nullptr);
    if (hr == D3DERR_DEVICELOST)
        return Graphics2DPresent::kLost;
    return FAILED(hr) ? Graphics2DPresent::kFailed : Graphics2DPresent::kShown;
}

void Direct3DBackend::Submit(Graphics2DPrimitive type, std::span<const std::uint8_t> vertices, std::uint32_t stride,
                             std::uint32_t fvf, std::uint32_t count)
{
    // The list has no limit; the buffer grows to hold it rather than be written past.
    if (vertices.size() > bufferBytes_) {
        // Grows from the current size, or from the initial size when none is held, doubling until
        // the list fits. With B bytes held and 3B needed, the size goes to 2B and then 4B.
        UINT bytes = std::max<UINT>(bufferBytes_, kInitialBufferBytes);
        while (bytes < vertices.size())
            bytes *= 2;
        // If growth fails this draw is dropped; bufferBytes_ is then 0, so the next Submit tries
        // again.
        if (!CreateVertexBuffer(bytes))
            return;
    }
    // Covers a buffer lost to an earlier failed creation when this list does not need growth.
    if (!buffer_)
        return;
    void* p = nullptr;
    if (FAILED(buffer_->Lock(0, static_cast<UINT>(vertices.size()), &p, 0)))
        return;
    std::memcpy(p, vertices.data(), vertices.size());
    buffer_->Unlock();
    // stride and fvf come from the caller. count is a primitive count, not a vertex count, and the
    // Graphics2DPrimitive value is cast straight to a Direct3D primitive type.
    device_->SetStreamSource(0, buffer_.Get(), 0, stride);
    device_->SetFVF(fvf);
    device_->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(type), 0, count);
}

void Direct3DBackend::BindTexture(const Graphics2DTexture* texture)
{
    // The texture must be one this backend made; null unbinds texture stage 0.
    auto* t = static_cast<const Direct3DTexture*>(texture);
    bound_ = ComObject<IDirect3DTexture9>::Share(t ? t->Get() : nullptr);
    device_->SetTexture(0, bound_.Get());
}

Graphics2DTextureLoad Direct3DBackend::LoadTexture(const WideText& path)
{
    Graphics2DTextureLoad load;
    std::wstring file = path.WStr();
    // A missing or unreachable path is reported in the system's words for the error.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        load.reason = SystemErrorText(GetLastError());
        return load;
    }
    // The ANSI code page is passed to each text helper that builds a reason.
    const UINT codePage = GetACP();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        load.reason = TextureOpenProblemText(TextureOpenProblem::Folder, codePage);
        return load;
    }
    const std::vector<std::uint8_t> head = ReadFileHead(file);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(file), error);
    if (error) {
        load.reason = error.message();
        return load;
    }
    // The size check also works out the number of levels the file's bytes can really hold, in
    // sized.levels.
    const DdsSizeCheck sized = CheckTextureFileSize(head, size);
    // Without its whole header a file tells nothing true about its format or its sides; one
    // that ends with its header is told so before its format is.
    if (sized.fault == DdsFault::EndsInHeader || (sized.fault == DdsFault::CutShort && IsDx10Dds(head))) {
        load.reason = DdsRefusalText(sized, {}, codePage);
        return load;
    }
    // A DX10 DDS with a whole header is refused by naming its format.
    if (IsDx10Dds(head)) {
        load.reason = Dx10TextureText(Dx10FormatName(head), codePage);
        return load;
    }
    const DdsFacts dds = ReadDdsFacts(head);
    // Told before Direct3D tries: a header may claim sizes no device holds.
    D3DCAPS9 caps{};
    // Applied only to DDS files, and only when the caps can be read.
    if (dds.isDds && SUCCEEDED(device_->GetDeviceCaps(&caps)) &&
        (dds.width > caps.MaxTextureWidth || dds.height > caps.MaxTextureHeight)) {
        load.reason = TextureTooLargeText(dds.width, dds.height, caps.MaxTextureWidth, caps.MaxTextureHeight, codePage);
        return load;
    }
    if (sized.fault != DdsFault::None) {
        load.reason = DdsRefusalText(sized, dds, codePage);
        return load;
    }
    // The whole file with its level count put right, when the header's must not reach D3DX.
    std::vector<std::uint8_t> mended;
    if (dds.isDds) {
        DdsFacts levelled = dds;
        levelled.levels = sized.levels;
        // Two-channel block formats go to their own loader, given the corrected level count.
        if (int blockBytes = TwoChannelBlockBytes(dds.fourCc))
            return LoadTwoChannelBlocks(file, levelled, blockBytes);
        // The whole file is read and patched only when the header's level count differs from what
        // the bytes hold; otherwise D3DX reads the file itself.
        if (sized.levels != dds.levels) {
            mended = ReadWholeFile(file);
            // A read shorter than the header means the file changed or could not be read after the
            // size check.
            if (mended.size() < kDdsHeaderBytes) {
                load.reason = SystemErrorText(ERROR_READ_FAULT);
                return load;
            }
            PutLittle32(mended, kDdsMipCountAt, sized.levels);
        }
    }
    // A DDS that ends before its last face, slice or level fails in D3DX; that, not its format,
    // is the reason. Else its pixel format is named, as far as the header tells it.
    const auto failureReason = [&](bool creating, HRESULT hr) -> std::string {
        if (dds.isDds)
            return DdsLoadFailureText(sized, dds, creating, codePage);
        if (const std::string png = PngFormatName(head, codePage); !png.empty())
            return ImageFormatText(png, codePage);
        if (!creating)
            return TextureOpenProblemText(TextureOpenProblem::NotATexture, codePage);
        return "Direct3D could not make a texture of it" + ErrorCode(hr);
    };
    D3DXIMAGE_INFO info{};
    HRESULT hr = mended.empty() ? D3DXGetImageInfoFromFileW(file.c_str(), &info)
                                : D3DXGetImageInfoFromFileInMemory(mended.data(), UINT(mended.size()), &info);
    if (FAILED(hr)) {
        // The code helps whoever reads the log; the user is told what the file is not.
        gGraphics2DLog.Write("D3DXGetImageInfoFromFile failed" + ErrorCode(hr));
        load.reason = failureReason(false, hr);
        return load;
    }
    // The file's own size and level count: the defaults would stretch it to powers of two.
    ComObject<IDirect3DTexture9> texture;
    // loadAsArgb_ forces eight-bit ARGB; D3DFMT_UNKNOWN keeps the file's own format.
    const D3DFORMAT format = loadAsArgb_ ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN;
    // The managed pool keeps the texture through a device Reset, unlike the vertex buffer.
    hr = mended.empty()
             ? D3DXCreateTextureFromFileExW(device_.Get(), file.c_str(), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2,
                                            D3DX_FROM_FILE, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                            nullptr, nullptr, texture.Out())
             : D3DXCreateTextureFromFileInMemoryEx(device_.Get(), mended.data(), UINT(mended.size()),
                                                   D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, 0,
                                                   format, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                   nullptr, texture.Out());
    if (FAILED(hr)) {
        gGraphics2DLog.Write("D3DXCreateTextureFromFileEx failed" + ErrorCode(hr));
        load.reason = failureReason(true, hr);
        return load;
    }
    load.texture = std::make_unique<Direct3DTexture>(std::move(texture));
    // The size comes from the image info, which with NONPOW2 matches the created texture.
    load.width = static_cast<int>(info.Width);
    load.height = static_cast<int>(info.Height);
    return load;
}

Graphics2DTextureLoad Direct3DBackend::LoadTwoChannelBlocks(const std::wstring& file, const DdsFacts& dds,
                                                             int blockBytes)
{
    Graphics2DTextureLoad load;
    const UINT codePage = GetACP();
    const std::string name = DdsFormatName(dds.fourCc);
    // The FourCC the device knows the format by.
    const D3DFORMAT format = static_cast<D3DFORMAT>(blockBytes == 8 ? FourCc("ATI1") : FourCc("ATI2"));
    D3DDISPLAYMODE mode{};
    // The format is checked against the current display mode's format before any texture is made.
    if (FAILED(direct3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)) ||
        FAILED(direct3d_->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, 0, D3DRTYPE_TEXTURE,
                                            format))) {
        load.reason = TextureFormatText(name, true, codePage);
        return load;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(file), error);
    // Counts only levels whose blocks lie wholly after the 128-byte header. A size error or a file
    // shorter than the header gives 0.
    const std::uint32_t levels = error || size < 128 ? 0 : WholeBlockLevels(dds, blockBytes, size - 128);
    if (levels == 0) {
        load.reason = TextureCutShortText(codePage);
        return load;
    }
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    // DX10 files never reach here, so pixel data starts right after the 128-byte header.
    in.seekg(128);
    ComObject<IDirect3DTexture9> texture;
    HRESULT hr = device_->CreateTexture(dds.width, dds.height, levels, 0, format, D3DPOOL_MANAGED, texture.Out(),
                                        nullptr);
    if (FAILED(hr)) {
        gGraphics2DLog.Write("CreateTexture failed" + ErrorCode(hr));
        load.reason = TextureFormatText(name, true, codePage);
        return load;
    }
    std::vector<char> row;
    for (UINT level = 0; level < levels; ++level) {
        // For a 100-pixel-wide level 2 with 16-byte blocks: w is 25, rowBytes is 7 * 16 = 112 and
        // rows is (h + 3) / 4.
        const UINT w = std::max(dds.width >> level, 1u), h = std::max(dds.height >> level, 1u);
        const UINT rowBytes = (w + 3) / 4 * UINT(blockBytes), rows = (h + 3) / 4;
        D3DLOCKED_RECT locked{};
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) {
            load.reason = TextureFormatText(name, true, codePage);
            return load;
        }
        // Drivers give these formats' pitch per row of pixels, as if one byte each, not per
        // row of blocks; the level is then one run of block rows.
        const std::size_t stride = UINT(locked.Pitch) >= rowBytes ? std::size_t(locked.Pitch) : rowBytes;
        row.resize(rowBytes);
        for (UINT r = 0; r < rows; ++r) {
            // A failed read leaves the stream failed and later reads do nothing; the check after
            // the loop turns that into a cut-short reason.
            in.read(row.data(), std::streamsize(rowBytes));
            std::memcpy(static_cast<char*>(locked.pBits) + std::size_t(r) * stride, row.data(), rowBytes);
        }
        texture->UnlockRect(level);
    }
    if (!in) {
        load.reason = TextureCutShortText(codePage);
        return load;
    }
    load.texture = std::make_unique<Direct3DTexture>(std::move(texture));
    load.width = static_cast<int>(dds.width);
    load.height = static_cast<int>(dds.height);
    return load;
}

void Direct3DBackend::DrawCentredText(const WideText& text, std::uint32_t argb)
{
    // The font is made on first use at height 52; if that fails nothing is drawn, and the next
    // call tries again.
    if (!font_ && FAILED(D3DXCreateFontW(device_.Get(), 52, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET,
                                         OUT_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma",
                                         font_.Out())))
        return;
    const std::wstring lines = text.WStr();
    // Measured first: the lines sit in the middle, wrapped within the back buffer's width less a margin.
    RECT area{160, 0, LONG(parameters_.BackBufferWidth) - 160, LONG(parameters_.BackBufferHeight)};
    RECT measured = area;
    // DT_CALCRECT only measures, setting the rectangle's bottom to the wrapped height.
    font_->DrawTextW(nullptr, lines.c_str(), -1, &measured, DT_CALCRECT | DT_CENTER | DT_WORDBREAK, argb);
    const LONG height = measured.bottom - measured.top;
    // With a 720-high buffer and 104 measured, the text spans 308 to 412.
    area.top = (LONG(parameters_.BackBufferHeight) - height) / 2;
    area.bottom = area.top + height;
    font_->DrawTextW(nullptr, lines.c_str(), -1, &area, DT_CENTER | DT_WORDBREAK, argb);
}

Graphics2DEncodedImage Direct3DBackend::EncodeBoundTexture(int format)
{
    Graphics2DEncodedImage image;
    if (!bound_) {
        image.reason = "no texture is loaded";
        return image;
    }
    ComObject<ID3DXBuffer> buffer;
    // format is a D3DXIMAGE_FILEFORMAT value.
    HRESULT hr = D3DXSaveTextureToFileInMemory(buffer.Out(), static_cast<D3DXIMAGE_FILEFORMAT>(format), bound_.Get(),
                                               nullptr);
    // Picture formats hold 8-bit channels whatever the texture stores: writers that take only
    // some stored formats (R8G8B8A8, block-compressed) get the top level as A8R8G8B8. A DDS
    // keeps the stored format or fails.
    constexpr int kDds = 4;
    if ((FAILED(hr) || !buffer) && format != kDds) {
        // A texture already in A8R8G8B8 gives no copy, so its first error stands.
        if (ComObject<IDirect3DTexture9> argb = TopLevelAsArgb(device_.Get(), bound_.Get())) {
            buffer.Reset();
            hr = D3DXSaveTextureToFileInMemory(buffer.Out(), static_cast<D3DXIMAGE_FILEFORMAT>(format), argb.Get(),
                                               nullptr);
        }
    }
    // hr is from the last attempt, the converted copy when one was made.
    if (FAILED(hr) || !buffer) {
        image.reason = "Direct3D cannot write this texture in this format" + ErrorCode(hr);
        return image;
    }
    const auto* p = static_cast<const std::uint8_t*>(buffer->GetBufferPointer());
    // The bytes are copied out so the D3DX buffer can be released on return.
    image.bytes.assign(p, p + buffer->GetBufferSize());
    image.ok = true;
    return image;
}

Graphics2DCooperation Direct3DBackend::TestCooperativeLevel()
{
    // kNotReset means Reset may be called now; kLost means the device cannot be restored yet.
    switch (device_->TestCooperativeLevel()) {
    case D3D_OK: return Graphics2DCooperation::kReady;
    case D3DERR_DEVICELOST: return Graphics2DCooperation::kLost;
    case D3DERR_DEVICENOTRESET: return Graphics2DCooperation::kNotReset;
    default: return Graphics2DCooperation::kOther;
    }
}

// Direct3D refuses a Reset while default-pool resources live: the buffer goes first and
// comes back at its size afterwards, with the states Reset cleared.
bool Direct3DBackend::Reset(const Graphics2DPresentation& presentation)
{
    // The size is taken before the buffer is released, at least the initial size, so drawing
    // resumes without regrowing.
    UINT bytes = std::max<UINT>(bufferBytes_, kInitialBufferBytes);
    buffer_.Reset();
    bufferBytes_ = 0;
    // The font must release its device resources before the device resets and restore them after.
    if (font_)
        font_->OnLostDevice();
    D3DPRESENT_PARAMETERS next = ToParameters(presentation, parameters_.hDeviceWindow);
    // On failure the buffer is gone, bufferBytes_ is 0 and parameters_ still holds the old size.
    if (FAILED(device_->Reset(&next)))
        return false;
    // parameters_ changes only once the reset succeeds, so DrawCentredText centres on the new
    // size.
    parameters_ = next;
    if (font_)
        font_->OnResetDevice();
    bool ok = CreateVertexBuffer(bytes);
    // States are reapplied even when the buffer cannot be made again; the result reports only the
    // buffer.
    ApplyStates();
    return ok;
}

void Direct3DBackend::SetCamera(float x, float y, float z)
{
    // The eye is fixed at (0, 180, -1), looking at the given point with y up.
    D3DXVECTOR3 eye(0, 180, -1), at(x, y, z), up(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    device_->SetTransform(D3DTS_VIEW, &view);
    // Field of view 0.4 radians, aspect ratio 1 whatever the back buffer's shape, depth range 1 to
    // 100000.
    D3DXMatrixPerspectiveFovLH(&projection, 0.4f, 1.0f, 1.0f, 100000.0f);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
}

std::vector<std::uint32_t> Direct3DBackend::ReadBackBuffer(int& width, int& height) const
{
    width = height = 0;
    ComObject<IDirect3DSurface9> back;
    if (FAILED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Out())))
        return {};
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    ComObject<IDirect3DSurface9> copy;
    // GetRenderTargetData needs a system-memory surface with the back buffer's size and format.
    if (FAILED(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                    copy.Out(), nullptr)) ||
        FAILED(device_->GetRenderTargetData(back.Get(), copy.Get())))
        return {};
    D3DLOCKED_RECT locked{};
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return {};
    std::vector<std::uint32_t> pixels(std::size_t(desc.Width) * desc.Height);
    // Rows are copied at four bytes a pixel, leaving out the pitch's padding: with width 800 and
    // pitch 3328 each row copies 3200 bytes.
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&pixels[std::size_t(y) * desc.Width], static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                    desc.Width * 4);
    copy->UnlockRect();
    width = static_cast<int>(desc.Width);
    height = static_cast<int>(desc.Height);
    return pixels;
}

bool Graphics2DDevice::Initialize(HWND window, bool fullScreen, int width, int height)
{
    // The log is opened before any step that writes to it.
    gGraphics2DLog.Open(Graphics2DLog::kDiscard, "", false, ProgramFolderPath());
    vertices_.clear();
    BuildAngleTable();
    presentation_ =
        BuildPresentation(fullScreen, width, height, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // The full-screen size is recorded from the presentation, which may differ from the size asked
    // for.
    if (fullScreen) {
        fullScreenWidth_ = presentation_.width;
        fullScreenHeight_ = presentation_.height;
    } else {
        gGraphics2DLog.Write(graphics2d_text::kWindowed);
    }
    // The current backend, if any, is passed on so its device's caps can choose vertex processing
    // for the new one.
    auto* previous = dynamic_cast<Direct3DBackend*>(backend_.get());
    std::string reason;
    auto created = Direct3DBackend::Create(window, presentation_, previous, reason);
    // On failure the old backend stays in place and failure_ holds the reason.
    if (!created) {
        failure_ = reason;
        return false;
    }
    // Assigning releases the previous backend only after the new device exists.
    backend_ = std::move(created);
    failure_.clear();
    gGraphics2DLog.Write(graphics2d_text::kInitialized);
    return true;
}

std::vector<std::uint32_t> Graphics2DDevice::ReadBackBuffer(int& width, int& height) const
{
    width = height = 0;
    // A backend other than Direct3D gives no pixels and a size of 0 by 0.
    auto* d3d = dynamic_cast<Direct3DBackend*>(backend_.get());
    return d3d ? d3d->ReadBackBuffer(width, height) : std::vector<std::uint32_t>{};
}
