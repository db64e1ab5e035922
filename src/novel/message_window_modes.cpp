// The message window's events and modes: running the story, waits, the typewriter, skip and
// auto modes, hiding, handing the screen to a system sub-script and the fade-in after a load.
#include "audio/sound_player.h"
#include "novel/avg_vcp_manager.h"
#include "novel/message_window.h"
#include "novel/message_window_config.h"
#include "platform/ms_crt.h"
#include "platform/win_time.h"
#include "render2d/mouse_cursor_task.h"
#include "script/script_tables.h"

namespace {

// Carries the window from one event to the next. An Enter method sets up a mode once: the state
// that selects the input row, the mode, the buttons and the counters in work_. The matching Mode
// method then runs once per frame and, when its condition is met, raises event_ for the next
// change. StoryMode runs script commands until they yield, after which the text is typed, waited
// on, or passed over by skip and auto mode. The countdown cell in work_ is shared by typing, timed
// waits, the auto wait and the fade-in, so each use must set it anew.
constexpr int kConstAutoWaitFrames = 51;
constexpr std::int32_t kAllButtons = -1;
// Buttons left usable while a line types: hide, skip and, outside auto mode, auto.
constexpr std::int32_t kTypingButtons = 7;
constexpr std::int32_t kTypingButtonsInAuto = 3;
// Counted down once per frame by SubScriptMode: 2 lets a frame pass, 1 sends the request to the
// parent, 0 restores the window.
constexpr std::int32_t kSubScriptHandOver = 3;
constexpr std::int32_t kFadeInFrames = 8;
constexpr std::int32_t kFadeInAlpha = 0xFF0000;
// One eighth of the full alpha: 0xFF0000 / 8 is 0x1FE000, so eight steps end exactly at 0. Change
// it together with kFadeInFrames.
constexpr std::int32_t kFadeInStep = -0x1FE000;
// Resume kinds of a loaded scene.
constexpr std::int32_t kResumeChoices = 1;
constexpr std::int32_t kResumeMap = 2;

}  // namespace

void MessageWindow::EnterStory() {
    color_layers_shown_ = 1;
    mode_ = kModeStory;
    state_ = kStateRunning;
    SetStatusVariable(0);
}

void MessageWindow::EnterWaitClick() {
    const std::int32_t mode = GetActivePlayMode();
    // Done before the mode is chosen. EnterSkip and EnterAuto close the buttons again, so they
    // have to run after this line.
    if (!(PermissionMask() & kKeepButtons)) UpdateButtons(kAllButtons);
    if (mode & kPlaySkip) {
        EnterSkip();
        return;
    }
    if (mode & kPlayAuto) {
        EnterAuto();
        return;
    }
    color_layers_shown_ = 1;
    SetResumeKind(0);
    state_ = kStateWaitClick;
    mode_ = kModeWaitClick;
    // Reached when no mode is active, which includes skip mode stopped by unread text. Clearing
    // the bits keeps such a mode from starting again by itself at the next read line.
    play_mode_ = 0;
    SetStatusVariable(1);
}

// Auto mode does not shorten a timed wait; only skip mode does. The length is whatever the story
// last stored in the countdown cell, so the story has to set it before this wait and after any
// typing.
void MessageWindow::EnterWaitFrames() {
    color_layers_shown_ = 1;
    const std::int32_t mode = GetActivePlayMode();
    if (!(PermissionMask() & kKeepButtons)) UpdateButtons(kAllButtons);
    if (mode & kPlaySkip) {
        EnterSkip();
        return;
    }
    state_ = kStateWaitFrames;
    SetResumeKind(0);
    mode_ = kModeWaitFrames;
    SetStatusVariable(0);
}

void MessageWindow::EnterHidden() {
    color_layers_shown_ = 1;
    state_ = kStateHidden;
    mode_ = kModeHidden;
    SetStatusVariable(0);
}

