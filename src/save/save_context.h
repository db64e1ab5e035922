// Stand-in until this subsystem is built.
// The two game states, each a chunk store keyed with the program's key, of which one is
// current; and the header variables of the save files.
#pragma once

#include <cstdint>

#include <string>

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
    // Bytes of the info block of the header variables declared so far.
    std::uint32_t SizeHeader();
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
void AddHeaderVariable(std::int32_t kind, std::int32_t index);
// Save files are numbered 0 to 999.
inline constexpr int kSaveFileCount = 1000;
// "save_" + the slot number in three digits + ".sav".
std::string SaveFileName(int n);
// 0 on success; any other value is a failure.
int SaveGame(const std::string& name);
int LoadGameIntoOther(const std::string& name);
int SaveMemoryGame(int slot);
int LoadMemoryGameIntoOther(int slot);
// The loaded state becomes current and is replayed.
void SwapSaveContext();
