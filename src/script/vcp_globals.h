// Stand-in until this subsystem is built.
// State shared by every script machine: the one-byte key of the string pools.
#pragma once

#include <cstdint>

void SetVCPStringKey(std::uint8_t key);
