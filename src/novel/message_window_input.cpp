// The message window's input: mouse, keys and window commands reduced to one input code per
// frame, the table of states against input codes, and the actions it chooses.
#include <cstring>

#include "audio/sound_player.h"
#include "frame/input_snapshot.h"
#include "novel/avg_vcp_manager.h"
#include "novel/message_window.h"
#include "novel/message_window_config.h"
#include "save/system_data.h"
#include "save/system_flags.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"

namespace {

// Turns what the player does in one frame into an action on the message window. PollInput and
// OnWindowCommand both write a single input code to pending_input_, so a later writer replaces an
// earlier one. MessageWindowActionTable gives an action number for a state and an input code, and
// DoAction calls the member function that kActions holds under that number. The actions do little
// themselves: they set play_mode_, raise event_ or shift the backlog, while the modes and story
// commands carry on from there. IsMessageSkippable, IsSkipping, GetActivePlayMode and GetTextSpeed
// answer how fast the text may go.
constexpr int kConstSkipUnreadAlias = 47;
constexpr unsigned kLeftClick = 1u << 0;
constexpr unsigned kRightClick = 1u << 1;
constexpr std::uint16_t kWindowCommandSize = 20;
constexpr int kHiddenInputs = 6;

}  // namespace

// Each cell is an index into kActions, and -1 is dropped by DoAction. The six columns from
// kInputHide on must keep the order hide, skip, auto, backlog previous, backlog next, replay
// voice, because window command 0 reaches them as kInputHide plus its argument. A click while a
// line types gives 14, ActFinishTyping, whereas the same click on a waiting line gives 0,
// ActContinue.
const std::int8_t MessageWindowActionTable[8][MessageWindow::kInputCount] = {
    {28, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},  // running
    {0, 1, 8, -1, 0, 2, 3, 4, 5, 6, 7, 9},             // waiting for a click
    {28, -1, 24, -1, -1, -1, -1, -1, -1, -1, -1, -1},  // waiting frames
    {26, 1, -1, -1, -1, 2, -1, -1, 5, 6, 7, 9},        // choice menu
    {27, 1, -1, -1, -1, 2, -1, -1, 5, 6, 7, 9},        // map selection
    {10, 11, 13, -1, -1, 12, -1, -1, -1, -1, -1, -1},  // skip or auto between lines
    {14, 15, 22, 14, 14, 16, 17, 18, 19, 20, 21, 23},  // typing
    {25, -1, -1, -1, 25, 25, -1, -1, -1, -1, -1, -1},  // hidden
};

// The position is the action number used in the table, so an entry inserted in the middle shifts
// the meaning of the cells above it. ActContinue stands at both 0 and 8 for that reason: the
// numbers after 8 stay in place.
const MessageWindow::Action MessageWindow::kActions[kActionCount] = {
    &MessageWindow::ActContinue,
    &MessageWindow::ActRightClickScript,
    &MessageWindow::ActHide,
    &MessageWindow::ActSkipMode,
    &MessageWindow::ActAutoMode,
    &MessageWindow::ActBacklogPrevious,
    &MessageWindow::ActBacklogNext,
    &MessageWindow::ActReplayVoice,
    &MessageWindow::ActContinue,
    &MessageWindow::ActSubScript,
    &MessageWindow::ActStopAuto,
    &MessageWindow::ActStopAutoRightClickScript,
    &MessageWindow::ActStopAutoHide,
    &MessageWindow::ActStopAutoContinue,
    &MessageWindow::ActFinishTyping,
    &MessageWindow::ActFinishRightClickScript,
    &MessageWindow::ActFinishHide,
    &MessageWindow::ActFinishSkipMode,
    &MessageWindow::ActFinishAutoMode,
    &MessageWindow::ActFinishBacklogPrevious,
    &MessageWindow::ActFinishBacklogNext,
    &MessageWindow::ActFinishReplayVoice,
    &MessageWindow::ActFinishContinue,
    &MessageWindow::ActFinishSubScript,
    &MessageWindow::ActSkipPastWait,
    &MessageWindow::ActRestore,
    &MessageWindow::ActChooseChoice,
    &MessageWindow::ActChooseDestination,
    &MessageWindow::ActModeOff,
};

// The player's setting to skip unread text is tested first and so outranks the scene's forbid bit.
// After that bit 0 of the skip-forbid value blocks skipping, and otherwise the read flag of the
// current passage decides. A setting that does not resolve counts as off.
int IsMessageSkippable() {
    const std::int32_t* skip_unread =
        GetAliasedVariable(GetSystemConstant(kConstSkipUnreadAlias), 0);
    if (skip_unread && *skip_unread == 1) return 1;
    AVGVCPManager& scene = CurrentAVGState();
    if (scene.GetSkipForbid() & 1) return 0;
    return IsReaded(scene.GetReadFlagIndex());
}

