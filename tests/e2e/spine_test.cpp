// Whole-program runs of velmora and velmora-replay: start-up failures, the single-instance
// guard, and the orderly close from signals and from the frame limit.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "program_runner.h"

namespace {

using e2e::ProgramResult;
using e2e::ScratchFolder;

const char kArchiveError[] = "アーカイブファイルの初期化に失敗しました\n\nError Code [-1]";
// The length is passed because the text holds a NUL, at which the constructor would otherwise stop
// after ten bytes.
const std::string kStoredConfig("cfg bytes \x00\x01\xFF as they were", 27);

// Whether the game got as far as its window in time: it holds the instance lock then, and turns
// termination signals into the close request, which its loop takes up once start-up is done.
bool LetItRun(e2e::Program& program) {
    // The first wait covers the whole start-up; the second is short because the SIGINT handler is
    // expected right after. Both are needed, since a signal without a handler would end the
    // program by default instead of asking it to close.
    return program.WaitUntilCatching(SIGTERM, 20000) && program.WaitUntilCatching(SIGINT, 1000);
}

// The game folder gets no archive, which makes start-up fail. The stale log and the stored
// configuration are planted to show what such a failed start removes and what it leaves alone.
TEST(SpineProgram, WithoutArchivesTheErrorBoxShowsAndTheExitCodeIsOne) {
    ScratchFolder game, temp;
    std::string velmora = e2e::InstallProgram("velmora", game);
    game.Write("log.txt", "stale log of an earlier run\n");
    game.Write("cfg.cfg", kStoredConfig);
    ProgramResult result = e2e::Run(velmora, {}, {"SDL_VIDEODRIVER=dummy"}, temp.Path());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find(std::string("エラー\n") + kArchiveError + "\n"), std::string::npos)
        << result.err;
    EXPECT_FALSE(game.Exists("log.txt"));
    // The close path writes this file, so unchanged bytes show that a failed start does not
    // overwrite the player's settings.
    EXPECT_EQ(game.Read("cfg.cfg"), kStoredConfig);
}

TEST(SpineProgram, ReplayPrintsTheFatalErrorAndItsCode) {
    ScratchFolder game, temp;
    game.Write("cfg.cfg", kStoredConfig);
    // The replay program runs from the build folder because --game names the game folder, while
    // velmora has to be copied into its own.
    ProgramResult result = e2e::Run(e2e::BuiltProgram("velmora-replay"),
                                    {"--game", game.Path(), "--frames", "30"}, {}, temp.Path());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("fatal error: アーカイブファイルの初期化に失敗しました\n"
                              "error code: -1\n"),
              std::string::npos)
        << result.out;
    // Zero frames means that the error came before the loop ran at all.
    EXPECT_NE(result.out.find("frames: 0\n"), std::string::npos);
    EXPECT_EQ(game.Read("cfg.cfg"), kStoredConfig);
}

TEST(SpineProgram, ReplayDumpsTheFatalErrorAsUtf8) {
    ScratchFolder game, temp;
    ProgramResult result =
        e2e::Run(e2e::BuiltProgram("velmora-replay"),
                 {"--game", game.Path(), "--frames", "30", "--dump", game.File("dump.json")}, {},
                 temp.Path());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(game.Read("dump.json")
                  .find("\"fatal_error\": {\"text\": \"アーカイブファイルの初期化に失敗しました\", "
                        "\"code\": -1}"),
              std::string::npos)
        << game.Read("dump.json");
}

