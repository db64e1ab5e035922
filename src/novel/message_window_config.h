// Stand-in until this subsystem is built.
// The message window's global configuration, filled by system commands: window buttons, output
// variable slots, jump labels, text speeds, the voice file extension, the font-changed flag.
#pragma once

#include <cstdint>
#include <string>

void SetVoiceExtension(const std::string& extension);
void RegisterWindowButton(const std::string& script, std::int32_t bit, std::int32_t x1,
                          std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Slots 0 and 1; the variable is a game-variable index.
inline constexpr int kOutputSlotCount = 2;
void BindOutputVariable(std::int32_t slot, std::int32_t variable);
void AddJumpLabel(const std::string& script);
void AddTextSpeed(std::int32_t n);
void MarkFontChanged();
