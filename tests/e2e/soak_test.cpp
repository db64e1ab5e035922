// The demo game played for 100,000 frames of seeded random input: clicks, right clicks, keys,
// Ctrl held and the screen mode toggled. It must end through its orderly close with nothing
// reported, and its memory must stay flat once the first minute has passed.
// Resident memory swings by several megabytes with the scene the random input reaches (pictures
// and glyphs of different sizes come and go), so single samples are compared by their lows: a
// leak lifts the lowest point of the run's last stretch above the lowest of its early one.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/memory_report.h"
#include "e2e/program_runner.h"

namespace {

constexpr int kFrames = 100000;
// Samples of the early stretch, after the first minute, and of the last one.
constexpr int kEarlyFrames[] = {10000, 20000, 30000, 40000};
constexpr int kLateFrames[] = {70000, 80000, 90000, kFrames};
// The title's quit button, which a player who never stops leaves alone.
constexpr char kQuitButton[] = "210,395,220,50";
// A small allocator quarantine under AddressSanitizer, which fills as the run goes on.
constexpr int kQuarantineMb = 16;
// What memory may still grow by after the first minute: allocator noise (and the quarantine
// filling), not a leak.
#ifdef __SANITIZE_ADDRESS__
constexpr long kGrowthKb = 4096 + kQuarantineMb * 1024;
#else
constexpr long kGrowthKb = 4096;
#endif

TEST(SoakTest, HundredThousandFramesOfRandomInputRunCleanWithFlatMemory) {
    e2e::ScratchFolder game, temp;
    e2e::InstallProgram("demo.adf", game);
    std::vector<std::string> args = {"--game", game.Path(), "--frames", std::to_string(kFrames),
                                     "--random-input", "26", "--random-avoid", kQuitButton};
    for (int frame : kEarlyFrames) args.insert(args.end(), {"--memory-at", std::to_string(frame)});
    for (int frame : kLateFrames) args.insert(args.end(), {"--memory-at", std::to_string(frame)});
    // The leak check at exit stays on.
    const e2e::ProgramResult result = e2e::Run(
        e2e::BuiltProgram("velmora-replay"), args,
        {"ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=" + std::to_string(kQuarantineMb)},
        temp.Path(), 900000);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("frames: " + std::to_string(kFrames)), std::string::npos)
        << "the game ended early:\n"
        << result.out;
    const auto memory = e2e::MemoryReport(result.out);
    ASSERT_EQ(memory.size(), std::size(kEarlyFrames) + std::size(kLateFrames)) << result.out;
    const auto lowest = [&memory](const auto& frames) {
        long low = LONG_MAX;
        for (int frame : frames) low = std::min(low, memory.at(frame).rss_kb);
        return low;
    };
    const long early = lowest(kEarlyFrames);
    const long late = lowest(kLateFrames);
    EXPECT_LE(late, early + kGrowthKb)
        << "the lowest resident memory grew from " << early << " kB to " << late << " kB";
    std::printf("peak resident memory: %ld kB at frame 10000, %ld kB at frame %d\n",
                memory.at(10000).peak_kb, memory.at(kFrames).peak_kb, kFrames);
}

}  // namespace
