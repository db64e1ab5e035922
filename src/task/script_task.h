// A script task runs one compiled script with the system command set. The script runs each
// frame until it yields a stop code; the task turns the code into a wait (controls, a click,
// frames, a fade) or an action (end, quit, apply a loaded game). It also draws a full-screen
// overlay picture with cross-fade and two full-screen colour layers, and starts sub-scripts as
// child script tasks.
#pragma once

#include <cstdint>
#include <string>

#include "render2d/screen_layer_token.h"
#include "render2d/sprite_drawer.h"
#include "script/vcp_machine.h"
#include "task/task.h"

// What a system script leaves in its result word when it yields.
enum ScriptStopCode : std::int32_t {
    kStopEnd = 1,
    kStopCloseWindowsAndEnd = 2,
    kStopQuit = 3,
    kStopWaitControls = 4,
    kStopIdle = 5,
    kStopOverlayFade = 6,
    kStopColorFade = 7,
    kStopApplyLoadedGame = 8,
    kStopWaitClick = 9,
    kStopWaitFrames = 10,
};

class ScriptTask : public Task, public ScreenLayerToken, public SpriteDrawer {
  public:
    // Pictures of the overlay live in sheets 13 to 15.
    static constexpr int kOverlayFirstSheet = 13;
    static constexpr int kOverlaySheetCount = 3;
    static constexpr int kColorLayerCount = 2;
    static constexpr std::int32_t kFullAlpha = 0xFF0000;
    // The work one run may do, in instructions (some 20 ms), before it is cut and goes on in
    // the next frame; counting work rather than time keeps a replay identical on any machine.
    static constexpr std::int32_t kWorkPerRun = 1 << 20;
    // The work of all script runs of one frame together, so that the sub-scripts a script
    // starts, which run in the same frame, cannot multiply it.
    static constexpr std::int32_t kWorkPerFrame = 4 * kWorkPerRun;
    // A heavy command (a file written or read, a picture, sound or script decoded, the screen
    // mode changed): at most 16 of them a run, so a runaway loop over them costs a few frames'
    // time rather than minutes.
    static constexpr std::int32_t kHeavyCommandWork = kWorkPerRun / 16;
    // Drawing text, a control or a text box: a screen's worth of them in one run.
    static constexpr std::int32_t kDrawCommandWork = kWorkPerRun / 256;
    // Sub-scripts nested below one script task, and script tasks alive at once; a call beyond
    // either fails as a script that cannot be loaded, so a script that calls itself cannot
    // nest or spread without end.
    static constexpr int kMaxScriptNesting = 32;
    static constexpr int kMaxScriptTasks = 256;
    static int LiveScriptTasks() { return live_; }

    // Events and modes of the task.
    enum : std::uint8_t {
        kEventRun = 2,
        kEventWaitControls = 3,
        kEventIdle = 4,
        kEventOverlayFade = 5,
        kEventColorFade = 6,
        kEventResumeLoaded = 7,
        kEventWaitClick = 8,
        kEventWaitFrames = 9,
    };
    enum : std::uint8_t {
        kModeRun = 2,
        kModeWaitControls = 3,
        kModeIdle = 4,
        kModeOverlayFade = 5,
        kModeColorFade = 6,
        kModeWaitClick = 7,
        kModeWaitFrames = 8,
    };

    struct ColorLayer {
        std::int32_t alpha = 0;  // 16.16
        std::int32_t step = 0;   // 16.16 per frame
        std::uint8_t red = 0, green = 0, blue = 0;
    };

    explicit ScriptTask(Task* owner);
    ~ScriptTask() override;

    void Draw() override;

    // 1 loaded, 0 failed. A script that cannot be loaded ends the task in its next update.
    int LoadScript(const std::string& name);
    void MarkAsSystemTask() { system_ = 1; }
    void SetReturnInfo(std::int32_t kind, std::int32_t flags) {
        return_kind_ = kind;
        return_flags_ = flags;
    }
    // Runs the script until it yields or stops; the stop code.
    std::int32_t RunCommands();
    // The task and its descendants die; the parent hears message 7 with the return info.
    void EndScript();
    void CallScript(const std::string& name, std::int32_t kind, std::int32_t flags);
    void OpenMessageWindow(const std::string& name, std::int32_t flags, std::int32_t mask);
    void CreateScriptObject(std::int32_t group, std::int32_t x, std::int32_t y,
                            std::uint32_t record);

