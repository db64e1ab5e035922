#include "platform/d3d8/window_presenter.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "platform/window/main_window.h"

namespace platform::d3d8 {
namespace {

struct Presenter {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

std::mutex& PresenterLock() {
    static std::mutex lock;
    return lock;
}

Presenter& State() {
    static Presenter presenter;
    return presenter;
}

void Release(Presenter& p) {
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.renderer) SDL_DestroyRenderer(p.renderer);
    p = Presenter{};
}

bool HeadlessDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "dummy") == 0;
}

// Makes renderer and texture for the window and frame size when they changed.
bool Prepare(Presenter& p, SDL_Window* window, int width, int height) {
    if (p.window != window) Release(p);
    if (!p.renderer) {
        p.renderer = SDL_CreateRenderer(window, -1, 0);
        if (!p.renderer) return false;
        p.window = window;
    }
    if (!p.texture || p.width != width || p.height != height) {
        if (p.texture) SDL_DestroyTexture(p.texture);
        p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!p.texture) return false;
        p.width = width;
        p.height = height;
    }
    return true;
}

}  // namespace

void PresentToWindow(HWND window, const std::uint32_t* pixels, int width, int height, int pitch) {
    if (window != GetMainWindowHandle()) return;
    SDL_Window* sdl = GetMainSdlWindow();
    if (!sdl || HeadlessDriver()) return;
    std::lock_guard lock(PresenterLock());
    Presenter& p = State();
    if (!Prepare(p, sdl, width, height)) return;
    SDL_UpdateTexture(p.texture, nullptr, pixels, pitch);
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
    // Fitted to the window's size now, whoever made it that size (our full screen, a window
    // manager's, a maximise); the pointer goes through the same fit.
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(p.renderer, &out_w, &out_h);
    const ViewRect view = FitClientArea(out_w, out_h);
    const SDL_Rect target{view.x, view.y, view.w, view.h};
    SDL_RenderCopy(p.renderer, p.texture, nullptr, &target);
    SDL_RenderPresent(p.renderer);
}

bool SetWindowFullScreen(HWND window, bool fullScreen) {
    if (!window || window != GetMainWindowHandle() || !GetMainSdlWindow()) return true;
    if (IsMainWindowFullScreen() == fullScreen) return true;
    return SetMainWindowFullScreen(fullScreen);
}

void ReleaseWindowPresenter() {
    std::lock_guard lock(PresenterLock());
    Release(State());
}

}  // namespace platform::d3d8
