// The graphics module's Direct3D 9 backend: the device of one window, the one vertex buffer
// (default pool, grown when a submission needs more), texture loading with D3DX at the
// file's own size and levels, and writing the bound texture in an image file format.
#pragma once
#ifdef _WIN32
#include "ComObject.h"
#include "Graphics2DBackend.h"
#include "TextureViewState.h"

#include <windows.h>
#include <d3d9.h>
#include <d3dx9core.h>

#include <memory>
#include <string>

class Direct3DTexture : public Graphics2DTexture {
public:
    explicit Direct3DTexture(ComObject<IDirect3DTexture9> texture) : texture_(std::move(texture)) {}
    IDirect3DTexture9* Get() const { return texture_.Get(); }

private:
    ComObject<IDirect3DTexture9> texture_;
};

class Direct3DBackend : public Graphics2DBackend {
public:
    static constexpr UINT kInitialBufferBytes = 28000;  // 1000 textured vertices

    // The device for the window, its vertex processing chosen from the capabilities of
    // `previous` (no earlier device: hardware), states set; null with a reason on failure.
    static std::unique_ptr<Direct3DBackend> Create(HWND window, const Graphics2DPresentation& presentation,
                                                   Direct3DBackend* previous, std::string& reason);

    void BeginScene() override;
    void Clear(std::uint32_t argb) override;
    Graphics2DPresent EndSceneAndPresent() override;
    void Submit(Graphics2DPrimitive type, std::span<const std::uint8_t> vertices, std::uint32_t stride,
                std::uint32_t fvf, std::uint32_t count) override;
    void BindTexture(const Graphics2DTexture* texture) override;
    Graphics2DTextureLoad LoadTexture(const WideText& path) override;
    Graphics2DEncodedImage EncodeBoundTexture(int format) override;
    Graphics2DCooperation TestCooperativeLevel() override;
    bool Reset(const Graphics2DPresentation& presentation) override;
    void SetCamera(float x, float y, float z) override;
    void DrawCentredText(const WideText& text, std::uint32_t argb) override;

    std::vector<std::uint32_t> ReadBackBuffer(int& width, int& height) const;
    UINT VertexBufferBytes() const { return bufferBytes_; }
    // Textures load as A8R8G8B8 instead of their stored format (block-compressed ones too),
    // for writers that take only uncompressed textures. Off: the stored format is kept.
    void SetLoadAsArgb(bool on) { loadAsArgb_ = on; }

private:
    Direct3DBackend() = default;
    bool CreateVertexBuffer(UINT bytes);
    void ApplyStates();
    // A BC4 or BC5 DDS through its FourCC, its levels copied as they are stored.
    Graphics2DTextureLoad LoadTwoChannelBlocks(const std::wstring& file, const DdsFacts& dds, int blockBytes);

    ComObject<IDirect3D9> direct3d_;
    ComObject<IDirect3DDevice9> device_;
    ComObject<IDirect3DVertexBuffer9> buffer_;
    UINT bufferBytes_ = 0;
    ComObject<IDirect3DTexture9> bound_;
    ComObject<ID3DXFont> font_;  // made at the first text
    D3DPRESENT_PARAMETERS parameters_{};
    bool loadAsArgb_ = false;
};
#endif
