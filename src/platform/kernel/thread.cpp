// Threads over std::thread. The thread and its handle share the exit state, so closing the
// handle of a running thread lets it run on detached, as on Windows; a wait joins it.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/kernel_object.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"

namespace {

// Runs a start routine on a std::thread and keeps its id, result and done flag in a block owned
// jointly by the thread and its handle object. The new thread publishes its id, runs the routine,
// then stores the result and wakes the waiters. Waits and queries read the block under its lock.
struct ThreadState {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    DWORD exit_code = 0;
    DWORD id = 0;  // set by the thread as it starts
};

class ThreadObject : public platform::KernelObject {
  public:
    ThreadObject(ThreadStartRoutine start, void* argument)
        : state_(std::make_shared<ThreadState>()) {
        // The lambda copies the shared pointer instead of capturing this, because the handle
        // object may be deleted while the routine still runs.
        thread_ = std::thread([start, argument, state = state_] {
            {
                std::lock_guard<std::mutex> guard(state->lock);
                state->id = GetCurrentThreadId();
                // Wakes Id, which shares this condition variable; a Wait woken here finds done
                // still false and sleeps on.
                state->finished.notify_all();
            }
            // Runs without the lock, so timed waits and ExitCode can answer while the routine
            // works.
            unsigned code = start(argument);
            std::lock_guard<std::mutex> guard(state->lock);
            state->exit_code = code;
            state->done = true;
            state->finished.notify_all();
        });
    }

    ~ThreadObject() override {
        // Destroying a std::thread that is still joinable would terminate the process. After a
        // successful wait has joined it, nothing is left to detach.
        if (thread_.joinable()) thread_.detach();
    }

    DWORD Wait(DWORD milliseconds) override {
        std::unique_lock<std::mutex> guard(state_->lock);
        auto done = [this] { return state_->done; };
        if (milliseconds == INFINITE) {
            state_->finished.wait(guard, done);
        } else if (!state_->finished.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                              done)) {
            return WAIT_TIMEOUT;
        }
        guard.unlock();
        // Several threads may wait on one handle: the first joins, and the others then find the
        // thread no longer joinable.
        std::lock_guard<std::mutex> join_guard(join_lock_);
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
        return WAIT_OBJECT_0;
    }

    DWORD ExitCode() {
        std::lock_guard<std::mutex> guard(state_->lock);
        // A routine that itself returns STILL_ACTIVE cannot be told from one still running.
        return state_->done ? state_->exit_code : STILL_ACTIVE;
    }

    // The id GetCurrentThreadId gives inside the thread; waits the moment until it started.
    unsigned Id() {
        std::unique_lock<std::mutex> guard(state_->lock);
        // Zero marks a thread that has not started, as the kernel gives no thread the id 0.
        state_->finished.wait(guard, [this] { return state_->id != 0; });
        return state_->id;
    }

  private:
    std::shared_ptr<ThreadState> state_;
    std::mutex join_lock_;
    std::thread thread_;
};

}  // namespace

uintptr_t _beginthreadex(void*, unsigned, ThreadStartRoutine start, void* argument, unsigned,
                         unsigned* thread_id) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto* thread = new ThreadObject(start, argument);
    // Only a caller that asks for the id waits for the thread to start.
    if (thread_id) *thread_id = thread->Id();
    return reinterpret_cast<uintptr_t>(thread->AsHandle());
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exit_code) {
    auto* thread = platform::HandleAs<ThreadObject>(handle);
    if (!thread || !exit_code) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exit_code = thread->ExitCode();
    return TRUE;
}
