// Events: a flag under a mutex with a condition variable for the waiters.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/kernel_object.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"

namespace {

// Setting an event stores the flag and wakes waiters; a wait returns once the flag is set and, for
// an auto-reset event, clears it again. Set, Reset and Wait take the same mutex, and the exported
// functions reach them through a checked handle lookup.
class EventObject : public platform::KernelObject {
  public:
    EventObject(bool manual_reset, bool signalled)
        : manual_reset_(manual_reset), signalled_(signalled) {}

    void Set() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            signalled_ = true;
        }
        // A manual-reset event stays set, so every waiter may pass; an auto-reset one lets a
        // single waiter through, so one wake-up is enough.
        if (manual_reset_) {
            changed_.notify_all();
        } else {
            changed_.notify_one();
        }
    }

    void Reset() {
        std::lock_guard<std::mutex> guard(lock_);
        signalled_ = false;
    }

    DWORD Wait(DWORD milliseconds) override {
        std::unique_lock<std::mutex> guard(lock_);
        auto ready = [this] { return signalled_; };
        // The flag is tested before sleeping, so an event already set passes at once, and 0
        // milliseconds just polls it.
        if (milliseconds == INFINITE) {
            changed_.wait(guard, ready);
        } else if (!changed_.wait_for(guard, std::chrono::milliseconds(milliseconds), ready)) {
            return WAIT_TIMEOUT;
        }
        // Cleared under the same lock hold that saw it set, so one signal releases one waiter. Two
        // Set calls before a wait count as one.
        if (!manual_reset_) signalled_ = false;
        return WAIT_OBJECT_0;
    }

  private:
    const bool manual_reset_;
    bool signalled_;
    std::mutex lock_;
    std::condition_variable changed_;
};

EventObject* FindEvent(HANDLE handle) {
    // Null for a closed handle and also for an open handle of another kind, such as a thread.
    auto* event = platform::HandleAs<EventObject>(handle);
    if (!event) SetLastError(ERROR_INVALID_HANDLE);
    return event;
}

}  // namespace

HANDLE CreateEventA(SECURITY_ATTRIBUTES*, BOOL manual_reset, BOOL initial_state, LPCSTR) {
    return (new EventObject(manual_reset != FALSE, initial_state != FALSE))->AsHandle();
}

BOOL SetEvent(HANDLE handle) {
    EventObject* event = FindEvent(handle);
    if (!event) return FALSE;
    event->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    EventObject* event = FindEvent(handle);
    if (!event) return FALSE;
    event->Reset();
    return TRUE;
}
