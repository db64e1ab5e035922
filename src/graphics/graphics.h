// Stand-in until this subsystem is built.
// The Direct3D device module: creation, display modes, frame begin and end, the 2D projection.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace Graphics {

// Negative on failure, with LastError telling why.
int Create(HWND hwnd, int mode, int width, int height, int full_screen_format, int depth_format);
const std::string& LastError();
void Destroy();
int ChangeMode(int mode);
// The desktop's pixel format.
int DisplayFormat();
void SetOrtho2D(float width, float height, float near_z, float far_z);
// Negative when nothing may be drawn this frame.
int BeginFrame(int r, int g, int b);
int EndFrame();

}  // namespace Graphics
