// Story scripts assembled into a private game folder, and the message window's host loop over
// a story stack, for the story stack and save tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "script/novel_file_mgr_info.h"
#include "support/chunk_bytes.h"
#include "support/game_folder.h"
#include "vcp_assembler.h"

namespace story_test {

using test_support::BlockOf;
using test_support::Bytes;
using test_support::DataOf;
using test_support::GetU32;
using test_support::PutBytes;
using test_support::PutU32;
using test_support::RecordOf;
using test_support::SetU32;

class GameFolder : public test_support::GameFolder {
  public:
    // Assembles the source into the named code file; returns its labels.
    std::map<std::string, std::int64_t> PutScript(const std::string& name,
                                                  const std::string& source) const {
        const vcpasm::AssembleResult r = vcpasm::AssembleText(source, name);
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        Put(name, r.image);
        return r.symbols;
    }
};

// The message window's host loop over a story stack: fetch until 0, offering each opcode to
// the stack first. Returns the opcodes that were left to the story command set.
inline std::vector<std::int32_t> RunStory(NovelFileMgrInfo& stack) {
    std::vector<std::int32_t> declined;
    if (ScriptFrame* top = stack.Top()) top->ClearRunState();
    for (std::int32_t op = stack.FetchCode(); op != 0; op = stack.FetchCode()) {
        if (stack.ExecuteOp(op) == 0) declined.push_back(op);
    }
    return declined;
}

}  // namespace story_test
