// Threads over std::thread. The object keeps the thread's exit code; a wait joins it, and
// closing the handle of a running thread lets it run on detached, as on Windows.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/kernel/kernel_object.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"

namespace {

class ThreadObject : public platform::KernelObject {
  public:
    ~ThreadObject() override {
        if (thread_.joinable()) thread_.detach();
    }

    void Start(ThreadStartRoutine start, void* argument, std::shared_ptr<ThreadObject> self) {
        // The thread holds its own object so that an early CloseHandle cannot free it.
        thread_ = std::thread([start, argument, self] {
            unsigned code = start(argument);
            std::lock_guard<std::mutex> guard(self->lock_);
            self->exit_code_ = code;
            self->done_ = true;
            self->finished_.notify_all();
        });
    }

    DWORD Wait(DWORD milliseconds) override {
        std::unique_lock<std::mutex> guard(lock_);
        auto done = [this] { return done_; };
        if (milliseconds == INFINITE) {
            finished_.wait(guard, done);
        } else if (!finished_.wait_for(guard, std::chrono::milliseconds(milliseconds), done)) {
            return WAIT_TIMEOUT;
        }
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
        return WAIT_OBJECT_0;
    }

    DWORD ExitCode() {
        std::lock_guard<std::mutex> guard(lock_);
        return done_ ? exit_code_ : STILL_ACTIVE;
    }

    unsigned Id() const {
        return static_cast<unsigned>(std::hash<std::thread::id>()(thread_.get_id()));
    }

  private:
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable finished_;
    bool done_ = false;
    DWORD exit_code_ = 0;
};

}  // namespace

uintptr_t _beginthreadex(void*, unsigned, ThreadStartRoutine start, void* argument, unsigned,
                         unsigned* thread_id) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto thread = std::make_shared<ThreadObject>();
    HANDLE handle = platform::RegisterHandle(thread);
    thread->Start(start, argument, thread);
    if (thread_id) *thread_id = thread->Id();
    return reinterpret_cast<uintptr_t>(handle);
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exit_code) {
    auto thread = platform::LookupHandleAs<ThreadObject>(handle);
    if (!thread || !exit_code) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exit_code = thread->ExitCode();
    return TRUE;
}
