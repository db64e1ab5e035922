// The long soak: velmora-replay plays the demo game for 1,000,000 frames of seeded random input,
// against the same frames of the title left alone as the reference. Reports the ratio of the
// two times and the resident memory and live heap at 10k, 100k and 1M frames of the soak.
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/memory_report.h"
#include "reference_ratio.h"

extern char** environ;

namespace {

constexpr int kFrames = 1000000;

std::filesystem::path BinFolder() {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return std::filesystem::path(std::string(self, n > 0 ? static_cast<std::size_t>(n) : 0))
        .parent_path();
}

// Runs velmora-replay on a copy of the demo game with the extra arguments; its standard
// output, empty when it failed.
std::string Replay(const std::vector<std::string>& extra) {
    const std::filesystem::path bin = BinFolder();
    char pattern[] = "/tmp/velmora_soak_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return "";
    const std::filesystem::path game = pattern;
    std::filesystem::copy_file(bin / "demo.adf", game / "demo.adf");
    std::vector<std::string> args = {(bin / "velmora-replay").string(), "--game", game.string(),
                                     "--frames", std::to_string(kFrames)};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out_file = (game / "out.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT, 0644);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(out_file);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove_all(game);
    return status == 0 ? text.str() : "";
}

void BM_Soak(benchmark::State& state) {
    std::string soak_out;
    bench::CompareWithReference(
        state,
        [&] {
            soak_out =
                Replay({"--random-input", "26", "--random-avoid", "210,395,220,50", "--memory-at",
                        "10000", "--memory-at", "100000", "--memory-at", std::to_string(kFrames)});
        },
        [] { Replay({}); });
    if (soak_out.find("frames: " + std::to_string(kFrames)) == std::string::npos) {
        state.SkipWithError("the soak did not run its frames");
        return;
    }
    for (const auto& [frame, at] : e2e::MemoryReport(soak_out)) {
        state.counters["rss_kB_at_" + std::to_string(frame)] = static_cast<double>(at.rss_kb);
        state.counters["peak_kB_at_" + std::to_string(frame)] = static_cast<double>(at.peak_kb);
        state.counters["heap_kB_at_" + std::to_string(frame)] = static_cast<double>(at.heap_kb);
    }
}

BENCHMARK(BM_Soak)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
