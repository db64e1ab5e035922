// The message window's life, per-frame update and drawing, text display, voices and closing.
// Story commands are in story_commands.cpp, input and actions in message_window_input.cpp,
// events and modes in message_window_modes.cpp.
#include "novel/message_window.h"

#include <cstdint>
#include <cstring>

#include "audio/sound_player.h"
#include "frame/shared_helpers.h"
#include "novel/avg_vcp_manager.h"
#include "novel/line_breaker.h"
#include "novel/message_window_config.h"
#include "novel/scene_effects.h"
#include "platform/win_time.h"
#include "render2d/mouse_cursor_task.h"
#include "render2d/render_queue.h"
#include "save/font_face.h"
#include "save/system_data.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"

namespace {

// Set by the constructor and cleared by the destructor, so CurrentMessageWindow and
// SendToMessageWindow reach the window built last, even while an older one still waits to be
// deleted.
MessageWindow* current_window = nullptr;

constexpr std::int32_t kScreenWidth = 640;
constexpr std::int32_t kScreenHeight = 480;
constexpr int kCanvas = 0;
// System constants of the window.
constexpr int kConstFirstColor = 1;
// The three box constants are each the first of four in a row: left, top, width, height. The
// message box reads 16 to 19, the name box 20 to 23; for choices, 24 to 27 give the grid's corner
// and the size of one cell.
constexpr int kConstMessageBox = 16;
constexpr int kConstNameBox = 20;
constexpr int kConstChoiceBox = 24;
constexpr int kConstMessageFontSize = 30;
constexpr int kConstNameFontSize = 31;
constexpr int kConstChoiceFontSize = 32;
constexpr int kConstStatusVariable = 53;
// The overlay's slots as the scene stores them.
constexpr std::int32_t kOverlayBlack = 2;
constexpr std::int32_t kOverlayWhite = 3;
constexpr std::int32_t kFirstOverlaySheet = 11;
constexpr std::uint16_t kCloseInfoSize = 8;
// Button-mask bits that follow the history and the voice.
constexpr std::int32_t kButtonSkip = 1 << 1;
constexpr std::int32_t kButtonBacklogPrevious = 1 << 3;
constexpr std::int32_t kButtonBacklogNext = 1 << 4;
constexpr std::int32_t kButtonReplayVoice = 1 << 5;
constexpr int kButtonGroupCount = 32;

const char* CurrentFace() {
    const std::int32_t* style = GetConfigInt("FontStyle", 0);
    return GetFontFace(style ? *style : 0);
}

// Slots 0 and 1 draw sheets 11 and 12; 2 and 3 draw a plain black or white screen. Another value
// matches no branch, which is how a cross_fade_target of -1 draws nothing.
void DrawOverlaySlot(std::int32_t slot, int alpha, float depth, float x, float y) {
    if (slot == 0 || slot == 1) {
        SpriteDrawer::DrawScreenImage(kFirstOverlaySheet + slot, 255, 255, 255, alpha, depth, x, y);
    } else if (slot == kOverlayBlack) {
        SpriteDrawer::DrawScreenImage(-1, 0, 0, 0, alpha, depth, x, y);
    } else if (slot == kOverlayWhite) {
        SpriteDrawer::DrawScreenImage(-1, 255, 255, 255, alpha, depth, x, y);
    }
}

}  // namespace

