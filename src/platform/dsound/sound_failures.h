// The calls that tests make the sound device refuse (dsound8_hooks.h).
#pragma once

#include "platform/dsound8_hooks.h"

namespace platform::dsound {

// Counts the call; true when it is to fail.
bool ShouldFail(SoundCall call);

}  // namespace platform::dsound
