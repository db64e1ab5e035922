// Stand-in until this subsystem is built.
// The story script stack of one game state; here only its game variables, saved as the chunk
// "NovelFileMgrInfo" with no frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "save/save_chunk.h"

// One story script on the stack.
class ScriptFrame {
  public:
    // 1 when the script was opened.
    int Open(const std::string& name);
};

class NovelFileMgrInfo : public SaveChunk {
  public:
    // A new top frame; null when the stack is full.
    ScriptFrame* PushFrame();
    std::uint8_t* AllocData(std::uint32_t n) override;
    std::uint8_t* GetData() override;
    std::uint32_t DataSize() const override;
    std::uint8_t* WriteRecord(std::uint8_t* position) override;
    int ReadData(const DataChunk& chunk) override;
    void Apply() override;

    // A new array of GameVariableCount zeros.
    void AllocVariables();
    void BindVariables();
    std::int32_t* GameVariables() { return variables_.get(); }

  private:
    std::unique_ptr<std::int32_t[]> variables_;
    std::uint32_t count_ = 0;
};

// Element i belongs to game state i.
extern NovelFileMgrInfo GameStateNovelFiles[2];
// The story stack of the current game state.
NovelFileMgrInfo& CurrentNovelFiles();
