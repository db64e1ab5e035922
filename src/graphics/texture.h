// A texture of the engine: one Direct3D texture in one of six pixel formats, with what is needed
// to make it again after a device reset. The base does everything that goes through Direct3D and
// D3DX; each format class (texture_formats.h) writes pixels in its own layout.
#pragma once

#include <string>

#include "platform/d3d8.h"

class GraphicsResource {
  public:
    virtual ~GraphicsResource() = default;
    virtual void SetToStage(DWORD stage) = 0;
};

class Texture : public GraphicsResource {
  public:
    explicit Texture(D3DFORMAT classFormat) : classFormat_(classFormat) {}
    // Frees the name only: the Direct3D texture must have been released (Release) before.
    ~Texture() override = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    void SetToStage(DWORD stage) override;
    // Forgets the Direct3D texture without releasing it.
    virtual void Clear();
    virtual void Release();
    virtual void OnDeviceLost();
    virtual void OnDeviceReset();
    // renderTarget 1 makes a default-pool render target. The D3DX result.
    virtual HRESULT Create(int width, int height, int renderTarget, D3DPOOL pool);
    // 1 on success, 0 on failure.
    virtual int LoadFile(const std::string& name, D3DPOOL pool);
    virtual int LoadMemory(const void* data, UINT size, D3DPOOL pool);
    virtual HRESULT SetAsRenderTarget();
    // Level 0 locked whole; null (pitch untouched) on failure.
    virtual BYTE* Lock(int* pitch);
    // The rectangle is clipped to the surface first; the bits point at the clipped rectangle's
    // top-left pixel. Null when nothing of it lies on the surface or the lock fails.
    virtual BYTE* LockRect(int x, int y, int width, int height, int* pitch);
    virtual void Unlock();
    virtual void ApplyColorKey(int r, int g, int b);
    // Writes one pixel through a lock's bits and pitch; nothing outside the requested size.
    virtual void PutPixel(int x, int y, int r, int g, int b, int a, BYTE* bits, int pitch) = 0;
    virtual void ClearPixels() = 0;
    // Clipped to the requested size; nothing is written when the lock fails.
    virtual void FillRect(int x, int y, int width, int height, int r, int g, int b, int a) = 0;
    virtual int LoadAlphaFile(const std::string& name);

    // The level-0 surface, a new reference the caller releases; null on failure.
    IDirect3DSurface8* Surface();

    IDirect3DTexture8* D3DTexture() const { return texture_; }
    const std::string& Name() const { return name_; }
    int FromFile() const { return fromFile_; }
    int RequestedWidth() const { return width_; }
    int RequestedHeight() const { return height_; }
    const D3DSURFACE_DESC& Description() const { return desc_; }
    D3DPOOL Pool() const { return pool_; }
    D3DFORMAT ClassFormat() const { return classFormat_; }

  protected:
    void StoreDescription(int width, int height);

    // The part of (x, y, width, height) inside the requested size and the surface; false when
    // empty.
    bool ClipToTexture(int* x, int* y, int* width, int* height) const;

  private:
    IDirect3DTexture8* texture_ = nullptr;
    std::string name_;
    int fromFile_ = 0;
    int width_ = 0;
    int height_ = 0;
    D3DSURFACE_DESC desc_{};
    D3DPOOL pool_ = D3DPOOL_MANAGED;
    D3DFORMAT classFormat_;
};
