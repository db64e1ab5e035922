// The velmora executable: the process entry hands over to the engine's WinMain. The game takes
// no arguments.
#include "frame/win_main.h"
#include "platform/win_window.h"

namespace {
// Any non-null value: nothing looks inside the instance handle.
const HINSTANCE kModuleInstance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
}  // namespace

int main() {
    char no_arguments[] = "";
    return WinMain(kModuleInstance, nullptr, no_arguments, SW_SHOWNORMAL);
}
