// A window button: a script task of its own under the message window, running one registered
// script with the system command set. Its script builds controls; a click on one sends a window
// command to the window (message 10). The window drives it back with message 10 (hide and
// restore all its controls, slide out again after a load) and message 13 (slide out and back,
// restart, show and enable a control group, new positions). A slide takes eight frames between
// the home and the out position kept in the scene state.
#pragma once

#include <cstdint>

#include "task/script_task.h"

class WindowButton : public ScriptTask {
  public:
    static constexpr std::int32_t kSlideFrames = 8;
    enum SlideState : std::int32_t { kSliding = 0, kAtHome = 1, kOut = 2 };
    enum : std::uint8_t { kEventSlideOut = 10, kEventSlideBack = 11 };
    enum : std::uint8_t { kModeSlideOut = 9, kModeSlideBack = 10 };
    // Message 10 from the window: {what, value, three more}.
    enum Notice : std::int32_t { kNoticeHide = 4, kNoticeRestore = 5, kNoticeAfterLoad = 6 };
    // Message 13 from the window: {button index or -1, type, a, b, c, d}.
    enum CommandType : std::int32_t {
        kCommandSlideOut = 0,
        kCommandSlideBack = 1,
        kCommandRestart = 2,
        kCommandGroup = 3,
        kCommandSetRect = 4,
    };

    // Starts at home with its script running.
    explicit WindowButton(Task* window);

    void SetIndex(std::int32_t index) { index_ = index; }
    void SetEnableBit(std::uint32_t bit) { enable_bit_ = bit; }
    // Stores the positions in the current scene state; the button goes home.
    void SetRect(std::int32_t out_x, std::int32_t out_y, std::int32_t home_x, std::int32_t home_y);
    // Control command 5 (save visible and enabled, both off) or 6 (restore) to all controls.
    void PushControlStates();
    void PopControlStates();

    // Message 10 with five integers to the window.
    void SendWindowCommand(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                           std::int32_t e) override;
    // Event 2 runs the script each frame and event 3 idles; both leave the controls alone.
    void StartRunning() override;
    void StartWaitControls() override;
    void WaitControlsMode() override {}
    virtual int OnWindowNotify(const void* data, std::uint16_t size);
    virtual int OnWindowCommand(const void* data, std::uint16_t size);
    virtual void SlideOut();
    virtual void SlideBack();
    virtual void SlideOutStep();
    virtual void SlideBackStep();

    std::int32_t Index() const { return index_; }
    std::int32_t Slide() const { return slide_state_; }
    std::uint32_t EnableBit() const { return enable_bit_; }

  private:
    // Free integers of the task, behind those of the script task's waits and fades.
    enum : int { kWorkCountdown = 8, kWorkTargetX = 9, kWorkTargetY = 10, kWorkRunOnce = 11 };

    int OnWindowNotifyEntry(const void* data, std::uint16_t size) {
        return OnWindowNotify(data, size);
    }
    int OnWindowCommandEntry(const void* data, std::uint16_t size) {
        return OnWindowCommand(data, size);
    }
    void SlideOutEntry() { SlideOut(); }
    void SlideBackEntry() { SlideBack(); }
    void SlideOutStepEntry() { SlideOutStep(); }
    void SlideBackStepEntry() { SlideBackStep(); }

    // From one end to the other: the out bit, the motion and the mode.
    void StartSlide(std::int32_t from_x, std::int32_t from_y, std::int32_t to_x, std::int32_t to_y,
                    int out, std::uint8_t mode);
    // Counts the slide down; true when it has just arrived.
    bool StepSlide();

    std::int32_t index_ = 0;
    std::int32_t slide_state_ = kAtHome;
    std::uint32_t enable_bit_ = 0;
    std::int32_t out_x_ = 0, out_y_ = 0, home_x_ = 0, home_y_ = 0;
};
