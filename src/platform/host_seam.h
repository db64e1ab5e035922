// The host seam: how tests and velmora-replay drive the engine. The game itself never calls
// these, except FrameBoundary, which the engine's frame calls first and which does nothing
// unless a host has asked for something.
// - The virtual clock: timeGetTime only moves when Sleep is called, by exactly the time asked,
//   so a run is deterministic and as fast as the machine allows.
// - The lock folder: where the named mutex's lock file lives, so parallel runs do not refuse
//   each other.
// - Frames: hooks called at every frame boundary, input injected at a frame (seen by that
//   frame's input snapshot) and a frame limit (after N frames the orderly close request,
//   message 0x8001, is posted to the main window).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win_types.h"

namespace platform::host {

void UseVirtualClock(DWORD start = 0);
void UseRealClock();
bool IsVirtualClock();

// "" returns to the default ($XDG_RUNTIME_DIR, else $TMPDIR, else /tmp).
void SetLockFolder(const std::string& folder);

// Frames are counted from 1. Under the virtual clock a WaitMessage of a minimised window also
// counts as a frame, so that scripted runs go on while no frame can run.
std::uint64_t FrameCount();
// 0: no limit.
void SetFrameLimit(std::uint64_t frames);
using FrameHook = std::function<void(std::uint64_t frame)>;
int AddFrameHook(FrameHook hook);
void RemoveFrameHook(int id);

// Input at the start of a frame, delivered as SDL events through the platform's event pump,
// so it counts exactly as real input would. Key names are SDL's ("Return", "Space", "Left",
// "A", "Escape", ...); false for an unknown name. Buttons: 0 left, 1 right, 2 middle, 3 the
// first extra button. Positions are client coordinates.
bool InjectKey(std::uint64_t frame, const std::string& key_name, bool down);
void InjectMouseMove(std::uint64_t frame, int x, int y);
void InjectMouseButton(std::uint64_t frame, int button, bool down);
enum class WindowEvent { kCloseButton, kMinimize, kRestore, kFocusGained, kFocusLost };
void InjectWindowEvent(std::uint64_t frame, WindowEvent event);

// Forgets frames, hooks, injections, the limit, every posted message and a posted quit: a
// fresh session for the next run in the same process.
void ResetSession();

// Called by the engine at the start of every frame.
void FrameBoundary();

}  // namespace platform::host
