// The mouse cursor: a task that draws one of three (sheet, cut) shapes at the pointer, in front
// of everything, once the system script has set a shape. At most one exists.
#pragma once

#include <cstdint>

#include "render2d/sprite_drawer.h"
#include "task/task.h"

class MouseCursorTask : public Task, public SpriteDrawer {
  public:
    static constexpr int kShapeCount = 3;

    explicit MouseCursorTask(Task* owner = nullptr);
    ~MouseCursorTask() override;

    void Draw() override;

    // Shapes 0-2; other numbers are ignored.
    void SetShapeCut(int shape, std::int32_t sheet, std::int32_t cut);
    void SelectShape(int shape);

    int IsShown() const { return shown_; }
    int CurrentShape() const { return current_; }

  private:
    struct Shape {
        std::int32_t sheet = -1;
        std::int32_t cut = -1;
        bool set = false;
    };

    void StartEvent();
    void IdleMode();

    int shown_ = 0;
    int current_ = 0;
    Shape shapes_[kShapeCount];
};

// The cursor task alive now, or null.
MouseCursorTask* CurrentMouseCursor();
// Nothing while no cursor task exists.
void SetCursorShapeCut(int shape, std::int32_t sheet, std::int32_t cut);
void SetCursorShape(int shape);
