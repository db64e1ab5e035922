/*
 * Shows a number as a row of repeated cuts and turns a click back into a number: HitTest stores
 * the cell under the mouse, and OnHover writes it to the bound variable on a left click.
 */
#include "controls/step_selector_control.h"

#include <algorithm>

StepSelectorControl::StepSelectorControl(ScriptTask* owner, std::int32_t group)
    : ScriptControl(owner, group) {
    SetClickable();
}

bool StepSelectorControl::Init(std::span<const std::int32_t> payload) {
    if (payload.size() < 9) return false;
    BindVariable(payload[0], payload[1]);
    maximum_ = payload[2];
    step_cut_ = payload[3];
    base_cut_ = payload[4];
    cell_width_ = payload[5];
    cell_height_ = payload[6];
    cell_step_x_ = payload[7];
    cell_step_y_ = payload[8];
    return true;
}

std::int32_t StepSelectorControl::LastCell() const {
    // A maximum of 5 gives cells 0 to 5, 5000 gives 0 to 4095, and a negative one gives no cells.
    return std::min(maximum_, kMaxCells - 1);
}

void StepSelectorControl::Draw() {
    if (!IsShown()) return;
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    DrawOwnCut(x, y, base_cut_);
    // Step cuts start at cell 1, so a value of 3 draws three of them and a value of 0 or less
    // leaves the base cut alone.
    const std::int32_t n = std::min(GetValue(), LastCell());
    for (std::int32_t k = 1; k <= n; ++k) {
        DrawOwnCut(static_cast<std::int32_t>(x + std::int64_t{k} * cell_step_x_),
                   static_cast<std::int32_t>(y + std::int64_t{k} * cell_step_y_), step_cut_);
    }
}

void StepSelectorControl::OnHover() {
    if (IsShown() && LeftClicked()) SetValue(hovered_cell_);
}

int StepSelectorControl::HitTest(std::int32_t mx, std::int32_t my) {
    Reposition();
    hover_ = 0;
    if (!IsHitTestable()) return 0;
    std::int32_t px = 0, py = 0;
    GetPos(px, py);
    const std::int32_t last = LastCell();
    for (std::int32_t k = 0; k <= last; ++k) {
        const std::int64_t cx = px + std::int64_t{k} * cell_step_x_;
        const std::int64_t cy = py + std::int64_t{k} * cell_step_y_;
        // With cell 0 at 100 and a width and step of 20, x from 101 to 119 is cell 0 and 121 to
        // 139 is cell 1, while 120 hits neither. Where cells overlap, the lower k wins.
        if (cx < mx && mx < cx + cell_width_ && cy < my && my < cy + cell_height_) {
            hovered_cell_ = k;
            hover_ = 1;
            return 1;
        }
    }
    return 0;
}
