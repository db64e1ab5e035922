// Inside the platform layer: survival on a real X11 display. Xlib ends the process on any
// protocol error and on a lost server connection, which a window destroyed or killed from
// outside causes; with the watch on, errors are reported once and ignored, a lost connection
// leaves every call a no-op, and windows destroyed from outside are reported to the pump.
#pragma once

#include <SDL.h>

#include <vector>

namespace platform {

// Installs the handlers when SDL runs on the x11 driver (once; later calls do nothing).
void StartX11Watch(SDL_Window* any_window);

// The X window behind an SDL window, 0 when it has none.
unsigned long X11WindowOf(SDL_Window* window);

// Looks at a raw system event for windows destroyed from outside.
void NoteX11Event(const SDL_Event& event);

// The X windows lost since the last call; every window when the connection itself went.
struct X11Losses {
    bool connection_lost = false;
    std::vector<unsigned long> windows;
};
X11Losses TakeX11Losses();

}  // namespace platform
