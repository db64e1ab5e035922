// The millisecond clock: the monotonic system clock, or the host's virtual clock, which only
// Sleep moves. Both are truncated to 32 bits, so they wrap as timeGetTime does.
#include <time.h>

#include <atomic>
#include <cerrno>

#include "platform/host_seam.h"
#include "platform/win_time.h"

namespace {

std::atomic<bool> virtual_clock{false};
std::atomic<DWORD> virtual_now{0};
std::atomic<int> period_depth{0};

}  // namespace

namespace platform::host {

void UseVirtualClock(DWORD start) {
    virtual_now = start;
    virtual_clock = true;
}

void UseRealClock() {
    virtual_clock = false;
}

bool IsVirtualClock() {
    return virtual_clock;
}

}  // namespace platform::host

DWORD timeGetTime() {
    if (virtual_clock) return virtual_now;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    auto ms = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
              static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
    return static_cast<DWORD>(ms);
}

void Sleep(DWORD milliseconds) {
    if (virtual_clock) {
        virtual_now += milliseconds;
        return;
    }
    timespec rest{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

UINT timeBeginPeriod(UINT period) {
    if (period == 0) return TIMERR_NOCANDO;
    ++period_depth;
    return TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT period) {
    if (period == 0 || period_depth <= 0) return TIMERR_NOCANDO;
    --period_depth;
    return TIMERR_NOERROR;
}
