// Stand-in until this subsystem is built.
// The DirectSound device: set up after the Direct3D device, shut down before it.
#pragma once

#include <string>

#include "platform/win_types.h"

// 1 when the device is ready; 0 with GetSoundError telling why.
int InitDirectSound(HWND hwnd);
void ShutdownDirectSound();
const std::string& GetSoundError();
