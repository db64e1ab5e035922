// A texture of the software device: a chain of surfaces in one of the six texture formats.
// Sampling reads level 0 only (the engine draws with point filtering and one level).
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8/device_link.h"
#include "platform/d3d8/ref_counted.h"
#include "platform/d3d8/software_surface.h"

namespace platform::d3d8 {

class SoftwareTexture final : public RefCounted<IDirect3DTexture8> {
  public:
    // levels 0 makes the whole chain down to 1 by 1. Null when a level cannot be made.
    static SoftwareTexture* Create(std::shared_ptr<DeviceLink> link, UINT width, UINT height,
                                   UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice8** device) override { return ticket_.GetDevice(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    SoftwareSurface& Level0() { return *levels_[0]; }

  private:
    SoftwareTexture(std::shared_ptr<DeviceLink> link, D3DPOOL pool)
        : ticket_(std::move(link), pool) {}

    DefaultPoolTicket ticket_;
    std::vector<std::unique_ptr<SoftwareSurface>> levels_;
};

}  // namespace platform::d3d8
