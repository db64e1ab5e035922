/*
 * Draws the selected cursor shape at the mouse position and gives scripts access to it through
 * free functions. The constructor publishes the task in one static pointer; those functions
 * forward to it and do nothing while it is null. Drawing needs an accepted SetShapeCut call for
 * the shape that SelectShape chose, which is shape 0 at the start.
 */
#include "render2d/mouse_cursor_task.h"

#include "frame/input_snapshot.h"

namespace {

constexpr int kStartEvent = 2;
constexpr int kIdleMode = 2;
// Nearer than everything else: (0x100000 - 0xFFFFF) / 2^20.
constexpr float kCursorKey = 1.0f / 1048576.0f;

MouseCursorTask* current_cursor = nullptr;

}  // namespace

MouseCursorTask::MouseCursorTask(Task* owner) : Task(owner) {
    SetEventHandler(kStartEvent, &MouseCursorTask::StartEvent);
    SetModeHandler(kIdleMode, &MouseCursorTask::IdleMode);
    event_ = kStartEvent;
    current_cursor = this;
}

MouseCursorTask::~MouseCursorTask() {
    // Cleared only while it still names this task, so destroying an older cursor does not
    // disconnect one built after it.
    if (current_cursor == this) current_cursor = nullptr;
}

void MouseCursorTask::StartEvent() {
    mode_ = kIdleMode;
}

void MouseCursorTask::IdleMode() {}

void MouseCursorTask::Draw() {
    if (!shown_) return;
    const Shape& shape = shapes_[current_];
    // A shape never set is not drawn, even while another one is.
    if (!shape.set) return;
    std::int32_t x = 0, y = 0;
    GetMousePos(x, y);
    DrawCut(x, y, shape.sheet, shape.cut, 255, kCursorKey);
}

void MouseCursorTask::SetShapeCut(int shape, std::int32_t sheet, std::int32_t cut) {
    if (shape < 0 || shape >= kShapeCount) return;
    shapes_[shape] = Shape{sheet, cut, true};
    // Set by the first accepted shape, whichever number it has; Draw still checks the selected
    // shape's own flag.
    shown_ = 1;
}

void MouseCursorTask::SelectShape(int shape) {
    if (shape < 0 || shape >= kShapeCount) return;
    current_ = shape;
}

MouseCursorTask* CurrentMouseCursor() {
    return current_cursor;
}

void SetCursorShapeCut(int shape, std::int32_t sheet, std::int32_t cut) {
    if (current_cursor) current_cursor->SetShapeCut(shape, sheet, cut);
}

void SetCursorShape(int shape) {
    if (current_cursor) current_cursor->SelectShape(shape);
}