int IsSkipping() {
    return IsMessageSkippable() == 1 && (GetKeysHeld() & kSkipKeyMask) != 0 ? 1 : 0;
}

// The order of the tests is the priority when several inputs come in one frame: with Ctrl held on
// skippable text, Return is not seen. A left click without hover_, or a right click the scene does
// not allow, falls through to the later tests. If nothing matches, pending_input_ is left alone,
// so a code set by a window command is kept.
void MessageWindow::PollInput() {
    const unsigned clicks = GetMouseClicks();
    if (hover_ == 1 && (clicks & kLeftClick)) {
        pending_input_ = kInputClick;
    } else if ((clicks & kRightClick) && CurrentAVGState().IsRightClickAllowed() == 1) {
        pending_input_ = kInputRightClick;
    } else if (IsKeyPressed(kKeySpace)) {
        pending_input_ = kInputHide;
    } else if (IsSkipping()) {
        pending_input_ = kInputSkipKey;
    } else if (IsKeyPressed(kKeyReturn) || IsKeyPressed(kKeyNumpadEnter)) {
        pending_input_ = kInputReturn;
    } else if (GetKeysHeld() & kWholeTextKeyMask) {
        pending_input_ = kInputWholeText;
    }
}

// The command is five 32-bit integers, 20 bytes, of which the first selects the case and the
// second is its argument. Another size is ignored, and the result is 0 either way. The copy into a
// local array avoids reading integers through a pointer of unknown alignment.
int MessageWindow::OnWindowCommand(const void* data, std::uint16_t size) {
    if (size != kWindowCommandSize || !data) return 0;
    std::int32_t command[5];
    std::memcpy(command, data, sizeof command);
    const std::int32_t argument = command[1];
    switch (command[0]) {
        case 0:
            if (argument >= 0 && argument < kHiddenInputs) pending_input_ = kInputHide + argument;
            break;
        case 1: {
            const std::vector<std::string>& labels = JumpLabelList();
            // The name and the input code are set together only for a registered label, so an
            // index past the list cannot start a sub-script with a stale name.
            if (argument >= 0 && static_cast<std::size_t>(argument) < labels.size()) {
                sub_script_name_ = labels[static_cast<std::size_t>(argument)];
                pending_input_ = kInputSubScript;
            }
            break;
        }
        case 2:
            characters_visible_ = argument == 1 ? 1 : 0;
            break;
        case 3:
            CurrentAVGState().SetSkipForbid(argument);
            break;
        default:
            break;
    }
    return 0;
}

void MessageWindow::DoAction(int action) {
    if (action < 0 || action >= kActionCount || !kActions[action]) return;
    // Taken out of the table first: the bounds check of the sanitizer build misreads a call
    // through a table element of member pointers as an index into the table.
    const Action act = kActions[action];
    (this->*act)();
}

std::int32_t MessageWindow::PermissionMask() {
    return CurrentAVGState().Settings().permission_mask;
}

// Masks a copy: play_mode_ keeps its bits even when the scene or unread text holds them back at
// the moment. EnterWaitClick is where a mode held back this way is finally cleared.
std::int32_t MessageWindow::GetActivePlayMode() const {
    std::int32_t mode = play_mode_ & PermissionMask();
    if (IsMessageSkippable() == 0) mode &= ~kPlaySkip;
    return mode;
}

// Returns 1 with the frames per character in delay, or 0 when the line is to appear whole. In the
// second case delay is not written, so callers must look at the result first. A missing setting
// uses entry 0 of the speed list.
int MessageWindow::GetTextSpeed(std::int32_t mode_bits, std::int32_t* delay) const {
    if ((mode_bits & kPlaySkip) || IsSkipping() || (GetKeysHeld() & kWholeTextKeyMask)) return 0;
    const std::int32_t* index =
        GetConfigInt((mode_bits & kPlayAuto) ? "AutoMsgSpeed" : "MsgSpeed", 0);
    const std::int32_t frames = GetTextSpeedValue(index ? *index : 0);
    // A negative speed would never count down: the line is shown whole.
    if (frames <= 0) return 0;
    *delay = frames;
    return 1;
}

void MessageWindow::CompleteText() {
    typed_text_ = full_text_;
    DrawTypedText();
}

// Clearing play_mode_ alone would not end a wait already under way. AutoVoiceMode and AutoWaitMode
// look at auto_interrupted_ and go on with the story in their next frame.
void MessageWindow::StopAuto() {
    play_mode_ = 0;
    auto_interrupted_ = 1;
}

void MessageWindow::Hide() {
    // Taken before the event is handled, since EnterHidden overwrites state_; ActRestore puts this
    // value back. Button notice 4 here is paired with notice 5 there.
    saved_state_ = state_;
    PushState();
    event_ = kEventHidden;
    NotifyButtons(4, 0, 0, 0, 0);
}

