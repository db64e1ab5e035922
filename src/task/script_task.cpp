// The script task's events, modes, messages and drawing; the system commands are in
// system_commands.cpp.
#include "task/script_task.h"

#include <cstring>
#include <new>

#include "audio/sound_player.h"
#include "frame/input_snapshot.h"
#include "novel/choice_frame.h"
#include "novel/line_breaker.h"
#include "novel/message_window.h"
#include "novel/message_window_config.h"
#include "render2d/mouse_cursor_task.h"
#include "save/save_context.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"

namespace {

// Mouse-click bits of the input snapshot.
constexpr unsigned kLeftClick = 1u << 0;
constexpr unsigned kRightClick = 1u << 1;

// Message 15 data: {group, code, address, three values}.
constexpr std::uint16_t kControlEventSize = 24;
// Two 32-bit words, {kind, flags}, as EndScript sends them.
constexpr std::uint16_t kReturnInfoSize = 8;

// Alpha moved one step, kept inside 0 to full; a clamp stops the fade where it is.
void StepAlpha(std::int32_t& alpha, std::int32_t& step) {
    // Summed in 64 bits, so a large step cannot overflow before the range checks. At alpha
    // 0xFE0000 a step of 0x020000 gives 0x1000000, which is clamped to 0xFF0000 and ends the
    // movement.
    const std::int64_t next = static_cast<std::int64_t>(alpha) + step;
    if (next < 0) {
        alpha = 0;
        step = 0;
    } else if (next > ScriptTask::kFullAlpha) {
        alpha = ScriptTask::kFullAlpha;
        step = 0;
    } else {
        alpha = static_cast<std::int32_t>(next);
    }
}

}  // namespace

// Counts every script task from constructor to destructor, with or without loaded code.
int ScriptTask::live_ = 0;

ScriptTask::ScriptTask(Task* owner) : Task(owner) {
    ++live_;
    SetMessageHandler(kMsgRunSubScript, &ScriptTask::OnRunScriptEntry);
    SetMessageHandler(kMsgChildScriptEnded, &ScriptTask::OnChildEndedEntry);
    SetMessageHandler(kMsgApplyLoadedGame, &ScriptTask::OnLoadRequestEntry);
    SetMessageHandler(kMsgRestartScript, &ScriptTask::RestartEntry);
    SetMessageHandler(kMsgControlEvent, &ScriptTask::OnControlEventEntry);
    SetEventHandler(kEventRun, &ScriptTask::StartRunningEntry);
    SetEventHandler(kEventWaitControls, &ScriptTask::StartWaitControlsEntry);
    SetEventHandler(kEventIdle, &ScriptTask::EnterIdleEntry);
    SetEventHandler(kEventOverlayFade, &ScriptTask::StartOverlayFadeEntry);
    SetEventHandler(kEventColorFade, &ScriptTask::StartColorFadeEntry);
    SetEventHandler(kEventResumeLoaded, &ScriptTask::ResumeLoadedGameEntry);
    SetEventHandler(kEventWaitClick, &ScriptTask::StartWaitClickEntry);
    SetEventHandler(kEventWaitFrames, &ScriptTask::StartWaitFramesEntry);
    SetModeHandler(kModeRun, &ScriptTask::RunScriptModeEntry);
    SetModeHandler(kModeWaitControls, &ScriptTask::WaitControlsModeEntry);
    SetModeHandler(kModeIdle, &ScriptTask::IdleModeEntry);
    SetModeHandler(kModeOverlayFade, &ScriptTask::OverlayFadeModeEntry);
    SetModeHandler(kModeColorFade, &ScriptTask::ColorFadeModeEntry);
    SetModeHandler(kModeWaitClick, &ScriptTask::WaitClickModeEntry);
    SetModeHandler(kModeWaitFrames, &ScriptTask::WaitFramesModeEntry);
    // The first event goes through StartRunning, which sends the objects their command before the
    // run mode begins.
    event_ = kEventRun;
}

ScriptTask::~ScriptTask() {
    machine_.Unload();
    --live_;
}

int ScriptTask::LoadScript(const std::string& name) {
    return machine_.Load(name);
}

