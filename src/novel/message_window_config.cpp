// The message window's global configuration.
#include "novel/message_window_config.h"

#include "novel/avg_vcp_manager.h"
#include "script/script_tables.h"

namespace {

std::string voice_extension = ".wav";
// A button's place in this list is also its index for the position kept in the scene, so entries
// must not be reordered or removed singly.
std::vector<WindowButtonRegistration> window_buttons;
std::vector<std::string> jump_labels;
std::vector<std::int32_t> text_speeds;
// Holds variable numbers, not values; the values live in the game variables.
std::int32_t output_variables[kOutputSlotCount] = {};
int font_changed = 0;

bool ValidSlot(std::int32_t slot) {
    return slot >= 0 && slot < kOutputSlotCount;
}

}  // namespace

void SetVoiceExtension(const std::string& extension) {
    voice_extension = extension;
}

const std::string& VoiceExtension() {
    return voice_extension;
}

void RegisterWindowButton(const std::string& script, std::int32_t bit, std::int32_t x1,
                          std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // The scene keeps the positions, so that a saved game brings them back.
    CurrentAVGState().SetButtonRect(static_cast<std::int32_t>(window_buttons.size()), x1, y1, x2,
                                    y2);
    // Added only after the scene call above, which uses the size before the push as the index: the
    // first button gets 0.
    window_buttons.push_back({script, bit, x1, y1, x2, y2});
}

const std::vector<WindowButtonRegistration>& WindowButtonList() {
    return window_buttons;
}

void BindOutputVariable(std::int32_t slot, std::int32_t variable) {
    if (ValidSlot(slot)) output_variables[slot] = variable;
}

// Writes through the binding; a slot outside the range is ignored, and GetOutputVariable reads it
// as 0.
void SetOutputVariable(std::int32_t slot, std::int32_t value) {
    if (ValidSlot(slot)) WriteVarRef(kVarRefGameVar, output_variables[slot], value);
}

std::int32_t GetOutputVariable(std::int32_t slot) {
    return ValidSlot(slot) ? ReadVarRef(kVarRefGameVar, output_variables[slot]) : 0;
}

void AddJumpLabel(const std::string& script) {
    jump_labels.push_back(script);
}

const std::vector<std::string>& JumpLabelList() {
    return jump_labels;
}

void AddTextSpeed(std::int32_t n) {
    text_speeds.push_back(n);
}

// An index outside the list gives 0, the same as a stored speed of 0.
std::int32_t GetTextSpeedValue(std::int32_t i) {
    if (i < 0 || static_cast<std::size_t>(i) >= text_speeds.size()) return 0;
    return text_speeds[static_cast<std::size_t>(i)];
}

void MarkFontChanged() {
    font_changed = 1;
}

// Several marks before a take count as one change, and the first caller to take it leaves nothing
// for others.
int TakeFontChanged() {
    const int was = font_changed;
    font_changed = 0;
    return was;
}

// Must repeat the initial values above. Positions already stored in the scene are not touched;
// later registrations start again at index 0.
void ResetMessageWindowConfig() {
    voice_extension = ".wav";
    window_buttons.clear();
    jump_labels.clear();
    text_speeds.clear();
    for (std::int32_t& v : output_variables) v = 0;
    font_changed = 0;
}
