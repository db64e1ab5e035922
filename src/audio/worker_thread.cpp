/*
 * Creates, signals and joins one thread for each run. Start keeps the lock until the new thread's
 * id is stored, so a Stop made on that thread can recognise itself. Stop takes the handle out
 * under the lock before it waits, which leaves one caller to close it.
 */
#include "audio/worker_thread.h"

#include "frame/scoped_lock.h"
#include "platform/win_handle.h"
#include "platform/win_sync.h"

WorkerThread::~WorkerThread() {
    Stop();
}

unsigned WorkerThread::Entry(void* object) {
    auto* self = static_cast<WorkerThread*>(object);
    if (self) {
        self->in_body_ = 1;
        self->Body();
        self->in_body_ = 0;
    }
    return 0;
}

int WorkerThread::Start() {
    ScopedLock guard(&lock_);
    // Stop clears running_, so the flag can go up only after this call.
    Stop();
    running_ = 1;
    unsigned id = 0;
    const uintptr_t handle = _beginthreadex(nullptr, 0, Entry, this, 0, &id);
    if (handle == 0) return -1;
    thread_ = reinterpret_cast<HANDLE>(handle);
    thread_id_ = id;
    return 0;
}

int WorkerThread::Stop() {
    ScopedLock guard(&lock_);
    RequestStop();
    if (thread_id_ == kNoThread) return 0;
    // A thread waiting for itself would never wake; the handle stays stored for a Stop from
    // another thread.
    if (thread_id_ == GetCurrentThreadId()) return 2;
    HANDLE thread = thread_;
    thread_ = nullptr;
    thread_id_ = kNoThread;
    guard.Unlock();
    const DWORD waited = WaitForSingleObject(thread, INFINITE);
    guard.Lock();
    if (waited == WAIT_FAILED) return 1;
    CloseHandle(thread);
    return 0;
}

void WorkerThread::RequestStop() {
    ScopedLock guard(&lock_);
    running_ = 0;
    stop_event_.Set();
}

int WorkerThread::Wait(DWORD ms) {
    return stop_event_.Wait(ms) == 0 ? 1 : 0;
}
