// Stand-in until this subsystem is built.
#include "graphics/graphics.h"

namespace Graphics {

namespace {
constexpr int kDesktopFormat = 22;  // X8R8G8B8
}

int Create(HWND, int, int, int, int, int) {
    return 0;
}

const std::string& LastError() {
    static const std::string none;
    return none;
}

void Destroy() {}

int ChangeMode(int) {
    return 0;
}

int DisplayFormat() {
    return kDesktopFormat;
}

void SetOrtho2D(float, float, float, float) {}

int BeginFrame(int, int, int) {
    return 0;
}

int EndFrame() {
    return 0;
}

}  // namespace Graphics
