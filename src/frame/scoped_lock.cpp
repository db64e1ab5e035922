/*
 * Pairs each acquisition with a count, so the destructor releases what is still outstanding; the
 * lock must outlive the guard.
 */
#include "frame/scoped_lock.h"

ScopedLock::ScopedLock(Lockable* lock) : lock_(lock) {
    Lock();
}

ScopedLock::~ScopedLock() {
    for (; count_ > 0; --count_) lock_->Unlock();
}

void ScopedLock::Lock() {
    lock_->Lock();
    ++count_;
}

void ScopedLock::Unlock() {
    if (count_ <= 0) return;
    --count_;
    lock_->Unlock();
}
