// The demo game played for 100,000 frames of seeded random input: clicks, right clicks, keys,
// Ctrl held and the screen mode toggled. It must end through its orderly close with nothing
// reported, and its live heap must stay flat once the first minute has passed.
// Resident memory is no measure here: the allocator keeps freed blocks (3 to 8 MB of them in
// this run) for later, so it wanders by megabytes with the path the input takes. The live heap
// wanders too, by several hundred kB with the scene, so the lowest of many samples of the early
// stretch is compared with the lowest of the late one: a leak of a kB per line read lifts the
// late low by over a megabyte, one of a kB per frame by tens of megabytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/memory_report.h"
#include "e2e/program_runner.h"

namespace {

constexpr int kFrames = 100000;
// The early stretch starts after the first minute; samples are taken every kSampleEvery frames
// of both stretches.
constexpr int kEarlyFirst = 10000, kEarlyLast = 40000;
constexpr int kLateFirst = 70000, kLateLast = kFrames;
constexpr int kSampleEvery = 500;
// The title's quit button, which a player who never stops leaves alone.
constexpr char kQuitButton[] = "210,395,220,50";
// A small allocator quarantine under AddressSanitizer keeps the long run's footprint small.
constexpr int kQuarantineMb = 16;
// What the live heap's low may still grow by after the first minute: what a first pick of the
// other font style on the configuration screen keeps (a step of about 120 kB, flat after it
// for hundreds of thousands of frames), not a leak.
constexpr long kGrowthKb = 512;

std::vector<int> Samples(int first, int last) {
    std::vector<int> frames;
    for (int frame = first; frame <= last; frame += kSampleEvery) frames.push_back(frame);
    return frames;
}

TEST(SoakTest, HundredThousandFramesOfRandomInputRunCleanWithFlatMemory) {
    e2e::ScratchFolder game, temp;
    e2e::InstallProgram("demo.adf", game);
    std::vector<std::string> args = {
        "--game",         game.Path(), "--frames",       std::to_string(kFrames),
        "--random-input", "26",        "--random-avoid", kQuitButton};
    const std::vector<int> early_frames = Samples(kEarlyFirst, kEarlyLast);
    const std::vector<int> late_frames = Samples(kLateFirst, kLateLast);
    for (const auto* frames : {&early_frames, &late_frames}) {
        for (int frame : *frames) args.insert(args.end(), {"--memory-at", std::to_string(frame)});
    }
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
    ASSERT_EQ(memory.size(), early_frames.size() + late_frames.size()) << result.out;
    const auto lowest = [&memory](const std::vector<int>& frames, long e2e::MemoryAt::*field) {
        long low = LONG_MAX;
        for (int frame : frames) low = std::min(low, memory.at(frame).*field);
        return low;
    };
    const long early = lowest(early_frames, &e2e::MemoryAt::heap_kb);
    const long late = lowest(late_frames, &e2e::MemoryAt::heap_kb);
    EXPECT_LE(late, early + kGrowthKb)
        << "the live heap's low grew from " << early << " kB to " << late << " kB";
    EXPECT_GT(early, 0) << "no live heap reported";
    std::printf(
        "live heap lows: %ld kB early, %ld kB late; resident lows: %ld kB, %ld kB; "
        "peak resident %ld kB\n",
        early, late, lowest(early_frames, &e2e::MemoryAt::rss_kb),
        lowest(late_frames, &e2e::MemoryAt::rss_kb), memory.at(kFrames).peak_kb);
}

}  // namespace
