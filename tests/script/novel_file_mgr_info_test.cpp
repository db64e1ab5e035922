// The story script stack: the script-file commands, the chunk "NovelFileMgrInfo" as bytes, and
// reading it back, refusing every malformed chunk with the stack untouched.
#include <gtest/gtest.h>

#include <cstring>

#include "novel/avg_vcp_manager.h"
#include "save/save_context.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"
#include "story_stack_support.h"

namespace {

using story_test::BlockOf;
using story_test::Bytes;
using story_test::DataOf;
using story_test::GetU32;
using story_test::PutBytes;
using story_test::PutU32;
using story_test::RecordOf;
using story_test::RunStory;
using story_test::SetU32;

// The name is 16 characters long. WritesTheChunkInItsLayout writes that 16 as a literal, both as
// the length word and as the byte count, so a name of another length needs both changed.
constexpr char kChunkName[] = "NovelFileMgrInfo";

// Two stacks with the same chunk name: most tests build state in stack_ and read it back into
// empty_, then compare the two records byte for byte.
class StoryStack : public ::testing::Test {
  protected:
    // The variable count is set before the stacks allocate, since the tests rely on exactly 512
    // variables in each. Just stack_ is bound here, so a test that runs scripts in empty_ has to
    // call BindVariables on it first, or G[] would still address the variables of stack_.
    void SetUp() override {
        SetGameVariableCount(512);
        CurrentSaveContextIndex = 0;
        for (NovelFileMgrInfo* s : {&stack_, &empty_}) {
            s->SetName(kChunkName);
            s->AllocVariables();
        }
        stack_.BindVariables();
        CurrentAVGState().ClearAll();
    }
    // Runs before the stacks are destroyed, so the machine's global area does not go on pointing
    // at their variables in the next test.
    void TearDown() override {
        SetVmGlobalArea(nullptr, 0);
        CurrentAVGState().ClearAll();
    }

    // Pushes a frame and loads the file into it. Callers keep the returned pointer across later
    // pushes, so a frame has to stay at its address while the stack grows.
    ScriptFrame* Open(NovelFileMgrInfo& stack, const std::string& name) {
        ScriptFrame* frame = stack.PushFrame();
        EXPECT_NE(frame, nullptr);
        EXPECT_EQ(frame->Open(name), 1);
        return frame;
    }

    story_test::GameFolder folder_;
    NovelFileMgrInfo stack_;
    NovelFileMgrInfo empty_;
};

// File names from the bottom frame to the top one, so the running script comes last.
std::vector<std::string> Chain(NovelFileMgrInfo& stack) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < stack.FrameCount(); ++i) names.push_back(stack.Frame(i)->Name());
    return names;
}

