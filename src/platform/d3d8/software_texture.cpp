/*
 * Builds a mip chain of surfaces and passes per-level calls on to them after checking the level
 * index. The texture owns its levels, while each level points back to it as its container without
 * holding a reference, so one count governs the whole chain.
 */
#include "platform/d3d8/software_texture.h"

#include <new>

namespace platform::d3d8 {

SoftwareTexture* SoftwareTexture::Create(std::shared_ptr<DeviceLink> link, UINT width, UINT height,
                                         UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    SoftwareTexture* texture = new (std::nothrow) SoftwareTexture(link, pool);
    if (!texture) return nullptr;
    UINT w = width, h = height;
    // Stops at 1 by 1 even if more levels were asked for: 8x2 gives 8x2, 4x1, 2x1 and 1x1, four
    // levels.
    for (UINT level = 0; levels == 0 || level < levels; ++level) {
        std::unique_ptr<SoftwareSurface> surface(
            SoftwareSurface::Create(link, w, h, format, usage, pool, texture));
        if (!surface) {
            texture->Release();
            return nullptr;
        }
        texture->levels_.push_back(std::move(surface));
        if (w == 1 && h == 1) break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return texture;
}

HRESULT SoftwareTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[level]->GetDesc(desc);
}

HRESULT SoftwareTexture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
    if (!surface || level >= levels_.size()) return D3DERR_INVALIDCALL;
    *surface = levels_[level].get();
    // The reference is taken on the texture, and the surface's Release gives it back there.
    AddRef();
    return D3D_OK;
}

HRESULT SoftwareTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                  DWORD flags) {
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[level]->LockRect(locked, rect, flags);
}

HRESULT SoftwareTexture::UnlockRect(UINT level) {
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[level]->UnlockRect();
}

}  // namespace platform::d3d8
