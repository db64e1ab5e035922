/*
 * Chooses one of three cuts on each update and draws the latest choice. A click sends the target,
 * then raises the pressed event, whose handler loads the countdown and enters the pressed mode.
 * PressedStep runs there until the count is used up.
 */
#include "controls/button_control.h"

ButtonControl::ButtonControl(ScriptTask* owner, std::int32_t group) : ScriptControl(owner, group) {
    SetClickable();
    SetEventHandler(kEventPressed, &ButtonControl::StartPressedEntry);
    SetModeHandler(kModePressed, &ButtonControl::PressedStepEntry);
}

bool ButtonControl::Init(std::span<const std::int32_t> payload) {
    if (payload.size() < 4) return false;
    normal_cut_ = payload[0];
    hover_cut_ = payload[1];
    pressed_cut_ = payload[2];
    target_ = payload[3];
    return true;
}

void ButtonControl::Draw() {
    if (!IsShown() || current_cut_ == -1) return;
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    DrawOwnCut(x, y, current_cut_);
}

void ButtonControl::OnNormal() {
    if (IsShown()) current_cut_ = normal_cut_;
}

void ButtonControl::OnHover() {
    if (!IsShown()) return;
    current_cut_ = hover_cut_;
    if (LeftClicked()) {
        SendEvent(0, target_, 0, 0, 0);
        RaiseEvent(kEventPressed);
    }
}

void ButtonControl::StartPressed() {
    work_[0] = kPressedFrames;
    SetMode(kModePressed);
}

void ButtonControl::PressedStep() {
    current_cut_ = pressed_cut_;
    // Loaded with 8, the counter reaches 0 on the eighth step, which still sets the pressed cut.
    if (--work_[0] == 0) RaiseEvent(kEventUpdating);
}
