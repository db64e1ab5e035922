// The game's window on a test's private X server: found once it is shown, and where it is.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e/program_runner.h"
#include "support/xvfb_server.h"

namespace e2e {

// The X window of the game, once it is shown; empty when it never is.
inline std::string WaitForGameWindow(const test_support::XvfbServer& server, Program& program) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (program.Running() && std::chrono::steady_clock::now() < deadline) {
        std::string found;
        server.Run("xdotool search --onlyvisible --name . 2>/dev/null", &found);
        if (!found.empty()) return found.substr(0, found.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window's place on the screen; all zero when xdotool cannot tell.
inline WindowPlace PlaceOfWindow(const test_support::XvfbServer& server,
                                 const std::string& window) {
    std::string out;
    WindowPlace place;
    if (server.Run("xdotool getwindowgeometry --shell " + window + " 2>/dev/null", &out) != 0) {
        return place;
    }
    const auto field = [&](const char* name) {
        const std::size_t at = out.find(std::string(name) + "=");
        return at == std::string::npos ? 0
                                       : std::atoi(out.c_str() + at + std::string(name).size() + 1);
    };
    place = {field("X"), field("Y"), field("WIDTH"), field("HEIGHT")};
    return place;
}

}  // namespace e2e