void MessageWindow::Suspend() {
    // Same saving as in Hide, but SubScriptMode is what pops the state again once the sub-script
    // has had its turn.
    saved_state_ = state_;
    PushState();
    event_ = kEventSubScript;
}

void MessageWindow::RunRightClickScript() {
    sub_script_name_ = TopString(CurrentAVGState().GetRightClickScript());
    Suspend();
}

void MessageWindow::Finish() {
    play_mode_ = 0;
    CompleteText();
    // typed_count_ still points into the middle of the line. The flag makes the next TypeNextChar
    // raise the click wait instead of appending the remaining characters to text that is already
    // whole.
    typing_finished_ = 1;
}

void MessageWindow::ActContinue() {
    event_ = kEventStory;
}

void MessageWindow::ActRightClickScript() {
    RunRightClickScript();
}

void MessageWindow::ActHide() {
    Hide();
}

void MessageWindow::ActSkipMode() {
    play_mode_ = kPlaySkip;
    // A leftover interruption would make the auto modes end at once if auto mode is chosen later.
    auto_interrupted_ = 0;
    event_ = kEventSkip;
}

void MessageWindow::ActAutoMode() {
    play_mode_ = kPlayAuto;
    auto_interrupted_ = 0;
    event_ = kEventAuto;
}

void MessageWindow::ActBacklogPrevious() {
    // Entry 0 is the oldest message, so there is nothing before it. The voice is stopped as well,
    // because it belongs to the line just left.
    if (shown_entry_ <= 0) return;
    ShowMessage(shown_entry_ - 1);
    DrawFullText();
    AVGVCPManager& scene = CurrentAVGState();
    UpdateButtons(static_cast<std::int32_t>(scene.GetOpenButtonMask() & scene.GetButtonMask()));
    if (SoundPlayer* player = SoundPlayer::Instance()) player->StopVoice();
}

void MessageWindow::ActBacklogNext() {
    AVGVCPManager& scene = CurrentAVGState();
    const std::int32_t last = scene.MessageCount() - 1;
    if (shown_entry_ >= last) return;
    ShowMessage(shown_entry_ + 1);
    // ShowMessage has moved shown_entry_ by now. With five messages, going from entry 3 to 4
    // reaches the newest line, which is drawn through typed_text_ as in normal reading; older
    // lines use DrawFullText.
    if (shown_entry_ == last) {
        CompleteText();
    } else {
        DrawFullText();
    }
    UpdateButtons(static_cast<std::int32_t>(scene.GetOpenButtonMask() & scene.GetButtonMask()));
    if (SoundPlayer* player = SoundPlayer::Instance()) player->StopVoice();
}

void MessageWindow::ActReplayVoice() {
    ReplayVoice();
}

void MessageWindow::ActSubScript() {
    Suspend();
}

void MessageWindow::ActStopAuto() {
    StopAuto();
}

void MessageWindow::ActStopAutoRightClickScript() {
    StopAuto();
    ActRightClickScript();
}

void MessageWindow::ActStopAutoHide() {
    StopAuto();
    ActHide();
}

void MessageWindow::ActStopAutoContinue() {
    StopAuto();
    event_ = kEventStory;
}

void MessageWindow::ActFinishTyping() {
    Finish();
}

void MessageWindow::ActFinishRightClickScript() {
    Finish();
    ActRightClickScript();
}

void MessageWindow::ActFinishHide() {
    Finish();
    ActHide();
}

void MessageWindow::ActFinishSkipMode() {
    // CompleteText is enough here, as ActSkipMode raises its own event and the window does not
    // return to TypeNextChar for this line.
    CompleteText();
    ActSkipMode();
}

void MessageWindow::ActFinishAutoMode() {
    CompleteText();
    ActAutoMode();
}

void MessageWindow::ActFinishBacklogPrevious() {
    Finish();
    ActBacklogPrevious();
}

void MessageWindow::ActFinishBacklogNext() {
    Finish();
    ActBacklogNext();
}

void MessageWindow::ActFinishReplayVoice() {
    Finish();
    ActReplayVoice();
}

void MessageWindow::ActFinishContinue() {
    Finish();
    event_ = kEventStory;
}

void MessageWindow::ActFinishSubScript() {
    Finish();
    ActSubScript();
}

void MessageWindow::ActSkipPastWait() {
    // A timed wait is cut short only if the scene permits skip mode; otherwise the input has no
    // effect and the countdown goes on.
    if (PermissionMask() & kPlaySkip) event_ = kEventStory;
}

void MessageWindow::ActRestore() {
    PopState();
    NotifyButtons(5, 0, 0, 0, 0);
    // The hidden state replaced state_, so without this line input would still be looked up in the
    // hidden row of the table.
    state_ = saved_state_;
}

void MessageWindow::ActModeOff() {
    play_mode_ = 0;
}
