// The two chunks of a game state in a save file, "NovelFileMgrInfo" (the story stack) and
// "AVGVCPManager" (the scene): read into the other game state, replayed, written again and
// read back. The first byte picks the chunk; the rest is its data.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "novel/avg_vcp_manager.h"
#include "save/data_chunk.h"
#include "script/novel_file_mgr_info.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    SaveChunk* object = data[0] & 1 ? static_cast<SaveChunk*>(&GameStateScenes[1])
                                    : static_cast<SaveChunk*>(&GameStateNovelFiles[1]);
    DataChunk chunk;
    if (size > 1 && chunk.AllocData(static_cast<std::uint32_t>(size - 1)) != nullptr) {
        std::copy(data + 1, data + size, chunk.GetData());
    }
    if (object->ReadData(chunk) != 0) return 0;
    object->Apply();
    // What a save of the state writes must load again.
    std::vector<std::uint8_t> record(object->TotalSize());
    object->WriteRecord(record.data());
    DataChunk again;
    const std::uint32_t header =
        SaveChunk::kRecordHeaderSize + static_cast<std::uint32_t>(object->GetName().size());
    if (record.size() > header) {
        again.AllocData(static_cast<std::uint32_t>(record.size() - header));
        std::copy(record.begin() + header, record.end(), again.GetData());
    }
    if (object->ReadData(again) != 0) std::abort();
    return 0;
}
