// Counts the live DirectInput interfaces for the test hooks.
#pragma once

namespace platform {

void CountInterfaceCreated();
void CountInterfaceReleased();

}  // namespace platform
