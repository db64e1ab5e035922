// The auto-reset event the sound refill threads wait on. A wait answers 0 when signalled, 1 on
// time-out and 2 on failure; a wait of 0 ms has no time-out at all.
#pragma once

#include "platform/win_types.h"

class Waitable {
  public:
    virtual BOOL Set() = 0;
    virtual BOOL Reset() = 0;
    virtual int Wait(DWORD milliseconds) = 0;
    virtual ~Waitable() = default;
};

class Event : public Waitable {
  public:
    Event();
    ~Event() override;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    BOOL Set() override;
    BOOL Reset() override;
    int Wait(DWORD milliseconds) override;

  private:
    HANDLE handle_;
};
