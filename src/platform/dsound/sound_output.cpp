/*
 * Chooses what drives the mixer and passes each mixed stretch to the capture hook. StartOutput
 * tries manual, host frames, the SDL card and the clock thread in that order; StopOutput undoes
 * the choice, and SetOutputRate carries a running drive over to a new rate. output_lock guards the
 * choice and the frame counts. The SDL callback and the clock thread mix without taking it, so
 * StopOutput can wait for them to end while holding it.
 */
#include "platform/dsound/sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/dsound/sound_mixer.h"
#include "platform/dsound8_hooks.h"
#include "platform/host_seam.h"

namespace platform::dsound {

namespace {

// The drive now running; `requested` only steers the next StartOutput.
enum class Active { kNone, kManual, kFrames, kCard, kClock };

constexpr int kFramesPerSecond = 60;
constexpr DWORD kDefaultRate = 22050;
constexpr std::size_t kScratchFrames = 4096;

std::mutex output_lock;  // the drive's state below, on the threads that start, stop and step it
SoundDrive requested = SoundDrive::kAuto;
Active active = Active::kNone;
// Shared by the frame and manual drives, which both hold output_lock while mixing. The clock
// thread does not hold it and so has a buffer of its own.
std::int16_t scratch[kScratchFrames * 2];

// Frame drive: output frames mixed since the frame `frame_base` began.
int frame_hook = 0;
std::uint64_t frame_base = 0;
std::uint64_t frames_mixed = 0;

SDL_AudioDeviceID card = 0;

std::thread clock_thread;
std::atomic<bool> clock_running{false};

// Apart from output_lock because the card and clock threads emit without that one.
std::mutex hook_lock;
SoundCaptureHook capture;

// The lock is held during the call, so SetSoundCaptureHook returns only when no call of the old
// hook is running. The hook must not call SetSoundCaptureHook itself.
void Emit(const std::int16_t* stereo, std::size_t frames) {
    std::lock_guard<std::mutex> guard(hook_lock);
    if (capture) capture(stereo, frames);
}

// The hook gets pieces no longer than the buffer: 10000 frames through 4096 arrive as 4096, 4096
// and 1808.
void MixAndEmit(std::int16_t* buffer, std::size_t buffer_frames, std::size_t frames, bool wait) {
    while (frames > 0) {
        const std::size_t n = std::min(frames, buffer_frames);
        Mixer::Instance().Mix(buffer, n, wait);
        Emit(buffer, n);
        frames -= n;
    }
}

// Counts from frame_base instead of adding up per-frame amounts, so rounding does not build up: at
// 22050 Hz frame 1 gives 367 and frame 2 gives 735, not 734.
std::uint64_t FrameTarget(std::uint64_t frame) {
    return (frame - frame_base) * Mixer::Instance().Rate() / kFramesPerSecond;
}

void MixToFrame(std::uint64_t frame) {
    std::lock_guard<std::mutex> guard(output_lock);
    if (active != Active::kFrames || frame < frame_base) return;
    const std::uint64_t target = FrameTarget(frame);
    // Also keeps the unsigned subtraction below from wrapping.
    if (target <= frames_mixed) return;
    MixAndEmit(scratch, kScratchFrames, target - frames_mixed, true);
    frames_mixed = target;
}

void CardCallback(void*, Uint8* stream, int length) {
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    // One stereo frame is two 16-bit samples, 4 bytes.
    const auto frames = static_cast<std::size_t>(length) / 4;
    // Not waiting keeps a slow writer from holding up SDL's audio thread.
    Mixer::Instance().Mix(out, frames, false);
    Emit(out, frames);
}

bool OpenCard(DWORD rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = CardCallback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card wants.
    card = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (card == 0) {
        // Balances the successful init above, as CloseCard does for an open card.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused; the callback starts only after this.
    SDL_PauseAudioDevice(card, 0);
    return true;
}

void CloseCard() {
    SDL_CloseAudioDevice(card);
    card = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Without a card the buffers still play at the real clock's pace, into nothing.
void RunClock() {
    static std::int16_t buffer[kScratchFrames * 2];
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t mixed = 0;
    while (clock_running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // Measured from the start, so a late wake-up is made good: 25 ms at 22050 Hz owes 551
        // frames in total.
        const std::uint64_t target =
            static_cast<std::uint64_t>(elapsed.count()) * Mixer::Instance().Rate() / 1000;
        if (target > mixed) MixAndEmit(buffer, kScratchFrames, target - mixed, false);
        mixed = target;
    }
}

void StartClock() {
    clock_running = true;
    clock_thread = std::thread(RunClock);
}

void StopClock() {
    // Must come before the join, or the thread's loop would not end.
    clock_running = false;
    if (clock_thread.joinable()) clock_thread.join();
}

}  // namespace

void StartOutput() {
    std::lock_guard<std::mutex> guard(output_lock);
    // A rate set for an earlier device does not carry over to this one.
    Mixer::Instance().SetRate(kDefaultRate);
    if (requested == SoundDrive::kManual) {
        active = Active::kManual;
    } else if (host::IsVirtualClock()) {
        active = Active::kFrames;
        frame_base = host::FrameCount();
        frames_mixed = 0;
        frame_hook = host::AddFrameHook(MixToFrame);
    } else if (OpenCard(Mixer::Instance().Rate())) {
        active = Active::kCard;
    } else {
        active = Active::kClock;
        StartClock();
    }
}

void StopOutput() {
    std::unique_lock<std::mutex> guard(output_lock);
    switch (active) {
        case Active::kFrames: {
            // The start of the next frame is the end of the current one: with frame_base 0 at
            // 22050 Hz, stopping in frame 59 brings the total to 22050.
            const std::uint64_t target = FrameTarget(host::FrameCount() + 1);
            if (target > frames_mixed) {
                MixAndEmit(scratch, kScratchFrames, target - frames_mixed, true);
            }
            host::RemoveFrameHook(frame_hook);
            break;
        }
        case Active::kCard:
            CloseCard();
            break;
        case Active::kClock:
            StopClock();
            break;
        case Active::kManual:
        case Active::kNone:
            break;
    }
    active = Active::kNone;
}

void SetOutputRate(DWORD rate) {
    std::lock_guard<std::mutex> guard(output_lock);
    if (rate == Mixer::Instance().Rate()) return;
    if (active == Active::kCard) {
        // Closed before the rate changes, so the callback does not mix at the new rate for a
        // device opened at the old one.
        CloseCard();
        Mixer::Instance().SetRate(rate);
        if (!OpenCard(rate)) {
            active = Active::kClock;
            StartClock();
        }
        return;
    }
    Mixer::Instance().SetRate(rate);
    // The old count was made at the old rate, so counting starts again from the current frame.
    if (active == Active::kFrames) {
        frame_base = host::FrameCount();
        frames_mixed = 0;
    }
}

}  // namespace platform::dsound

namespace platform {

void SetSoundDrive(SoundDrive drive) {
    std::lock_guard<std::mutex> guard(dsound::output_lock);
    dsound::requested = drive;
}

bool MixSoundOutput(std::size_t frames) {
    std::lock_guard<std::mutex> guard(dsound::output_lock);
    if (dsound::active != dsound::Active::kManual) return false;
    dsound::MixAndEmit(dsound::scratch, dsound::kScratchFrames, frames, true);
    return true;
}

void SetSoundCaptureHook(SoundCaptureHook hook) {
    std::lock_guard<std::mutex> guard(dsound::hook_lock);
    dsound::capture = std::move(hook);
}

DWORD SoundOutputRate() {
    return dsound::Mixer::Instance().Rate();
}

void LoseSoundBuffers() {
    dsound::Mixer::Instance().LoseAll();
}

}  // namespace platform