// Tells the parent how this script was called, so that OnChildScriptEnded can undo or resume. The
// data lies on this stack frame and is gone after the call; a receiver has to copy what it keeps.
void ScriptTask::EndScript() {
    Kill();
    Hide();
    if (Task* parent = Parent()) {
        const std::int32_t info[2] = {return_kind_, return_flags_};
        parent->SendMessage(kMsgChildScriptEnded, info, sizeof info);
    }
}

// Flag bit 0 pauses the descendants and bit 1 hides them. Both broadcasts come before the child
// exists, so the new script is not paused or hidden itself. The flags travel with the child and
// come back in its end message.
void ScriptTask::CallScript(const std::string& name, std::int32_t kind, std::int32_t flags) {
    if (flags & 1) BroadcastToDescendants(kMsgPause);
    if (flags & 2) BroadcastToDescendants(kMsgHide);
    auto* child = new (std::nothrow) ScriptTask(this);
    if (!child) return;
    child->AttachToOwner();
    child->Activate();
    child->SetReturnInfo(kind, flags);
    child->nesting_ = nesting_ + 1;
    // The child is already in live_ here, so the 256th task still loads and the 257th does not. A
    // child over a limit is left without code; RunScriptMode then ends it, and the parent gets the
    // usual end message.
    if (child->nesting_ <= kMaxScriptNesting && live_ <= kMaxScriptTasks) child->LoadScript(name);
}

void ScriptTask::OpenMessageWindow(const std::string& name, std::int32_t flags, std::int32_t mask) {
    if (!system_) return;
    auto* window = new (std::nothrow) MessageWindow(this);
    if (!window) return;
    window->AttachToOwner();
    window->Begin(flags, mask);
    if (ScriptFrame* frame = CurrentNovelFiles().PushFrame()) frame->Open(name);
}

void ScriptTask::BroadcastObjectCommand(std::int32_t group, std::int32_t command, std::int32_t a,
                                        std::int32_t b, std::int32_t c, std::int32_t d) {
    const std::int32_t data[6] = {group, command, a, b, c, d};
    BroadcastToDescendants(kMsgControlCommand, data, sizeof data);
}

void ScriptTask::SendWindowCommand(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                   std::int32_t e) {
    const std::int32_t data[5] = {a, b, c, d, e};
    SendToMessageWindow(kMsgWindowCommand, data, sizeof data);
}

void ScriptTask::ApplySystemSettings() {
    SetCursorShape(0);
    SetChoiceFrame(0, GetSystemConstant(33), GetSystemConstant(34));
    SetChoiceFrame(1, GetSystemConstant(35), GetSystemConstant(36));
    if (LineBreaker* breaker = GetLineBreaker())
        breaker->SetWidth(GetSystemConstant(28), GetSystemConstant(29));
    if (SoundPlayer* player = SoundPlayer::Instance()) {
        player->SetVolumeScales(GetSystemConstant(48), GetSystemConstant(49),
                                GetSystemConstant(50));
    }
    // Constant 52 is a string number in this script's own table; a number outside the table gives
    // an empty extension.
    SetVoiceExtension(machine_.GetString(GetSystemConstant(52)));
}

void ScriptTask::ActOnStopCode(std::int32_t code) {
    switch (code) {
        case kStopEnd:
            EndScript();
            break;
        case kStopCloseWindowsAndEnd:
            RequestCloseMessageWindows();
            EndScript();
            break;
        case kStopQuit:
            RequestQuit();
            // Idle keeps the script from running on past its quit command while the close request
            // is pending.
            SetEvent(kEventIdle);
            break;
        case kStopWaitControls:
            SetEvent(kEventWaitControls);
            break;
        case kStopIdle:
            SetEvent(kEventIdle);
            break;
        case kStopOverlayFade:
            SetEvent(kEventOverlayFade);
            break;
        case kStopColorFade:
            SetEvent(kEventColorFade);
            break;
        case kStopApplyLoadedGame:
            // Idle first: the request makes the system task ask for event 7 itself, which
            // must not be overwritten afterwards.
            SetEvent(kEventIdle);
            RequestApplyLoadedGame();
            break;
        case kStopWaitClick:
            SetEvent(kEventWaitClick);
            break;
        case kStopWaitFrames:
            SetEvent(kEventWaitFrames);
            break;
        // Any other code leaves event and mode alone, so the task stays in run mode and the script
        // goes on in the next update.
        default:
            break;
    }
}

