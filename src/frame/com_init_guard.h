// COM initialisation counted by the program: the device set-up initialises it last and the
// device shut-down releases it first.
#pragma once

#include <cstdint>

// The previous count, or -1 when CoInitialize failed (the count stays 0).
int32_t CoInitializeCounted();
// The new count; at 0 nothing happens.
uint32_t CoUninitializeCounted();

class ComInitGuard {
  public:
    // 1 on success, 0 when COM could not be initialised.
    static int Init();
    // Undoes a successful Init; otherwise does nothing.
    static void Release();
    static bool IsInitialised();
};
