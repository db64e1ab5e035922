// Stand-in until this subsystem is built.
#include "script/novel_file_mgr_info.h"

#include "save/byte_order.h"
#include "save/data_chunk.h"
#include "save/save_context.h"
#include "script/script_tables.h"
#include "script/vcp_globals.h"

NovelFileMgrInfo GameStateNovelFiles[2];

std::uint8_t* NovelFileMgrInfo::AllocData(std::uint32_t) {
    return nullptr;
}

std::uint8_t* NovelFileMgrInfo::GetData() {
    return nullptr;
}

std::uint32_t NovelFileMgrInfo::DataSize() const {
    return 8 + 4 * count_;
}

std::uint8_t* NovelFileMgrInfo::WriteRecord(std::uint8_t* position) {
    position = WriteHeader(position);
    position = byte_order::PutU32(position, 0);
    position = byte_order::PutU32(position, count_);
    for (std::uint32_t i = 0; i < count_; ++i) {
        position = byte_order::PutU32(position, static_cast<std::uint32_t>(variables_[i]));
    }
    return position;
}

int NovelFileMgrInfo::ReadData(const DataChunk& chunk) {
    const auto count = static_cast<std::uint32_t>(GameVariableCount());
    if (chunk.GetData() == nullptr) return 0;
    if (chunk.DataSize() < 8 + 4 * std::uint64_t{count}) return 1;
    AllocVariables();
    for (std::uint32_t i = 0; i < count; ++i) {
        variables_[i] = static_cast<std::int32_t>(byte_order::GetU32(chunk.GetData() + 8 + 4 * i));
    }
    return 0;
}

void NovelFileMgrInfo::Apply() {
    BindVariables();
}

void NovelFileMgrInfo::AllocVariables() {
    count_ = static_cast<std::uint32_t>(GameVariableCount());
    variables_.reset(new std::int32_t[count_]());
}

void NovelFileMgrInfo::BindVariables() {
    SetVmGlobalArea(variables_.get(), count_ * 4);
}

// Story scripts are not built: nothing can be pushed or opened.
int ScriptFrame::Open(const std::string&) {
    return 0;
}

ScriptFrame* NovelFileMgrInfo::PushFrame() {
    return nullptr;
}

NovelFileMgrInfo& CurrentNovelFiles() {
    return GameStateNovelFiles[CurrentSaveContextIndex];
}
