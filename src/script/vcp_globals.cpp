// Stand-in until this subsystem is built.
#include "script/vcp_globals.h"

void SetVCPStringKey(std::uint8_t) {}
