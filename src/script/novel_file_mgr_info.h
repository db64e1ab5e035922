// NovelFileMgrInfo: the story script stack of one game state (the open story scripts, bottom
// first) with that state's game variables, saved as the chunk "NovelFileMgrInfo". It is also
// the first half of the story host: the message window offers every opcode to ExecuteOp, which
// runs core instructions on the top frame and the script-file commands 52 to 56 itself.
//
// Chunk data, little-endian:
//   u32 frame count F | u32 variable count N | N i32 game variables | F frame records
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "save/save_chunk.h"
#include "script/script_frame.h"

// Script-file commands of story scripts.
enum StoryFileOp : std::int32_t {
    kOpGotoScript = 52,        // s: the top frame runs another file from its start
    kOpCallScript = 53,        // s: a new frame on top runs the file; 54 comes back
    kOpReturnScript = 54,      // the top frame ends; the one below goes on behind its call
    kOpGotoScriptPopped = 55,  // as 52 with the string index popped
    kOpCallScriptPopped = 56,  // as 53 with the string index popped
};

class NovelFileMgrInfo : public SaveChunk {
  public:
    // Deepest chain of story files; a call beyond it is ignored.
    static constexpr std::size_t kMaxFrames = 128;

    NovelFileMgrInfo() = default;
    ~NovelFileMgrInfo() override;
    NovelFileMgrInfo(const NovelFileMgrInfo&) = delete;
    NovelFileMgrInfo& operator=(const NovelFileMgrInfo&) = delete;

    std::uint8_t* AllocData(std::uint32_t n) override;
    std::uint8_t* GetData() override;
    // A stack too large for one image reports a size that the chunk store refuses to build.
    std::uint32_t DataSize() const override;
    std::uint8_t* WriteRecord(std::uint8_t* position) override;
    // Every count and length is checked first; on any error the stack and the variables stay
    // exactly as they were and the answer is not 0.
    int ReadData(const DataChunk& chunk) override;
    // Binds this state's game variables for every script machine.
    void Apply() override;

    // 1 when the opcode was handled (core instruction, command 52 to 56, or any opcode while
    // the stack is empty), 0 when the story command set should run it.
    virtual int ExecuteOp(std::int32_t opcode);
    // The next code word of the top frame; 0 without frames.
    virtual std::int32_t FetchCode();
    virtual void SetPC(std::uint32_t address);

    // A fresh frame on top, reset, with an empty machine; null when the stack is full.
    ScriptFrame* PushFrame();
    // Ends the top frame; nothing without frames.
    void PopFrame();
    ScriptFrame* Top();
    std::size_t FrameCount() const { return frames_.size(); }
    ScriptFrame* Frame(std::size_t i) { return i < frames_.size() ? frames_[i].get() : nullptr; }
    std::int32_t LastResult() const { return last_result_; }
    // A run that yields before any instruction then reports 0, not the last run's stop code.
    void ClearLastResult() { last_result_ = 0; }

    // Deletes every frame and frees the game variables.
    void Clear();
    // A new array of GameVariableCount zeros.
    void AllocVariables();
    void BindVariables();
    std::int32_t* GameVariables() { return variables_.get(); }
    std::uint32_t VariableCount() const { return variable_count_; }

  private:
    void OpenInTop(std::int32_t string_index);
    void OpenInNewFrame(std::int32_t string_index);

    std::vector<std::unique_ptr<ScriptFrame>> frames_;
    std::int32_t last_result_ = 0;
    std::unique_ptr<std::int32_t[]> variables_;
    std::uint32_t variable_count_ = 0;
};

// Element i belongs to game state i.
extern NovelFileMgrInfo GameStateNovelFiles[2];
// The story stack of the current game state.
NovelFileMgrInfo& CurrentNovelFiles();
