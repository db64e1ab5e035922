// Critical sections over std::recursive_mutex; thread ids from the kernel.
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

#include "platform/win_sync.h"

// The section's lock pointer owns a heap mutex from InitializeCriticalSection until
// DeleteCriticalSection, so entering and leaving are valid only between those two calls. A thread
// that enters twice must also leave twice.
void InitializeCriticalSection(CRITICAL_SECTION* section) {
    section->lock = new std::recursive_mutex;
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
    static_cast<std::recursive_mutex*>(section->lock)->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    static_cast<std::recursive_mutex*>(section->lock)->unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
    delete static_cast<std::recursive_mutex*>(section->lock);
    section->lock = nullptr;
}

DWORD GetCurrentThreadId() {
    // The system call runs once per thread; later calls return the stored id.
    thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}