void MessageWindow::EnterAfterLoad() {
    color_layers_shown_ = 0;
    // Read before UpdateButtons(0) closes the buttons, since slot 0 holds the button mask and
    // would no longer have the loaded one. FadeInMode opens the buttons again from this copy.
    saved_button_mask_ = GetOutputVariable(0);
    UpdateButtons(0);
    work_[kWorkCountdown] = kFadeInFrames;
    work_[kWorkFadeAlpha] = kFadeInAlpha;
    work_[kWorkFadeStep] = kFadeInStep;
    mode_ = kModeFadeIn;
    AVGVCPManager& scene = CurrentAVGState();
    ShowMessage(scene.MessageCount() - 1);
    NotifyButtons(6, static_cast<std::int32_t>(scene.GetButtonOutBits()), 0, 0, 0);
    CompleteText();
    if (SoundPlayer* player = SoundPlayer::Instance()) {
        if (scene.IsBgmPlaying() == 1) {
            player->PlayBgm();
        } else {
            player->StopBgm();
        }
    }
    // Input stays off during the fade; the event raised at its end leads to a state that accepts
    // it.
    state_ = kStateNoInput;
    SetStatusVariable(0);
}

void MessageWindow::EnterSkip() {
    SetResumeKind(0);
    // The player may have been looking at an older backlog line, so the window returns to the
    // newest one before going on.
    ShowMessage(CurrentAVGState().MessageCount() - 1);
    color_layers_shown_ = 1;
    UpdateButtons(0);
    mode_ = kModeSkip;
    state_ = kStateSkipAuto;
    SetStatusVariable(0);
}

void MessageWindow::EnterAuto() {
    SetResumeKind(0);
    // Without a voice there is no playing time to wait for, so the fixed auto wait is used
    // instead.
    if (voice_playing_ == 0) {
        EnterAutoWait();
        return;
    }
    ShowMessage(CurrentAVGState().MessageCount() - 1);
    CompleteText();
    color_layers_shown_ = 1;
    UpdateButtons(0);
    mode_ = kModeAutoVoice;
    state_ = kStateSkipAuto;
    SetStatusVariable(0);
}

void MessageWindow::EnterAutoWait() {
    SetResumeKind(0);
    ShowMessage(CurrentAVGState().MessageCount() - 1);
    CompleteText();
    color_layers_shown_ = 1;
    UpdateButtons(0);
    work_[kWorkCountdown] = GetSystemConstant(kConstAutoWaitFrames);
    mode_ = kModeAutoWait;
    state_ = kStateSkipAuto;
    SetStatusVariable(0);
}

void MessageWindow::EnterSubScript() {
    color_layers_shown_ = 0;
    NotifyButtons(4, 0, 0, 0, 0);
    work_[kWorkSubScriptCountdown] = kSubScriptHandOver;
    mode_ = kModeSubScript;
    state_ = kStateNoInput;
    SetStatusVariable(0);
    // SubScriptMode gives this mask back to the buttons, because the sub-script may change them
    // while it has the screen.
    saved_button_mask_ = GetOutputVariable(0);
}

void MessageWindow::EnterTyping() {
    SetResumeKind(0);
    color_layers_shown_ = 1;
    UpdateButtons((GetActivePlayMode() & kPlayAuto) ? kTypingButtonsInAuto : kTypingButtons);
    mode_ = kModeTyping;
    typed_count_ = 0;
    typed_text_.clear();
    // A count of 1 makes the first TypeNextChar show a character at once; the text speed applies
    // from the second on.
    work_[kWorkCountdown] = 1;
    state_ = kStateTyping;
    SetStatusVariable(0);
    // A line finished early by a click that went straight on with the story leaves the flag set.
    // Without this reset the new line would count as finished before its first character.
    typing_finished_ = 0;
}

void MessageWindow::StoryMode() {
    ActOnStopCode(RunCommands());
}

void MessageWindow::WaitClickMode() {
    SetCursorShape(0);
    waiting_ = 1;
}

// A wait that starts at 0 frames or fewer would never count down to 0: it ends now.
void MessageWindow::WaitFramesMode() {
    SetCursorShape(0);
    if (--work_[kWorkCountdown] <= 0) event_ = kEventStory;
}

