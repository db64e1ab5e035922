// The script assembler: encoding of every operand kind and statement, strings, the variable
// area, includes and constants, error messages, and the vcpasm program itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/data_keys.h"
#include "platform/text_encoding.h"
#include "script/vcp_code_file.h"
#include "vcp_assembler.h"

namespace {

// Feeds short sources to the assembler and compares code words, string pool, symbols, listing and
// messages with values worked out by hand. Most tests assemble in memory and take the image apart
// again with ParseVcpCodeFile, largely through the helpers below; the last group starts the built
// vcpasm on files in a temporary folder. Tests that expect success generally assert r.ok before
// looking at the words and print the joined errors if it is false, because a failed run leaves the
// image empty.
std::string JoinErrors(const vcpasm::AssembleResult& r) {
    std::string out;
    for (const std::string& e : r.errors) out += e + "\n";
    return out;
}

// Returns the code area as 32-bit little-endian words, the unit in which the expected values are
// written. A parse failure is reported with EXPECT because the ASSERT macros need a function that
// returns void.
std::vector<std::uint32_t> CodeWords(const vcpasm::AssembleResult& r) {
    VcpCodeFileView view;
    EXPECT_TRUE(ParseVcpCodeFile(r.image.data(), r.image.size(), &view));
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < view.code_bytes / 4; ++i)
        words.push_back(ReadLe32(view.code + 4 * i));
    return words;
}

// Undoes the scrambling by subtracting the key from each byte, with the cast to char keeping the
// low eight bits. The terminating NULs stay in the result, so a comparison also proves where each
// string ends.
std::string PlainPool(const vcpasm::AssembleResult& r) {
    VcpCodeFileView view;
    EXPECT_TRUE(ParseVcpCodeFile(r.image.data(), r.image.size(), &view));
    std::string pool;
    for (std::uint32_t i = 0; i < view.pool_bytes; ++i) {
        pool.push_back(static_cast<char>(view.pool[i] - data_keys::kScriptStringKey));
    }
    return pool;
}

vcpasm::AssembleOptions InMemory(const std::map<std::string, std::string>& files) {
    vcpasm::AssembleOptions options;
    // The lambda holds its own copy of the map, since callers pass a temporary that is gone before
    // the assembler reads. Paths are looked up exactly as spelled, so a test also fixes how
    // include paths are joined.
    options.read_file = [files](const std::string& path, std::string* text) {
        auto it = files.find(path);
        if (it == files.end()) return false;
        *text = it->second;
        return true;
    };
    return options;
}

struct EncodingCase {
    const char* source;
    std::vector<std::uint32_t> words;
};

