// The system store: everything that outlives a run except saved games, kept in cfg.cfg in the
// executable's folder. Holds the named configuration integers (4-byte blocks) and the flag
// arrays as loose blocks, in the order they were first read or asked for.
#pragma once

#include <cstdint>
#include <string>

#include "save/chunk_store.h"

inline constexpr char kSystemDataFile[] = "cfg.cfg";

extern ChunkStore SystemStore;

// Start-up: key the store, read cfg.cfg (a missing or foreign file leaves every setting at its
// default), set up both game states.
void LoadSystemData();
int ReadSystemData(const std::string& name);
// Writes the store to the named file in the executable's folder; 1 (nothing written) before
// LoadSystemData has keyed the store.
int SaveSystemData(const std::string& name);
// Shut-down, after the last SaveSystemData.
void ReleaseSystemData();

// Storage of the named configuration integer, created holding the default when missing. A
// block of that name shorter than 4 bytes is grown to 4, keeping its bytes. Valid until the
// store is cleared or loaded again; null only when memory ran out.
std::int32_t* GetConfigInt(const std::string& name, std::int32_t defaultValue);
