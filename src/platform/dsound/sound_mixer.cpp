/*
 * Keeps the list of registered buffers and turns them into clamped 16-bit stereo. Mix works in
 * chunks of at most 256 frames and takes the mutex afresh for each, so other threads can change
 * the list or a buffer between chunks. Unregister and LoseAll call Notify once they have let go of
 * the mutex, which makes a waiting Mix test its condition again.
 */
#include "platform/dsound/sound_mixer.h"

#include <algorithm>
#include <chrono>

#include "platform/dsound/sound_buffer.h"

namespace platform::dsound {

namespace {

// A writer that has not kept up for this long is taken for gone: its buffer plays on unwaited.
constexpr auto kWriterPatience = std::chrono::seconds(2);

}  // namespace

Mixer& Mixer::Instance() {
    // Never destroyed: buffers may still be released by other static objects at exit.
    static Mixer* mixer = new Mixer();
    return *mixer;
}

void Mixer::Register(SoundBuffer* buffer) {
    std::lock_guard<std::mutex> guard(mutex_);
    buffers_.push_back(buffer);
}

void Mixer::Unregister(SoundBuffer* buffer) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        std::erase(buffers_, buffer);
    }
    Notify();
}

void Mixer::LoseAll() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (SoundBuffer* buffer : buffers_) buffer->Lose();
    }
    Notify();
}

void Mixer::SetRate(DWORD rate) {
    std::lock_guard<std::mutex> guard(mutex_);
    rate_ = rate;
}

// With no buffers registered this is true, so an empty mixer does not wait.
bool Mixer::WritersAhead(std::size_t frames) const {
    return std::all_of(buffers_.begin(), buffers_.end(), [&](const SoundBuffer* buffer) {
        return buffer->FramesBeforeWriterWait(rate_) >= frames;
    });
}

void Mixer::ForgetStalledWriters(std::size_t frames) {
    for (SoundBuffer* buffer : buffers_) {
        if (buffer->FramesBeforeWriterWait(rate_) < frames) buffer->ForgetWriter();
    }
}

void Mixer::Mix(std::int16_t* out, std::size_t frames, bool wait_for_writers) {
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t n = std::min(kChunk, frames - done);
        std::unique_lock<std::mutex> lock(mutex_);
        // The wait gives up the mutex while it sleeps; otherwise no writer could make the progress
        // it waits for.
        if (wait_for_writers &&
            !changed_.wait_for(lock, kWriterPatience, [&] { return WritersAhead(n); })) {
            ForgetStalledWriters(n);
        }
        std::fill(accumulator_, accumulator_ + 2 * n, 0);
        for (SoundBuffer* buffer : buffers_) buffer->MixInto(accumulator_, n, rate_);
        for (std::size_t i = 0; i < 2 * n; ++i) {
            // Clamping keeps loud sums from wrapping: 30000 + 10000 is stored as 32767.
            out[2 * done + i] =
                static_cast<std::int16_t>(std::clamp<std::int32_t>(accumulator_[i], -32768, 32767));
        }
        done += n;
    }
}

}  // namespace platform::dsound
