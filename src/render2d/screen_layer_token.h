// Stand-in until this subsystem is built.
// The stack of screen-layer tokens; emptied at shut-down.
#pragma once

void ResetScreenLayerTokens();
