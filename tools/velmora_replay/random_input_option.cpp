// --random-input SEED: a player who never stops: every frame the pointer may move, a mouse
// button or a key may be tapped, Ctrl may be held for a while and the screen mode may be
// toggled, all drawn from SEED, so a run of the same seed is the same run.
// --random-avoid X,Y,W,H (any number): the pointer never goes there (a quit button, so that a
// long run goes on playing).
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "frame/input_snapshot.h"
#include "platform/host_seam.h"
#include "velmora_replay/replay_options.h"

namespace {

constexpr const char* kKeys[] = {"Return", "Space",        "Escape",  "Up",        "Down",
                                 "Left",   "Right",        "Page Up", "Page Down", "Backspace",
                                 "Tab",    "Keypad Enter", "A",       "Z",         "F1"};

struct Area {
    int x, y, w, h;
    bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

bool enabled = false;
std::vector<Area> avoided;
std::mt19937_64 random;
std::uint64_t ctrl_released_at = 0;

bool Chance(double p) {
    return std::uniform_real_distribution<double>(0, 1)(random) < p;
}
int Below(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random);
}

// What the player does for the next frame. A tap is down for one frame, then up.
void Play(std::uint64_t frame) {
    using namespace platform::host;
    const std::uint64_t next = frame + 1;
    if (Chance(0.3)) {
        int x = 0, y = 0;
        bool inside = true;
        while (inside) {
            x = Below(640);
            y = Below(480);
            inside = false;
            for (const Area& area : avoided) inside = inside || area.Holds(x, y);
        }
        InjectMouseMove(next, x, y);
    }
    if (Chance(0.06)) {
        const int button = Chance(0.8) ? 0 : 1;  // left, else right
        InjectMouseButton(next, button, true);
        InjectMouseButton(next + 1, button, false);
    }
    if (Chance(0.03)) {
        const char* key = kKeys[Below(sizeof kKeys / sizeof kKeys[0])];
        InjectKey(next, key, true);
        InjectKey(next + 1, key, false);
    }
    if (ctrl_released_at == 0 && Chance(0.004)) {
        ctrl_released_at = next + 1 + static_cast<std::uint64_t>(Below(240));
        InjectKey(next, "Left Ctrl", true);
        InjectKey(ctrl_released_at, "Left Ctrl", false);
    } else if (ctrl_released_at != 0 && frame >= ctrl_released_at) {
        ctrl_released_at = 0;
    }
    if (Chance(0.0005)) ToggleScreenMode();
}

bool ParseSeed(const std::string& text, std::uint64_t* seed) {
    if (text.empty() || text.size() > 19) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    *seed = value;
    return true;
}

replay::ReplayOption random_input_option(
    {"--random-input", "SEED",
     "play random input drawn from SEED: pointer moves, clicks, right clicks, keys, Ctrl held, "
     "the screen mode toggled",
     [](const std::string& value, std::string* error) {
         std::uint64_t seed = 0;
         if (!ParseSeed(value, &seed)) {
             *error = "--random-input wants a number, got " + value;
             return false;
         }
         random.seed(seed);
         enabled = true;
         return true;
     }});

replay::ReplayOption random_avoid_option(
    {"--random-avoid", "X,Y,W,H",
     "keep the random pointer out of this client rectangle; may be given many times",
     [](const std::string& value, std::string* error) {
         Area area{};
         char end = 0;
         if (std::sscanf(value.c_str(), "%d,%d,%d,%d%c", &area.x, &area.y, &area.w, &area.h,
                         &end) != 4 ||
             area.w <= 0 || area.h <= 0 || area.w * area.h >= 640 * 480) {
             *error = "--random-avoid wants X,Y,W,H of a part of the screen, got " + value;
             return false;
         }
         avoided.push_back(area);
         return true;
     }});

const bool hooked = [] {
    replay::AddBeforeRun([](std::string*) {
        if (enabled) platform::host::AddFrameHook(Play);
        return true;
    });
    return true;
}();

}  // namespace
