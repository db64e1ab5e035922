/*
 * Maps locking to a Win32 critical section and adds the bookkeeping of owner and depth.
 */
#include "frame/critical_section.h"

CriticalSection::CriticalSection() {
    InitializeCriticalSection(&section_);
}

CriticalSection::~CriticalSection() {
    DeleteCriticalSection(&section_);
}

int32_t CriticalSection::Lock() {
    EnterCriticalSection(&section_);
    owner_ = GetCurrentThreadId();
    return ++count_;
}

void CriticalSection::Unlock() {
    // Must come before the leave: after it another thread may already be writing both fields.
    if (--count_ == 0) owner_ = kNoOwner;
    LeaveCriticalSection(&section_);
}

int CriticalSection::IsOwner() {
    return owner_ == GetCurrentThreadId() ? 1 : 0;
}