// An instruction is its opcode, one word of operand kinds, then the values that the kinds call
// for, in operand order. The first kind sits in the low 16 bits and the second in the high 16.
// Kinds are n+1 for Rn, 17+n for [Rn], 33 for [number], 34 for a plain number, 35 for G, 36 for V,
// 37 for HI and 38 for LO. So MOV R0, 5 is 17, then 34 << 16 | 1 = 0x00220001, then 5.
TEST(VcpAsm, EncodesEveryStatementAndOperandKind) {
    // Host commands differ from instructions: the character's code is followed directly by the
    // operands, with no word of kinds. "yield 4" expands to RESULT 4 and a stop, {2, 34, 4, 0}. In
    // .array the count comes first and the fill value second, zero when left out. Labels and $ are
    // byte addresses, so after two words y is 8.
    const EncodingCase cases[] = {
        {"MOV R0, 5", {17, 0x00220001, 5}},
        {"mov r15, r0", {17, 0x00010010}},
        {"ADD [R3], R15", {18, 20 | 16 << 16}},
        {"MOV [8], G[3]", {17, 33 | 35 << 16, 8, 3}},
        {"MOV V[4], HI", {17, 36 | 37 << 16, 4}},
        {"SUB LO, -1", {19, 38 | 34 << 16, 0xFFFFFFFF}},
        {"CMP [R0], 0xFFFFFFFF", {27, 17 | 34 << 16, 0xFFFFFFFF}},
        {"JMP 12", {3, 34, 12}},
        {"CALLNS [R1]", {15, 18}},
        {"NEG R2", {25, 3}},
        {"NOT V[0]", {26, 36, 0}},
        {"PUSH G[1]", {33, 35, 1}},
        {"POP HI", {34, 37}},
        {"RESULT 7", {2, 34, 7}},
        {"RET", {1}},
        {"SADD", {35}},
        {"slt", {51}},
        {"yield 4", {2, 34, 4, 0}},
        {"stop", {0}},
        {"'J' 1, 2", {74, 1, 2}},
        {"'~'", {126}},
        {"'4' 0", {52, 0}},
        {"'\\\\' 3", {92, 3}},
        {"cmd 129, -1", {129, 0xFFFFFFFF}},
        {"cmd 127 5", {127, 5}},
        {".word 1, 2, 'A'", {1, 2, 65}},
        {".array 3, 7", {7, 7, 7}},
        {".array 2", {0, 0}},
        {".word 2+3*4, (1<<4)|1, ~0, -(3), 7/2, 7%3, 6^3, 6&3, 16>>2",
         {14, 17, 0xFFFFFFFF, 0xFFFFFFFD, 3, 1, 5, 2, 4}},
        {"x: .word $, x+4\ny: .word $, y", {0, 4, 8, 8}},
        {"MOV R0, 0b101 ; comment\n// another\n", {17, 0x00220001, 5}},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.source);
        const auto r = vcpasm::AssembleText(c.source, "test.vcs");
        ASSERT_TRUE(r.ok) << JoinErrors(r);
        EXPECT_EQ(CodeWords(r), c.words);
    }
}

TEST(VcpAsm, QuoteCommandIsBelowTheHostRange) {
    // '\'' is 39, a core opcode: it must be refused as a host command.
    const auto r = vcpasm::AssembleText("'\\'' 1", "test.vcs");
    // The limit is 52: '4' is accepted among the encoding cases above, and '3', which is 51, is
    // refused among the error cases below.
    EXPECT_FALSE(r.ok);
}

TEST(VcpAsm, LabelsResolveForwardAndBackward) {
    // A JMP to a plain number takes three words, 12 bytes, so the two jumps put bottom at 24, and
    // the one-word stop puts table at 28. The first jump needs bottom before it is defined.
    const auto r = vcpasm::AssembleText(R"(
    top:    JMP bottom
            JMP top
    bottom: stop
    table:  .word top, bottom, table
    )",
                                        "test.vcs");
    ASSERT_TRUE(r.ok) << JoinErrors(r);
    EXPECT_EQ(r.symbols.at("top"), 0);
    EXPECT_EQ(r.symbols.at("bottom"), 24);
    EXPECT_EQ(r.symbols.at("table"), 28);
    EXPECT_EQ(CodeWords(r), (std::vector<std::uint32_t>{3, 34, 24, 3, 34, 0, 0, 0, 24, 28}));
}

TEST(VcpAsm, StringsArePooledAsScrambledCp932) {
    // Strings are numbered from 0 in order of first use, and the operand holds that number. The
    // raw literal leaves the escapes for the assembler to decode. Each MOV takes three words, so
    // the string numbers are at 2, 5 and 8; the host command starts at 9 with its operands at 10
    // and 11.
    const auto r = vcpasm::AssembleText(R"(
        MOV R0, "あ"
        MOV R1, ""
        MOV R2, "あ"            ; the same string keeps its number
        'X' "line\none", "\x41\\"
    )",
                                        "test.vcs");
    ASSERT_TRUE(r.ok) << JoinErrors(r);
    const auto words = CodeWords(r);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[5], 1u);
    EXPECT_EQ(words[8], 0u);
    EXPECT_EQ(words[10], 2u);
    EXPECT_EQ(words[11], 3u);
    std::string a;
    ASSERT_TRUE(platform::Utf8ToCp932("あ", &a));
    // The empty string still has its own entry, made of its terminator alone, hence the two NULs
    // in a row. The repeated string adds nothing.
    EXPECT_EQ(PlainPool(r), a + '\0' + '\0' + "line\none" + '\0' + "A\\" + '\0');
}

