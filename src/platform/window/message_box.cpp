// Message boxes: always on standard error in UTF-8, so that a headless run still tells what
// went wrong; as an SDL box only where a real display can show one, so that nothing blocks
// under the dummy or offscreen drivers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text_encoding.h"
#include "platform/window/sdl_events.h"
#include "platform/window/window_table.h"

namespace {

bool IsHeadlessDriver(const char* name) {
    return name && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0);
}

bool HasRealDisplay() {
    if (platform::IsSdlVideoReady()) return !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (requested && *requested) {
        return std::strcmp(requested, "x11") == 0 || std::strcmp(requested, "wayland") == 0;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

Uint32 BoxFlags(UINT type) {
    switch (type & 0xF0) {
        case MB_ICONERROR:
            return SDL_MESSAGEBOX_ERROR;
        case MB_ICONWARNING:
            return SDL_MESSAGEBOX_WARNING;
        default:
            return SDL_MESSAGEBOX_INFORMATION;
    }
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string utf8_text = platform::Cp932ToUtf8(text ? text : "");
    std::string utf8_caption = platform::Cp932ToUtf8(caption ? caption : "");
    std::fprintf(stderr, "%s\n%s\n", utf8_caption.c_str(), utf8_text.c_str());
    std::fflush(stderr);
    if (!HasRealDisplay()) return IDOK;
    platform::WindowRecord* record = platform::FindWindowRecord(owner);
    SDL_Window* parent = platform::LiveSdlWindow(record);
    int shown = platform::IsSdlVideoReady() ? SDL_ShowCursor(SDL_QUERY) : SDL_ENABLE;
    if (platform::IsSdlVideoReady()) SDL_ShowCursor(SDL_ENABLE);
    SDL_ShowSimpleMessageBox(BoxFlags(type), utf8_caption.c_str(), utf8_text.c_str(), parent);
    if (platform::IsSdlVideoReady()) SDL_ShowCursor(shown);
    return IDOK;
}
