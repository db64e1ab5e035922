// The story script stack: its frames, its game variables, its chunk and the script-file
// commands.
#include "script/novel_file_mgr_info.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "novel/avg_vcp_manager.h"
#include "save/byte_order.h"
#include "save/data_chunk.h"
#include "save/save_context.h"
#include "script/script_tables.h"
#include "script/vcp_globals.h"

// Keeps a stack of open story scripts together with the game variables of one game state.
// ExecuteOp offers an opcode to the top frame's machine first, and the script-file commands then
// replace, push or pop frames. For saving, DataSize must agree with what WriteRecord emits;
// ReadData rebuilds both parts and Apply binds the variables. That binding is a raw pointer to the
// array, so ReadData and AllocVariables bind again when they replace an array that was bound.
NovelFileMgrInfo GameStateNovelFiles[2];

namespace {

constexpr std::uint32_t kChunkFixedSize = 8;
// Leaves room for the record header, so that the chunk store sees a record it cannot build.
constexpr std::uint64_t kLargestData = UINT32_MAX - 0x10000u;

}  // namespace

NovelFileMgrInfo::~NovelFileMgrInfo() = default;

std::uint8_t* NovelFileMgrInfo::AllocData(std::uint32_t) {
    return nullptr;
}

std::uint8_t* NovelFileMgrInfo::GetData() {
    return nullptr;
}

std::uint32_t NovelFileMgrInfo::DataSize() const {
    // The sum is kept in 64 bits so that large frames cannot wrap it. With 1000 variables and no
    // frames it is 8 + 4000 = 4008.
    std::uint64_t size = kChunkFixedSize + 4 * std::uint64_t{variable_count_};
    for (const auto& frame : frames_) frame->AddRecordSize(&size);
    if (size > kLargestData) {
        // Name length and header size are taken off here, so adding them back gives exactly
        // UINT32_MAX instead of wrapping round to a small size.
        return UINT32_MAX - static_cast<std::uint32_t>(name_.size()) - kRecordHeaderSize;
    }
    return static_cast<std::uint32_t>(size);
}

std::uint8_t* NovelFileMgrInfo::WriteRecord(std::uint8_t* position) {
    position = WriteHeader(position);
    position = byte_order::PutU32(position, static_cast<std::uint32_t>(frames_.size()));
    position = byte_order::PutU32(position, variable_count_);
    for (std::uint32_t i = 0; i < variable_count_; ++i) {
        position = byte_order::PutU32(position, static_cast<std::uint32_t>(variables_[i]));
    }
    for (const auto& frame : frames_) position = frame->WriteRecord(position);
    return position;
}

int NovelFileMgrInfo::ReadData(const DataChunk& chunk) {
    const std::uint8_t* data = chunk.GetData();
    const std::uint64_t size = chunk.DataSize();
    if (data == nullptr) return 0;  // a block without data leaves the state as it was
    if (size < kChunkFixedSize) return 1;
    const std::uint32_t frameCount = byte_order::GetU32(data);
    const std::uint32_t storedCount = byte_order::GetU32(data + 4);
    if (frameCount > kMaxFrames) return 1;
    // The frames follow the variables as they were written, however many there were.
    std::uint64_t position = kChunkFixedSize + 4 * std::uint64_t{storedCount};
    if (position > size) return 1;
    std::vector<std::uint64_t> records;
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        // The first pass only measures the records and notes where they start; nothing is built
        // until the whole chunk has proved sound.
        const std::uint64_t length = ScriptFrame::CheckRecord(data + position, size - position);
        if (length == 0) return 1;
        records.push_back(position);
        position += length;
    }
    // Bytes left over behind the last frame also count as damage.
    if (position != size) return 1;

    // The array takes the size declared now, not the stored one. With 10 stored and 12 declared,
    // the last two stay 0; with 12 stored and 10 declared, the last two are dropped.
    const auto count = static_cast<std::uint32_t>(std::max(GameVariableCount(), 0));
    // Even a count of 0 yields a non-null pointer, so null here means a failed allocation.
    std::unique_ptr<std::int32_t[]> variables(new (std::nothrow) std::int32_t[count]());
    if (!variables) return 1;
    for (std::uint32_t i = 0; i < std::min(count, storedCount); ++i) {
        variables[i] = static_cast<std::int32_t>(byte_order::GetU32(data + 8 + 4 * i));
    }
    // The new frames are built aside, so an early return leaves the current stack untouched.
    std::vector<std::unique_ptr<ScriptFrame>> frames;
    for (const std::uint64_t at : records) {
        std::unique_ptr<ScriptFrame> frame(new (std::nothrow) ScriptFrame);
        if (!frame) return 1;
        frame->ReadRecord(data + at);
        frames.push_back(std::move(frame));
    }

    // This has to be asked before the move below, which frees the old array and with it the
    // address to compare.
    const bool wasBound = variables_ != nullptr && VmGlobalArea() == variables_.get();
    frames_ = std::move(frames);
    variables_ = std::move(variables);
    variable_count_ = count;
    if (wasBound) BindVariables();
    return 0;
}

