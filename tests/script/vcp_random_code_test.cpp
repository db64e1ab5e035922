// Untrusted code: random code images, with every operand kind and address mixed in, run under a
// host loop with a step limit. Whatever the words, the machine stays inside its code image,
// variable area, global area and stacks (the sanitizer builds catch any stray access).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "script/vcp_code_file.h"
#include "script/vcp_opcodes.h"
#include "vcp_test_support.h"

namespace {

std::int32_t RandomWord(std::mt19937& rng) {
    switch (rng() % 6) {
        case 0:
            return static_cast<std::int32_t>(rng() % 60);  // opcodes
        case 1:
            return static_cast<std::int32_t>((rng() % 40) | (rng() % 40) << 16);  // kinds
        case 2:
            return static_cast<std::int32_t>(rng() % 64) * 4;  // near addresses
        case 3:
            return -static_cast<std::int32_t>(rng() % 8);
        case 4:
            return static_cast<std::int32_t>(rng());
        default:
            return static_cast<std::int32_t>(0x7FFFFFF0 + rng() % 16);
    }
}

TEST(VcpRandomCode, RunsStayInBounds) {
    std::vector<std::int32_t> game(8, 0);
    SetVmGlobalArea(game.data(), static_cast<std::uint32_t>(game.size() * 4));
    std::mt19937 rng(12345);
    for (int image_number = 0; image_number < 300; ++image_number) {
        std::vector<std::int32_t> code(1 + rng() % 48);
        for (std::int32_t& word : code) word = RandomWord(rng);
        const auto image = BuildVcpCodeFile(code, "", rng() % 4);
        VCPMachine m;
        ASSERT_EQ(m.LoadImage(image.data(), image.size()), 1);
        VCPContext* c = m.MainContext();
        for (int run = 0; run < 3; ++run) {
            int steps = 0;
            for (std::int32_t op = m.FetchCode(c); op != 0 && steps < 2000; op = m.FetchCode(c)) {
                if (m.Execute(c, op) == 0) m.PopValue(c);  // a host command that pops
                ++steps;
            }
            EXPECT_LE(c->value_depth, 128u);
            EXPECT_LE(c->return_depth, 128u);
        }
    }
    SetVmGlobalArea(nullptr, 0);
}

// Run keeps pc and flags in registers and skips limit tests it can prove; on any code that ends
// it must leave exactly what Execute, called word by word the way Run is described, leaves: the
// whole context, the variable area, the global area and the code image (code may write itself).
TEST(VcpRandomCode, RunEndsWhereTheWordByWordLoopEnds) {
    std::vector<std::int32_t> game(8, 0);
    std::mt19937 rng(2727);
    int compared = 0;
    for (int image_number = 0; image_number < 2000; ++image_number) {
        std::vector<std::int32_t> code(1 + rng() % 48);
        for (std::int32_t& word : code) word = RandomWord(rng);
        const auto image = BuildVcpCodeFile(code, "", rng() % 4);
        std::vector<std::int32_t> start_globals(game.size());
        for (auto& g : start_globals) g = static_cast<std::int32_t>(rng() % 5);

        VCPMachine stepped, run;
        ASSERT_EQ(stepped.LoadImage(image.data(), image.size()), 1);
        ASSERT_EQ(run.LoadImage(image.data(), image.size()), 1);
        const std::uint32_t start_pc = rng() % (code.size() + 1);
        stepped.MainContext()->pc = run.MainContext()->pc = start_pc;

        game = start_globals;
        SetVmGlobalArea(game.data(), static_cast<std::uint32_t>(game.size() * 4));
        VCPContext* c = stepped.MainContext();
        if (start_pc >= c->code_size) continue;  // Run refuses before doing anything
        c->error = 0;
        c->result = 0;
        c->halt = 0;
        int steps = 0;
        std::int32_t word = stepped.FetchCode(c);
        while (word != 0 && c->halt == 0 && steps < 2000) {
            stepped.Execute(c, word);
            word = stepped.FetchCode(c);
            ++steps;
        }
        if (steps == 2000) continue;  // this code does not end
        const std::vector<std::int32_t> stepped_globals = game;

        game = start_globals;
        std::int32_t result = -1;
        const std::int32_t error = run.RunMain(&result);
        SCOPED_TRACE(testing::Message() << "image " << image_number);
        EXPECT_EQ(error, c->error);
        EXPECT_EQ(result, c->result);
        EXPECT_EQ(std::memcmp(run.MainContext(), c, sizeof(VCPContext)), 0);
        EXPECT_EQ(game, stepped_globals);
        const std::uint32_t words = stepped.CodeWordCount();
        EXPECT_EQ(std::memcmp(run.CodePointer(0, words), stepped.CodePointer(0, words), words * 4),
                  0);
        const std::uint32_t vars = stepped.VariableWordCount();
        if (vars > 0) {
            EXPECT_EQ(std::memcmp(run.VariableArea(), stepped.VariableArea(), vars * 4), 0);
        }
        ++compared;
    }
    SetVmGlobalArea(nullptr, 0);
    EXPECT_GT(compared, 500);  // the table really exercised Run
}

}  // namespace