// The archive is what separates this run from the failing ones above: start-up gets through, and
// the frame limit then ends the loop with exit code 0.
TEST(SpineProgram, ReplayRunsTheFramesAndClosesInOrder) {
    ScratchFolder game, temp;
    e2e::MakeArchive(game, "data.adf");
    ProgramResult result = e2e::Run(e2e::BuiltProgram("velmora-replay"),
                                    {"--game", game.Path(), "--frames", "45"}, {}, temp.Path());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("frames: 45\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("fatal error"), std::string::npos);
    EXPECT_TRUE(game.Exists("cfg.cfg"));  // written by the close path
}

TEST(SpineProgram, ReplayRefusesBadOptions) {
    ScratchFolder temp;
    // A missing value, a zero, a non-number, a folder that does not exist and an unknown option.
    const std::vector<std::vector<std::string>> bad = {{"--frames"},
                                                       {"--frames", "0"},
                                                       {"--frames", "x1"},
                                                       {"--game", "/no/such/folder"},
                                                       {"--bogus"}};
    for (const auto& args : bad) {
        ProgramResult result = e2e::Run(e2e::BuiltProgram("velmora-replay"), args, {}, temp.Path());
        // Code 2 keeps a refused command line apart from a fatal error in the game, which gives 1.
        EXPECT_EQ(result.exit_code, 2) << args[0];
        EXPECT_NE(result.err.find("(see velmora-replay --help)\n"), std::string::npos) << args[0];
    }
}

TEST(SpineProgram, WithoutAWindowTheBoxShowsAndTheGameEnds) {
    ScratchFolder game, temp;
    std::string velmora = e2e::InstallProgram("velmora", game);
    e2e::MakeArchive(game, "data.adf");
    ProgramResult result =
        e2e::Run(velmora, {}, {"SDL_VIDEODRIVER=no-such-driver"}, temp.Path(), 10000);
    EXPECT_EQ(result.exit_code, 1);  // not hung in a loop without a window
    EXPECT_NE(result.err.find("ウィンドウの生成に失敗しました\n\nError Code [0]"),
              std::string::npos)
        << result.err;
    // The lock was given back: the next start is not refused.
    ProgramResult again =
        e2e::Run(velmora, {}, {"SDL_VIDEODRIVER=no-such-driver"}, temp.Path(), 10000);
    EXPECT_EQ(again.exit_code, 1);
}

TEST(SpineProgram, SecondInstanceEndsAtOnceAndTheFirstGoesOn) {
    ScratchFolder game, temp;
    std::string velmora = e2e::InstallProgram("velmora", game);
    e2e::MakeArchive(game, "data.adf");
    // The first game needs a Program of its own because Run would block until it ended.
    e2e::Program first(velmora, {}, {"SDL_VIDEODRIVER=dummy"}, temp.Path());
    ASSERT_TRUE(first.Start());
    // Without this wait the second game could take the lock first and the roles would be swapped.
    ASSERT_TRUE(LetItRun(first));
    ASSERT_TRUE(first.Running());

    ProgramResult second = e2e::Run(velmora, {}, {"SDL_VIDEODRIVER=dummy"}, temp.Path(), 5000);
    EXPECT_EQ(second.exit_code, 0);
    // The second game leaves silently: it shows no error box, which would appear on standard
    // error.
    EXPECT_EQ(second.err, "");
    EXPECT_TRUE(first.Running());

    first.Signal(SIGTERM);
    ProgramResult closed;
    ASSERT_TRUE(first.Wait(10000, &closed));
    // Death by the signal itself would give 128 + 15 = 143, so 0 shows that the first game closed
    // by itself and was not disturbed by the second.
    EXPECT_EQ(closed.exit_code, 0) << closed.err;
}

TEST(SpineProgram, TerminationSignalsCloseThroughTheOrderlyPath) {
    for (int signal_number : {SIGTERM, SIGINT}) {
        // Each signal gets new folders, otherwise the cfg.cfg of the SIGTERM pass would already
        // satisfy the check in the SIGINT pass.
        ScratchFolder game, temp;
        std::string velmora = e2e::InstallProgram("velmora", game);
        e2e::MakeArchive(game, "data.adf");
        e2e::Program program(velmora, {}, {"SDL_VIDEODRIVER=dummy"}, temp.Path());
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(LetItRun(program));
        // The file must be absent while the game runs, or its presence at the end would prove
        // nothing about the close path.
        ASSERT_FALSE(game.Exists("cfg.cfg"));
        program.Signal(signal_number);
        ProgramResult result;
        ASSERT_TRUE(program.Wait(10000, &result)) << signal_number;
        EXPECT_EQ(result.exit_code, 0) << signal_number;
        // The close path ran: the configuration file was written.
        EXPECT_TRUE(game.Exists("cfg.cfg")) << signal_number;
    }
}

}  // namespace
