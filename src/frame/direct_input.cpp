// Stand-in until this subsystem is built.
#include "frame/direct_input.h"

#include "frame/input_device.h"

int InitDirectInput(HINSTANCE, HWND) {
    return 1;
}

const std::string& GetInputError() {
    static const std::string none;
    return none;
}

void ShutdownDirectInput() {}

MouseDevice& GetMouseDevice() {
    static MouseDevice mouse;
    return mouse;
}
