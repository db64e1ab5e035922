/*
 * Turns a script record into a live control in a fixed order: choose the class, hand it the
 * machine, let it read its payload, attach it, then place and show it. A failure on the way
 * deletes what was made and returns null, so the caller gets either a finished control or nothing.
 */
#include "controls/script_control_factory.h"

#include <new>

#include "controls/anim_button_control.h"
#include "controls/button_control.h"
#include "controls/display_controls.h"
#include "controls/option_list_control.h"
#include "controls/save_slot_list_control.h"
#include "controls/step_selector_control.h"
#include "task/script_task.h"

namespace {

// A failed allocation and an unknown type both give null, so the caller needs only one test.
ScriptControl* NewControl(std::int32_t type, ScriptTask* owner, std::int32_t group) {
    switch (type) {
        case kControlButton:
            return new (std::nothrow) ButtonControl(owner, group);
        case kControlIndexedImage:
            return new (std::nothrow) IndexedImageControl(owner, group);
        case kControlNumber:
            return new (std::nothrow) NumberControl(owner, group);
        case kControlImage:
            return new (std::nothrow) ImageControl(owner, group);
        case kControlStepSelector:
            return new (std::nothrow) StepSelectorControl(owner, group);
        case kControlGauge:
            return new (std::nothrow) GaugeControl(owner, group);
        case kControlSaveSlotList:
            return new (std::nothrow) SaveSlotListControl(owner, group);
        case kControlQuadImage:
            return new (std::nothrow) QuadImageControl(owner, group);
        case kControlAnimButton:
            return new (std::nothrow) AnimButtonControl(owner, group);
        case kControlOptionList:
            return new (std::nothrow) OptionListControl(owner, group);
        default:
            return nullptr;
    }
}

}  // namespace

ScriptControl* CreateScriptControl(ScriptTask* owner, std::int32_t group, std::int32_t x,
                                   std::int32_t y, const ScriptObjectRecord& record) {
    // The size test must come before Type() and Payload(), which index the words and cut the span
    // without checks of their own. A record of exactly 5 words passes with an empty payload, which
    // is left for Init to judge.
    if (!owner || record.words.size() < ScriptObjectRecord::kHeaderWords) return nullptr;
    ScriptControl* control = NewControl(record.Type(), owner, group);
    if (!control) return nullptr;
    control->SetScript(&owner->Machine());
    // The payload is read before the control joins the tree, so a bad one leaves no trace.
    if (!control->Init(record.Payload())) {
        delete control;
        return nullptr;
    }
    control->AttachToOwner();
    if (!control->IsInList()) {
        delete control;
        return nullptr;
    }
    control->SetRect(x, y, record.Width(), record.Height());
    control->SetSheet(record.Sheet());
    // This registers the pointer listener, so it comes after the last path that deletes the
    // control.
    control->SetPriority(record.Priority());
    control->SetVisible(1);
    return control;
}
