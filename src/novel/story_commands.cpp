// The story command set: opcodes 57 to 129 of the story scripts that the message window runs,
// after the core instructions and the script-file operations have declined them. Most change
// the scene state of the current game state; the script then yields a stop code that the
// window acts on.
#include <cstdint>

#include "audio/sound_player.h"
#include "frame/input_snapshot.h"
#include "frame/shared_helpers.h"
#include "novel/avg_vcp_manager.h"
#include "novel/message_window.h"
#include "novel/message_window_config.h"
#include "novel/scene_effects.h"
#include "render2d/render_queue.h"
#include "save/system_flags.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"

namespace {

// Runs story scripts and turns the way they stop into window events. RunCommands fetches opcodes
// in a loop, offers each to the core instructions and passes the rest to RunStoryCommand, which
// reads its operands from the code stream and changes scene settings, sound, texts or choices.
// Opcode 0 ends the run with a stop code, and ActOnStopCode translates it into an event, a
// sub-script call or the display of the newest line. Story commands themselves thus mostly prepare
// values, such as a countdown or a choice list, which the window uses after the stop.
constexpr std::int32_t kFirstStoryOp = 0x39;
constexpr std::int32_t kLastStoryOp = 0x81;
constexpr int kCanvas = 0;
constexpr int kConstChoiceX = 37;
constexpr int kConstChoiceY = 38;
constexpr int kImageChoiceOperands = 11;
// Instructions one story run may take; a story that loops without yielding is cut there and
// goes on in the next frame, so the game never stops drawing.
constexpr std::int32_t kStoryWorkPerRun = 1 << 22;

// Stop codes of a story run.
enum StopCode : std::int32_t {
    kStopClose = 1,
    kStopWaitClick = 2,
    kStopWaitFrames = 3,
    kStopChoices = 4,
    kStopMap = 5,
    kStopSubScript = 6,
    kStopShowText = 7,
};

bool ValidOverlaySlot(std::int32_t k) {
    return k == 0 || k == 1;
}
// Overlay values: picture slots 0 and 1, black 2, white 3.
bool ValidOverlay(std::int32_t v) {
    return v >= 0 && v <= 3;
}
bool ValidLayer(std::int32_t k) {
    return k == 0 || k == 1;
}
bool ValidCharacter(std::int32_t k) {
    return k >= 0 && k < 4;
}
bool ValidButtonBit(std::int32_t i) {
    return i >= 0 && i < 32;
}
std::uint8_t ColorByte(std::int32_t v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Takes the next value from the code and moves past it, so the order of the calls is the order of
// the operands. A command that read fewer operands than it has would make the next one be taken
// for an opcode.
std::int32_t Word() {
    return CurrentNovelFiles().FetchCode();
}

// With no script loaded the value is 0, and Push correspondingly drops its value.
std::int32_t Pop() {
    ScriptFrame* top = CurrentNovelFiles().Top();
    return top ? top->PopValue() : 0;
}

void Push(std::int32_t value) {
    if (ScriptFrame* top = CurrentNovelFiles().Top()) top->PushValue(value);
}

void JumpTo(std::int32_t address) {
    CurrentNovelFiles().SetPC(static_cast<std::uint32_t>(address));
}

SoundPlayer* Sound() {
    return SoundPlayer::Instance();
}

}  // namespace

// Returns the stop code, or 0 when the run was cut at the work limit. ActOnStopCode does nothing
// for 0, so the window stays in story mode and the next frame continues at the current script
// position.
int MessageWindow::RunCommands() {
    NovelFileMgrInfo& files = CurrentNovelFiles();
    if (ScriptFrame* top = files.Top()) top->ClearRunState();
    // A run that yields before any instruction must not repeat the stop code of the last run.
    files.ClearLastResult();
    for (std::int32_t work = 0; work < kStoryWorkPerRun; ++work) {
        const std::int32_t op = files.FetchCode();
        if (op == 0) return files.LastResult();
        // A result of 1 means the opcode has been dealt with. What is left is run here if it lies
        // in the story range and is otherwise passed over.
        if (files.ExecuteOp(op) == 1) continue;
        if (op >= kFirstStoryOp && op <= kLastStoryOp) RunStoryCommand(op);
    }
    return 0;
}

void MessageWindow::ActOnStopCode(std::int32_t code) {
    switch (code) {
        case kStopClose:
            Close();
            break;
        case kStopWaitClick:
            event_ = kEventWaitClick;
            break;
        case kStopWaitFrames:
            event_ = kEventWaitFrames;
            break;
        case kStopChoices:
            event_ = kEventChoices;
            break;
        case kStopMap:
            event_ = kEventMap;
            break;
        case kStopSubScript:
            // The name of the sub-script must have been set by 'u' before the script yields with
            // this code; Suspend only saves the state and raises the event.
            Suspend();
            break;
        case kStopShowText:
            ShowTextOfEntry();
            break;
        default:
            break;
    }
}

void MessageWindow::ShowTextOfEntry() {
    const std::int32_t mode = GetActivePlayMode();
    // The voice of a line being skipped would be cut off at once, so it is not started, neither in
    // skip mode nor while the skip key is the pending input.
    if (!(mode & kPlaySkip) && pending_input_ != kInputSkipKey) ReplayVoice();
    std::int32_t delay = 0;
    // Result 0 covers skipping, the whole-text key and a speed of 0: the line is drawn complete
    // and typing is left out.
    if (GetTextSpeed(mode, &delay) == 1) {
        event_ = kEventTyping;
    } else {
        CompleteText();
        event_ = kEventWaitClick;
    }
}

void MessageWindow::AddText(std::int32_t text, std::int32_t voice, std::int32_t name) {
    AVGVCPManager& scene = CurrentAVGState();
    CachedTexts(-1);
    scene.AddMessage(text, voice, name);
    // One entry goes to the scene and one here, in the same order, so a message number fits both
    // lists. The strings are looked up now, while the script they belong to is the one on top.
    history_texts_.push_back({TopString(text), TopString(name)});
    ShowMessage(scene.MessageCount() - 1);
}

// Picks the picture slot that is not on screen. Slot 0 gives 1, while slot 1, black, white and no
// overlay all give 0.
std::int32_t MessageWindow::OtherOverlaySlot() const {
    return CurrentAVGState().Settings().overlay == 0 ? 1 : 0;
}

// The opcodes are written as characters because 57 to 126 are printable; the few after that are in
// hex. Where a command checks a range, it reads all its operands first, so a rejected value has no
// effect but the script stays in step.
void MessageWindow::RunStoryCommand(std::int32_t op) {
    AVGVCPManager& scene = CurrentAVGState();
    SceneSettings& settings = scene.Settings();
    switch (op) {
        case '9':
            // The operand is read and thrown away, which moves the script past it.
            Word();
            break;
        case ':':
            Pop();
            break;
        case ';':
            scene.SetMediaAndRecord(kMediaMusic, 0, Word());
            break;
        case '<':
            if (SoundPlayer* player = Sound()) player->PlayBgm();
            // Recorded even when there is no sound player: the flag belongs to the scene, and
            // EnterAfterLoad decides by it whether the music starts again.
            scene.SetBgmPlaying(1);
            break;
        case '=':
            if (SoundPlayer* player = Sound()) player->StopBgm();
            scene.SetBgmPlaying(0);
            break;
        case '>': {
            const std::int32_t frames = Word();
            if (SoundPlayer* player = Sound()) player->FadeOutBgm(frames);
            // The music counts as stopped as soon as the fade begins, so a scene loaded from this
            // point does not start it again.
            scene.SetBgmPlaying(0);
            break;
        }
        case '?': {
            const std::int32_t i = Word();
            if (SoundPlayer* player = Sound()) player->RequestSe(i);
            break;
        }
        case '@': {
            const std::int32_t a = Word();
            const std::int32_t b = Word();
            // Added as unsigned, because script values may be large and signed overflow is
            // undefined; the sum wraps instead.
            Push(static_cast<std::int32_t>(static_cast<std::uint32_t>(a) +
                                           static_cast<std::uint32_t>(RandomInt(b))));
            break;
        }
        case 'A': {
            const std::int32_t s = Word();
            scene.SetVoicePrefix(s);
            voice_prefix_ = TopString(s);
            voice_prefix_set_ = true;
            // Setting the prefix also begins a new set of lines: earlier messages and pending
            // choices are removed from the scene.
            scene.ClearMessagesAndChoices();
            break;
        }
        case 'B':
        case 'C': {
            const std::int32_t i = Word();
            // Shifting a 32-bit value by 32 or more is undefined, so the index is tested before
            // the bit is formed. Index 3 gives bit 8, which 'B' sets and 'C' clears.
            if (!ValidButtonBit(i)) break;
            const std::uint32_t bit = 1u << i;
            const std::uint32_t mask = scene.GetButtonMask();
            scene.SetButtonMask(op == 'B' ? mask | bit : mask & ~bit);
            break;
        }
        case 'D':
            scene.SetRightClickAllowed(1);
            break;
        case 'E':
            scene.SetRightClickAllowed(0);
            break;
        case 'F':
            scene.SetRightClickScript(Word());
            break;
        case 'G': {
            const std::int32_t lo = Word();
            const std::int32_t hi = Word();
            std::int32_t v = Pop();
            // The upper limit is applied last and wins if the two are reversed: with limits 10 and
            // 5 a value of 7 becomes 10 and then 5.
            if (v < lo) v = lo;
            if (v > hi) v = hi;
            Push(v);
            break;
        }
        case 'H':
            scene.SetSkipForbid(Word());
            break;
        case 'I':
            scene.SetReadFlagIndex(Word());
            break;
        case 'J': {
            const std::int32_t s = Word();
            const std::int32_t name = Word();
            // Voice -1 marks a line without a voice. The previous voice is stopped and
            // voice_playing_ cleared, so that auto mode uses its fixed wait for this line instead
            // of the old voice's length.
            AddText(s, -1, name);
            if (SoundPlayer* player = Sound()) player->StopVoice();
            voice_playing_ = 0;
            break;
        }
        case 'K': {
            const std::int32_t s = Word();
            const std::int32_t name = Word();
            const std::int32_t voice = Word();
            // The script gives text, name, voice, but AddText takes text, voice, name. The voice
            // is not started here; ShowTextOfEntry does that when the script yields to show the
            // line.
            AddText(s, voice, name);
            break;
        }
        case 'L': {
            const std::int32_t row = Word();
            const std::int32_t column = Word();
            std::int32_t a = 0, b = 0;
            // A pair missing from the table leaves both the background and output slot 1 as they
            // were.
            if (LookupPairTable(row, column, &a, &b)) {
                scene.SetBackgroundFromTable(a, b);
                SetOutputVariable(1, b);
            }
            break;
        }
        case 'M':
            scene.SetMediaAndRecord(kMediaBackground, 0, Word());
            break;
        case 'N':
            shown_name_ = TopString(Word());
            break;
        case 'O':
            GetRenderQueue()->ClearText(kCanvas, message_box_);
            GetRenderQueue()->ClearText(kCanvas, name_box_);
            break;
        case 'P':
            CommandButtons(Word(), 0, 0, 0, 0, 0);
            break;
        case 'Q':
            CommandButtons(Word(), 1, 0, 0, 0, 0);
            break;
        case 'R': {
            std::int32_t v[6];
            // The loop fixes the reading order. Six Word calls written as arguments could be
            // evaluated in any order.
            for (std::int32_t& w : v) w = Word();
            CommandButtons(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        }
        case 'S': {
            const std::int32_t k = Word();
            const std::int32_t s = Word();
            if (ValidOverlaySlot(k)) scene.SetMediaAndRecord(kMediaOverlay, k, s);
            break;
        }
        case 'T': {
            const std::int32_t v = Word();
            if (!ValidOverlay(v)) break;
            settings.overlay = v;
            // An immediate change also ends a running fade; otherwise StepOverlay would replace
            // the new overlay with the old cross-fade target at its last frame. The alpha is kept
            // as it is.
            settings.cross_fade_target = -1;
            settings.overlay_fade_frames = 0;
            break;
        }
        case 'U':
            settings.overlay = -1;
            settings.cross_fade_target = -1;
            break;
        case 'V':
            settings.overlay_alpha = ScriptAlpha(Word());
            break;
        case 'W': {
            // Read into a variable first, since the order in which C++ evaluates arguments is not
            // fixed and two Word calls in one list could swap.
            const std::int32_t a = Word();
            StartOverlayFade(scene, a, Word());
            break;
        }
        case 'X': {
            const std::int32_t v = Word();
            const std::int32_t n = Word();
            if (ValidOverlay(v)) StartOverlayCrossFade(scene, v, n);
            break;
        }
        case 'Y': {
            const std::int32_t x = Word();
            SetScriptScreenOffset(scene, x, Word());
            break;
        }
        case 'Z': {
            const std::int32_t n = Word();
            const std::int32_t ax = Word();
            const std::int32_t ay = Word();
            const std::int32_t speed = Word();
            // The draw may reach its bound: anything but 0 turns the positive way.
            const std::int32_t direction = RandomInt(2) == 0 ? -1 : 1;
            StartShake(scene, n, ax, ay, speed, direction, RandomInt(360));
            break;
        }
        case '[':
            // Loads the hidden slot, which '\\' then fades to. Both commands work the slot out
            // from the current overlay, so changing the overlay between them may make them choose
            // different slots.
            scene.SetMediaAndRecord(kMediaOverlay, OtherOverlaySlot(), Word());
            break;
        case '\\':
            StartOverlayCrossFade(scene, OtherOverlaySlot(), Word());
            break;
        case ']': {
            const std::int32_t k = Word();
            const std::int32_t a = Word();
            if (!ValidLayer(k)) break;
            settings.layer_alpha[k] = ScriptAlpha(a);
            // A fade still running would move the alpha away again in the next frame and finally
            // set its own target.
            settings.layer_fade_frames[k] = 0;
            break;
        }
        case '^': {
            const std::int32_t k = Word();
            const std::int32_t r = Word();
            const std::int32_t g = Word();
            const std::int32_t b = Word();
            if (!ValidLayer(k)) break;
            settings.layer_red[k] = ColorByte(r);
            settings.layer_green[k] = ColorByte(g);
            settings.layer_blue[k] = ColorByte(b);
            break;
        }
        case '_': {
            const std::int32_t k = Word();
            const std::int32_t a = Word();
            StartColorLayerFade(scene, k, a, Word());
            break;
        }
        case '`': {
            const std::int32_t k = Word();
            const std::int32_t s = Word();
            if (ValidCharacter(k)) scene.SetMediaAndRecord(kMediaCharacter, k, s);
            break;
        }
        case 'a':
        case 'b': {
            const std::int32_t k = Word();
            if (!ValidCharacter(k)) break;
            if (op == 'a') {
                scene.ShowCharacter(k);
            } else {
                scene.HideCharacter(k);
            }
            break;
        }
        case 'c': {
            const std::int32_t k = Word();
            const std::int32_t x = Word();
            const std::int32_t y = Word();
            if (ValidCharacter(k)) scene.SetCharacterPos(k, x, y);
            break;
        }
        case 'd': {
            const std::int32_t k = Word();
            const std::int32_t z = Word();
            if (ValidCharacter(k)) scene.SetCharacterDepth(k, z);
            break;
        }
        case 'e': {
            const std::int32_t k = Word();
            const std::int32_t a = Word();
            const std::int32_t step = Word();
            // Converting to 16.16 and back only limits the value: 300 becomes 255 and -5 becomes
            // 0.
            if (ValidCharacter(k)) scene.SetCharacterFade(k, ScriptAlpha(a) >> 16, step);
            break;
        }
        case 'f':
            // Begins a new menu with the standard values: no entries, the default position, no
            // cancel target, the pointer moved to the menu and no automatic taking. Commands that
            // change these must come after it, or they are lost.
            scene.ClearChoices();
            scene.SetChoicePos(GetSystemConstant(kConstChoiceX), GetSystemConstant(kConstChoiceY));
            scene.SetCancelTarget(-1);
            move_mouse_ = 1;
            auto_take_ = 0;
            break;
        case 'g':
            move_mouse_ = Word() != 0 ? 1 : 0;
            break;
        case 'h': {
            const std::int32_t x = Word();
            scene.SetChoicePos(x, Word());
            break;
        }
        case 'i':
            scene.SetCancelTarget(Word());
            break;
        case 'j': {
            std::int32_t x = 0, y = 0;
            // The menu opens where the pointer is now. ShowChoices still brings the position into
            // its limits later.
            GetMousePos(x, y);
            scene.SetChoicePos(x, y);
            break;
        }
        case 'k':
        case 's': {
            const std::int32_t key = Word();
            // The first word is the key and the second the target. 'k' and 's' fill the same list,
            // which is why both 'f' and 'q' empty it.
            scene.AddChoice(key, Word());
            break;
        }
        case 'l': {
            std::int32_t v[kImageChoiceOperands];
            // All eleven operands are read in order before the entry is made, for the same reason
            // as in 'R'.
            for (std::int32_t& w : v) w = Word();
            scene.AddImageChoice(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
            break;
        }
        case 'n':
            // Acts only in ShowChoices, and only if fewer than two entries were added by then.
            auto_take_ = 1;
            break;
        case 'o':
            scene.SetMediaAndRecord(kMediaMap, 0, Word());
            // A new map starts with value 0, so 'p' has to follow 'o' to have an effect.
            scene.SetMapValue(0);
            break;
        case 'p':
            scene.SetMapValue(Word());
            break;
        case 'q':
            scene.ClearChoices();
            scene.SetDefaultDestination(-1);
            break;
        case 'r':
            scene.SetDefaultDestination(Word());
            break;
        case 'u':
            sub_script_name_ = TopString(Word());
            break;
        case 'v':
            // Limits which play modes may be active and whether the waits leave the buttons alone.
            // It takes effect at once, because the mask is read anew each time a mode is asked
            // for.
            scene.Settings().permission_mask = Word();
            break;
        case 'w':
            // Gives the length of the timed wait that follows. Typing a line uses the same cell,
            // so this should stand directly before the stop that starts the wait.
            work_[kWorkCountdown] = Word();
            break;
        case 'x':
            SetReadedFlag(Word(), 1);
            break;
        case 'y':
            SetReadedFlag(Word(), 0);
            break;
        case 'z':
        case '{': {
            const std::int32_t i = Word();
            const std::int32_t target = Word();
            // Both operands are already read, so without a jump the script goes on with the next
            // command. 'z' jumps when the passage has been read, '{' when it has not.
            if (IsReaded(i) == (op == 'z' ? 1 : 0)) JumpTo(target);
            break;
        }
        case '|':
            SetCGShowFlag(Word(), 1);
            break;
        case '}':
            SetCGShowFlag(Word(), 0);
            break;
        case '~':
        case 0x7F: {
            const std::int32_t i = Word();
            const std::int32_t target = Word();
            // Works like 'z' and '{', but with the picture flags: '~' jumps if the picture has
            // been shown, 0x7F if it has not.
            if (IsCGShown(i) == (op == '~' ? 1 : 0)) JumpTo(target);
            break;
        }
        case 0x80: {
            const std::int32_t* value = GetAliasedVariable(Word(), 0);
            // Something is pushed even when the variable does not resolve, so the commands that
            // follow find the value they expect on the stack.
            Push(value ? *value : 0);
            break;
        }
        case 0x81: {
            std::int32_t* value = GetAliasedVariable(Word(), 0);
            // Popped before the variable is tested, so the stack keeps its balance even when the
            // value has nowhere to go.
            const std::int32_t popped = Pop();
            if (value) *value = popped;
            break;
        }
        default:
            // 'm' and 't' do nothing.
            break;
    }
}
