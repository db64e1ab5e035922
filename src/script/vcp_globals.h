// Process-wide state shared by every script machine: the one-byte key of the string pools and
// the global area that operand kind 35 addresses (the current game state's game variables).
// Main thread only, unguarded.
#pragma once

#include <cstdint>

void SetVCPStringKey(std::uint8_t key);
std::uint8_t VCPStringKey();

// The area is not owned; byte_size / 4 elements are reachable.
void SetVmGlobalArea(std::int32_t* area, std::uint32_t byte_size);
std::int32_t* VmGlobalArea();
std::uint32_t VmGlobalAreaCount();
