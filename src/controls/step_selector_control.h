// The step selector: a base cut and a row of step cells; the bound value draws as many step
// cuts, and a click on cell k sets it to k.
#pragma once

#include "controls/script_control.h"

class StepSelectorControl : public ScriptControl {
  public:
    // Cells beyond this many are neither drawn nor hit, so that a huge maximum costs no more
    // than a screenful of cells.
    static constexpr std::int32_t kMaxCells = 4096;

    StepSelectorControl(ScriptTask* owner, std::int32_t group);

    // Bound variable, maximum, step cut, base cut, cell width and height, cell step x and y.
    bool Init(std::span<const std::int32_t> payload) override;
    void Draw() override;
    void OnNormal() override {}
    void OnHover() override;
    // The first cell that holds the point, strict on every edge; the rectangle is not used.
    int HitTest(std::int32_t x, std::int32_t y) override;

  private:
    // The last cell index considered: the maximum, limited to kMaxCells - 1.
    std::int32_t LastCell() const;

    std::int32_t maximum_ = 0;
    std::int32_t step_cut_ = -1;
    std::int32_t base_cut_ = -1;
    std::int32_t cell_width_ = 0, cell_height_ = 0;
    std::int32_t cell_step_x_ = 0, cell_step_y_ = 0;
    std::int32_t hovered_cell_ = 0;
};
