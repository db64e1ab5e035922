/*
 * Keeps one process-wide set of test hooks, a device-loss declaration, a capture hook and a draw
 * counter. Setters replace their value under one mutex, and the device side copies the loss
 * declaration or capture hook out under the same mutex. The draw counter is atomic and needs no
 * lock.
 */
#include "platform/d3d8/device_globals.h"

#include <atomic>
#include <mutex>

#include "platform/d3d8/window_presenter.h"

namespace platform {
namespace {

std::mutex& GlobalsMutex() {
    static std::mutex m;
    return m;
}

DeviceTestHooks& Hooks() {
    static DeviceTestHooks hooks;
    return hooks;
}

FrameCaptureHook& Capture() {
    static FrameCaptureHook hook;
    return hook;
}

std::atomic<unsigned> shader_draws{0};

d3d8::LossDeclaration& Loss() {
    static d3d8::LossDeclaration loss;
    return loss;
}

}  // namespace

void SetDeviceTestHooks(const DeviceTestHooks& hooks) {
    std::lock_guard lock(GlobalsMutex());
    Hooks() = hooks;
}

const DeviceTestHooks& GetDeviceTestHooks() {
    return Hooks();
}

void DeclareDeviceLost(unsigned lostChecks) {
    std::lock_guard lock(GlobalsMutex());
    // Counting up makes two declarations with the same lostChecks distinguishable.
    ++Loss().generation;
    Loss().lostChecks = lostChecks;
}

unsigned ShaderDrawCount() {
    return shader_draws.load();
}

void SetFrameCaptureHook(FrameCaptureHook hook) {
    std::lock_guard lock(GlobalsMutex());
    Capture() = std::move(hook);
}

namespace d3d8 {

LossDeclaration CurrentLossDeclaration() {
    std::lock_guard lock(GlobalsMutex());
    return Loss();
}

void RecordShaderDraw() {
    ++shader_draws;
}

void DeliverFrame(HWND window, const std::uint32_t* pixels, int width, int height, int pitch,
                  std::uint64_t version) {
    // The hook is copied under the lock but called after its release, so a hook that calls
    // SetFrameCaptureHook does not deadlock.
    FrameCaptureHook capture;
    {
        std::lock_guard lock(GlobalsMutex());
        capture = Capture();
    }
    if (capture) capture(pixels, width, height, pitch);
    PresentToWindow(window, pixels, width, height, pitch, version);
}

}  // namespace d3d8
}  // namespace platform
