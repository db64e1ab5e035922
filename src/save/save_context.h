// The two game states, each the story stack and the scene state registered in a chunk store
// keyed with the program's key. One is current: the game runs on it and saves are made from it.
// A load fills the other one and only a swap makes it current, so a failed load never touches
// the running game. Also the header variables, whose values form a save file's info block.
#pragma once

#include <cstdint>
#include <string>

#include "save/chunk_store.h"

class SaveContext {
  public:
    SaveContext();
    virtual ~SaveContext() = default;
    SaveContext(const SaveContext&) = delete;
    SaveContext& operator=(const SaveContext&) = delete;

    virtual void ApplyAll();
    virtual void Register(SaveChunk* object, const std::string& name);
    virtual SaveChunk* Find(const std::string& name) const;
    virtual void Unregister(const std::string& name);

    // Takes place i: allocates its game variables and registers "NovelFileMgrInfo", then
    // "AVGVCPManager".
    void Init(int i);
    // Clears its store; the registered objects are forgotten, not destroyed.
    void Release();
    std::int32_t* GameVariables();
    // An info block of 4 bytes per header variable (contents not set).
    void SizeHeader();
    // The header variables' values into the info block, which grows to hold them all; a
    // reference without storage gives 0.
    void CaptureHeader();

    // Chunk-store codes: 0 success, otherwise the failing step.
    int SaveToFile(const std::string& name);
    int LoadFromFile(const std::string& name);
    int SaveToMemory(int slot);
    int LoadFromMemory(int slot);

    ChunkStore& Store() { return store_; }

  private:
    int index_ = 0;
    ChunkStore store_;
};

inline constexpr int kSaveContextCount = 2;
extern SaveContext SaveContexts[kSaveContextCount];
extern int CurrentSaveContextIndex;
SaveContext& CurrentSaveContext();
SaveContext& OtherSaveContext();

void ClearHeaderVariables();
void AddHeaderVariable(std::int32_t kind, std::int32_t index);

// Save files are numbered 0 to 999.
inline constexpr int kSaveFileCount = 1000;
// "save_" + the last three digits of n + ".sav".
std::string SaveFileName(int n);
// The executable's folder followed by SaveFileName (n).
std::string SaveFilePath(int n);

// Each returns the chunk store's code, 0 on success. Loads fill the other game state; a
// memory slot outside the slots gives 2 on loading and 4 on saving.
int SaveGame(const std::string& name);
int LoadGameIntoOther(const std::string& name);
int SaveMemoryGame(int slot);
int LoadMemoryGameIntoOther(int slot);
// True from a successful load into the other state until the swap or a failed load.
bool LoadedGamePending();
// The loaded state becomes current and is replayed. Without a whole loaded state waiting,
// nothing changes.
void SwapSaveContext();
