// Stand-in until this subsystem is built.
// The two game states, each a chunk store keyed with the program's key, of which one is
// current; and the header variables of the save files.
#pragma once

#include <cstdint>

#include "save/chunk_store.h"

class SaveContext {
  public:
    SaveContext();
    virtual ~SaveContext() = default;

    // Takes its place i and registers the story stack of that place.
    void Init(int i);
    // Clears its store; the registered objects are forgotten, not destroyed.
    void Release();
    std::int32_t* GameVariables();
    ChunkStore& Store() { return store_; }

  private:
    int index_ = 0;
    ChunkStore store_;
};

inline constexpr int kSaveContextCount = 2;
extern SaveContext SaveContexts[kSaveContextCount];
extern int CurrentSaveContextIndex;
SaveContext& CurrentSaveContext();

void ClearHeaderVariables();
