// Untrusted code: random code images, with every operand kind and address mixed in, run under a
// host loop with a step limit. Whatever the words, the machine stays inside its code image,
// variable area, global area and stacks (the sanitizer builds catch any stray access).
#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
