/*
 * Counts calls by kind and makes a chosen run of them fail, with one mutex guarding both the
 * counts and the settings.
 */
#include "platform/dsound/sound_failures.h"

#include <mutex>

namespace platform::dsound {

namespace {

struct Failure {
    unsigned calls = 0;
    unsigned first = 0;  // 0: never
    unsigned times = 0;
};

std::mutex failures_lock;
Failure failures[static_cast<int>(SoundCall::kCount)];

}  // namespace

bool ShouldFail(SoundCall call) {
    std::lock_guard<std::mutex> guard(failures_lock);
    Failure& failure = failures[static_cast<int>(call)];
    ++failure.calls;
    // With first 3 and times 2, calls 3 and 4 fail and call 5 passes. Subtracting instead of
    // adding keeps a very large times from overflowing.
    return failure.first != 0 && failure.calls >= failure.first &&
           failure.calls - failure.first < failure.times;
}

}  // namespace platform::dsound

namespace platform {

void FailSoundCall(SoundCall call, unsigned nth, unsigned times) {
    if (call >= SoundCall::kCount) return;
    std::lock_guard<std::mutex> guard(dsound::failures_lock);
    // The count restarts, so nth is measured from this call on; nth 0 turns failing off.
    dsound::failures[static_cast<int>(call)] = {0, nth, times};
}

void ClearSoundFailures() {
    std::lock_guard<std::mutex> guard(dsound::failures_lock);
    for (auto& failure : dsound::failures) failure = {};
}

unsigned SoundCallCount(SoundCall call) {
    if (call >= SoundCall::kCount) return 0;
    std::lock_guard<std::mutex> guard(dsound::failures_lock);
    return dsound::failures[static_cast<int>(call)].calls;
}

}  // namespace platform