MessageWindow::MessageWindow(Task* owner) : Task(owner) {
    current_window = this;
    SetMessageHandler(kMsgCloseMessageWindow, &MessageWindow::OnCloseRequest);
    SetMessageHandler(kMsgWindowCommand, &MessageWindow::OnWindowCommand);
    SetEventHandler(kEventStory, &MessageWindow::EnterStory);
    SetEventHandler(kEventWaitClick, &MessageWindow::EnterWaitClick);
    SetEventHandler(kEventWaitFrames, &MessageWindow::EnterWaitFrames);
    SetEventHandler(kEventChoices, &MessageWindow::ShowChoices);
    SetEventHandler(kEventMap, &MessageWindow::EnterMapSelection);
    SetEventHandler(kEventHidden, &MessageWindow::EnterHidden);
    SetEventHandler(kEventAfterLoad, &MessageWindow::EnterAfterLoad);
    SetEventHandler(kEventSkip, &MessageWindow::EnterSkip);
    SetEventHandler(kEventAuto, &MessageWindow::EnterAuto);
    SetEventHandler(kEventAutoWait, &MessageWindow::EnterAutoWait);
    SetEventHandler(kEventSubScript, &MessageWindow::EnterSubScript);
    SetEventHandler(kEventTyping, &MessageWindow::EnterTyping);
    SetModeHandler(kModeStory, &MessageWindow::StoryMode);
    SetModeHandler(kModeWaitClick, &MessageWindow::WaitClickMode);
    SetModeHandler(kModeWaitFrames, &MessageWindow::WaitFramesMode);
    SetModeHandler(kModeChoices, &MessageWindow::ChoiceMode);
    SetModeHandler(kModeMap, &MessageWindow::MapSelectionMode);
    SetModeHandler(kModeFadeIn, &MessageWindow::FadeInMode);
    SetModeHandler(kModeSkip, &MessageWindow::SkipMode);
    SetModeHandler(kModeAutoVoice, &MessageWindow::AutoVoiceMode);
    SetModeHandler(kModeAutoWait, &MessageWindow::AutoWaitMode);
    SetModeHandler(kModeSubScript, &MessageWindow::SubScriptMode);
    SetModeHandler(kModeTyping, &MessageWindow::TypeNextChar);
    // The story event is left pending for a new window; ResumeAfterLoad replaces it with its own.
    event_ = kEventStory;
    SetPos(0, 0);
    // Constants 1 to 12 make four RGB triples: 0 to 2 typed message, 3 to 5 full message, 6 to 8
    // typed name, 9 to 11 full name. The cast keeps the low byte, so 256 becomes 0.
    for (int i = 0; i < 12; ++i) {
        colors_[i] = static_cast<std::uint8_t>(GetSystemConstant(kConstFirstColor + i));
    }
    SetPriority(0);
    RegisterPointerListener(this);
    Activate();
}

MessageWindow::~MessageWindow() {
    // A second window may have taken over already; it stays the current one.
    if (current_window == this) current_window = nullptr;
    // Pairs with the registration in the constructor; a listener left registered would point to a
    // destroyed window.
    UnregisterPointerListener(this);
}

void MessageWindow::Begin(std::int32_t window_flags, std::int32_t button_mask) {
    CreateTextAreas();
    AVGVCPManager& scene = CurrentAVGState();
    scene.SetWindowFlags(window_flags);
    scene.SetOpenButtonMask(static_cast<std::uint32_t>(button_mask));
    scene.SetBgmPlaying(0);
    SceneSettings& settings = scene.Settings();
    // Slot 0 is a real image, so it is the zero alpha that hides the overlay here, while the cross
    // fade is turned off by a slot number that does not exist.
    settings.overlay = 0;
    settings.overlay_alpha = 0;
    settings.overlay_step = 0;
    settings.cross_fade_target = -1;
    settings.permission_mask = 0;  // a new story allows no skip or auto until it says so
    state_ = kStateNoInput;
    typed_text_.clear();
    full_text_.clear();
}

// Unlike Begin, this leaves the scene's flags and settings as they are, because the loaded game
// lives in them. Only the resume kind is copied into the task's own work integers.
void MessageWindow::ResumeAfterLoad() {
    CreateTextAreas();
    work_[kWorkResumeKind] = CurrentAVGState().GetResumeKind();
    event_ = kEventAfterLoad;
}

