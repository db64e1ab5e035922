// Stand-in until this subsystem is built.
#include "save/save_context.h"

#include "frame/shared_helpers.h"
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

std::uint32_t SaveContext::SizeHeader() {
    return 0;
}

void AddHeaderVariable(std::int32_t, std::int32_t) {}

std::string SaveFileName(int n) {
    return "save_" + IntToPaddedText(n, 3) + ".sav";
}

// Saving and loading are not built: every attempt fails, so scripts take their failure path.
int SaveGame(const std::string&) {
    return 1;
}

int LoadGameIntoOther(const std::string&) {
    return 1;
}

int SaveMemoryGame(int) {
    return 4;
}

int LoadMemoryGameIntoOther(int) {
    return 2;
}

void SwapSaveContext() {}
