// Holds the one instance of a class, created on first use under the holder's recursive lock
// (tested again inside a nested lock, so two first users get one object) and deleted under the
// lock when the holder is destroyed at exit.
#pragma once

#include <new>

#include "frame/critical_section.h"
#include "frame/scoped_lock.h"

template <typename T>
class SingletonHolder {
  public:
    SingletonHolder() = default;
    virtual ~SingletonHolder() { Release(); }
    SingletonHolder(const SingletonHolder&) = delete;
    SingletonHolder& operator=(const SingletonHolder&) = delete;

    virtual void Release() {
        ScopedLock guard(&lock_);
        delete instance_;
        instance_ = nullptr;
    }

    // Null only when the allocation failed; the next call tries again.
    T* Get() {
        ScopedLock outer(&lock_);
        if (!instance_) {
            ScopedLock inner(&lock_);
            if (!instance_) instance_ = new (std::nothrow) T();
        }
        return instance_;
    }

  private:
    T* instance_ = nullptr;
    CriticalSection lock_;
};
