// Host seam of the software Direct3D 8 device, for tests and velmora-replay (the game never uses
// it): test hooks that make the adapter and device misbehave in the ways the engine must
// survive, and a hook that receives every presented frame.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/d3d8.h"

namespace platform {

struct DeviceTestHooks {
    // The adapter reports a 24-bit (D3DFMT_R8G8B8) desktop instead of X8R8G8B8.
    bool desktop24Bit = false;
    // CheckDeviceFormat and CreateTexture refuse this texture format (UNKNOWN: none).
    D3DFORMAT refusedTextureFormat = D3DFMT_UNKNOWN;
    // CreateDevice fails on the hardware device type, and on the reference one.
    bool refuseHalDevice = false;
    bool refuseRefDevice = false;
    // Largest texture width and height the device accepts and reports in its caps.
    DWORD maxTextureSize = 2048;
    // The caps report no vertex shader version, as an adapter that processes vertices in
    // software does.
    bool noVertexShaders = false;
};

// Replaces the hooks; devices made before keep their caps, every later call sees the new hooks.
void SetDeviceTestHooks(const DeviceTestHooks& hooks);
const DeviceTestHooks& GetDeviceTestHooks();

// Declares every live device lost: TestCooperativeLevel gives D3DERR_DEVICELOST for the next
// lostChecks calls, then D3DERR_DEVICENOTRESET until a Reset succeeds. Reset fails while the
// device is still lost.
void DeclareDeviceLost(unsigned lostChecks);

// Draw calls made while a vertex shader was set: recorded, never drawn (shaders do not run).
unsigned ShaderDrawCount();

// Called by every successful Present with the back buffer: 32-bit 0xXXRRGGBB pixels (the top
// byte is 0xFF), pitch in bytes. Empty function: no capture.
using FrameCaptureHook =
    std::function<void(const std::uint32_t* pixels, int width, int height, int pitch)>;
void SetFrameCaptureHook(FrameCaptureHook hook);

}  // namespace platform