// The quoted digits are the opcodes by character code: '4' is 52, '5' is 53, up to '8' for 56. The
// MOV lines behind '6', '7' and '8' would show up in G[1], G[4] and G[3] if one of these commands
// let its own script run on.
TEST_F(StoryStack, ScriptsGoToAndCallOtherFilesAndReturn) {
    folder_.PutScript("main.bin",
                      "MOV R3, 33\n '5' \"sub.bin\"\n MOV G[0], R3\n '4' \"next.bin\"\n");
    folder_.PutScript("sub.bin", "MOV R3, 7\n MOV G[1], R3\n yield 9\n '6'\n MOV G[1], 100\n");
    folder_.PutScript("next.bin", "MOV G[2], 5\n PUSH \"last.bin\"\n '8'\n MOV G[3], 6\n");
    folder_.PutScript("last.bin", "MOV G[4], 8\n PUSH \"end.bin\"\n '7'\n MOV G[4], 100\n");
    folder_.PutScript("end.bin", "MOV G[5], 9\n");
    Open(stack_, "main.bin");

    // The run stops at the yield in sub.bin. The call opcode was taken by the stack itself, so
    // none is left over for the story command set.
    EXPECT_TRUE(RunStory(stack_).empty());
    EXPECT_EQ(Chain(stack_), (std::vector<std::string>{"main.bin", "sub.bin"}));
    EXPECT_EQ(stack_.LastResult(), 9);
    EXPECT_EQ(stack_.GameVariables()[1], 7);

    // The return empties the history and the choices of the scene.
    CurrentAVGState().AddMessage(1, -1, 2);
    CurrentAVGState().AddChoice(3, 64);
    // Resumes sub.bin behind its yield. '6' drops that frame, main.bin stores its R3, '4' turns
    // main.bin into next.bin, '8' calls last.bin, and '7' turns that into end.bin, which leaves
    // two frames.
    RunStory(stack_);
    EXPECT_EQ(CurrentAVGState().MessageCount(), 0);
    EXPECT_EQ(CurrentAVGState().ChoiceCount(), 0);
    // The caller went on behind its call with its own registers; 52 replaced its file, 56 called
    // with a popped name, and 55 replaced the called file with another popped name.
    EXPECT_EQ(stack_.GameVariables()[0], 33);
    // Still 7: the '6' left sub.bin before its MOV of 100.
    EXPECT_EQ(stack_.GameVariables()[1], 7);
    EXPECT_EQ(stack_.GameVariables()[2], 5);
    EXPECT_EQ(stack_.GameVariables()[4], 8);
    EXPECT_EQ(stack_.GameVariables()[5], 9);
    EXPECT_EQ(Chain(stack_), (std::vector<std::string>{"next.bin", "end.bin"}));
    // end.bin has run off its end; next.bin has not gone on.
    EXPECT_EQ(stack_.GameVariables()[3], 0);
}

TEST_F(StoryStack, AnEmptyStackHandlesEverythingAndAMissingFileEndsTheRun) {
    EXPECT_EQ(stack_.FetchCode(), 0);
    // The stack takes its own opcode as handled even with no frame, so a host loop would not pass
    // it on. The two calls that follow just have to return without a frame to work on.
    EXPECT_EQ(stack_.ExecuteOp(57), 1);
    stack_.SetPC(8);
    stack_.PopFrame();

    folder_.PutScript("main.bin", "'5' \"missing.bin\"\n MOV G[0], 1\n yield 4\n cmd 60\n");
    Open(stack_, "main.bin");
    // The failed load does not undo the call: the frame stays on top, without code or name, and
    // main.bin waits below it.
    RunStory(stack_);
    // The new frame has an empty machine: its first fetch gives 0.
    EXPECT_EQ(stack_.FrameCount(), 2u);
    EXPECT_EQ(stack_.Top()->Name(), "");
    EXPECT_EQ(stack_.GameVariables()[0], 0);
    // Given by the host, the return drops the empty frame, and main.bin goes on behind its call up
    // to the yield.
    stack_.ExecuteOp(kOpReturnScript);
    EXPECT_EQ(RunStory(stack_), std::vector<std::int32_t>{});
    EXPECT_EQ(stack_.GameVariables()[0], 1);
    // Opcode 60 is not one of the stack's commands, so it is declined and lands in the list.
    EXPECT_EQ(RunStory(stack_), std::vector<std::int32_t>{60});

    // A return from the last frame empties the stack.
    stack_.ExecuteOp(kOpReturnScript);
    EXPECT_EQ(stack_.Top(), nullptr);
}

// The script calls itself without end. A frame that opens runs its ADD once, so G[0] equals the
// frame count. The call that finds the stack full must neither add a frame nor restart the file in
// the top one, or the run would not end.
TEST_F(StoryStack, ACallingScriptStopsGrowingTheStackAtItsDeepest) {
    folder_.PutScript("self.bin", "ADD G[0], 1\n '5' \"self.bin\"\n");
    Open(stack_, "self.bin");
    RunStory(stack_);
    EXPECT_EQ(stack_.FrameCount(), NovelFileMgrInfo::kMaxFrames);
    EXPECT_EQ(stack_.GameVariables()[0], static_cast<std::int32_t>(NovelFileMgrInfo::kMaxFrames));
    EXPECT_EQ(stack_.PushFrame(), nullptr);
}

