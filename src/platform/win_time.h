// winmm and kernel32 time: the millisecond clock, sleeping and the timer resolution. The
// engine may rely on: timeGetTime being monotonic and wrapping at 2^32; Sleep(n) letting at
// least n ms pass on that clock. Under the host's virtual clock (platform/host_seam.h) the
// clock only moves when Sleep is called, by exactly n, without sleeping.
#pragma once

#include "platform/win_types.h"

constexpr UINT TIMERR_NOERROR = 0;
constexpr UINT TIMERR_NOCANDO = 97;

DWORD timeGetTime();
void Sleep(DWORD milliseconds);
// Linux sleeps are already fine-grained: these only check that they are paired.
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
