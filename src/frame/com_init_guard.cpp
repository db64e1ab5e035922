/*
 * Shares one count across the process, so CoInitialize is called only while it is 0 and
 * CoUninitialize only when it returns to 0.
 */
#include "frame/com_init_guard.h"

#include "platform/win_com.h"

namespace {
uint32_t com_count = 0;
int32_t guard_initialised = 0;
}  // namespace

int32_t CoInitializeCounted() {
    // Post-increment: a second call returns 1 and leaves the count at 2.
    if (com_count > 0) return static_cast<int32_t>(com_count++);
    if (FAILED(CoInitialize(nullptr))) return -1;
    com_count = 1;
    return 0;
}

uint32_t CoUninitializeCounted() {
    if (com_count == 0) return 0;
    if (--com_count == 0) CoUninitialize();
    return com_count;
}

int ComInitGuard::Init() {
    if (CoInitializeCounted() == -1) return 0;
    guard_initialised = 1;
    return 1;
}

void ComInitGuard::Release() {
    if (guard_initialised == 1) CoUninitializeCounted();
}

bool ComInitGuard::IsInitialised() {
    return guard_initialised == 1;
}
