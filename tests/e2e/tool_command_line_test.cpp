// Every tool as a new game author meets it: --help answers with the usage on standard output,
// a wrong command line with one line saying what is wrong and where to look.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

// The complaint is looked for as a substring of standard error, so a row leaves out the tool's
// prefix and the closing hint, which are checked separately for every row.
struct BadUse {
    const char* tool;
    std::vector<std::string> args;
    const char* complaint;
};

const char* const kTools[] = {"adfpack", "gameart", "gamesound", "vcpasm", "velmora-replay"};

TEST(ToolCommandLine, HelpPrintsTheUsageAndSucceeds) {
    e2e::ScratchFolder temp;
    for (const char* tool : kTools) {
        for (const char* flag : {"--help", "-h"}) {
            const e2e::ProgramResult result =
                e2e::Run(e2e::BuiltProgram(tool), {flag}, {}, temp.Path());
            EXPECT_EQ(result.exit_code, 0) << tool << flag;
            // rfind with start position 0 can only match at the very beginning, so a banner or
            // blank line ahead of the usage fails here.
            EXPECT_EQ(result.out.rfind("usage: ", 0), 0u) << tool << flag << result.out;
            EXPECT_EQ(result.err, "") << tool << flag;
        }
    }
    // A tool that took --help for an output path would leave a file of that name in the scratch
    // folder.
    EXPECT_FALSE(std::ifstream(temp.File("--help")).good());
}

TEST(ToolCommandLine, AWrongCommandLineGetsOneLineAndAHint) {
    e2e::ScratchFolder temp;
    const BadUse cases[] = {
        {"adfpack", {}, "no command given"},
        {"adfpack", {"unpack", "x.adf"}, "unknown command 'unpack'"},
        {"adfpack", {"list"}, "list wants exactly one archive"},
        {"adfpack", {"pack"}, "pack needs the archive to write"},
        {"gameart", {}, "wants exactly one output folder"},
        {"gameart", {"--out"}, "unknown option --out"},
        {"gamesound", {"a", "b"}, "wants exactly one output folder"},
        {"vcpasm", {"a.vcs"}, "no output file given"},
        {"vcpasm", {"-o"}, "-o needs a value"},
        {"vcpasm", {"a.vcs", "b.vcs", "-o", "x"}, "unexpected argument 'b.vcs'"},
        {"velmora-replay", {"--frames"}, "--frames needs N"},
    };
    for (const BadUse& c : cases) {
        const e2e::ProgramResult result =
            e2e::Run(e2e::BuiltProgram(c.tool), c.args, {}, temp.Path());
        // Exit code 2 marks a wrong command line, as opposed to the 0 expected for help.
        EXPECT_EQ(result.exit_code, 2) << c.tool << " " << c.complaint;
        // Counting newlines rejects a second line of output and also a message left without its
        // line end.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
            << c.tool << ": " << result.err;
        // With the checks below this fixes the shape of the line: for the row {"-o"} it starts
        // with "vcpasm: ", contains "-o needs a value" and contains "(see vcpasm --help)".
        EXPECT_EQ(result.err.rfind(std::string(c.tool) + ": ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.complaint), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("(see " + std::string(c.tool) + " --help)"), std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "") << c.tool;
    }
}

}  // namespace
