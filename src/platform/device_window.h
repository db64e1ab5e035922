// How the software Direct3D 8 device reaches the main window: the window layer registers a sink
// that shows presented frames and switches between windowed and (desktop) full screen. Without a
// sink, frames go only to the capture hook and mode switches always succeed.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win_types.h"

namespace platform {

struct DeviceWindowSink {
    // Shows a frame of 32-bit 0xFFRRGGBB pixels (pitch in bytes) in the window.
    std::function<void(HWND window, const std::uint32_t* pixels, int width, int height, int pitch)>
        show;
    // Switches the window; false when the switch failed.
    std::function<bool(HWND window, bool fullScreen)> setFullScreen;
};

void SetDeviceWindowSink(DeviceWindowSink sink);

}  // namespace platform