void NovelFileMgrInfo::Apply() {
    BindVariables();
}

ScriptFrame* NovelFileMgrInfo::PushFrame() {
    if (frames_.size() >= kMaxFrames) return nullptr;
    std::unique_ptr<ScriptFrame> frame(new (std::nothrow) ScriptFrame);
    if (!frame) return nullptr;
    frame->Reset();
    frame->ClearRunState();
    frames_.push_back(std::move(frame));
    // Frames are held by pointer, so this address stays valid when the vector grows, until the
    // frame is removed.
    return frames_.back().get();
}

void NovelFileMgrInfo::PopFrame() {
    if (!frames_.empty()) frames_.pop_back();
}

ScriptFrame* NovelFileMgrInfo::Top() {
    return frames_.empty() ? nullptr : frames_.back().get();
}

std::int32_t NovelFileMgrInfo::FetchCode() {
    ScriptFrame* top = Top();
    return top ? top->FetchCode() : 0;
}

void NovelFileMgrInfo::SetPC(std::uint32_t address) {
    if (ScriptFrame* top = Top()) top->SetPC(address);
}

// The name is copied first: opening another file replaces the strings it came from.
void NovelFileMgrInfo::OpenInTop(std::int32_t string_index) {
    // There must be a frame on the stack; ExecuteOp has checked that before it calls here.
    ScriptFrame* top = Top();
    const std::string name = top->GetString(string_index);
    top->Open(name);
    top->Reset();
}

void NovelFileMgrInfo::OpenInNewFrame(std::int32_t string_index) {
    const std::string name = Top()->GetString(string_index);
    // The calling frame has already read its operand, so once the new frame is popped it goes on
    // behind the call.
    ScriptFrame* frame = PushFrame();
    if (frame == nullptr) return;
    frame->Open(name);
    frame->Reset();
}

int NovelFileMgrInfo::ExecuteOp(std::int32_t opcode) {
    ScriptFrame* top = Top();
    if (top == nullptr) return 1;
    // A core instruction ends here, and its context's result is kept for LastResult. The
    // script-file commands leave that value alone.
    if (top->Execute(top->Context(), opcode) == 1) {
        last_result_ = top->Context()->result;
        return 1;
    }
    switch (opcode) {
        case kOpGotoScript:
            OpenInTop(top->FetchCode());
            return 1;
        case kOpCallScript:
            OpenInNewFrame(top->FetchCode());
            return 1;
        case kOpReturnScript:
            CurrentAVGState().ClearMessagesAndChoices();
            // The frame is destroyed here, so top must not be used afterwards.
            PopFrame();
            return 1;
        case kOpGotoScriptPopped:
            OpenInTop(top->PopValue());
            return 1;
        case kOpCallScriptPopped:
            OpenInNewFrame(top->PopValue());
            return 1;
        default:
            return 0;
    }
}

void NovelFileMgrInfo::Clear() {
    frames_.clear();
    variables_.reset();
    variable_count_ = 0;
}

void NovelFileMgrInfo::AllocVariables() {
    const auto count = static_cast<std::uint32_t>(std::max(GameVariableCount(), 0));
    const bool wasBound = variables_ != nullptr && VmGlobalArea() == variables_.get();
    // The new array is allocated before reset frees the old one. If that fails, the count below
    // becomes 0 and agrees with the null pointer.
    variables_.reset(new (std::nothrow) std::int32_t[count]());
    variable_count_ = variables_ ? count : 0;
    if (wasBound) BindVariables();
}

void NovelFileMgrInfo::BindVariables() {
    // The size is passed in bytes, four for each variable: 100 variables give 400.
    SetVmGlobalArea(variables_.get(), variable_count_ * 4);
}

NovelFileMgrInfo& CurrentNovelFiles() {
    return GameStateNovelFiles[CurrentSaveContextIndex];
}
