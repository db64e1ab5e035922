#include "platform/d3d8/window_presenter.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/window/main_window.h"
#include "platform/window/sdl_events.h"

namespace platform::d3d8 {
namespace {

struct Presenter {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    // The frame last shown and the output size it was fitted to: a still screen presents the
    // same pixels frame after frame, and then nothing needs to reach the window.
    std::vector<std::uint32_t> shown;
    std::uint64_t shown_version = 0;
    int out_w = 0, out_h = 0;
};

// Set when the window's contents may have been lost or moved (exposed, resized, shown again):
// the next frame is presented even if it did not change.
std::atomic<bool> repaint{true};

void WatchWindowEvents() {
    static const bool watching = [] {
        AddSdlEventObserver([](const SDL_Event& event) {
            if (event.type == SDL_WINDOWEVENT) repaint.store(true, std::memory_order_relaxed);
        });
        return true;
    }();
    (void)watching;
}

// Copies the frame into p.shown; false when it was already there.
bool Changed(Presenter& p, const std::uint32_t* pixels, int width, int height, int pitch) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    bool changed = p.shown.size() != static_cast<std::size_t>(width) * height;
    if (changed) p.shown.assign(static_cast<std::size_t>(width) * height, 0);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* kept = p.shown.data() + static_cast<std::size_t>(y) * width;
        const std::uint8_t* source = bytes + static_cast<std::ptrdiff_t>(y) * pitch;
        if (changed || std::memcmp(kept, source, row) != 0) {
            std::memcpy(kept, source, row);
            changed = true;
        }
    }
    return changed;
}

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
    repaint.store(true, std::memory_order_relaxed);
}

bool HeadlessDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "dummy") == 0;
}

// Makes renderer and texture for the window and frame size when they changed.
bool Prepare(Presenter& p, SDL_Window* window, int width, int height) {
    if (p.window != window) Release(p);
    if (!p.renderer) {
        // SDL's software renderer on purpose, onto the window system's own framebuffer (X11
        // shared memory) rather than one SDL would back with an OpenGL texture: frames are
        // composed on the CPU already, and on a machine without a GPU OpenGL is emulated in
        // software, with a thread pool and a hundred megabytes, only to copy one picture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        p.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!p.renderer) return false;
        p.window = window;
        WatchWindowEvents();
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

void PresentToWindow(HWND window, const std::uint32_t* pixels, int width, int height, int pitch,
                     std::uint64_t version) {
    if (window != GetMainWindowHandle()) return;
    SDL_Window* sdl = GetMainSdlWindow();
    if (!sdl || HeadlessDriver()) return;
    std::lock_guard lock(PresenterLock());
    Presenter& p = State();
    if (!Prepare(p, sdl, width, height)) return;
    // Fitted to the window's size now, whoever made it that size (our full screen, a window
    // manager's, a maximise); the pointer goes through the same fit.
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(p.renderer, &out_w, &out_h);
    const bool resized = out_w != p.out_w || out_h != p.out_h;
    const bool lost = repaint.exchange(false, std::memory_order_relaxed);
    const bool same = version == p.shown_version || !Changed(p, pixels, width, height, pitch);
    p.shown_version = version;
    if (same && !resized && !lost) return;
    p.out_w = out_w;
    p.out_h = out_h;
    SDL_UpdateTexture(p.texture, nullptr, pixels, pitch);
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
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