// The chunk as the layout gives it: frame count, variable count, the variables, then each
// frame's context, name and whole variable area, bottom first.
TEST_F(StoryStack, WritesTheChunkInItsLayout) {
    // The V index is a byte address, so V[4] is the second of the three words. The pushed value
    // and the open CALL in the other script give the two frames different stack depths to store.
    folder_.PutScript("a.bin", ".vars 3\n MOV V[4], 11\n MOV R2, -2\n PUSH 5\n yield 7\n");
    folder_.PutScript("bb.bin", "CALL sub\n stop\n sub:\n yield 1\n");
    ScriptFrame* a = Open(stack_, "a.bin");
    ScriptFrame* b = Open(stack_, "bb.bin");
    // RunStory drives the top frame alone, so the lower one is run directly through its own fetch
    // and execute until its yield makes the fetch give 0.
    a->ClearRunState();
    for (std::int32_t op = a->FetchCode(); op != 0; op = a->FetchCode())
        a->Execute(a->Context(), op);
    RunStory(stack_);
    stack_.GameVariables()[0] = -1;
    // Index 511 is the last variable; together with index 0 it shows that the whole range is
    // written.
    stack_.GameVariables()[511] = 0x12345678;

    Bytes data;
    PutU32(&data, 2);
    PutU32(&data, 512);
    for (int i = 0; i < 512; ++i)
        PutU32(&data, static_cast<std::uint32_t>(stack_.GameVariables()[i]));
    for (ScriptFrame* f : {a, b}) {
        PutBytes(&data, f->Context(), sizeof(VCPContext));
        // The name goes in as a length word and its bare characters, without a terminating zero.
        PutU32(&data, static_cast<std::uint32_t>(f->Name().size()));
        PutBytes(&data, f->Name().data(), f->Name().size());
        // var_size counts words, hence the factor 4. The second script declares no variables and
        // adds nothing here.
        PutBytes(&data, f->Machine().VariableArea(), 4 * f->Context()->var_size);
    }
    EXPECT_EQ(a->Context()->var_size, 3u);
    EXPECT_EQ(b->Context()->var_size, 0u);
    EXPECT_EQ(a->Context()->value_depth, 1u);
    EXPECT_EQ(b->Context()->return_depth, 1u);

    // The record around the chunk: name length, data length, name, data.
    Bytes record;
    PutU32(&record, 16);
    PutU32(&record, static_cast<std::uint32_t>(data.size()));
    PutBytes(&record, kChunkName, 16);
    PutBytes(&record, data.data(), data.size());
    EXPECT_EQ(RecordOf(stack_), record);
    // 1140 is the context of 1136 bytes plus the name length word. The sum is 8 + 2048 + 1157 +
    // 1146 = 4359 bytes.
    EXPECT_EQ(stack_.DataSize(), 8 + 4 * 512 + (1140 + 5 + 12) + (1140 + 6));
}

