// Where the mixed sound goes and what drives the mixer: SDL's audio thread, a clock thread of
// ours when no card opens, or the host's frames (dsound8_hooks.h).
#pragma once

#include "platform/win_types.h"

namespace platform::dsound {

// For a new device, with the drive the host asked for.
void StartOutput();
// Mixes the rest of the current frame (frame drive), then ends the drive.
void StopOutput();
void SetOutputRate(DWORD rate);

}  // namespace platform::dsound
