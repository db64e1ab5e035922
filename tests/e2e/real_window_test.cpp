// The game in a real X11 window (Xvfb, no window manager), and without any display at all.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_window.h"
#include "program_runner.h"
#include "support/xvfb_server.h"

namespace {

using e2e::ProgramResult;
using e2e::ScratchFolder;

struct OutsideEnd {
    const char* name;
    const char* command;  // xdotool's
};

class DestroyedFromOutside : public ::testing::TestWithParam<OutsideEnd> {};

// Destroying the window leaves the connection; killing the client takes the connection too.
TEST_P(DestroyedFromOutside, TheGameClosesInOrderAndWritesItsConfiguration) {
    test_support::XvfbServer server;
    if (!server.Running()) GTEST_SKIP() << "Xvfb could not be started";
    ScratchFolder game, temp;
    std::string velmora = e2e::InstallProgram("velmora", game);
    e2e::MakeArchive(game, "data.adf");
    e2e::Program program(velmora, {}, server.Environment(), temp.Path());
    ASSERT_TRUE(program.Start());
    ASSERT_FALSE(e2e::WaitForGameWindow(server, program).empty())
        << "the game never showed its window";
    ASSERT_FALSE(game.Exists("cfg.cfg"));
    // SDL may still swap the first X window for one its renderer needs: the window found may
    // be gone already, so the command is given again to the window shown then.
    ProgramResult result;
    bool ended = false;
    for (int attempt = 0; attempt < 5 && !ended; ++attempt) {
        const std::string window = e2e::WaitForGameWindow(server, program);
        std::string ignored;
        if (!window.empty()) {
            server.Run(std::string("xdotool ") + GetParam().command + " " + window + " 2>&1",
                       &ignored);
        }
        ended = program.Wait(4000, &result);
    }
    ASSERT_TRUE(ended) << "still running with its window gone";
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(game.Exists("cfg.cfg")) << "the close path did not run";
}

INSTANTIATE_TEST_SUITE_P(Ways, DestroyedFromOutside,
                         ::testing::Values(OutsideEnd{"WindowClosed", "windowclose"},
                                           OutsideEnd{"ClientKilled", "windowkill"}),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL would fall back to a driver that shows nothing; the game must not run unseen.
TEST(NoDisplay, TheWindowCannotBeMadeAndTheGameEndsWithItsBox) {
    ScratchFolder game, temp;
    std::string velmora = e2e::InstallProgram("velmora", game);
    e2e::MakeArchive(game, "data.adf");
    ProgramResult result = e2e::Run(
        velmora, {}, {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="}, temp.Path(), 10000);
    EXPECT_EQ(result.exit_code, 1) << "hung or ended otherwise";
    EXPECT_NE(result.err.find("ウィンドウの生成に失敗しました\n\nError Code [0]"),
              std::string::npos)
        << result.err;
}

}  // namespace
