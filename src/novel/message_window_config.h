// Stand-in until this subsystem is built.
// The message window's global configuration: the voice file extension.
#pragma once

#include <string>

void SetVoiceExtension(const std::string& extension);