// The canvas is emptied before the boxes are added, so indices from an earlier call are replaced
// here and must not be kept elsewhere.
void MessageWindow::CreateTextAreas() {
    const char* face = CurrentFace();
    RenderQueue* queue = GetRenderQueue();
    queue->ClearCanvas(kCanvas);
    auto c = [](int n) { return GetSystemConstant(n); };
    message_box_ = queue->AddTextBox(kCanvas, c(kConstMessageBox), c(kConstMessageBox + 1),
                                     c(kConstMessageBox + 2), c(kConstMessageBox + 3),
                                     c(kConstMessageFontSize), face);
    name_box_ =
        queue->AddTextBox(kCanvas, c(kConstNameBox), c(kConstNameBox + 1), c(kConstNameBox + 2),
                          c(kConstNameBox + 3), c(kConstNameFontSize), face);
    const int width = c(kConstChoiceBox + 2), height = c(kConstChoiceBox + 3);
    // The constants come from a script: the sums are taken wide and clamped, never overflowed.
    auto place = [](std::int64_t v) {
        return static_cast<int>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    // Two columns filled row by row: box 5 has column 5 % 2 = 1 and row 5 / 2 = 2, so it sits one
    // width right of and two heights below the corner.
    for (int i = 0; i < kChoiceBoxCount; ++i) {
        choice_boxes_[i] = queue->AddTextBox(
            kCanvas, place(std::int64_t{c(kConstChoiceBox)} + std::int64_t{i % 2} * width),
            place(std::int64_t{c(kConstChoiceBox + 1)} + std::int64_t{i / 2} * height), width,
            height, c(kConstChoiceFontSize), face);
    }
    play_mode_ = 0;
    CreateButtons();
}

// The order within a frame matters: the waiting flag and cursor are reset first, so that handlers
// run by Task::Update can set them anew, as MapSelectionMode does with the cursor. The action is
// looked up last, with the state those handlers left behind.
int MessageWindow::Update() {
    waiting_ = 0;
    SetCursorShape(0);
    // Reading the flag clears it, so one change redraws the canvas once and not on each frame.
    if (TakeFontChanged()) {
        if (const char* face = CurrentFace()) {
            GetRenderQueue()->SetCanvasFont(kCanvas, face);
            GetRenderQueue()->RedrawCanvas(kCanvas);
        }
    }
    // An input that is already pending takes precedence over polling and is not overwritten.
    if (pending_input_ == kInputNone) PollInput();
    Task::Update();
    // Both no-input values are -1 and would index before the start of the table, so they are ruled
    // out before the lookup.
    if (state_ != kStateNoInput && pending_input_ != kInputNone) {
        DoAction(MessageWindowActionTable[state_][pending_input_]);
    }
    StepSceneEffects(CurrentAVGState());
    // Cleared whether or not an action used it: an input that comes in a state without input is
    // dropped, not saved for later.
    pending_input_ = kInputNone;
    return 1;
}

void MessageWindow::Draw() {
    AVGVCPManager& scene = CurrentAVGState();
    float x = 0, y = 0;
    scene.GetScreenOffset(x, y);
    const SceneSettings& settings = scene.Settings();
    // Alphas in the settings carry 16 fraction bits: 0x800000 >> 16 gives 128, about half opaque.
    // The cross-fade target below has no alpha of its own and is drawn at 255.
    DrawOverlaySlot(settings.overlay, settings.overlay_alpha >> 16, 0.9f, x, y);
    DrawOverlaySlot(settings.cross_fade_target, 255, 1.0f, x, y);
    if (color_layers_shown_ == 1) {
        for (int k = 0; k < 2; ++k) {
            DrawColorLayer(k, settings.layer_red[k], settings.layer_green[k],
                           settings.layer_blue[k], settings.layer_alpha[k] >> 16);
        }
    }
    if (characters_visible_ == 1) scene.DrawCharacters(x, y);
    // Update zeroes waiting_ each frame, so the script variable reads 1 only if the wait was
    // reported again since then.
    SetStatusVariable(waiting_ == 1 ? 1 : 0);
}

int MessageWindow::OnPointer(std::int32_t x, std::int32_t y) {
    // A closed window waits to be deleted and takes the pointer from no one.
    hover_ = IsAlive() && x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight ? 1 : 0;
    return hover_;
}

// Fills the cache up to the history's length before looking up i: with 3 texts cached and 5
// messages, entries 3 and 4 are resolved now. They are resolved against the top script, so this
// must run while the script holding their strings is on top. The pointer lasts only until the
// cache next grows or is cleared; null means i is out of range.
const MessageWindow::ShownTexts* MessageWindow::CachedTexts(std::int32_t i) {
    const std::int32_t count = CurrentAVGState().MessageCount();
    // A history shorter than the cache means that the cached entries no longer match it, so all
    // are resolved again.
    if (history_texts_.size() > static_cast<std::size_t>(count)) history_texts_.clear();
    while (history_texts_.size() < static_cast<std::size_t>(count)) {
        std::int32_t text = -1, voice = -1, name = -1;
        CurrentAVGState().GetMessage(static_cast<std::int32_t>(history_texts_.size()), text, voice,
                                     name);
        history_texts_.push_back({TopString(text), TopString(name)});
    }
    if (i < 0 || i >= count) return nullptr;
    return &history_texts_[static_cast<std::size_t>(i)];
}

std::string MessageWindow::TopString(std::int32_t index) const {
    ScriptFrame* top = CurrentNovelFiles().Top();
    return top ? top->GetString(index) : std::string();
}

// The stored prefix wins because the scene holds only a string index, whose meaning depends on
// which script is on top.
std::string MessageWindow::VoicePrefix() const {
    return voice_prefix_set_ ? voice_prefix_ : TopString(CurrentAVGState().GetVoicePrefix());
}

// Prepares the texts but draws nothing; DrawTypedText or DrawFullText must follow. A negative i
// leaves the shown entry, voice and name as they were.
void MessageWindow::ShowMessage(std::int32_t i) {
    if (i < 0) {
        full_text_.clear();
        return;
    }
    std::int32_t text = -1, name = -1;
    shown_entry_ = i;
    CurrentAVGState().GetMessage(i, text, shown_voice_, name);
    const ShownTexts* texts = CachedTexts(i);
    shown_name_ = texts ? texts->name : std::string();
    LineBreaker* breaker = GetLineBreaker();
    const std::string raw = texts ? texts->text : std::string();
    // Format returns a reference to the breaker's own buffer, which the next call overwrites, so
    // the text is copied. Without a breaker the raw text is shown unbroken.
    full_text_ = breaker ? breaker->Format(raw) : raw;
}

// Only the message grows character by character; the name is drawn whole from the start, in the
// typing colours.
void MessageWindow::DrawTypedText() {
    RenderQueue* queue = GetRenderQueue();
    queue->SetText(kCanvas, message_box_, typed_text_.c_str(), colors_[0], colors_[1], colors_[2],
                   0, 0, 0);
    queue->SetText(kCanvas, name_box_, shown_name_.c_str(), colors_[6], colors_[7], colors_[8], 0,
                   0, 0);
}

void MessageWindow::DrawFullText() {
    RenderQueue* queue = GetRenderQueue();
    queue->SetText(kCanvas, message_box_, full_text_.c_str(), colors_[3], colors_[4], colors_[5], 0,
                   0, 0);
    queue->SetText(kCanvas, name_box_, shown_name_.c_str(), colors_[9], colors_[10], colors_[11], 0,
                   0, 0);
}

// With prefix "ev", number 7 and the default extension the name is "ev_007.wav".
std::string MessageWindow::VoiceFileName(std::int32_t n) const {
    return VoicePrefix() + "_" + IntToPaddedText(n, 3) + VoiceExtension();
}

// The clock starts only after a successful load. With no player or a failed load the voice is
// marked as not playing, so that no stale length is left running.
void MessageWindow::PlayVoice(std::int32_t n) {
    SoundPlayer* player = SoundPlayer::Instance();
    if (player && player->LoadVoice(VoiceFileName(n)) == 1) {
        player->PlayVoice();
        StartVoiceClock(static_cast<std::uint32_t>(player->VoiceLength()));
    } else {
        NoVoice();
    }
}

// timeGetTime wraps after about 49.7 days, so elapsed time has to be taken as an unsigned
// difference from voice_start_.
void MessageWindow::StartVoiceClock(std::uint32_t length_ms) {
    voice_start_ = timeGetTime();
    voice_length_ = length_ms;
    voice_playing_ = 1;
}

void MessageWindow::ReplayVoice() {
    if (shown_voice_ != -1) PlayVoice(shown_voice_);
}

// Constant 53 holds the number of the game variable to write, not the status itself.
void MessageWindow::SetStatusVariable(std::int32_t value) {
    WriteVarRef(kVarRefGameVar, GetSystemConstant(kConstStatusVariable), value);
}

void MessageWindow::SetResumeKind(std::int32_t kind) {
    CurrentAVGState().SetResumeKind(kind);
}

// The parent is told before Kill, while this task is still alive. Sound is stopped even when there
// is no parent.
void MessageWindow::Close() {
    if (Task* parent = Parent()) {
        const std::int32_t info[2] = {1, 0};
        parent->SendMessage(kMsgChildScriptEnded, info, kCloseInfoSize);
    }
    Kill();
    if (SoundPlayer* player = SoundPlayer::Instance()) {
        player->StopBgm();
        player->StopVoice();
    }
}

int MessageWindow::OnCloseRequest(const void*, std::uint16_t) {
    Close();
    return 0;
}

// The five integers travel as one 20-byte block on the stack, so a receiver must copy what it
// wants to keep.
void MessageWindow::NotifyButtons(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                  std::int32_t e) {
    const std::int32_t data[5] = {a, b, c, d, e};
    SendToChildren(kMsgWindowCommand, data, sizeof data);
}

void MessageWindow::CommandButtons(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                   std::int32_t e, std::int32_t f) {
    const std::int32_t data[6] = {a, b, c, d, e, f};
    SendToChildren(kMsgWindowButtonCommand, data, sizeof data);
}

// Each step only clears bits, so a button the caller left out can never be switched on here. With
// entry 0 shown out of 3, a mask of -1 loses bit 3 but keeps bit 4; with a single entry it loses
// both.
void MessageWindow::UpdateButtons(std::int32_t mask) {
    AVGVCPManager& scene = CurrentAVGState();
    const std::int32_t last = scene.MessageCount() - 1;
    if (shown_entry_ == 0) mask &= ~kButtonBacklogPrevious;
    if (shown_entry_ == last) mask &= ~kButtonBacklogNext;
    if (IsMessageSkippable() == 0) mask &= ~kButtonSkip;
    if (shown_voice_ == -1) mask &= ~kButtonReplayVoice;
    // The scene has two masks, the one given when the window was opened and a separate one; a
    // button needs its bit in both.
    mask &= static_cast<std::int32_t>(scene.GetOpenButtonMask() & scene.GetButtonMask());
    SetOutputVariable(0, mask);
    // Groups that are off are sent a 0 as well, since a button enabled by an earlier mask would
    // otherwise stay on.
    for (int i = 0; i < kButtonGroupCount; ++i) {
        CommandButtons(0, 3, i, (static_cast<std::uint32_t>(mask) >> i) & 1, 0, 0);
    }
}

MessageWindow* CurrentMessageWindow() {
    return current_window;
}

// A result of 0 does not prove that no window is open: OnCloseRequest also returns 0.
int SendToMessageWindow(int n, const void* data, int size) {
    return current_window ? current_window->SendMessage(n, data, size) : 0;
}
