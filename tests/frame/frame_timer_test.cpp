#include "frame/frame_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/host_seam.h"
#include "platform/win_time.h"

namespace {

class FrameTimerTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::host::UseVirtualClock(1000); }
    void TearDown() override { platform::host::UseRealClock(); }

    // Frames that take `work` ms each; answers how long each frame's wait slept.
    std::vector<DWORD> Run(FrameTimer& timer, int frames, DWORD work = 0) {
        std::vector<DWORD> sleeps;
        for (int i = 0; i < frames; ++i) {
            Sleep(work);
            DWORD before = timeGetTime();
            timer.WaitFrame();
            sleeps.push_back(timeGetTime() - before);
        }
        return sleeps;
    }
};

TEST_F(FrameTimerTest, SixtyFramesTake999MsInStepsOf16And17) {
    FrameTimer timer;
    timer.SetFps(60);
    DWORD start = timeGetTime();
    std::vector<DWORD> sleeps = Run(timer, 60);
    for (DWORD ms : sleeps) EXPECT_TRUE(ms == 16 || ms == 17) << ms;
    EXPECT_EQ(timeGetTime() - start, 999u);
    EXPECT_EQ((std::vector<DWORD>(sleeps.begin(), sleeps.begin() + 9)),
              (std::vector<DWORD>{16, 17, 16, 17, 17, 16, 17, 17, 16}));
    // Any further 60 frames span 1000 ms, give or take the carried fraction.
    DWORD second = timeGetTime();
    Run(timer, 60);
    EXPECT_NEAR(static_cast<double>(timeGetTime() - second), 1000.0, 1.0);
}

TEST_F(FrameTimerTest, LateFramesCatchUpWithoutSleeping) {
    FrameTimer timer;
    timer.SetFps(60);
    Sleep(100);  // the first frame ends 100 ms late
    std::vector<DWORD> sleeps = Run(timer, 8);
    // 100 ms of lateness: the next five frames (about 83 ms) run unslept.
    EXPECT_EQ((std::vector<DWORD>(sleeps.begin(), sleeps.begin() + 6)),
              (std::vector<DWORD>{0, 0, 0, 0, 0, 0}));
    EXPECT_GT(sleeps[6], 0u);
}

TEST_F(FrameTimerTest, AStallOfAQuarterSecondRestartsTheSchedule) {
    for (DWORD late : {249u, 250u}) {
        FrameTimer timer;
        timer.SetFps(60);
        Sleep(16 + late);
        timer.WaitFrame();
        if (late >= 250) {
            EXPECT_EQ(timer.Target(), timeGetTime()) << late;
            EXPECT_EQ(Run(timer, 1)[0], 17u) << late;  // sleeps a whole frame again
        } else {
            EXPECT_LT(timer.Target(), timeGetTime()) << late;
            EXPECT_EQ(Run(timer, 1)[0], 0u) << late;
        }
    }
}

TEST_F(FrameTimerTest, ZeroFpsDoesNotPaceAndAClockBeforeTheTargetCountsAsLate) {
    FrameTimer timer;
    timer.SetFps(0);
    EXPECT_EQ(Run(timer, 3), (std::vector<DWORD>{0, 0, 0}));
    platform::host::UseVirtualClock(5000);
    FrameTimer wrapped;
    wrapped.SetFps(60);
    platform::host::UseVirtualClock(4000);  // before the target: a huge elapsed time
    wrapped.WaitFrame();
    EXPECT_EQ(wrapped.Target(), 4000u);
}

}  // namespace
