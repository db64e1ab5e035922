// --device HOOK (any number): the software device's test hooks for a run: desktop24 (a 24-bit
// desktop), no-hal (only the reference device can be made), no-device (none can), max-texture=N,
// refuse-format=N (a D3DFORMAT number), lost-at=FRAME (the device is lost at that frame for
// two checks, then reset by the engine).
#include <cstdint>
#include <string>

#include "platform/d3d8_hooks.h"
#include "platform/host_seam.h"
#include "velmora_replay/replay_options.h"

namespace {

platform::DeviceTestHooks hooks;
std::uint64_t lost_at = 0;

bool ParseNumber(const std::string& text, std::uint64_t* value) {
    if (text.empty() || text.size() > 9) return false;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    *value = n;
    return n > 0;
}

bool Apply(const std::string& value, std::string* error) {
    const std::size_t eq = value.find('=');
    const std::string name = value.substr(0, eq);
    std::uint64_t n = 0;
    const bool numbered = eq != std::string::npos && ParseNumber(value.substr(eq + 1), &n);
    if (value == "desktop24") {
        hooks.desktop24Bit = true;
    } else if (value == "no-hal") {
        hooks.refuseHalDevice = true;
    } else if (value == "no-device") {
        hooks.refuseHalDevice = hooks.refuseRefDevice = true;
    } else if (name == "max-texture" && numbered) {
        hooks.maxTextureSize = static_cast<DWORD>(n);
    } else if (name == "refuse-format" && numbered) {
        hooks.refusedTextureFormat = static_cast<D3DFORMAT>(n);
    } else if (name == "lost-at" && numbered) {
        lost_at = n;
    } else {
        *error = "--device: unknown hook " + value;
        return false;
    }
    return true;
}

replay::ReplayOption device_option(
    {"--device", "HOOK",
     "a device test hook: desktop24, no-hal, no-device, max-texture=N, refuse-format=N,\n"
     "lost-at=FRAME; may be given many times",
     Apply});

const bool hooked = [] {
    replay::AddBeforeRun([](std::string*) {
        platform::SetDeviceTestHooks(hooks);
        if (lost_at > 0) {
            platform::host::AddFrameHook([](std::uint64_t frame) {
                if (frame == lost_at) platform::DeclareDeviceLost(2);
            });
        }
        return true;
    });
    return true;
}();

}  // namespace
