// Life of the system store from start-up to shut-down, and the configuration integers.
#include "save/system_data.h"

#include "archive/paths.h"
#include "save/save_context.h"
#include "script/novel_file_mgr_info.h"

// Brings the system store up and down and hands out pointers straight into its blocks. Start-up
// keys the store before reading into it and sets up the game states afterwards. Shut-down only
// clears, so a value changed through a GetConfigInt pointer reaches the disk only if
// SaveSystemData ran before.
ChunkStore SystemStore;

void LoadSystemData() {
    SystemStore.SetProgramKey();
    CurrentSaveContextIndex = 0;
    ReadSystemData(kSystemDataFile);
    for (int i = 0; i < kSaveContextCount; ++i) SaveContexts[i].Init(i);
    // State 0 is bound because the current index was set to 0 above.
    GameStateNovelFiles[0].BindVariables();
}

int ReadSystemData(const std::string& name) {
    return SystemStore.LoadFile(CombinePath(BaseDirectory, name));
}

int SaveSystemData(const std::string& name) {
    return SystemStore.SaveFile(CombinePath(BaseDirectory, name));
}

void ReleaseSystemData() {
    ClearHeaderVariables();
    SystemStore.Clear();
    for (SaveContext& context : SaveContexts) context.Release();
}

std::int32_t* GetConfigInt(const std::string& name, std::int32_t defaultValue) {
    constexpr std::uint32_t kIntSize = sizeof(std::int32_t);
    DataChunk* block = SystemStore.FindLooseBlock(name);
    if (block != nullptr && block->GetData() != nullptr) {
        return reinterpret_cast<std::int32_t*>(block->GrowData(kIntSize));
    }
    // A block without data counts as missing. The default is written only here, so a stored value
    // wins over it.
    auto* value = reinterpret_cast<std::int32_t*>(SystemStore.GetOrCreateBlock(name, kIntSize));
    if (value != nullptr) *value = defaultValue;
    return value;
}
