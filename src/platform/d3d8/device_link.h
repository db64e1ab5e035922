// What every resource of a software device shares with it: the device for GetDevice (null once
// the device is gone), the count of live default-pool resources, which Reset requires to be
// zero, and who must hear of a surface's pixels being reached from outside the device.
#pragma once

#include <atomic>
#include <memory>

#include "platform/d3d8.h"

namespace platform::d3d8 {

class SoftwareSurface;

// The device puts its clears and draws off until they are seen: it must draw them before a
// surface they use is locked, copied or freed.
class SurfaceUseListener {
  public:
    virtual void BeforeSurfaceUse(const SoftwareSurface& surface) = 0;

  protected:
    ~SurfaceUseListener() = default;
};

struct DeviceLink {
    IDirect3DDevice8* device = nullptr;
    SurfaceUseListener* listener = nullptr;
    std::atomic<int> defaultPoolResources{0};
};

// Counts a default-pool resource for its lifetime.
class DefaultPoolTicket {
  public:
    DefaultPoolTicket(std::shared_ptr<DeviceLink> link, D3DPOOL pool)
        : link_(std::move(link)), counted_(pool == D3DPOOL_DEFAULT) {
        if (counted_) ++link_->defaultPoolResources;
    }
    ~DefaultPoolTicket() {
        if (counted_) --link_->defaultPoolResources;
    }
    DefaultPoolTicket(const DefaultPoolTicket&) = delete;
    DefaultPoolTicket& operator=(const DefaultPoolTicket&) = delete;

    HRESULT GetDevice(IDirect3DDevice8** device) const {
        if (!device) return D3DERR_INVALIDCALL;
        *device = link_->device;
        if (!*device) return D3DERR_INVALIDCALL;
        (*device)->AddRef();
        return D3D_OK;
    }
    // Before the pixels of a surface are locked, copied or freed.
    void BeforeSurfaceUse(const SoftwareSurface& surface) const {
        if (link_->listener) link_->listener->BeforeSurfaceUse(surface);
    }

  private:
    std::shared_ptr<DeviceLink> link_;
    bool counted_;
};

}  // namespace platform::d3d8
