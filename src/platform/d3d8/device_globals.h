// Process-wide state behind the device's host seam: the test hooks, the device-loss
// declaration and the frame-capture hook.
#pragma once

#include <cstdint>

#include "platform/d3d8_hooks.h"

namespace platform::d3d8 {

// Generation counter of DeclareDeviceLost and the number of DEVICELOST answers it asked for.
struct LossDeclaration {
    unsigned generation = 0;
    unsigned lostChecks = 0;
};
LossDeclaration CurrentLossDeclaration();

// Counts a draw call made with a vertex shader set.
void RecordShaderDraw();

// Hands a presented frame to the capture hook and the window; version is the back buffer's
// ContentVersion.
void DeliverFrame(HWND window, const std::uint32_t* pixels, int width, int height, int pitch,
                  std::uint64_t version);

}  // namespace platform::d3d8