TEST(VcpAsm, VariableAreaSize) {
    // Variable names stand for byte offsets, while sizes count words: a is one word at 0, b three
    // words from 4, so b+4 is 8. The names need four words, and the smaller .vars 2 does not cut
    // that down.
    const auto r = vcpasm::AssembleText(R"(
        .var a
        .var b, 3
        .vars 2
        MOV V[b+4], V[a]
    )",
                                        "test.vcs");
    ASSERT_TRUE(r.ok) << JoinErrors(r);
    EXPECT_EQ(r.symbols.at("a"), 0);
    EXPECT_EQ(r.symbols.at("b"), 4);
    VcpCodeFileView view;
    ASSERT_TRUE(ParseVcpCodeFile(r.image.data(), r.image.size(), &view));
    EXPECT_EQ(view.var_size, 4u);  // the four words reserved
    EXPECT_EQ(CodeWords(r), (std::vector<std::uint32_t>{17, 36 | 36 << 16, 8, 0}));
    // Here .vars is larger than the one word that x needs, so it sets the size: the area is the
    // greater of the two.
    const auto sized = vcpasm::AssembleText(".vars 10\n.var x\n", "test.vcs");
    ASSERT_TRUE(ParseVcpCodeFile(sized.image.data(), sized.image.size(), &view));
    EXPECT_EQ(view.var_size, 10u);
}

TEST(VcpAsm, IncludesAndNamedConstants) {
    // An include is looked up beside the file that names it, and a backslash works as a separator:
    // layout.inc is found in game/inc, and so is the colors.inc it asks for. BOX_X + MARGIN is 40
    // + 8 = 48, and the string constant TITLE becomes string number 0 where it is used.
    const auto options = InMemory({
        {"game/main.vcs", ".include \"inc\\\\layout.inc\"\nMOV R0, BOX_X + MARGIN\n'M' TITLE\n"},
        {"game/inc/layout.inc",
         ".include \"colors.inc\"\n.const BOX_X = 40\n.const TITLE = \"題\"\n"},
        {"game/inc/colors.inc", "MARGIN = 8\n"},
    });
    const auto r = vcpasm::AssembleFile("game/main.vcs", options);
    ASSERT_TRUE(r.ok) << JoinErrors(r);
    EXPECT_EQ(CodeWords(r), (std::vector<std::uint32_t>{17, 0x00220001, 48, 77, 0}));

    auto with_dirs = InMemory(
        {{"main.vcs", ".include \"shared.inc\"\n.word K\n"}, {"lib/shared.inc", ".const K = 3\n"}});
    // Nothing named shared.inc lies beside main.vcs, so it can be found only through this list.
    with_dirs.include_dirs = {"lib"};
    const auto searched = vcpasm::AssembleFile("main.vcs", with_dirs);
    ASSERT_TRUE(searched.ok) << JoinErrors(searched);
    EXPECT_EQ(CodeWords(searched), std::vector<std::uint32_t>{3});
}

TEST(VcpAsm, AFileIncludedTwiceIsAssembledOnce) {
    // k.inc is reached first through a.inc and then from main.vcs. Were it assembled again, K
    // would be defined twice, which is an error. The word from a.inc comes first, K + 1 = 8, then
    // the 7 of main.vcs.
    const auto r = vcpasm::AssembleFile(
        "main.vcs", InMemory({{"main.vcs", ".include \"a.inc\"\n.include \"k.inc\"\n.word K\n"},
                              {"a.inc", ".include \"k.inc\"\n.word K + 1\n"},
                              {"k.inc", ".const K = 7\n"}}));
    ASSERT_TRUE(r.ok) << JoinErrors(r);
    EXPECT_EQ(CodeWords(r), (std::vector<std::uint32_t>{8, 7}));
}

