// Stand-in until this subsystem is built.
#include "novel/message_window_config.h"

void SetVoiceExtension(const std::string&) {}

void RegisterWindowButton(const std::string&, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t, std::int32_t) {}

void BindOutputVariable(std::int32_t, std::int32_t) {}

void AddJumpLabel(const std::string&) {}

void AddTextSpeed(std::int32_t) {}

void MarkFontChanged() {}
