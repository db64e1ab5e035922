// The frame pacer: holds the main loop to a number of frames per second on the millisecond
// clock, carrying the fraction of a millisecond so that 60 frames take exactly 1000 ms, and
// restarting the schedule after a stall of a quarter second or more.
#pragma once

#include <cstdint>

class FrameTimer {
  public:
    FrameTimer();
    virtual ~FrameTimer() = default;

    // Restarts the schedule from now; 0 turns pacing off.
    void SetFps(uint32_t fps);
    // After each frame: sleeps until the next one is due.
    void WaitFrame();

    uint32_t Fps() const { return fps_; }
    uint32_t Target() const { return target_; }

  private:
    static constexpr uint32_t kStallMs = 250;

    uint32_t fps_ = 0;
    uint32_t step_ = 0;   // frame length in 1/65536 ms
    uint32_t carry_ = 0;  // only the fraction survives from frame to frame
    uint32_t target_ = 0;
};