    virtual int OnControlEvent(const void* data, std::uint16_t size);
    virtual int OnRunScriptMessage(const void* data, std::uint16_t size);
    virtual int OnChildScriptEnded(const void* data, std::uint16_t size);
    virtual int OnLoadRequest(const void* data, std::uint16_t size);
    virtual int Restart(const void* data, std::uint16_t size);
    virtual void BroadcastObjectCommand(std::int32_t group, std::int32_t command, std::int32_t a,
                                        std::int32_t b, std::int32_t c, std::int32_t d);
    virtual void SendWindowCommand(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                   std::int32_t e);
    virtual void ApplySystemSettings();
    virtual void StartRunning();
    virtual void StartWaitControls();
    virtual void EnterIdle();
    virtual void StartOverlayFade();
    virtual void StartColorFade();
    virtual void ResumeLoadedGame();
    virtual void StartWaitClick();
    virtual void StartWaitFrames();
    virtual void RunScriptMode();
    virtual void WaitControlsMode();
    virtual void OverlayFadeMode();
    virtual void ColorFadeMode();
    virtual void WaitClickMode();
    virtual void WaitFramesMode();

    VCPMachine& Machine() { return machine_; }
    bool IsSystemTask() const { return system_ != 0; }
    std::int32_t CancelAddress() const { return cancel_address_; }
    int OverlayShown() const { return overlay_; }
    std::int32_t OverlayOffset() const { return overlay_offset_; }
    std::int32_t OverlayAlpha() const { return overlay_alpha_; }
    std::int32_t OverlayStep() const { return overlay_step_; }
    std::int32_t CrossFadeOffset() const { return cross_fade_offset_; }
    const ColorLayer& Layer(int k) const { return layers_[k]; }
    std::int32_t Work(int n) const { return work_[n]; }

  protected:
    // Work integers of the waits and fades.
    enum : int {
        kWorkWaitFrames = 0,
        kWorkFadeFrames = 1,
        kWorkFadeTarget = 2,
        kWorkFadeLayer = 3
    };

    void ActOnStopCode(std::int32_t code);
    // One system command (opcode 52 to 125) with its operands.
    void RunSystemCommand(std::int32_t opcode);
    void RunSaveCommand(std::int32_t opcode);
    void SetEvent(std::uint8_t n) { event_ = n; }

  private:
    // Handler-table entries, each calling the virtual operation.
    int OnControlEventEntry(const void* data, std::uint16_t size) {
        return OnControlEvent(data, size);
    }
    int OnRunScriptEntry(const void* data, std::uint16_t size) {
        return OnRunScriptMessage(data, size);
    }
    int OnChildEndedEntry(const void* data, std::uint16_t size) {
        return OnChildScriptEnded(data, size);
    }
    int OnLoadRequestEntry(const void* data, std::uint16_t size) {
        return OnLoadRequest(data, size);
    }
    int RestartEntry(const void* data, std::uint16_t size) { return Restart(data, size); }
    void StartRunningEntry() { StartRunning(); }
    void StartWaitControlsEntry() { StartWaitControls(); }
    void EnterIdleEntry() { EnterIdle(); }
    void StartOverlayFadeEntry() { StartOverlayFade(); }
    void StartColorFadeEntry() { StartColorFade(); }
    void ResumeLoadedGameEntry() { ResumeLoadedGame(); }
    void StartWaitClickEntry() { StartWaitClick(); }
    void StartWaitFramesEntry() { StartWaitFrames(); }
    void RunScriptModeEntry() { RunScriptMode(); }
    void WaitControlsModeEntry() { WaitControlsMode(); }
    void IdleModeEntry() {}
    void OverlayFadeModeEntry() { OverlayFadeMode(); }
    void ColorFadeModeEntry() { ColorFadeMode(); }
    void WaitClickModeEntry() { WaitClickMode(); }
    void WaitFramesModeEntry() { WaitFramesMode(); }

    std::string Text(std::int32_t index) const { return machine_.GetString(index); }
    std::int32_t Word() { return machine_.FetchCode(machine_.MainContext()); }
    std::int32_t Pop() { return machine_.PopValue(machine_.MainContext()); }
    void Push(std::int32_t v) { machine_.PushValue(machine_.MainContext(), v); }
    void JumpTo(std::int32_t address) { machine_.SetMainPC(static_cast<std::uint32_t>(address)); }
    static bool ValidLayer(std::int32_t k) { return k >= 0 && k < kColorLayerCount; }
    static bool ValidOverlay(std::int32_t n) { return n >= 0 && n < kOverlaySheetCount; }

    static int live_;

    VCPMachine machine_;
    bool run_cut_ = false;  // the last run was cut by the work budget
    int nesting_ = 0;       // sub-script levels above this task
    int system_ = 0;
    std::int32_t cancel_address_ = -1;
    std::int32_t return_kind_ = 0;
    std::int32_t return_flags_ = 0;
    int overlay_ = 0;
    std::int32_t overlay_offset_ = 0;
    std::int32_t overlay_alpha_ = 0;
    std::int32_t overlay_step_ = 0;
    std::int32_t cross_fade_offset_ = -1;
    ColorLayer layers_[kColorLayerCount];
};
