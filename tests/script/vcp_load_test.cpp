// Code-file loading and the string pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "script/vcp_code_file.h"
#include "script/vcp_opcodes.h"
#include "vcp_test_support.h"

namespace {

// Feeds code-file images to VCPMachine::LoadImage and checks what the machine holds afterwards.
// Images come either from assembled source through LoadSource or from raw words, pool bytes and a
// variable count, and the raw ones can then be damaged by patching header fields in place. The
// cases cover a normal load, the splitting of the string pool, refusals, and what a second load
// resets in the main context. The string key is process-wide state, so the tests that look at pool
// contents set it before loading.
std::vector<std::uint8_t> Image(const std::vector<std::int32_t>& code, const std::string& pool,
                                std::uint32_t vars) {
    return BuildVcpCodeFile(code, pool, vars);
}

// Overwrites four bytes in place, low byte first, without growing the image, so at + 4 must not
// pass its end.
void PutLe32(std::vector<std::uint8_t>* image, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) (*image)[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(VcpLoad, LoadsCodePoolAndVariableArea) {
    VCPMachine m;
    auto r = LoadSource(&m, R"(
        .vars 3
        MOV R0, "first"
        MOV R1, "こんにちは"
        stop
    )");
    EXPECT_EQ(m.MainContext()->code_size, m.CodeWordCount());
    EXPECT_EQ(m.MainContext()->var_size, 3u);
    EXPECT_EQ(m.MainContext()->loaded, 1);
    EXPECT_EQ(m.VariableWordCount(), 3u);
    m.RunMain(nullptr);
    EXPECT_EQ(m.GetString(m.GetMainRegister(0)), "first");
    std::string cp932;
    ASSERT_TRUE(platform::Utf8ToCp932("こんにちは", &cp932));
    EXPECT_EQ(m.GetString(m.GetMainRegister(1)), cp932);
}

TEST(VcpLoad, StringPoolSplitting) {
    // Pool bytes are stored with the key added, so the terminating zero becomes the key byte
    // itself. That is why k stands for an end of string while a and b are shifted letters.
    SetVCPStringKey(data_keys::kScriptStringKey);
    const char k = static_cast<char>(data_keys::kScriptStringKey);
    const char a = static_cast<char>('a' + data_keys::kScriptStringKey);
    const char b = static_cast<char>('b' + data_keys::kScriptStringKey);
    struct Case {
        std::string pool;
        std::vector<std::string> strings;
    } cases[] = {
        {std::string{k, k}, {"", ""}},       // two empty strings keep numbers
        {std::string{a, k, b}, {"a", "b"}},  // a last string without a key
        {std::string{a, b, k}, {"ab"}},     {std::string{k, a}, {"", "a"}}, {std::string{}, {}},
    };
    for (const Case& c : cases) {
        VCPMachine m;
        const auto image = Image({0}, c.pool, 0);
        ASSERT_EQ(m.LoadImage(image.data(), image.size()), 1);
        ASSERT_EQ(m.Strings().Count(), c.strings.size());
        for (std::size_t i = 0; i < c.strings.size(); ++i) {
            EXPECT_EQ(m.GetString(static_cast<std::int32_t>(i)), c.strings[i]);
        }
        // An index out of range reads as "", just like a stored empty string, so the Count check
        // above is what tells the two apart.
        EXPECT_EQ(m.GetString(static_cast<std::int32_t>(c.strings.size())), "");
        EXPECT_EQ(m.GetString(-1), "");
    }
}

TEST(VcpLoad, MalformedFilesAreRefusedAndTheOldScriptIsGone) {
    SetVCPStringKey(data_keys::kScriptStringKey);
    // Four code words and one pool byte: the header declares 16 code bytes at offset 16, 1 pool
    // byte at 20 and 2 variables at 24.
    const auto good = Image({2, 34, 5, 0}, "x", 2);
    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + 27));  // short header
    auto wrong_magic = good;
    wrong_magic[0] = 'X';
    bad.push_back(wrong_magic);
    auto long_code = good;
    PutLe32(&long_code, 16, 20);  // 20 code bytes declared, 16 present
    bad.push_back(long_code);
    auto long_pool = good;
    // Two pool bytes declared, but a single one follows the code.
    PutLe32(&long_pool, 20, 2);
    bad.push_back(long_pool);
    auto huge_code = good;
    // In 32 bits, 28 header bytes + 0xFFFFFFF0 + 1 pool byte gives 13, which would pass for
    // fitting in this 45-byte image.
    PutLe32(&huge_code, 16, 0xFFFFFFF0);  // would wrap a 32-bit sum
    bad.push_back(huge_code);
    auto huge_vars = good;
    PutLe32(&huge_vars, 24, 0x40000000);  // V x 4 bytes overflows
    bad.push_back(huge_vars);

    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        VCPMachine m;
        // A good script goes in first, so the checks below prove that a refused load also drops
        // what was there before.
        ASSERT_EQ(m.LoadImage(good.data(), good.size()), 1);
        EXPECT_EQ(m.LoadImage(bad[i].data(), bad[i].size()), 0);
        EXPECT_FALSE(m.HasCode());
        EXPECT_EQ(m.MainContext()->code_size, 0u);
        EXPECT_EQ(m.VariableArea(), nullptr);
        EXPECT_EQ(m.GetString(0), "");
        std::int32_t result = 99;
        EXPECT_EQ(m.RunMain(&result), 0);
        EXPECT_EQ(result, 99);
    }
    VCPMachine m;
    EXPECT_EQ(m.LoadImage(nullptr, 0), 0);
}