void MessageWindow::FadeInMode() {
    // The step comes before the drawing: the first frame shows alpha 223 (0xDF2000 >> 16) and the
    // eighth shows 0.
    work_[kWorkFadeAlpha] += work_[kWorkFadeStep];
    DrawColorLayer(0, 0, 0, 0, work_[kWorkFadeAlpha] >> 16);
    if (--work_[kWorkCountdown] > 0) return;
    DrawColorLayer(0, 0, 0, 0, 0);
    UpdateButtons(saved_button_mask_);
    switch (work_[kWorkResumeKind]) {
        case kResumeChoices:
            event_ = kEventChoices;
            break;
        case kResumeMap:
            event_ = kEventMap;
            break;
        default:
            // A saved kind the window does not know resumes the text.
            CompleteText();
            event_ = kEventWaitClick;
            break;
    }
}

// Goes back to the story in its first frame, so skip mode spends about a frame on a line rather
// than waiting.
void MessageWindow::SkipMode() {
    SetCursorShape(0);
    event_ = kEventStory;
}

void MessageWindow::AutoVoiceMode() {
    SetCursorShape(0);
    if (auto_interrupted_ == 1) {
        event_ = kEventStory;
        // timeGetTime counts milliseconds, so voice_length_ is in milliseconds too. After the
        // voice the auto wait still follows, whereas an interruption goes directly to the story.
        auto_interrupted_ = 0;
    } else if (timeGetTime() - voice_start_ >= voice_length_) {
        event_ = kEventAutoWait;
    }
}

// A configured wait of 0 frames or fewer ends in its first frame.
void MessageWindow::AutoWaitMode() {
    SetCursorShape(0);
    --work_[kWorkCountdown];
    if (auto_interrupted_ == 1) {
        event_ = kEventStory;
        auto_interrupted_ = 0;
    } else if (work_[kWorkCountdown] <= 0) {
        event_ = kEventStory;
    }
}

void MessageWindow::SubScriptMode() {
    // Starting from 3, the first call gives 2 and does nothing, the second gives 1 and sends the
    // script name, and the third gives 0 and falls through to the restoring part.
    const std::int32_t left = --work_[kWorkSubScriptCountdown];
    if (left == 1) {
        // The parent pauses this window while the sub-script runs; a parent that runs nothing
        // leaves it active, and the next frame restores it.
        if (Task* parent = Parent()) {
            parent->SendMessage(kMsgRunSubScript, sub_script_name_.c_str(), 1);
        }
        return;
    }
    if (left > 0) return;
    color_layers_shown_ = 1;
    // Balances the PushState of Suspend. state_ is set afterwards because EnterSubScript had
    // turned input off.
    PopState();
    state_ = saved_state_;
    NotifyButtons(5, 0, 0, 0, 0);
    UpdateButtons(saved_button_mask_);
}

void MessageWindow::TypeNextChar() {
    if (typing_finished_ == 1) {
        event_ = kEventWaitClick;
        typing_finished_ = 0;
        return;
    }
    if (--work_[kWorkCountdown] > 0) return;
    const auto length = static_cast<std::int32_t>(full_text_.size());
    // Reading past the end yields a zero byte, so an empty line or a lead byte at the very end
    // needs no separate test.
    auto byte_at = [&](std::int32_t i) {
        return i < length ? full_text_[static_cast<std::size_t>(i)] : '\0';
    };
    const char c = byte_at(typed_count_);
    if (c != '\0') typed_text_ += c;
    ++typed_count_;
    // In a double-byte code page a character may take two bytes. Both are added in one step, so
    // half a character is never drawn.
    if (msvcrt::_ismbblead(static_cast<unsigned char>(c))) {
        const char trail = byte_at(typed_count_);
        if (trail != '\0') typed_text_ += trail;
        ++typed_count_;
    }
    // Starts from the current count because GetTextSpeed leaves it unwritten when the result is 0.
    std::int32_t delay = work_[kWorkCountdown];
    // A speed reached mid-line that means "at once" finishes the line now.
    if (GetTextSpeed(GetActivePlayMode(), &delay) == 0) {
        typed_text_ = full_text_;
        typed_count_ = length;
    } else {
        work_[kWorkCountdown] = delay;
    }
    // Not an equality test: an empty line has length 0 but a count of 1 after this step, and a
    // cut-off double-byte character also overshoots.
    if (typed_count_ >= length) event_ = kEventWaitClick;
    DrawTypedText();
}
