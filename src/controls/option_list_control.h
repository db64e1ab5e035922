// The option list: items laid out one step apart, each with a normal, a hover and a selected
// cut; the bound value selects one, and a click reports the target, then selects the item.
#pragma once

#include <vector>

#include "controls/script_control.h"

class OptionListControl : public ScriptControl {
  public:
    struct Item {
        std::int32_t normal_cut, hover_cut, selected_cut, width, height, step_x, step_y;
    };
    static constexpr std::size_t kItemWords = sizeof(Item) / sizeof(std::int32_t);

    OptionListControl(ScriptTask* owner, std::int32_t group);

    // Bound variable, item count N, target, then N items.
    bool Init(std::span<const std::int32_t> payload) override;
    void Draw() override;
    void OnNormal() override { hovered_item_ = -1; }
    void OnHover() override;
    // The first item that holds the point, strict on every edge.
    int HitTest(std::int32_t x, std::int32_t y) override;

  private:
    std::int32_t hovered_item_ = -1;
    std::int32_t target_ = 0;
    std::vector<Item> items_;
};
