// The demo game played for 100,000 frames of seeded random input: clicks, right clicks, keys,
// Ctrl held and the screen mode toggled. It must end through its orderly close with nothing
// reported, and its memory must stay flat once the first minute has passed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/memory_report.h"
#include "e2e/program_runner.h"

namespace {

constexpr int kFrames = 100000;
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
    // The leak check at exit stays on.
    const e2e::ProgramResult result = e2e::Run(
        e2e::BuiltProgram("velmora-replay"),
        {"--game", game.Path(), "--frames", std::to_string(kFrames), "--random-input", "26",
         "--random-avoid", kQuitButton, "--memory-at", "3600", "--memory-at", "10000",
         "--memory-at", std::to_string(kFrames)},
        {"ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=" + std::to_string(kQuarantineMb)},
        temp.Path(), 900000);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("frames: " + std::to_string(kFrames)), std::string::npos)
        << "the game ended early:\n"
        << result.out;
    const auto memory = e2e::MemoryReport(result.out);
    ASSERT_EQ(memory.size(), 3u) << result.out;
    const long minute = memory.at(3600).rss_kb;
    const long end = memory.at(kFrames).rss_kb;
    EXPECT_LE(end, minute + kGrowthKb)
        << "resident memory grew from " << minute << " kB to " << end << " kB";
    std::printf("peak resident memory: %ld kB at frame 10000, %ld kB at frame %d\n",
                memory.at(10000).peak_kb, memory.at(kFrames).peak_kb, kFrames);
}

}  // namespace
