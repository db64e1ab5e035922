// The base of every control a script places on its screens: a child task of the script task
// that made it (its owner), a pointer listener asked for the mouse once per frame, and a sprite
// drawer of one sheet's cuts. A control shows or sets one bound integer, reports clicks to its
// owner as message 15 and obeys the commands of message 14 (remove, show, hide, enable, disable,
// push and pop of the visible and enabled state, drawing offset).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frame/pointer_listener.h"
#include "render2d/sprite_drawer.h"
#include "task/task.h"

class ScriptTask;
class VCPMachine;

// Message 14: {group or -1 for every control, command 0-7, a, b, c, d}.
struct ControlCommand {
    std::int32_t group, command, a, b, c, d;
};
// Message 15: {group of the sender, code (0: jump), target, three more integers}.
struct ControlEvent {
    std::int32_t group, code, target, c, d, e;
};
static_assert(sizeof(ControlCommand) == 24 && sizeof(ControlEvent) == 24);

class ScriptControl : public Task, public PointerListener, public SpriteDrawer {
  public:
    enum Command : std::int32_t {
        kRemove = 0,
        kShow = 1,
        kHide = 2,
        kEnable = 3,
        kDisable = 4,
        kPushState = 5,
        kPopState = 6,
        kSetOffset = 7,
    };
    enum : std::uint8_t { kEventUpdating = 2, kEventPressed = 3 };
    enum : std::uint8_t { kModeUpdating = 2, kModePressed = 3 };

    // The pointer listener's own destructor unregisters it.
    ScriptControl(ScriptTask* owner, std::int32_t group);

    // Handler of message 14.
    virtual int OnObjectCommand(const void* data, std::uint16_t size);
    // The animated button keeps the machine whose code image holds its animations.
    virtual void SetScript(VCPMachine* machine);
    virtual void OnNormal() = 0;
    virtual void OnHover() = 0;
    // Message 15 {group, a, b, c, d, e} to the owner.
    virtual void SendEvent(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                           std::int32_t e);
    virtual void SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // Reads the payload; false when it is not a valid payload of the class, and then the
    // control is not made.
    virtual bool Init(std::span<const std::int32_t> payload) = 0;
    // Every class answers DoCommand's effect with 0.
    virtual int Command(const ControlCommand& command);
    // 1 for a known command, 0 otherwise.
    virtual int DoCommand(const ControlCommand& command);
    // Event 2: back to mode 2.
    virtual void StartUpdating();
    // Mode 2: the hovered or the normal look.
    virtual void UpdateControl();
    // The mouse test of the types whose rectangle is their hit area; strict on every edge.
    virtual int HitTest(std::int32_t x, std::int32_t y);

    // Priority of the drawing and the pointer dispatch; registers the listener (once).
    void SetPriority(std::int32_t priority);
    void SetSheet(std::int32_t sheet) { sheet_ = sheet; }
    // A reference that resolves to nothing binds a private integer that reads 0 and drops
    // writes, so no class needs to test its binding.
    void BindVariable(std::int32_t kind, std::int32_t index);
    std::int32_t GetValue() const { return *bound_; }
    void SetValue(std::int32_t value);
    // Position = the owner's position + the rectangle's x and y.
    void Reposition();
    void Enable() { enabled_ = 1; }
    void Disable() { enabled_ = 0; }
    void SetVisible(int visible) { visible_ = visible; }
    int IsHitTestable() const { return clickable_ && visible_ && enabled_; }
    void GetDrawPos(std::int32_t& x, std::int32_t& y) const;
    float GetDepth() const;

    // The pointer dispatch: the hit test, and a reset to no hover before each frame's test.
    int OnPointer(std::int32_t x, std::int32_t y) override;
    void ResetHover() override { Refresh(); }
    void Refresh();

    std::int32_t Group() const { return group_; }
    std::int32_t Sheet() const { return sheet_; }
    std::int32_t ControlPriority() const { return priority_; }
    int IsShown() const { return visible_; }
    int IsEnabled() const { return enabled_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

  protected:
    // Bit 0 of the frame's new mouse clicks: the left button.
    static bool LeftClicked();
    void SetClickable() { clickable_ = 1; }
    void RaiseEvent(std::uint8_t n) { event_ = n; }
    void SetMode(std::uint8_t n) { mode_ = n; }
    // Draws one cut of the control's sheet at its depth, fully opaque.
    void DrawOwnCut(std::int32_t x, std::int32_t y, std::int32_t cut) const;

  private:
    struct ShowState {
        int visible, enabled;
    };

    int OnObjectCommandEntry(const void* data, std::uint16_t size) {
        return OnObjectCommand(data, size);
    }
    void StartUpdatingEntry() { StartUpdating(); }
    void UpdateControlEntry() { UpdateControl(); }

    int clickable_ = 0;
    std::int32_t* bound_;
    std::int32_t unbound_ = 0;
    std::int32_t sheet_ = 0;
    int visible_ = 0;
    int enabled_ = 0;
    std::vector<ShowState> state_stack_;
    std::int32_t priority_ = 0;
    std::int32_t group_;
    std::int32_t rect_x_ = 0, rect_y_ = 0, width_ = 0, height_ = 0;
    std::int32_t offset_x_ = 0, offset_y_ = 0;
};
