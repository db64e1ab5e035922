// How presented frames reach the main window: SDL's software renderer with a streaming texture,
// copied scaled to fit the window with its aspect kept and letter-boxed (the same fit the
// pointer's coordinates go through). A frame equal to the one shown is not sent again unless
// the window was exposed, resized or changed meanwhile. With SDL's dummy video driver there is
// nothing to show and frames only reach the capture hook; a window destroyed from outside is not
// drawn to again.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace platform::d3d8 {

// Shows a frame of 0xFFRRGGBB pixels in the window, when it is the main window. version is the
// number of the frame's contents (SoftwareSurface::ContentVersion): the frame last shown again
// is known by it without comparing pixels.
void PresentToWindow(HWND window, const std::uint32_t* pixels, int width, int height, int pitch,
                     std::uint64_t version);

// Switches the main window between desktop full screen and its client size. True when the
// switch was made, or when the window is not the main window (nothing to switch).
bool SetWindowFullScreen(HWND window, bool fullScreen);

// Frees the renderer; the next frame makes it again.
void ReleaseWindowPresenter();

}  // namespace platform::d3d8