// A declared variable area is refused beyond the bound instead of asking for up to 4 GiB.
TEST(VcpLoad, VariableAreaIsBounded) {
    struct Case {
        std::uint32_t vars;
        int loads;
    };
    // 0x3FFFFFFF words are 0xFFFFFFFC bytes, which still fits 32 bits, so this case must fail on
    // the bound and not on an overflow test.
    for (const Case c : {Case{kVcpMaxVarSize, 1}, Case{kVcpMaxVarSize + 1, 0}, Case{0x3FFFFFFF, 0},
                         Case{0xFFFFFFFF, 0}}) {
        SCOPED_TRACE(c.vars);
        const auto image = Image({0}, "", c.vars);
        VCPMachine m;
        EXPECT_EQ(m.LoadImage(image.data(), image.size()), c.loads);
        EXPECT_EQ(m.VariableWordCount(), c.loads ? c.vars : 0u);
    }
}

TEST(VcpLoad, CodeSizeThatIsNotAWholeNumberOfWords) {
    SetVCPStringKey(data_keys::kScriptStringKey);
    auto image = Image({2, 34, 5, 0},
                       std::string(1, static_cast<char>('q' + data_keys::kScriptStringKey)), 0);
    PutLe32(&image, 16, 15);  // the pool then starts at byte 15 of the code
    VCPMachine m;
    ASSERT_EQ(m.LoadImage(image.data(), image.size()), 1);
    // 15 / 4 leaves 3 whole words; the odd three bytes do not count as code.
    EXPECT_EQ(m.CodeWordCount(), 3u);
    EXPECT_EQ(m.Strings().Count(), 1u);
}

TEST(VcpLoad, LoadResetsTheContextButKeepsFlagsHiLo) {
    VCPMachine m;
    // Leaves a nonzero value in everything checked below: a pushed value, R3, the Z flag, lo = 5
    // and result = 6. What reads zero after the second load was therefore reset by it.
    LoadSource(&m, "MOV R3, 1\nPUSH 1\nCMP R3, 1\nMUL R3, 5\nyield 6\n");
    m.RunMain(nullptr);
    LoadSource(&m, "stop\n");
    const VCPContext* c = m.MainContext();
    EXPECT_EQ(c->pc, 0u);
    EXPECT_EQ(c->value_depth, 0u);
    EXPECT_EQ(c->regs[3], 0);
    EXPECT_EQ(c->flags, kVcpFlagZ);
    EXPECT_EQ(c->lo, 5);
    EXPECT_EQ(c->result, 6);
}

}  // namespace