TEST(VcpAsm, ListingShowsAddressWordsAndSource) {
    vcpasm::AssembleOptions options;
    options.listing = true;
    const auto r = vcpasm::AssembleText("start: MOV R0, 3\n.array 5, 1\n", "t.vcs", options);
    ASSERT_TRUE(r.ok) << JoinErrors(r);
    // Addresses are in bytes, so the three words of the MOV put the next line at 0xC. At most four
    // words are shown and "..." stands for the rest, here the fifth.
    EXPECT_EQ(r.listing,
              "00000000  00000011 00220001 00000003              t.vcs:1  start: MOV R0, 3\n"
              "0000000C  00000001 00000001 00000001 00000001 ... t.vcs:2  .array 5, 1\n");
}

TEST(VcpAsm, ConstantsMayUseLabelsDefinedLater) {
    // The constant is worked out once finish is known: the JMP fills 12 bytes, so finish is 12 and
    // END 16. An .array count has no such freedom, because the addresses behind it depend on it;
    // see the error cases.
    const auto r =
        vcpasm::AssembleText(".const END = finish + 4\nJMP END\nfinish: stop\nstop\n", "test.vcs");
    ASSERT_TRUE(r.ok) << JoinErrors(r);
    EXPECT_EQ(CodeWords(r), (std::vector<std::uint32_t>{3, 34, 16, 0, 0}));
}

struct ErrorCase {
    const char* source;
    const char* message;
};

