/*
 * Builds the message window's script buttons and moves them between a home and an out position. A
 * message from the window is checked and turned into an event; the event handler starts a slide
 * and picks a mode; the mode handler then steps the slide until its countdown ends. slide_state_
 * decides which slide commands are accepted, and the work_ slots carry the countdown and target
 * from one step to the next. Controls are disabled while a slide runs and are enabled only on
 * arrival at the out position.
 */
#include "novel/window_button.h"

#include <cstring>
#include <new>

#include "controls/script_control.h"
#include "novel/avg_vcp_manager.h"
#include "novel/message_window.h"
#include "novel/message_window_config.h"

namespace {

// Both sizes are the byte lengths of the integer arrays copied in the handlers: five integers for
// a notice, six for a command. Change them together with those arrays.
constexpr std::uint16_t kNoticeSize = 20;
constexpr std::uint16_t kCommandSize = 24;
constexpr std::int32_t kAllButtons = -1;
constexpr std::int32_t kAllGroups = -1;

// Whole pixels to 16.16 fixed point, so 3 becomes 196608. The shift is done unsigned because v may
// be negative; only -32768 to 32767 fits.
std::int32_t FixedOf(std::int32_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 16);
}

}  // namespace

WindowButton::WindowButton(Task* window) : ScriptTask(window) {
    SetMessageHandler(kMsgWindowCommand, &WindowButton::OnWindowNotifyEntry);
    SetMessageHandler(kMsgWindowButtonCommand, &WindowButton::OnWindowCommandEntry);
    SetEventHandler(kEventSlideOut, &WindowButton::SlideOutEntry);
    SetEventHandler(kEventSlideBack, &WindowButton::SlideBackEntry);
    SetModeHandler(kModeSlideOut, &WindowButton::SlideOutStepEntry);
    SetModeHandler(kModeSlideBack, &WindowButton::SlideBackStepEntry);
    SetEvent(kEventRun);
    // Stays 0 until an after-load notice, so an ordinary slide out does not run the script
    // commands.
    work_[kWorkRunOnce] = 0;
}

void WindowButton::SetRect(std::int32_t out_x, std::int32_t out_y, std::int32_t home_x,
                           std::int32_t home_y) {
    // The scene files the positions under index_, so the index has to be set before this is
    // called.
    CurrentAVGState().SetButtonRect(index_, out_x, out_y, home_x, home_y);
    out_x_ = out_x;
    out_y_ = out_y;
    home_x_ = home_x;
    home_y_ = home_y;
    SetPos(home_x, home_y);
    slide_state_ = kAtHome;
}

void WindowButton::PushControlStates() {
    BroadcastObjectCommand(kAllGroups, ScriptControl::kPushState, 0, 0, 0, 0);
}

void WindowButton::PopControlStates() {
    BroadcastObjectCommand(kAllGroups, ScriptControl::kPopState, 0, 0, 0, 0);
}

void WindowButton::SendWindowCommand(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                     std::int32_t e) {
    const std::int32_t data[5] = {a, b, c, d, e};
    // A button without a parent drops the command silently.
    if (Task* window = Parent()) window->SendMessage(kMsgWindowCommand, data, sizeof data);
}

void WindowButton::StartRunning() {
    mode_ = kModeRun;
}

void WindowButton::StartWaitControls() {
    mode_ = kModeWaitControls;
}

int WindowButton::OnWindowNotify(const void* data, std::uint16_t size) {
    // A notice of the wrong length is ignored, which keeps the fixed-size copy below within the
    // sender's data.
    if (size != kNoticeSize || !data) return 0;
    std::int32_t notice[5];
    std::memcpy(notice, data, sizeof notice);
    switch (notice[0]) {
        case kNoticeHide:
            PushControlStates();
            break;
        case kNoticeRestore:
            PopControlStates();
            break;
        case kNoticeAfterLoad:
            // The value is a mask with one bit per button that was out. With 6, a button whose bit
            // is 4 slides out again; with 3 it stays home and runs its script with its controls
            // put away.
            if (static_cast<std::uint32_t>(notice[1]) & enable_bit_) {
                // The slide modes take the place of the run mode, so the first slide step has to
                // run the commands once itself.
                work_[kWorkRunOnce] = 1;
                SetEvent(kEventSlideOut);
            } else {
                SetEvent(kEventRun);
                PushControlStates();
            }
            break;
        default:
            break;
    }
    return 0;
}

