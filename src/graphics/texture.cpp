/*
 * Manages one Direct3D texture: making it blank or from an image in memory, locking it, and making
 * it again after a device reset. Both ways of making it end in StoreDescription, which records the
 * size and reads the real surface description and pool. OnDeviceLost and OnDeviceReset work from
 * those records, and ClipToTexture uses them to bound pixel writes. A successful lock must be
 * paired with Unlock.
 */
#include "graphics/texture.h"

#include <algorithm>

#include "archive/file_data.h"
#include "graphics/graphics.h"

void Texture::SetToStage(DWORD stage) {
    Graphics::SetTexture(stage, texture_);
}

void Texture::Clear() {
    texture_ = nullptr;
    name_.clear();
    pool_ = D3DPOOL_MANAGED;
    fromFile_ = 0;
}

void Texture::Release() {
    if (texture_) texture_->Release();
    texture_ = nullptr;
    fromFile_ = 0;
}

// Unlike Release, this keeps fromFile_, by which OnDeviceReset chooses between loading the file
// again and making a blank texture.
void Texture::OnDeviceLost() {
    if (pool_ != D3DPOOL_DEFAULT || !texture_) return;
    texture_->Release();
    texture_ = nullptr;
}

void Texture::OnDeviceReset() {
    if (pool_ != D3DPOOL_DEFAULT) return;
    if (fromFile_ == 1) {
        LoadFile(name_, D3DPOOL_DEFAULT);
    } else {
        // Usage still comes from the lost surface's description, so a render target is made again
        // as one.
        Create(width_, height_, desc_.Usage == D3DUSAGE_RENDERTARGET ? 1 : 0, D3DPOOL_DEFAULT);
    }
}

HRESULT Texture::Create(int width, int height, int renderTarget, D3DPOOL pool) {
    Release();
    pool_ = pool;
    const bool target = renderTarget == 1;
    // A render target goes to the default pool whatever pool was asked for; StoreDescription then
    // corrects pool_, so the reset handling covers it.
    HRESULT hr = Graphics::CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1,
                                         target ? D3DUSAGE_RENDERTARGET : 0, classFormat_,
                                         target ? D3DPOOL_DEFAULT : pool, &texture_);
    if (FAILED(hr)) {
        texture_ = nullptr;
        return hr;
    }
    StoreDescription(width, height);
    return hr;
}

int Texture::LoadFile(const std::string& name, D3DPOOL pool) {
    FileData file;
    std::uint8_t* data = file.Load(name);
    // An unreadable file leaves the present texture alone, but LoadMemory has already released it
    // when decoding fails.
    if (!data) return 0;
    if (LoadMemory(data, file.GetSize(), pool) != 1) return 0;
    name_ = name;
    return 1;
}

int Texture::LoadMemory(const void* data, UINT size, D3DPOOL pool) {
    Release();
    D3DXIMAGE_INFO info{};
    HRESULT hr =
        Graphics::CreateTextureFromMemory(data, size, classFormat_, &texture_, &info, pool, 0);
    if (FAILED(hr)) {
        texture_ = nullptr;
        return 0;
    }
    // info holds the image's own size, which may differ from the surface's size in desc_.
    StoreDescription(static_cast<int>(info.Width), static_cast<int>(info.Height));
    fromFile_ = 1;
    return 1;
}

void Texture::StoreDescription(int width, int height) {
    width_ = width;
    height_ = height;
    IDirect3DSurface8* surface = Surface();
    if (!surface) return;
    if (SUCCEEDED(surface->GetDesc(&desc_))) pool_ = desc_.Pool;
    surface->Release();
}

IDirect3DSurface8* Texture::Surface() {
    IDirect3DSurface8* surface = nullptr;
    if (!texture_ || FAILED(texture_->GetSurfaceLevel(0, &surface))) return nullptr;
    return surface;
}

HRESULT Texture::SetAsRenderTarget() {
    IDirect3DDevice8* device = Graphics::Device();
    IDirect3DSurface8* surface = Surface();
    if (!device || !surface) {
        if (surface) surface->Release();
        return D3DERR_INVALIDCALL;
    }
    // No depth surface goes with the target. The device holds its own reference, so this one can
    // be released at once.
    HRESULT hr = device->SetRenderTarget(surface, nullptr);
    surface->Release();
    return hr;
}

BYTE* Texture::Lock(int* pitch) {
    D3DLOCKED_RECT locked;
    if (!texture_ || FAILED(texture_->LockRect(0, &locked, nullptr, 0))) return nullptr;
    if (pitch) *pitch = locked.Pitch;
    return static_cast<BYTE*>(locked.pBits);
}

BYTE* Texture::LockRect(int x, int y, int width, int height, int* pitch) {
    if (!texture_) return nullptr;
    // The sums are made in 64 bits so that x + width can't overflow. With x = -4 and width = 10,
    // columns 0 to 5 are locked.
    const long long right = std::min<long long>(static_cast<long long>(x) + width, desc_.Width);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, desc_.Height);
    RECT rect = {std::max(x, 0), std::max(y, 0), static_cast<LONG>(right),
                 static_cast<LONG>(bottom)};
    if (rect.left >= rect.right || rect.top >= rect.bottom) return nullptr;
    D3DLOCKED_RECT locked;
    if (FAILED(texture_->LockRect(0, &locked, &rect, 0))) return nullptr;
    if (pitch) *pitch = locked.Pitch;
    return static_cast<BYTE*>(locked.pBits);
}

void Texture::Unlock() {
    if (texture_) texture_->UnlockRect(0);
}

void Texture::ApplyColorKey(int, int, int) {}

int Texture::LoadAlphaFile(const std::string&) {
    return 0;
}

bool Texture::ClipToTexture(int* x, int* y, int* width, int* height) const {
    // The surface can be larger than the size asked for: with 100 requested on a surface 128 wide,
    // x = 90 and width = 20 leave a width of 10.
    const long long maxX = std::min<long long>(width_, desc_.Width);
    const long long maxY = std::min<long long>(height_, desc_.Height);
    const long long x0 = std::max(*x, 0), y0 = std::max(*y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(*x) + *width, maxX);
    const long long y1 = std::min<long long>(static_cast<long long>(*y) + *height, maxY);
    if (x0 >= x1 || y0 >= y1) return false;
    *x = static_cast<int>(x0);
    *y = static_cast<int>(y0);
    *width = static_cast<int>(x1 - x0);
    *height = static_cast<int>(y1 - y0);
    return true;
}
