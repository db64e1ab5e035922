// The message window: the task that reads the story to the player. A child of the system script
// task, it runs the top story script of the current game state, shows the current line and the
// speaker's name in two text boxes of canvas 0, plays voices, draws the scene (overlays, colour
// layers, characters), claims the pointer over the screen and turns mouse, keys and window
// commands into actions through a table of states against input codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/pointer_listener.h"
#include "novel/hit_rect_list.h"
#include "render2d/screen_layer_token.h"
#include "render2d/sprite_drawer.h"
#include "task/task.h"

class MessageWindow : public Task,
                      public ScreenLayerToken,
                      public PointerListener,
                      public SpriteDrawer {
  public:
    // Rows of the action table.
    enum WindowState : std::int32_t {
        kStateNoInput = -1,
        kStateRunning = 0,
        kStateWaitClick = 1,
        kStateWaitFrames = 2,
        kStateChoices = 3,
        kStateMap = 4,
        kStateSkipAuto = 5,
        kStateTyping = 6,
        kStateHidden = 7,
    };
    // Columns of the action table.
    enum InputCode : std::int32_t {
        kInputNone = -1,
        kInputClick = 0,
        kInputRightClick = 1,
        kInputSkipKey = 2,
        kInputWholeText = 3,
        kInputReturn = 4,
        kInputHide = 5,
        kInputSkipButton = 6,
        kInputAutoButton = 7,
        kInputBacklogPrevious = 8,
        kInputBacklogNext = 9,
        kInputReplayVoice = 10,
        kInputSubScript = 11,
        kInputCount = 12,
    };
    enum Event : std::uint8_t {
        kEventStory = 2,
        kEventWaitClick = 3,
        kEventWaitFrames = 4,
        kEventChoices = 5,
        kEventMap = 6,
        kEventHidden = 7,
        kEventAfterLoad = 8,
        kEventSkip = 9,
        kEventAuto = 10,
        kEventAutoWait = 11,
        kEventSubScript = 12,
        kEventTyping = 13,
    };
    // The modes carry the numbers of the events that enter them.
    enum Mode : std::uint8_t {
        kModeStory = 2,
        kModeWaitClick = 3,
        kModeWaitFrames = 4,
        kModeChoices = 5,
        kModeMap = 6,
        kModeHidden = 7,
        kModeFadeIn = 8,
        kModeSkip = 9,
        kModeAutoVoice = 10,
        kModeAutoWait = 11,
        kModeSubScript = 12,
        kModeTyping = 13,
    };
    // Play-mode bits, also the bits of the permission mask that allow them.
    static constexpr std::int32_t kPlaySkip = 1;
    static constexpr std::int32_t kPlayAuto = 2;
    // Permission bit: leave the window buttons alone when a wait begins.
    static constexpr std::int32_t kKeepButtons = 4;
    static constexpr int kActionCount = 29;
    static constexpr int kChoiceBoxCount = 8;

    // Becomes the current window; attached by the caller.
    explicit MessageWindow(Task* owner);
    ~MessageWindow() override;

    // A new story window (the caller then pushes the story frame).
    void Begin(std::int32_t window_flags, std::int32_t button_mask);
    // A window that continues a loaded game: fades in from black, then resumes.
    void ResumeAfterLoad();
    void CreateTextAreas();
    // One window button per registration, in registration order (window_button.cpp).
    void CreateButtons();
    // Nothing is made when the script does not load; the index stays taken.
    void CreateButton(std::int32_t index, const std::string& script, std::uint32_t enable_bit,
                      std::int32_t out_x, std::int32_t out_y, std::int32_t home_x,
                      std::int32_t home_y);

    int Update() override;
    void Draw() override;
    int OnPointer(std::int32_t x, std::int32_t y) override;

    // Runs the top story script until it yields; the stop code.
    int RunCommands();
    // The history entry i becomes the shown one; i < 0 empties the full text.
    void ShowMessage(std::int32_t i);
    void DrawTypedText();
    void DrawFullText();
    // Loads and plays voice n of the current prefix and starts timing it for auto mode.
    virtual void PlayVoice(std::int32_t n);
    // Voice prefix + "_" + three digits + the voice extension.
    std::string VoiceFileName(std::int32_t n) const;
    void ReplayVoice();
    void SetStatusVariable(std::int32_t value);
    void SetResumeKind(std::int32_t kind);
    void Close();

    // Task messages 10 and 13 to the direct children (window buttons, choice items).
    void NotifyButtons(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                       std::int32_t e);
    void CommandButtons(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                        std::int32_t e, std::int32_t f);
    // Switches button 0's control groups by mask, less what cannot be done now.
    void UpdateButtons(std::int32_t mask);

    void PollInput();
    void DoAction(int action);
    std::int32_t GetActivePlayMode() const;
    // Story 'v': bit 0 skip, bit 1 auto, bit 2 keep the buttons at waits; kept in the scene.
    static std::int32_t PermissionMask();
    // 1 typed with *delay frames per character, 0 shown at once (*delay untouched).
    int GetTextSpeed(std::int32_t mode_bits, std::int32_t* delay) const;
    void CompleteText();
    void StopAuto();
    void Hide();
    void Suspend();
    void RunRightClickScript();

    // What the window shows, for tests and the replay dump.
    std::int32_t State() const { return state_; }
    std::int32_t PlayMode() const { return play_mode_; }
    std::int32_t PendingInput() const { return pending_input_; }
    std::int32_t ShownEntry() const { return shown_entry_; }
    const std::string& FullText() const { return full_text_; }
    const std::string& TypedText() const { return typed_text_; }
    const std::string& ShownName() const { return shown_name_; }
    const std::string& SubScriptName() const { return sub_script_name_; }
    int MessageBox() const { return message_box_; }
    int NameBox() const { return name_box_; }
    int ChoiceBox(int i) const { return i >= 0 && i < kChoiceBoxCount ? choice_boxes_[i] : -1; }
    bool IsWaiting() const { return waiting_ != 0; }
    bool IsVoicePlaying() const { return voice_playing_ != 0; }
    std::int32_t Countdown() const { return work_[kWorkCountdown]; }
    // Choice index (menu) or destination target (map) under the mouse; -1 none.
    std::int32_t PointedItem() const { return pointed_item_; }
    const HitRectList& ChoiceHitRects() const { return hit_rects_; }

  protected:
    // A voice of that many milliseconds started now; or none is playing.
    void StartVoiceClock(std::uint32_t length_ms);
    void NoVoice() { voice_playing_ = 0; }

  private:
    using Action = void (MessageWindow::*)();

    // Free integers of the task.
    enum Work : int {
        kWorkCountdown = 0,
        kWorkFadeAlpha = 1,
        kWorkFadeStep = 2,
        kWorkResumeKind = 3,
        kWorkSubScriptCountdown = 4,
    };

    // Resolved texts of one history entry, taken from the script that held them.
    struct ShownTexts {
        std::string text;
        std::string name;
    };

    int OnCloseRequest(const void* data, std::uint16_t size);
    int OnWindowCommand(const void* data, std::uint16_t size);

    // Story commands (story_commands.cpp).
    void RunStoryCommand(std::int32_t op);
    void AddText(std::int32_t text, std::int32_t voice, std::int32_t name);
    std::int32_t OtherOverlaySlot() const;
    void ActOnStopCode(std::int32_t code);
    void ShowTextOfEntry();

    // The history's texts as resolved when they were added; entries added while no window
    // held them are resolved against the top story script.
    const ShownTexts* CachedTexts(std::int32_t i);
    std::string TopString(std::int32_t index) const;
    std::string VoicePrefix() const;

    // Events.
    void EnterStory();
    void EnterWaitClick();
    void EnterWaitFrames();
    void EnterHidden();
    void EnterAfterLoad();
    void EnterSkip();
    void EnterAuto();
    void EnterAutoWait();
    void EnterSubScript();
    void EnterTyping();
    // Choice menus and map selections (show_choices.cpp, map_selection.cpp).
    void ShowChoices();
    void EnterMapSelection();
    void ChoiceMode();
    void MapSelectionMode();
    void ActChooseChoice();
    void ActChooseDestination();
    // Modes.
    void StoryMode();
    void WaitClickMode();
    void WaitFramesMode();
    void FadeInMode();
    void SkipMode();
    void AutoVoiceMode();
    void AutoWaitMode();
    void SubScriptMode();
    void TypeNextChar();

    // Actions.
    void Finish();
    void ActContinue();
    void ActRightClickScript();
    void ActHide();
    void ActSkipMode();
    void ActAutoMode();
    void ActBacklogPrevious();
    void ActBacklogNext();
    void ActReplayVoice();
    void ActSubScript();
    void ActStopAuto();
    void ActStopAutoRightClickScript();
    void ActStopAutoHide();
    void ActStopAutoContinue();
    void ActFinishTyping();
    void ActFinishRightClickScript();
    void ActFinishHide();
    void ActFinishSkipMode();
    void ActFinishAutoMode();
    void ActFinishBacklogPrevious();
    void ActFinishBacklogNext();
    void ActFinishReplayVoice();
    void ActFinishContinue();
    void ActFinishSubScript();
    void ActSkipPastWait();
    void ActRestore();
    void ActModeOff();
    static const Action kActions[kActionCount];

    std::int32_t waiting_ = 0;
    std::int32_t saved_button_mask_ = 0;
    std::int32_t play_mode_ = 0;
    std::int32_t auto_interrupted_ = 0;
    std::int32_t typing_finished_ = 0;
    int choice_boxes_[kChoiceBoxCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::string sub_script_name_;
    int message_box_ = -1;
    int name_box_ = -1;
    std::int32_t shown_entry_ = -1;
    std::int32_t shown_voice_ = -1;
    std::string shown_name_;
    std::string full_text_;
    std::string typed_text_;
    std::int32_t typed_count_ = 0;
    std::uint8_t colors_[12] = {};
    std::int32_t move_mouse_ = 0;
    std::int32_t auto_take_ = 0;
    std::int32_t color_layers_shown_ = 0;
    std::int32_t characters_visible_ = 1;
    std::int32_t state_ = kStateNoInput;
    std::int32_t pending_input_ = kInputNone;
    std::int32_t saved_state_ = kStateNoInput;
    std::uint32_t voice_start_ = 0;
    std::uint32_t voice_length_ = 0;
    std::int32_t voice_playing_ = 0;
    std::vector<ShownTexts> history_texts_;
    HitRectList hit_rects_;
    std::int32_t pointed_item_ = -1;
    // The voice prefix as resolved by the last 'A' of this window; empty until then.
    std::string voice_prefix_;
    bool voice_prefix_set_ = false;
};

// Action numbers by state (row) and input code (column); -1 does nothing.
extern const std::int8_t MessageWindowActionTable[8][MessageWindow::kInputCount];

// The window alive now, or null.
MessageWindow* CurrentMessageWindow();
// Task message to the current window; 0 when no window is open.
int SendToMessageWindow(int n, const void* data, int size);

// 1 when the current text may be skipped: unread text too by option, else unless forbidden,
// a text already read.
int IsMessageSkippable();
// A skip key held on a skippable text.
int IsSkipping();