int WindowButton::OnWindowCommand(const void* data, std::uint16_t size) {
    if (size != kCommandSize || !data) return 0;
    std::int32_t command[6];
    std::memcpy(command, data, sizeof command);
    // The command goes to every button; each one drops those addressed to another index.
    if (command[0] != kAllButtons && command[0] != index_) return 0;
    const std::int32_t a = command[2], b = command[3];
    switch (command[1]) {
        case kCommandSlideOut:
            // Only kAtHome has bit 0 set and only kOut has bit 1, so a command that arrives in
            // mid-slide, when the state is 0, is dropped.
            if (slide_state_ & 1) SetEvent(kEventSlideOut);
            break;
        case kCommandSlideBack:
            if (slide_state_ & 2) SetEvent(kEventSlideBack);
            break;
        case kCommandRestart:
            Restart(nullptr, 0);
            break;
        case kCommandGroup:
            // Here a is the control group and b the switch; any b other than 1 hides and disables
            // the group.
            if (b == 1) {
                BroadcastObjectCommand(a, ScriptControl::kShow, 0, 0, 0, 0);
                BroadcastObjectCommand(a, ScriptControl::kEnable, 0, 0, 0, 0);
            } else {
                BroadcastObjectCommand(a, ScriptControl::kHide, 0, 0, 0, 0);
                BroadcastObjectCommand(a, ScriptControl::kDisable, 0, 0, 0, 0);
            }
            break;
        case kCommandSetRect:
            SetRect(a, b, command[4], command[5]);
            break;
        default:
            break;
    }
    return 0;
}

void WindowButton::StartSlide(std::int32_t from_x, std::int32_t from_y, std::int32_t to_x,
                              std::int32_t to_y, int out, std::uint8_t mode) {
    slide_state_ = kSliding;
    PopControlStates();
    // Must follow the restore above, which brings back saved enabled flags; otherwise controls
    // could be clicked while moving.
    BroadcastObjectCommand(kAllGroups, ScriptControl::kDisable, 0, 0, 0, 0);
    // The scene learns the new end as the slide starts, not when it arrives.
    CurrentAVGState().SetButtonOutBit(enable_bit_, out);
    SetPos(from_x, from_y);
    work_[kWorkTargetX] = FixedOf(to_x);
    work_[kWorkTargetY] = FixedOf(to_y);
    work_[kWorkCountdown] = kSlideFrames;
    // Pixels per frame in 16.16: 100 pixels over 8 frames give 819200, or 12.5. The product is
    // 64-bit because distances over 32767 would overflow 32 bits.
    vx_ = static_cast<std::int32_t>((std::int64_t{to_x} - from_x) * 65536 / kSlideFrames);
    vy_ = static_cast<std::int32_t>((std::int64_t{to_y} - from_y) * 65536 / kSlideFrames);
    mode_ = mode;
}

bool WindowButton::StepSlide() {
    // Starting from 8, seven calls return false and the eighth lands exactly on the target and
    // stops the motion.
    if (--work_[kWorkCountdown] != 0) return false;
    vx_ = 0;
    vy_ = 0;
    x_ = work_[kWorkTargetX];
    y_ = work_[kWorkTargetY];
    SetEvent(kEventWaitControls);
    return true;
}

void WindowButton::SlideOut() {
    StartSlide(home_x_, home_y_, out_x_, out_y_, 1, kModeSlideOut);
}

void WindowButton::SlideBack() {
    StartSlide(out_x_, out_y_, home_x_, home_y_, 0, kModeSlideBack);
}

void WindowButton::SlideOutStep() {
    // Moving comes before the countdown because StepSlide clears the speed and sets the final
    // position on the last frame.
    Move(0);
    if (work_[kWorkRunOnce] > 0) {
        work_[kWorkRunOnce] = 0;
        RunCommands();
    }
    if (!StepSlide()) return;
    BroadcastObjectCommand(kAllGroups, ScriptControl::kEnable, 0, 0, 0, 0);
    slide_state_ = kOut;
}

void WindowButton::SlideBackStep() {
    Move(0);
    if (!StepSlide()) return;
    // Saves the control states and turns them off for the stay at home; the next slide out
    // restores them.
    PushControlStates();
    slide_state_ = kAtHome;
}

void MessageWindow::CreateButtons() {
    const std::vector<WindowButtonRegistration>& registrations = WindowButtonList();
    const AVGVCPManager& scene = CurrentAVGState();
    for (std::size_t i = 0; i < registrations.size(); ++i) {
        const WindowButtonRegistration& r = registrations[i];
        const auto index = static_cast<std::int32_t>(i);
        // The scene keeps 16 buttons' positions; later ones keep those they were registered with.
        std::int32_t out_x = r.out_x, out_y = r.out_y, home_x = r.home_x, home_y = r.home_y;
        scene.GetButtonRect(index, out_x, out_y, home_x, home_y);
        CreateButton(index, r.script, static_cast<std::uint32_t>(r.enable_bit), out_x, out_y,
                     home_x, home_y);
    }
}

void MessageWindow::CreateButton(std::int32_t index, const std::string& script,
                                 std::uint32_t enable_bit, std::int32_t out_x, std::int32_t out_y,
                                 std::int32_t home_x, std::int32_t home_y) {
    auto* button = new (std::nothrow) WindowButton(this);
    if (!button) return;
    // A script that does not load costs only its own button; later buttons keep the index of their
    // registration.
    if (button->LoadScript(script) != 1) {
        delete button;
        return;
    }
    button->AttachToOwner();
    // The index must precede SetRect, which writes the positions to the scene under it.
    button->SetIndex(index);
    button->SetRect(out_x, out_y, home_x, home_y);
    button->SetEnableBit(enable_bit);
}
