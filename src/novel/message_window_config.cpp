// Stand-in until this subsystem is built.
#include "novel/message_window_config.h"

void SetVoiceExtension(const std::string&) {}
