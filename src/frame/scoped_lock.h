// Takes a lock for a scope and releases exactly as often as it took it, also when the scope
// unlocked and locked it again in between.
#pragma once

#include <cstdint>

#include "frame/critical_section.h"

class ScopedLock {
  public:
    explicit ScopedLock(Lockable* lock);
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    void Lock();
    // Does nothing when this guard holds the lock no more.
    void Unlock();

  private:
    Lockable* lock_;
    int32_t count_ = 0;
};
