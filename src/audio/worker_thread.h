// A thread with a stop request: Start runs Body on a new thread, RequestStop clears the running
// flag and sets the auto-reset stop event that Body waits on between steps, Stop requests and
// joins. Body must return soon after the running flag drops.
#pragma once

#include <atomic>

#include "frame/critical_section.h"
#include "frame/event.h"
#include "platform/win_types.h"

class WorkerThread {
  public:
    WorkerThread() = default;
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    virtual void Body() {}
    // 0 started, -1 the thread could not be created. Ends a run still going first.
    virtual int Start();
    // 0 joined or no thread, 1 the wait failed, 2 called on the thread itself.
    virtual int Stop();
    virtual void RequestStop();
    // 1 when the stop event was set within ms milliseconds, else 0.
    virtual int Wait(DWORD ms);
    virtual int InBody() { return in_body_; }
    virtual int IsRunning() { return running_; }

  private:
    static unsigned Entry(void* object);

    CriticalSection lock_;
    Event stop_event_;
    HANDLE thread_ = nullptr;
    DWORD thread_id_ = kNoThread;
    // Read by the thread without the lock.
    std::atomic<int> in_body_{0};
    std::atomic<int> running_{0};

    static constexpr DWORD kNoThread = 0xFFFFFFFFu;
};
