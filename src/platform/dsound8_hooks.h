// Host seam of the DirectSound layer, for tests and velmora-replay (the game never uses it):
// how the mixer is driven, a hook that receives every mixed sample, and test hooks that make
// the device refuse calls or lose its buffers.
//
// Drives: with a sound card, SDL's audio thread pulls the mixer; without one (no usable SDL
// audio), a thread of ours pulls it at the real clock's pace and the output goes nowhere. Under
// the host's virtual clock the frames drive it: at the start of frame n every sample before
// n * rate / 60 is mixed, so frame n's sounds start at that sample. While the frames drive it, a
// looping buffer that is being written as it plays (a refilled stream) is never played past
// what its writer has written: the mixer waits for the writer (at most two seconds), as a sound
// card's real time would have let it catch up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/win_types.h"

namespace platform {

enum class SoundDrive {
    kAuto,    // the virtual clock's frames, else the sound card, else the real clock
    kManual,  // only MixSoundOutput mixes (tests of the mixer itself)
};
// Taken by the next DirectSoundCreate8.
void SetSoundDrive(SoundDrive drive);

// Mixes `frames` output frames now. Manual drive only; false otherwise.
bool MixSoundOutput(std::size_t frames);

// Receives every mixed stretch: interleaved 16-bit stereo at SoundOutputRate. Called on the
// thread that mixes, outside the mixer's lock. Empty function: no capture.
using SoundCaptureHook = std::function<void(const std::int16_t* stereo, std::size_t frames)>;
void SetSoundCaptureHook(SoundCaptureHook hook);
// The primary buffer's rate (22050 until a format is set).
DWORD SoundOutputRate();

// Calls that the device can be made to refuse, for the engine's failure paths.
enum class SoundCall {
    kCreateDevice,
    kPriorityLevel,
    kNormalLevel,
    kCreatePrimary,
    kSetFormat,
    kCreateSecondary,
    kLock,
    kUnlock,
    kPlay,
    kGetPosition,
    kCount,
};
// From the nth call of that kind from now (counted from 1), `times` calls fail; nth 0 lets
// every call of the kind succeed again.
void FailSoundCall(SoundCall call, unsigned nth, unsigned times = 0xFFFFFFFFu);
void ClearSoundFailures();
// Calls of that kind made since its last FailSoundCall or ClearSoundFailures.
unsigned SoundCallCount(SoundCall call);

// Every secondary buffer stops and is lost: Lock and Play give DSERR_BUFFERLOST until Restore.
void LoseSoundBuffers();

}  // namespace platform
