// The recursive lock every lock of the program is built on. It records its owner thread and
// nesting depth so that a thread can ask whether it holds the lock.
#pragma once

#include <cstdint>

#include "platform/win_sync.h"

class Lockable {
  public:
    // The new nesting depth.
    virtual int32_t Lock() = 0;
    virtual void Unlock() = 0;
    virtual int IsOwner() = 0;
    virtual ~Lockable() = default;
};

class CriticalSection : public Lockable {
  public:
    CriticalSection();
    ~CriticalSection() override;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    int32_t Lock() override;
    void Unlock() override;
    int IsOwner() override;

    int32_t Count() const { return count_; }

  private:
    static constexpr DWORD kNoOwner = 0xFFFFFFFFu;

    CRITICAL_SECTION section_;
    DWORD owner_ = kNoOwner;  // changed only while the lock is held
    int32_t count_ = 0;
};