TEST(VcpAsm, ErrorsNameTheFileAndLine) {
    // Expressions are computed in more than 32 bits and only the result is checked, so 0x7FFFFFFF
    // * 4 is reported as 8589934588 and not as a wrapped value. A NUL inside a string is refused,
    // as the pool ends its strings with one. The four escaped bytes are one UTF-8 character that
    // CP932 lacks.
    const ErrorCase cases[] = {
        {"MOV R0", "test.vcs:1: MOV takes 2 operands"},
        {"\n\nfoo", "test.vcs:3: unknown instruction 'foo'"},
        {".word nothing", "test.vcs:1: unknown name 'nothing'"},
        {"a:\na:", "test.vcs:2: 'a' is defined twice"},
        {"MOV R0, \"x", "test.vcs:1: the string has no closing quote"},
        {"'3'", "test.vcs:1: host command '3' is not 52 or above"},
        {".array n\n.const n = 2", "test.vcs:1: the .array count must be known here"},
        {".word 0x100000000", "test.vcs:1: number too large"},
        {".word 1/0", "test.vcs:1: division by zero"},
        {".word 0x7FFFFFFF * 4", "test.vcs:1: value 8589934588 does not fit in 32 bits"},
        {"MOV R0, 5 6", "test.vcs:1: unexpected '6'"},
        {".bogus 1", "test.vcs:1: unknown directive '.bogus'"},
        {"R1: stop", "test.vcs:1: 'R1' is a register name"},
        {"MOV R0, R1+1", "test.vcs:1: unexpected '+'"},
        {"MOV R0, 1+R1", "test.vcs:1: 'R1' is a register and cannot be part of an expression"},
        {"MOV R0, \"\\q\"", "test.vcs:1: unknown escape \\q"},
        {".word \"a\\x00\"", "test.vcs:1: a string cannot hold a NUL character"},
        {"MOV R0, \"\xF0\x9F\x98\x80\"", "CP932 cannot represent"},
        {"MOV R0, [R1", "test.vcs:1: expected ']'"},
        {"MOV G[1, 2", "test.vcs:1: expected ']'"},
        {"yield", "test.vcs:1: expected a value"},
        {"stop 1", "test.vcs:1: unexpected '1'"},
        {".include \"missing.inc\"", "test.vcs:1: cannot read include file \"missing.inc\""},
        {".const = 3", "test.vcs:1: .const needs a name"},
        {"MOV R0, 'ab'", "test.vcs:1: the character literal has no closing quote"},
        {"MOV R0, 12x", "test.vcs:1: bad number"},
        {"MOV R0, @", "test.vcs:1: unexpected character '@'"},
        {".word", "test.vcs:1: .word needs at least one value"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        const auto r = vcpasm::AssembleText(c.source, "test.vcs");
        EXPECT_FALSE(r.ok);
        // No partial image may come out of a failed run.
        EXPECT_TRUE(r.image.empty());
        EXPECT_NE(JoinErrors(r).find(c.message), std::string::npos) << JoinErrors(r);
    }
}

TEST(VcpAsm, ErrorsInIncludesNameTheIncludedFile) {
    const auto r = vcpasm::AssembleFile(
        "main.vcs", InMemory({{"main.vcs", "stop\n.include \"part.inc\"\n.word later\n"},
                              {"part.inc", "stop\nMOV 1\n"},
                              {"self.vcs", ".include \"self.vcs\"\n"}}));
    EXPECT_NE(JoinErrors(r).find("part.inc:2: MOV takes 2 operands"), std::string::npos)
        << JoinErrors(r);
    EXPECT_NE(JoinErrors(r).find("main.vcs:3: unknown name 'later'"), std::string::npos)
        << JoinErrors(r);
    // A file that is still being read when it is included again is an error, unlike one already
    // finished, which is skipped.
    const auto cycle =
        vcpasm::AssembleFile("self.vcs", InMemory({{"self.vcs", ".include \"self.vcs\"\n"}}));
    EXPECT_NE(JoinErrors(cycle).find("self.vcs:1: \"self.vcs\" includes itself"), std::string::npos)
        << JoinErrors(cycle);
    // The top file was named by no source line, so its message carries no line number.
    const auto missing = vcpasm::AssembleFile("nowhere.vcs", InMemory({}));
    EXPECT_EQ(JoinErrors(missing), "nowhere.vcs: cannot read the file\n");
}

// A name unknown until the second pass and a fault of the first pass come out as the lines
// run, across an include too.
TEST(VcpAsm, ErrorsComeInTheOrderOfTheLines) {
    const auto r = vcpasm::AssembleFile(
        "main.vcs", InMemory({{"main.vcs", ".word nowhere\n.include \"part.inc\"\nfoo\n"},
                              {"part.inc", "JMP missing\nMOV 1\n"}}));
    // The whole text is compared, so a message that is extra, missing or repeated fails the test
    // too.
    EXPECT_EQ(JoinErrors(r),
              "main.vcs:1: unknown name 'nowhere'\n"
              "part.inc:1: unknown name 'missing'\n"
              "part.inc:2: MOV takes 2 operands\n"
              "main.vcs:3: unknown instruction 'foo'\n");
}

struct CommandCountCase {
    const char* source;
    const char* warning;  // "" for none
};

// The commands a script task runs read a fixed number of words behind the opcode; a source
// that says so is told when it writes fewer, which would feed the next statement to the host.
TEST(VcpAsm, SystemCommandsWrittenShortAreWarnedOf) {
    // A string counts as one word, its number, so 'L' "x", 0 has two of the six it needs. The
    // character and the cmd form are checked alike, 'L' being 76, and the message repeats the form
    // used. Without .commands system nothing is counted.
    const CommandCountCase cases[] = {
        {".commands system\n'L' \"x\", 0",
         "test.vcs:2: warning: host command 'L' reads 6 "
         "operand words; 2 written"},
        {".commands system\ncmd 76, 1", "test.vcs:2: warning: host command 76 reads 6"},
        {".commands system\n'6'", "test.vcs:2: warning: host command '6' reads 1 operand"},
        {".commands system\n'L' \"x\", 0, 0, 0, 0, 0\n'7'\n'u'", ""},
        {".commands system\ncmd 200", ""},  // outside the set: nothing known
        {"'L' \"x\", 0", ""},               // no command set declared
    };
    for (const CommandCountCase& c : cases) {
        SCOPED_TRACE(c.source);
        const auto r = vcpasm::AssembleText(c.source, "test.vcs");
        // Short commands are only warned of: the source still assembles.
        EXPECT_TRUE(r.ok) << JoinErrors(r);
        std::string warnings;
        for (const std::string& w : r.warnings) warnings += w + "\n";
        if (*c.warning) {
            EXPECT_EQ(r.warnings.size(), 1u) << warnings;
            EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
        } else {
            EXPECT_EQ(warnings, "");
        }
    }
    // An unknown set name, in contrast, is an error.
    const auto bad = vcpasm::AssembleText(".commands story", "test.vcs");
    EXPECT_NE(JoinErrors(bad).find("test.vcs:1: .commands knows one command set"),
              std::string::npos);
}

class VcpAsmProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The seed is the same for all tests of one process, so it is the test's name that keeps
        // their folders apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("vcpasm_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Both streams go to files in the folder, to be fetched with Read; every call overwrites them,
    // so read them before the next one. The result is -1 when the program did not exit by itself,
    // for example when a signal ended it.
    int Vcpasm(const std::string& args) {
        const std::string command = std::string(VELMORA_BIN_DIR) + "/vcpasm " + args + " >" +
                                    (dir_ / "stdout.txt").string() + " 2>" +
                                    (dir_ / "stderr.txt").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path dir_;
};

TEST_F(VcpAsmProgram, WritesTheSameImageAsTheLibrary) {
    Write("main.vcs", ".include \"k.inc\"\nMOV R0, K\n'J' \"テキスト\", 0\nyield 7\n");
    Write("k.inc", ".const K = 5\n");
    const std::string source = (dir_ / "main.vcs").string();
    ASSERT_EQ(Vcpasm(source + " -o " + (dir_ / "main.bin").string()), 0) << Read("stderr.txt");
    // The default options read from the disk, so library and program get the very same files,
    // include and non-ASCII text among them.
    const auto expected = vcpasm::AssembleFile(source);
    ASSERT_TRUE(expected.ok) << JoinErrors(expected);
    EXPECT_EQ(Read("main.bin"), std::string(expected.image.begin(), expected.image.end()));
    ASSERT_EQ(Vcpasm(source + " -o " + (dir_ / "main.bin").string() + " -l " +
                     (dir_ / "main.lst").string()),
              0);
    // Only the tail of the path is matched, as the source is passed with its folder in front.
    EXPECT_NE(Read("main.lst").find("main.vcs:4  yield 7"), std::string::npos) << Read("main.lst");
}

TEST_F(VcpAsmProgram, ReportsErrorsAndUsage) {
    Write("bad.vcs", "stop\nfrobnicate R0\n");
    const std::string source = (dir_ / "bad.vcs").string();
    // The program returns 1 for faults in the source and 2 for a wrong command line. After a fault
    // the output file must not exist, so that a build cannot pick up a broken image.
    EXPECT_EQ(Vcpasm(source + " -o " + (dir_ / "bad.bin").string()), 1);
    EXPECT_NE(Read("stderr.txt").find("bad.vcs:2: unknown instruction 'frobnicate'"),
              std::string::npos)
        << Read("stderr.txt");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "bad.bin"));
    EXPECT_EQ(Vcpasm(source), 2);  // no -o
    EXPECT_EQ(Vcpasm("--help"), 0);
    EXPECT_NE(Read("stdout.txt").find(".include"), std::string::npos);
}

}  // namespace
