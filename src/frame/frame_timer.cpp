#include "frame/frame_timer.h"

#include "platform/win_time.h"

FrameTimer::FrameTimer() {
    SetFps(60);
}

void FrameTimer::SetFps(uint32_t fps) {
    target_ = timeGetTime();
    fps_ = fps;
    if (fps != 0) {
        carry_ = 0;
        step_ = 65536000u / fps;
    }
}

void FrameTimer::WaitFrame() {
    uint32_t now = timeGetTime();
    if (fps_ == 0) return;
    carry_ = (carry_ & 0xFFFF) + step_;
    uint32_t ms = carry_ >> 16;
    uint32_t elapsed = now - target_;  // wraps with the clock
    if (elapsed < ms) {
        Sleep(ms - elapsed);
        target_ += ms;
    } else if (elapsed - ms < kStallMs) {
        target_ += ms;  // late: the next frames run unslept until the schedule is met
    } else {
        target_ = now;  // a stall: drop the lost time instead of racing to catch up
    }
}
