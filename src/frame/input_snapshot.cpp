// Stand-in until this subsystem is built.
#include "frame/input_snapshot.h"

uint32_t KeysHeld = 0;
int32_t ScreenModeFlag = 1;

void UpdateInputState() {}
