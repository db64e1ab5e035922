// Stand-in until this subsystem is built.
#include "save/save_context.h"

#include "script/novel_file_mgr_info.h"

SaveContext SaveContexts[kSaveContextCount];
int CurrentSaveContextIndex = 0;

SaveContext::SaveContext() {
    store_.SetProgramKey();
}

void SaveContext::Init(int i) {
    index_ = i;
    GameStateNovelFiles[i].AllocVariables();
    store_.Register(&GameStateNovelFiles[i], "NovelFileMgrInfo");
}

void SaveContext::Release() {
    store_.Clear();
}

std::int32_t* SaveContext::GameVariables() {
    return GameStateNovelFiles[index_].GameVariables();
}

SaveContext& CurrentSaveContext() {
    return SaveContexts[CurrentSaveContextIndex];
}

void ClearHeaderVariables() {}
