// The two game states, their saves and loads, and the header variables.
#include "save/save_context.h"

#include <vector>

#include "archive/paths.h"
#include "frame/shared_helpers.h"
#include "novel/avg_vcp_manager.h"
#include "save/byte_order.h"
#include "save/memory_save_slots.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"

// Two contexts sit in a fixed array and one index says which is current, the other being 1 minus
// it. Saving writes the current context's store, loading fills the other one and notes whether
// that worked, and the swap flips the index and replays the registered objects. The header
// variable list and the pending flag are shared by both contexts. Init has to register a context's
// objects before its store is used for saves or loads.
SaveContext SaveContexts[kSaveContextCount];
int CurrentSaveContextIndex = 0;

namespace {

struct HeaderVariable {
    std::int32_t kind;
    std::int32_t index;
};

std::vector<HeaderVariable> header_variables;
bool loaded_game_pending = false;

constexpr char kStoryStackChunk[] = "NovelFileMgrInfo";
constexpr char kSceneChunk[] = "AVGVCPManager";

// Each load overwrites the flag, so a failed load after a good one also cancels the waiting swap:
// the other state may have been partly replaced.
int NoteLoad(int result) {
    loaded_game_pending = result == kStoreOk;
    return result;
}

}  // namespace

// The contexts are global objects, so their stores are keyed on construction and not in Init.
SaveContext::SaveContext() {
    store_.SetProgramKey();
}

void SaveContext::ApplyAll() {
    store_.ApplyAll();
}

void SaveContext::Register(SaveChunk* object, const std::string& name) {
    store_.Register(object, name);
}

SaveChunk* SaveContext::Find(const std::string& name) const {
    return store_.Find(name);
}

void SaveContext::Unregister(const std::string& name) {
    store_.Unregister(name);
}

// The place i also indexes the arrays of story stacks and scenes, so it must be 0 or 1. A load
// still waiting for its swap is dropped.
void SaveContext::Init(int i) {
    index_ = i;
    loaded_game_pending = false;
    GameStateNovelFiles[i].AllocVariables();
    Register(&GameStateNovelFiles[i], kStoryStackChunk);
    Register(&GameStateScenes[i], kSceneChunk);
}

void SaveContext::Release() {
    store_.Clear();
}

// Needs Init first: until then index_ is 0 in both contexts and this would give the variables of
// state 0.
std::int32_t* SaveContext::GameVariables() {
    return GameStateNovelFiles[index_].GameVariables();
}

void SaveContext::SizeHeader() {
    store_.AllocInfo(static_cast<std::uint32_t>(4 * header_variables.size()));
}

void SaveContext::CaptureHeader() {
    const auto needed = static_cast<std::uint32_t>(4 * header_variables.size());
    // The block is enlarged but not shrunk. Three variables need 12 bytes, so a 16-byte block
    // stays and its last 4 bytes are left as they were.
    if (store_.InfoSize() < needed) SizeHeader();
    std::uint8_t* info = store_.InfoData();
    if (info == nullptr) return;
    for (const HeaderVariable& variable : header_variables) {
        const std::int32_t* value = ResolveVarRef(variable.kind, variable.index);
        // Values are packed in the order they were added, number k at byte 4 * k, so whoever reads
        // the block needs the same order of AddHeaderVariable calls.
        info = byte_order::PutU32(info, static_cast<std::uint32_t>(value ? *value : 0));
    }
}

int SaveContext::SaveToFile(const std::string& name) {
    CaptureHeader();
    return store_.SaveFile(CombinePath(BaseDirectory, name));
}

int SaveContext::LoadFromFile(const std::string& name) {
    return store_.LoadFile(CombinePath(BaseDirectory, name));
}

// Unlike SaveToFile, this does not capture the header variables first.
int SaveContext::SaveToMemory(int slot) {
    return store_.SaveToMemorySlot(slot);
}

int SaveContext::LoadFromMemory(int slot) {
    return store_.LoadFromMemorySlot(slot);
}

SaveContext& CurrentSaveContext() {
    return SaveContexts[CurrentSaveContextIndex];
}

SaveContext& OtherSaveContext() {
    return SaveContexts[1 - CurrentSaveContextIndex];
}

void ClearHeaderVariables() {
    header_variables.clear();
}

void AddHeaderVariable(std::int32_t kind, std::int32_t index) {
    header_variables.push_back({kind, index});
}

std::string SaveFileName(int n) {
    return "save_" + IntToPaddedText(n, 3) + ".sav";
}

std::string SaveFilePath(int n) {
    return BaseDirectory + SaveFileName(n);
}

int SaveGame(const std::string& name) {
    return CurrentSaveContext().SaveToFile(name);
}

int LoadGameIntoOther(const std::string& name) {
    return NoteLoad(OtherSaveContext().LoadFromFile(name));
}

int SaveMemoryGame(int slot) {
    return CurrentSaveContext().SaveToMemory(slot);
}

int LoadMemoryGameIntoOther(int slot) {
    return NoteLoad(OtherSaveContext().LoadFromMemory(slot));
}

bool LoadedGamePending() {
    return loaded_game_pending;
}

void SwapSaveContext() {
    if (!loaded_game_pending) return;
    // Cleared first, so a second call without a new load does nothing. The index is flipped before
    // the replay so that code run by ApplyAll already sees the loaded state as current.
    loaded_game_pending = false;
    CurrentSaveContextIndex = 1 - CurrentSaveContextIndex;
    CurrentSaveContext().ApplyAll();
}