TEST_F(StoryStack, ReadsBackEveryFrameWhereItWas) {
    // V[8] is the last of the three words. The MUL leaves -10 in LO, and the script stores it only
    // behind the yield, so LO has to survive the save.
    folder_.PutScript("a.bin",
                      ".vars 3\n MOV V[8], 77\n MOV R1, 10\n PUSH 4\n PUSH 5\n"
                      " CMP R1, 11\n MUL R1, -1\n yield 2\n MOV G[7], LO\n");
    folder_.PutScript("b.bin", "CALL sub\n stop\n sub:\n MOV R15, 3\n yield 1\n");
    // 7 / 2 puts the quotient 3 into HI and the remainder 1 into LO, which the script reads after
    // the restore.
    folder_.PutScript("c.bin", "MOV R0, 7\n DIV R0, 2\n yield 5\n MOV G[8], LO\n");
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        ScriptFrame* frame = Open(stack_, name);
        frame->ClearRunState();
        for (std::int32_t op = frame->FetchCode(); op != 0; op = frame->FetchCode()) {
            frame->Execute(frame->Context(), op);
        }
    }
    stack_.GameVariables()[3] = 42;
    const Bytes before = RecordOf(stack_);

    ASSERT_EQ(empty_.ReadData(*BlockOf(kChunkName, DataOf(stack_))), 0);
    EXPECT_EQ(RecordOf(empty_), before);
    ASSERT_EQ(Chain(empty_), (std::vector<std::string>{"a.bin", "b.bin", "c.bin"}));
    for (std::size_t i = 0; i < 3; ++i) {
        // The raw comparison covers registers, flags, HI, LO, pc and both stacks at once, stack
        // slots above the current depth included.
        EXPECT_EQ(
            std::memcmp(empty_.Frame(i)->Context(), stack_.Frame(i)->Context(), sizeof(VCPContext)),
            0)
            << i;
    }
    EXPECT_EQ(empty_.GameVariables()[3], 42);
    // The whole variable area came back, its last word included.
    EXPECT_EQ(empty_.Frame(0)->Machine().VariableArea()[2], 77);
    // Each frame goes on from where it was.
    empty_.BindVariables();
    // The top frame is c.bin; it resumes behind its yield and stores the remainder 1.
    RunStory(empty_);
    EXPECT_EQ(empty_.GameVariables()[8], 1);
    empty_.PopFrame();
    empty_.PopFrame();
    // With two frames popped, a.bin is on top and stores its saved LO.
    RunStory(empty_);
    EXPECT_EQ(empty_.GameVariables()[7], -10);
}

TEST_F(StoryStack, ARestoredFrameRunsTheFileAsItLoadsNow) {
    folder_.PutScript("a.bin",
                      "MOV [patch], 9\n yield 1\n MOV G[0], [patch]\n stop\n patch:\n .word 1\n");
    ScriptFrame* frame = Open(stack_, "a.bin");
    RunStory(stack_);
    // The size as loaded from the file, to hold against the false one put into the record.
    const std::uint32_t words = frame->Context()->code_size;
    Bytes data = DataOf(stack_);
    // A record claiming more code than the file holds.
    SetU32(&data, 8 + 4 * 512, 9999);
    // The altered word at 2056 is code_size, the first field of the bottom frame's context. It is
    // accepted and then replaced by the size of the file that was loaded.
    ASSERT_EQ(empty_.ReadData(*BlockOf(kChunkName, data)), 0);
    EXPECT_EQ(empty_.Top()->Context()->code_size, words);
    // What the script wrote into its own code image is gone: it reads the file's word.
    empty_.BindVariables();
    RunStory(empty_);
    EXPECT_EQ(empty_.GameVariables()[0], 1);

    folder_.Remove("a.bin");
    // A script file that is gone does not fail the restore: the frame comes back without code, and
    // its fetch gives 0.
    ASSERT_EQ(empty_.ReadData(*BlockOf(kChunkName, data)), 0);
    EXPECT_EQ(empty_.Top()->Context()->code_size, 0u);
    EXPECT_EQ(empty_.FetchCode(), 0);
}

TEST_F(StoryStack, AnotherVariableCountIsReadAsTheGamesOwn) {
    for (const std::uint32_t stored : {100u, 600u}) {
        Bytes data;
        // No frames: the chunk may consist of the variables alone.
        PutU32(&data, 0);
        PutU32(&data, stored);
        for (std::uint32_t i = 0; i < stored; ++i) PutU32(&data, i + 1);
        ASSERT_EQ(empty_.ReadData(*BlockOf(kChunkName, data)), 0) << stored;
        EXPECT_EQ(empty_.VariableCount(), 512u);
        EXPECT_EQ(empty_.GameVariables()[99], 100);
        // Of 600 stored values the first 512 are kept, so index 511 holds 512. Of 100 stored
        // values none reaches index 511, which reads 0.
        EXPECT_EQ(empty_.GameVariables()[511], stored == 600 ? 512 : 0);
    }
}