void ScriptTask::RunScriptMode() {
    // A script that could not be loaded ends at once instead of keeping its parent waiting.
    if (!machine_.HasCode()) {
        EndScript();
        return;
    }
    ActOnStopCode(RunCommands());
}

void ScriptTask::StartRunning() {
    BroadcastObjectCommand(-1, 4, 0, 0, 0, 0);
    mode_ = kModeRun;
}

void ScriptTask::StartWaitControls() {
    BroadcastObjectCommand(-1, 3, 0, 0, 0, 0);
    mode_ = kModeWaitControls;
}

void ScriptTask::EnterIdle() {
    mode_ = kModeIdle;
}

// A fade of no frames or fewer is over in its first update: the step takes the whole way.
void ScriptTask::StartOverlayFade() {
    if (work_[kWorkFadeFrames] <= 0) work_[kWorkFadeFrames] = 1;
    // The division drops the remainder, so the steps alone can miss the target: 0 to 0xFF0000 in 7
    // frames gives a step of 2387382, 6 short after the seventh. The fade mode therefore writes
    // the target itself at the end.
    overlay_step_ = (work_[kWorkFadeTarget] - overlay_alpha_) / work_[kWorkFadeFrames];
    mode_ = kModeOverlayFade;
}

void ScriptTask::StartColorFade() {
    if (work_[kWorkFadeFrames] <= 0) work_[kWorkFadeFrames] = 1;
    const std::int32_t k = work_[kWorkFadeLayer];
    // A layer number out of range skips the step but still enters the mode, so the script waits
    // the same number of frames.
    if (ValidLayer(k)) {
        layers_[k].step = (work_[kWorkFadeTarget] - layers_[k].alpha) / work_[kWorkFadeFrames];
    }
    mode_ = kModeColorFade;
}

// Acts in the system task alone. The script does not run on from here: the save contexts are
// swapped, a new message window resumes, and this task goes idle.
void ScriptTask::ResumeLoadedGame() {
    if (!system_) return;
    SwapSaveContext();
    if (auto* window = new (std::nothrow) MessageWindow(this)) {
        window->AttachToOwner();
        window->ResumeAfterLoad();
    }
    EnterIdle();
}

void ScriptTask::StartWaitClick() {
    mode_ = kModeWaitClick;
}

// A wait of no frames or fewer ends in its first update.
void ScriptTask::StartWaitFrames() {
    if (work_[kWorkWaitFrames] <= 0) work_[kWorkWaitFrames] = 1;
    mode_ = kModeWaitFrames;
}

void ScriptTask::WaitControlsMode() {
    // An address of -1 means that no cancel target is set, and right clicks are then ignored. The
    // other way on is a message: OnControlEvent, or the end of a child of kind 1.
    if ((GetMouseClicks() & kRightClick) && cancel_address_ != -1) {
        JumpTo(cancel_address_);
        SetEvent(kEventRun);
    }
}

// Moves the overlay one step a frame and lets the script run again after the last. In a cross-fade
// the incoming picture then becomes the overlay at full alpha, whatever the target was; the offset
// goes back to -1 so that Draw stops drawing a second picture.
void ScriptTask::OverlayFadeMode() {
    StepAlpha(overlay_alpha_, overlay_step_);
    if (--work_[kWorkFadeFrames] > 0) return;
    SetEvent(kEventRun);
    if (cross_fade_offset_ != -1) {
        overlay_offset_ = cross_fade_offset_;
        overlay_alpha_ = kFullAlpha;
        cross_fade_offset_ = -1;
    } else {
        overlay_alpha_ = work_[kWorkFadeTarget];
    }
}

