// The control base: binding, position, depth, hit test, the per-frame cycle and the commands.
#include "controls/script_control.h"

#include <cstring>

#include "frame/input_snapshot.h"
#include "script/script_tables.h"
#include "task/script_task.h"

namespace {

// Bit 0 of the mask that GetMouseClicks returns.
constexpr unsigned kLeftClick = 1u << 0;

// Script-given offsets wrap as the 32-bit sums they are.
std::int32_t Wrap(std::int64_t v) {
    // A sum such as 2147483647 + 1 is made in 64 bits and comes back as -2147483648; in 32-bit
    // signed arithmetic the same sum would be undefined.
    return static_cast<std::int32_t>(v);
}

}  // namespace

// The control starts hidden, disabled and not clickable, bound to its own zero. Raising event 2
// leads through StartUpdating to mode 2, where UpdateControl runs. The {1, 1} at the bottom of the
// stack means that a pop with no push before it shows and enables the control.
ScriptControl::ScriptControl(ScriptTask* owner, std::int32_t group)
    : Task(owner), bound_(&unbound_), state_stack_{{1, 1}}, group_(group) {
    SetMessageHandler(kMsgControlCommand, &ScriptControl::OnObjectCommandEntry);
    SetEventHandler(kEventUpdating, &ScriptControl::StartUpdatingEntry);
    SetModeHandler(kModeUpdating, &ScriptControl::UpdateControlEntry);
    event_ = kEventUpdating;
}

int ScriptControl::OnObjectCommand(const void* data, std::uint16_t size) {
    // The exact size is required before the copy, so a short message is not read past its end. A
    // refused message and one for another group both answer 0.
    if (size != sizeof(ControlCommand) || !data) return 0;
    ControlCommand command;
    std::memcpy(&command, data, sizeof command);
    if (command.group != group_ && command.group != -1) return 0;
    return Command(command);
}

void ScriptControl::SetScript(VCPMachine*) {}

void ScriptControl::SendEvent(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                              std::int32_t e) {
    const ControlEvent event = {group_, a, b, c, d, e};
    if (Task* owner = Owner()) owner->SendMessage(kMsgControlEvent, &event, sizeof event);
}

void ScriptControl::SetRect(std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height) {
    rect_x_ = x;
    rect_y_ = y;
    width_ = width;
    height_ = height;
    Reposition();
}

int ScriptControl::Command(const ControlCommand& command) {
    DoCommand(command);
    return 0;
}

int ScriptControl::DoCommand(const ControlCommand& command) {
    switch (command.command) {
        case kRemove:
            Kill();
            break;
        case kShow:
            visible_ = 1;
            break;
        case kHide:
            visible_ = 0;
            break;
        case kEnable:
            Enable();
            break;
        case kDisable:
            Disable();
            break;
        // Both flags are saved and then cleared, so nested pushes undo in reverse order: a shown
        // but disabled control goes from {1, 0} to {0, 0}, and the pop brings back {1, 0}. A show
        // or enable sent between the two is overwritten by the pop.
        case kPushState:
            state_stack_.push_back({visible_, enabled_});
            visible_ = 0;
            enabled_ = 0;
            break;
        case kPopState:
            if (!state_stack_.empty()) {
                visible_ = state_stack_.back().visible;
                enabled_ = state_stack_.back().enabled;
                state_stack_.pop_back();
            }
            break;
        // The offset enters GetDrawPos only; the base hit test keeps using the position without
        // it.
        case kSetOffset:
            offset_x_ = command.a;
            offset_y_ = command.b;
            break;
        default:
            return 0;
    }
    return 1;
}

void ScriptControl::StartUpdating() {
    mode_ = kModeUpdating;
}

void ScriptControl::UpdateControl() {
    // The enabled state is tested again here because a command can disable the control after the
    // hit test has set hover_.
    if (hover_ && enabled_) {
        OnHover();
    } else {
        OnNormal();
    }
}

int ScriptControl::HitTest(std::int32_t x, std::int32_t y) {
    if (!IsHitTestable()) {
        hover_ = 0;
        return 0;
    }
    std::int32_t px = 0, py = 0;
    GetPos(px, py);
    // 64-bit differences cannot overflow, however far apart the two points are. With the left edge
    // at 100 and a width of 10, x from 101 to 109 hits; a width of 1 or less hits nothing.
    const std::int64_t dx = std::int64_t{x} - px;
    const std::int64_t dy = std::int64_t{y} - py;
    hover_ = dx > 0 && dx < width_ && dy > 0 && dy < height_;
    return hover_;
}

void ScriptControl::SetPriority(std::int32_t priority) {
    priority_ = priority;
    PointerListener::SetPriority(priority);
    RegisterPointerListener(this);
}

void ScriptControl::BindVariable(std::int32_t kind, std::int32_t index) {
    std::int32_t* storage = ResolveVarRef(kind, index);
    bound_ = storage ? storage : &unbound_;
}

void ScriptControl::SetValue(std::int32_t value) {
    if (bound_ != &unbound_) *bound_ = value;
}

// Runs again through ResetHover and Refresh before the hit tests of a frame, so the control
// follows an owner that moves.
void ScriptControl::Reposition() {
    std::int32_t ox = 0, oy = 0;
    if (Task* owner = Owner()) owner->GetPos(ox, oy);
    SetPos(Wrap(std::int64_t{ox} + rect_x_), Wrap(std::int64_t{oy} + rect_y_));
}

void ScriptControl::GetDrawPos(std::int32_t& x, std::int32_t& y) const {
    GetPos(x, y);
    x = Wrap(std::int64_t{x} + offset_x_);
    y = Wrap(std::int64_t{y} + offset_y_);
}

float ScriptControl::GetDepth() const {
    // A negative priority is keyed as a large unsigned number, -1 as 4294967295.
    return DepthKey(static_cast<std::uint32_t>(priority_));
}

int ScriptControl::OnPointer(std::int32_t x, std::int32_t y) {
    return HitTest(x, y);
}

void ScriptControl::Refresh() {
    hover_ = 0;
    Reposition();
}

bool ScriptControl::LeftClicked() {
    return (GetMouseClicks() & kLeftClick) != 0;
}

void ScriptControl::DrawOwnCut(std::int32_t x, std::int32_t y, std::int32_t cut) const {
    DrawCut(x, y, sheet_, cut, 255, GetDepth());
}
