// velmora-replay's input script option: its format in --help, refused scripts, and a run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell_command.h"

namespace {

namespace fs = std::filesystem;

// Runs velmora-replay with --input scripts and checks its exit status and what it prints. Script
// writes the text into the test's own folder and returns the path for the command line, and Run
// merges the error stream into the output, so one string holds both messages and the run's report.
// The text "frames:" in that string is taken as the sign that the engine ran.
class ReplayInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/velmora_replay_input_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string Script(const std::string& text) const {
        // The name is fixed, so a second call overwrites the first script; run one before writing
        // the next.
        const std::string path = root_ + "/input.txt";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Exit status, with standard output and error together in *output.
    int Run(const std::string& arguments, std::string* output) const {
        return tool_tests::RunShell(
            "cd '" + root_ + "' && '" VELMORA_BIN_DIR "/velmora-replay' " + arguments + " 2>&1",
            output);
    }

    std::string root_;
};

TEST_F(ReplayInputTest, HelpDescribesTheFormat) {
    std::string out;
    ASSERT_EQ(Run("--help", &out), 0);
    for (const char* word : {"--input FILE", "FRAME move X Y", "press mouse BUTTON",
                             "release key NAME", "Left Shift"}) {
        EXPECT_NE(out.find(word), std::string::npos) << word;
    }
}

struct BadScript {
    const char* text;
    const char* message;
};

TEST_F(ReplayInputTest, BadScriptsAreRefusedBeforeTheRun) {
    const BadScript cases[] = {
        {"10 move 1 2\n11 jump\n", "line 2: expected move, press or release"},
        {"0 move 1 2\n", "line 1: expected a frame number from 1"},
        {"x move 1 2\n", "line 1: expected a frame number"},
        {"# fine\n\n5 move 1\n", "line 3: move needs two integers"},
        {"5 move 1 2 3\n", "line 1: unexpected text"},
        {"5 press mouse thumb\n", "line 1: mouse button must be"},
        {"5 press pad A\n", "line 1: expected mouse or key"},
        {"5 release key\n", "line 1: key needs a name"},
        {"99999999999999999999999 move 1 2\n", "line 1: expected a frame number"},
        {"5 press key NoSuchKey\n", "unknown key name \"NoSuchKey\""},
    };
    for (const BadScript& c : cases) {
        std::string out;
        // Status 2 marks refused input. Only part of the message is matched, so the wording around
        // it may change.
        EXPECT_EQ(Run("--frames 3 --input '" + Script(c.text) + "'", &out), 2) << c.text;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
        EXPECT_EQ(out.find("frames:"), std::string::npos) << c.text;  // the engine never ran
    }
    std::string out;
    EXPECT_EQ(Run("--input '" + root_ + "/missing.txt'", &out), 2);
    EXPECT_NE(out.find("cannot read"), std::string::npos);
}

TEST_F(ReplayInputTest, AGoodScriptIsTakenAndTheEngineRuns) {
    // Covers a comment line, a comment behind an action, a line ending in CR LF, a key name with a
    // space in it, and a key still held when the script ends.
    const std::string script = Script(
        "# a click on the centre, then Return\n"
        "1 move 320 240\n"
        "2 press mouse left   # comment after an action\n"
        "3 release mouse left\n"
        "4 press key Return\r\n"
        "5 release key Return\n"
        "6 press key Left Shift\n");
    std::string out;
    // The exit status is left unchecked, as the game folder holds nothing but the script; the test
    // rests on the report being printed and no message naming --input.
    Run("--frames 10 --game '" + root_ + "' --input '" + script + "'", &out);
    EXPECT_NE(out.find("frames:"), std::string::npos) << out;
    EXPECT_EQ(out.find("--input"), std::string::npos) << out;
}

}  // namespace