TEST_F(StoryStack, AMalformedChunkIsRefusedWithTheStackUntouched) {
    folder_.PutScript("a.bin", ".vars 2\n PUSH 1\n yield 1\n");
    folder_.PutScript("b.bin", "yield 1\n");
    Open(stack_, "a.bin");
    Open(stack_, "b.bin");
    RunStory(stack_);
    const Bytes good = DataOf(stack_);
    const std::size_t frame0 = 8 + 4 * 512;
    // The first frame takes 1140 bytes, 5 for the name "a.bin" and 8 for its two variables.
    const std::size_t frame1 = frame0 + 1140 + 5 + 8;

    // The target gets a frame and a variable of its own, so that a reader that changes anything
    // before it has checked the whole chunk is caught.
    Open(empty_, "b.bin");
    empty_.GameVariables()[0] = 5;
    const Bytes untouched = RecordOf(empty_);
    auto expectRefused = [&](const Bytes& data, const std::string& what) {
        EXPECT_NE(empty_.ReadData(*BlockOf(kChunkName, data)), 0) << what;
        EXPECT_EQ(RecordOf(empty_), untouched) << what;
    };
    // Starts at 1 because a block of length 0 is accepted and changes nothing.
    for (std::size_t n = 1; n < good.size(); ++n) {
        expectRefused(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)),
                      "cut to " + std::to_string(n));
    }
    Bytes longer = good;
    longer.push_back(0);
    expectRefused(longer, "a byte behind the last frame");

    // One word overwritten at a byte offset of the good chunk. Inside a frame, 1100 is the value
    // depth, 1104 the return depth, 1108 the variable word count and 1136 the name length.
    // 0x40000000 words are 2^32 bytes, which is 0 in 32-bit arithmetic, so a size check has to
    // compare without that wrap.
    struct Alteration {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } alterations[] = {
        {"one frame more", 0, 3},
        {"one frame less", 0, 1},
        {"frames beyond the deepest stack", 0, 129},
        {"a huge frame count", 0, 0xFFFFFFFF},
        {"more variables than the chunk holds", 4, 0x40000000},
        {"a huge name length", frame0 + 1136, 0xFFFFFFFF},
        {"a name running into the next frame", frame0 + 1136, 6},
        {"a value stack deeper than 128", frame0 + 1100, 129},
        {"a return stack deeper than 128", frame1 + 1104, 129},
        {"a variable area larger than the chunk", frame0 + 1108, 3},
        {"a huge variable area", frame0 + 1108, 0x40000000},
    };
    for (const Alteration& a : alterations) {
        Bytes data = good;
        SetU32(&data, a.at, a.value);
        expectRefused(data, a.what);
    }
    // Reads the 2 of ".vars 2" back, which confirms that offset 1108 is the field the table means
    // to alter.
    EXPECT_EQ(GetU32(good, frame0 + 1108), 2u);
    // The unaltered chunk is taken.
    EXPECT_EQ(empty_.ReadData(*BlockOf(kChunkName, good)), 0);
    EXPECT_EQ(Chain(empty_), (std::vector<std::string>{"a.bin", "b.bin"}));
}

// No data counts as success, unlike a chunk cut to one byte, and the present frames stay.
TEST_F(StoryStack, ABlockWithoutDataChangesNothing) {
    folder_.PutScript("x.bin", "yield 1\n");
    Open(empty_, "x.bin");
    const Bytes untouched = RecordOf(empty_);
    EXPECT_EQ(empty_.ReadData(*BlockOf(kChunkName, {})), 0);
    EXPECT_EQ(RecordOf(empty_), untouched);
}

}  // namespace
