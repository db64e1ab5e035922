// The message window's global configuration, filled by system commands and shared by every
// window: window-button registrations, jump labels (system sub-scripts), text speeds, the voice
// file extension, the two output-variable slots and the font-changed flag. Nothing empties it
// while the program runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WindowButtonRegistration {
    std::string script;
    std::int32_t enable_bit = 0;
    std::int32_t out_x = 0, out_y = 0;
    std::int32_t home_x = 0, home_y = 0;
};

// Key bits of the input snapshot: Ctrl skips read text, Shift shows a line whole.
inline constexpr std::uint32_t kSkipKeyMask = 12;
inline constexpr std::uint32_t kWholeTextKeyMask = 3;

void SetVoiceExtension(const std::string& extension);
const std::string& VoiceExtension();

void RegisterWindowButton(const std::string& script, std::int32_t bit, std::int32_t x1,
                          std::int32_t y1, std::int32_t x2, std::int32_t y2);
const std::vector<WindowButtonRegistration>& WindowButtonList();

// Slot 0 receives the window-button mask, slot 1 the value of the last story 'L'; each holds
// a game-variable index, 0 at start.
inline constexpr int kOutputSlotCount = 2;
void BindOutputVariable(std::int32_t slot, std::int32_t variable);
// Writes the game variable bound to the slot; a slot outside 0-1 or a variable outside the game
// variables drops the value.
void SetOutputVariable(std::int32_t slot, std::int32_t value);
// The value of that game variable, 0 when it does not resolve.
std::int32_t GetOutputVariable(std::int32_t slot);

void AddJumpLabel(const std::string& script);
const std::vector<std::string>& JumpLabelList();

// Frames per character.
void AddTextSpeed(std::int32_t n);
// Entry i, 0 (at once) for an index outside the list.
std::int32_t GetTextSpeedValue(std::int32_t i);

void MarkFontChanged();
// 1 once after MarkFontChanged, then 0 until it is marked again.
int TakeFontChanged();

// Back to the start-up configuration (".wav", nothing registered); for a new run in one process.
void ResetMessageWindowConfig();
