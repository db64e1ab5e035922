/*
 * Places items along a running position, draws the cut that fits each one's state and turns a
 * click into the bound value. HitTest has to come before OnHover, as it records the item that Draw
 * highlights and a click selects. Draw and HitTest walk the same steps, so a change of layout
 * belongs in both.
 */
#include "controls/option_list_control.h"

// Init fills an Item from seven payload words in field order, so a new field must change both
// places.
static_assert(OptionListControl::kItemWords == 7);

OptionListControl::OptionListControl(ScriptTask* owner, std::int32_t group)
    : ScriptControl(owner, group) {
    SetClickable();
}

bool OptionListControl::Init(std::span<const std::int32_t> payload) {
    if (payload.size() < 4 || payload[2] < 0) return false;
    const auto count = static_cast<std::size_t>(payload[2]);
    // Divides the words left rather than multiplying the count, which could overflow. Three items
    // need 4 + 21 words.
    if ((payload.size() - 4) / kItemWords < count) return false;
    BindVariable(payload[0], payload[1]);
    target_ = payload[3];
    items_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t* w = &payload[4 + i * kItemWords];
        items_[i] = {w[0], w[1], w[2], w[3], w[4], w[5], w[6]};
    }
    return true;
}

void OptionListControl::Draw() {
    if (!IsShown()) return;
    const std::int32_t selected = GetValue();
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    std::int64_t cx = x, cy = y;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const auto n = static_cast<std::int32_t>(i);
        // Selection wins over hover, so the chosen item does not change under the pointer.
        const std::int32_t cut = n == selected        ? item.selected_cut
                                 : n == hovered_item_ ? item.hover_cut
                                                      : item.normal_cut;
        if (cut != -1)
            DrawOwnCut(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy), cut);
        // Taken even when nothing was drawn, so a cut of -1 leaves a gap and the later items keep
        // their places.
        cx += item.step_x;
        cy += item.step_y;
    }
}

void OptionListControl::OnHover() {
    if (!IsShown() || !LeftClicked()) return;
    SendEvent(0, target_, 0, 0, 0);
    SetValue(hovered_item_);
}

int OptionListControl::HitTest(std::int32_t mx, std::int32_t my) {
    Reposition();
    hover_ = 0;
    if (!IsHitTestable()) return 0;
    std::int32_t px = 0, py = 0;
    GetPos(px, py);
    std::int64_t cx = px, cy = py;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        // An item at x 100 with width 20 takes 101 to 119; where items overlap, the earlier one
        // wins.
        if (cx < mx && mx < cx + item.width && cy < my && my < cy + item.height) {
            hovered_item_ = static_cast<std::int32_t>(i);
            hover_ = 1;
            return 1;
        }
        cx += item.step_x;
        cy += item.step_y;
    }
    return 0;
}
