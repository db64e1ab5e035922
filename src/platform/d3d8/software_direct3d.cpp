// The Direct3D 8 object of the software device: one adapter whose desktop is X8R8G8B8 (R8G8B8
// under the test hook), the six texture formats, and devices on the HAL and REF types alike.
#include <new>

#include "platform/d3d8.h"
#include "platform/d3d8/device_globals.h"
#include "platform/d3d8/pixel_formats.h"
#include "platform/d3d8/ref_counted.h"
#include "platform/d3d8/software_device.h"

namespace platform::d3d8 {
namespace {

// Reads the hook on each call, so flipping desktop24Bit changes the reported mode of a Direct3D
// object that already exists.
D3DFORMAT DesktopFormat() {
    return GetDeviceTestHooks().desktop24Bit ? D3DFMT_R8G8B8 : D3DFMT_X8R8G8B8;
}

bool KnownDeviceType(D3DDEVTYPE type) {
    return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF;
}

class SoftwareDirect3D final : public RefCounted<IDirect3D8> {
  public:
    UINT GetAdapterCount() override { return 1; }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
        *mode = {640, 480, 60, DesktopFormat()};
        return D3D_OK;
    }

    // The depth-stencil usage is answered first and by the format alone, so the resource type and
    // the refused-format hook play no part in it. Anything else must be a texture or a plain
    // surface, and then has to pass the texture-format test before the narrower render-target one.
    // The adapter format is ignored, so the answer does not depend on the display mode.
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
        if (adapter != D3DADAPTER_DEFAULT || !KnownDeviceType(type)) return D3DERR_INVALIDCALL;
        if (usage & D3DUSAGE_DEPTHSTENCIL) {
            return IsDepthFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
        }
        if (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_SURFACE) {
            return D3DERR_NOTAVAILABLE;
        }
        // The hook takes away a single format for textures and image surfaces alike, and wins even
        // when the format is otherwise supported.
        if (!IsTextureFormat(format) || format == GetDeviceTestHooks().refusedTextureFormat) {
            return D3DERR_NOTAVAILABLE;
        }
        if ((usage & D3DUSAGE_RENDERTARGET) && !IsRenderTargetFormat(format)) {
            return D3DERR_NOTAVAILABLE;
        }
        return D3D_OK;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
        if (adapter != D3DADAPTER_DEFAULT || !KnownDeviceType(type) || !caps) {
            return D3DERR_INVALIDCALL;
        }
        *caps = {};
        // The structure was zeroed just above, so a capability that is not set below reads as
        // absent; support for something new has to be declared here.
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
        caps->MaxTextureWidth = caps->MaxTextureHeight = GetDeviceTestHooks().maxTextureSize;
        caps->MaxTextureBlendStages = caps->MaxSimultaneousTextures = 1;
        caps->MaxActiveLights = 8;
        caps->MaxUserClipPlanes = 0;
        caps->MaxVertexBlendMatrices = 4;
        caps->MaxVertexBlendMatrixIndex = 0;
        caps->MaxPrimitiveCount = 1u << 22;
        caps->MaxVertexIndex = 0xFFFFFF;
        caps->MaxStreams = 1;
        caps->MaxStreamStride = 255;
        // Version 0 tells the caller there are no vertex shaders at all; the constant count
        // further down stays 96 either way.
        caps->VertexShaderVersion = GetDeviceTestHooks().noVertexShaders ? 0 : D3DVS_VERSION(1, 1);
        caps->MaxVertexShaderConst = 96;
        caps->PixelShaderVersion = 0xFFFF0000u;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
        // The out pointer is checked on its own because it is cleared next; from there on, the
        // refusals below leave the caller with a null device rather than a stale pointer.
        if (!device) return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (!params || adapter != D3DADAPTER_DEFAULT || !KnownDeviceType(type)) {
            return D3DERR_INVALIDCALL;
        }
        const DeviceTestHooks& hooks = GetDeviceTestHooks();
        // Each hook refuses one type only, so HAL can fail while a second attempt with REF goes
        // through.
        if ((type == D3DDEVTYPE_HAL && hooks.refuseHalDevice) ||
            (type == D3DDEVTYPE_REF && hooks.refuseRefDevice)) {
            return D3DERR_NOTAVAILABLE;
        }
        D3DCAPS8 caps;
        // The result can be ignored: adapter and type were checked above and the pointer is not
        // null, so the call cannot fail.
        GetDeviceCaps(adapter, type, &caps);
        HRESULT hr;
        // The presentation parameters' window wins; the focus window is the fallback when that one
        // is null.
        HWND window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
        *device = SoftwareDevice::Create(window, behaviorFlags, *params, caps, &hr);
        return hr;
    }
};

}  // namespace
}  // namespace platform::d3d8

// Null stands for two failures, a header version that differs from this build's and a failed
// allocation.
IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return new (std::nothrow) platform::d3d8::SoftwareDirect3D();
}
