// Stand-in until this subsystem is built.
#include "render2d/screen_layer_token.h"

void ResetScreenLayerTokens() {}
