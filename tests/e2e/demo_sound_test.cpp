// The demo game's sound, captured by velmora-replay --audio: the title music from the frame
// that starts it, the quit button's click, silence once the game has ended, and a voiced line
// of the first chapter speaking from its frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "e2e/captured_wave.h"
#include "e2e/program_runner.h"

namespace {

using e2e::ProgramResult;
using e2e::ScratchFolder;

TEST(DemoGameSound, TheTitleMusicStartsOnItsFrameAndSilenceFollowsTheQuit) {
    ScratchFolder game, temp;
    e2e::InstallProgram("demo.adf", game);
    // Music is streamed from plain files beside the game.
    e2e::InstallProgram("bgm_title.ogg", game);
    game.Write("input.txt", "240 move 320 420\n250 press mouse left\n251 release mouse left\n");
    ProgramResult result = e2e::Run(e2e::BuiltProgram("velmora-replay"),
                                    {"--game", game.Path(), "--input", game.File("input.txt"),
                                     "--frames", "600", "--audio", game.File("run.wav")},
                                    {}, temp.Path(), 60000);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    e2e::Wave wave;
    ASSERT_TRUE(e2e::ReadWave(game.Read("run.wav"), &wave));
    EXPECT_EQ(wave.rate, 22050);
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.bits, 16);
    // The game quits in frame 251: the capture ends with that frame.
    auto frame = [&](int n) { return static_cast<std::size_t>(n) * wave.rate / 60; };
    EXPECT_EQ(wave.samples.size(), 2 * frame(252));
    // The title starts the music in one of the system script's first frames, so the first
    // sound is at the start of that frame's share of the samples (give or take the tune's first
    // near-silent samples).
    std::size_t first = 0;
    while (2 * first < wave.samples.size() && wave.samples[2 * first] == 0 &&
           wave.samples[2 * first + 1] == 0) {
        ++first;
    }
    int start_frame = 0;
    while (frame(start_frame + 1) <= first) ++start_frame;
    EXPECT_GE(start_frame, 31);
    EXPECT_LE(start_frame, 34);
    EXPECT_LT(first, frame(start_frame) + 16);
    EXPECT_GT(e2e::LoudnessOfFrames(wave, 35, 60), 300.0);
    EXPECT_GT(e2e::LoudnessOfFrames(wave, 200, 250), 300.0);
    // The quit button stops the music and clicks in frame 250; the game ends in frame 251.
    EXPECT_GT(e2e::LoudnessOfFrames(wave, 250, 251), 0.0);
    EXPECT_EQ(e2e::LoudnessOfFrames(wave, 251, 252), 0.0);
}

// The frames [from, to) of each stretch of sound after `after`: {first frame, frame after}.
std::vector<std::pair<int, int>> SoundingStretches(const e2e::Wave& wave, int after, int frames) {
    std::vector<std::pair<int, int>> stretches;
    for (int f = after; f < frames; ++f) {
        const bool on = e2e::LoudnessOfFrames(wave, f, f + 1) > 0.0;
        if (on && (stretches.empty() || stretches.back().second != f)) stretches.push_back({f, f});
        if (on) stretches.back().second = f + 1;
    }
    return stretches;
}

TEST(DemoGameSound, AVoicedLineSpeaksFromTheFrameItIsShownForTheVoicesLength) {
    ScratchFolder game, temp;
    e2e::InstallProgram("demo.adf", game);
    // Start from the title; the first click in the chapter goes on to Mio's line, voice v01_001
    // (1.6 seconds), the next to Kai's. Without the music files the story is silent otherwise.
    game.Write("input.txt",
               "240 move 320 288\n250 press mouse left\n251 release mouse left\n"
               "400 press mouse left\n401 release mouse left\n"
               "520 press mouse left\n521 release mouse left\n");
    ProgramResult result = e2e::Run(e2e::BuiltProgram("velmora-replay"),
                                    {"--game", game.Path(), "--input", game.File("input.txt"),
                                     "--frames", "700", "--audio", game.File("run.wav")},
                                    {}, temp.Path(), 60000);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    e2e::Wave wave;
    ASSERT_TRUE(e2e::ReadWave(game.Read("run.wav"), &wave));
    const auto stretches = SoundingStretches(wave, 300, 700);
    ASSERT_GE(stretches.size(), 2u);
    // The script goes on in the frame after the click, and the voice with it.
    const auto [start, end] = stretches[0];
    EXPECT_EQ(start, 401);
    EXPECT_NEAR(end - start, 96, 1);
    std::size_t first = static_cast<std::size_t>(start) * wave.rate / 60;
    while (wave.samples[2 * first] == 0 && wave.samples[2 * first + 1] == 0) ++first;
    EXPECT_LT(first, static_cast<std::size_t>(start) * wave.rate / 60 + 16);
    EXPECT_EQ(stretches[1].first, 521);
}

}  // namespace