void ScriptTask::ColorFadeMode() {
    const std::int32_t k = work_[kWorkFadeLayer];
    if (ValidLayer(k)) StepAlpha(layers_[k].alpha, layers_[k].step);
    if (--work_[kWorkFadeFrames] > 0) return;
    SetEvent(kEventRun);
    // Sets the exact target, which covers both the rounding of the step and a fade that was
    // clamped early.
    if (ValidLayer(k)) layers_[k].alpha = work_[kWorkFadeTarget];
}

void ScriptTask::WaitClickMode() {
    if (GetMouseClicks() & kLeftClick) SetEvent(kEventRun);
}

void ScriptTask::WaitFramesMode() {
    // The test for exactly 0 relies on StartWaitFrames raising counts below 1 to 1; a count of 3
    // ends in the third update.
    if (--work_[kWorkWaitFrames] == 0) SetEvent(kEventRun);
}

// The size argument carries the call flags, not a length, so the name must be zero-terminated. The
// kind is 0: the end of the child undoes pausing and hiding but does not restart this script.
int ScriptTask::OnRunScriptMessage(const void* data, std::uint16_t size) {
    const char* name = static_cast<const char*>(data);
    CallScript(name ? std::string(name) : std::string(), 0, size);
    return 0;
}

// Kind 0 reverses what CallScript did for flag bits 0 and 1; kind 1 sets this script running
// again. Other kinds, and data that is not exactly 8 bytes, change nothing.
int ScriptTask::OnChildScriptEnded(const void* data, std::uint16_t size) {
    if (size != kReturnInfoSize || !data) return 0;
    std::int32_t info[2];
    std::memcpy(info, data, sizeof info);
    if (info[0] == 0) {
        if (info[1] & 1) BroadcastToDescendants(kMsgResume);
        if (info[1] & 2) BroadcastToDescendants(kMsgShow);
    } else if (info[0] == 1) {
        SetEvent(kEventRun);
    }
    return 0;
}

int ScriptTask::OnLoadRequest(const void*, std::uint16_t) {
    // The broadcast reaches ordinary script tasks too, and they ignore it.
    if (system_) RequestEvent(kEventResumeLoaded);
    return 0;
}

// Runs the script from address 0 at once, inside the message, instead of waiting for the next
// update. The cut mark belonged to the abandoned run and is cleared first. The stop code is not
// passed to ActOnStopCode, so it starts no new wait and ends nothing.
int ScriptTask::Restart(const void*, std::uint16_t) {
    BroadcastObjectCommand(-1, 0, 0, 0, 0, 0);
    JumpTo(0);
    run_cut_ = false;
    RunCommands();
    return 0;
}

int ScriptTask::OnControlEvent(const void* data, std::uint16_t size) {
    if (size != kControlEventSize || !data) return 0;
    std::int32_t event[6];
    std::memcpy(event, data, sizeof event);
    // Code 0 carries the script address to go on at in the third word; other codes are ignored.
    // The jump is made before the run event, so the script resumes at that address.
    if (event[1] == 0) {
        JumpTo(event[2]);
        SetEvent(kEventRun);
    }
    return 0;
}

void ScriptTask::Draw() {
    if (overlay_) {
        // The integer part of the 16.16 alpha is 0 to 255. In a cross-fade both pictures share it:
        // 0x400000 draws the old one at 64 and the new one at 191.
        const int alpha = overlay_alpha_ >> 16;
        if (ValidOverlay(overlay_offset_)) {
            DrawScreenImage(kOverlayFirstSheet + overlay_offset_, 255, 255, 255, alpha, 1.0f, 0.0f,
                            0.0f);
        }
        if (cross_fade_offset_ != -1 && ValidOverlay(cross_fade_offset_)) {
            DrawScreenImage(kOverlayFirstSheet + cross_fade_offset_, 255, 255, 255, 255 - alpha,
                            1.0f, 0.0f, 0.0f);
        }
    }
    // The colour layers are drawn after the overlay, layer 0 first, even when no overlay is shown.
    for (int k = 0; k < kColorLayerCount; ++k) {
        const ColorLayer& layer = layers_[k];
        DrawColorLayer(k, layer.red, layer.green, layer.blue, layer.alpha >> 16);
    }
}
