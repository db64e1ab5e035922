// What a still screen costs: the demo game in a real X11 window (a private Xvfb, no window
// manager) left on its title screen, measured from outside through /proc: the share of one
// core it uses, its resident memory and its thread count. The reference in the same run is the
// same game on SDL's dummy video driver, which runs the same frames but presents nothing: the
// difference is what presenting costs, and its threads are the engine's own. And the CPU time
// of one steady title frame, from velmora-replay runs of two lengths on the virtual clock (the
// device recognises a still frame as the one its back buffer holds and does not draw it again).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/xvfb_server.h"

namespace {

namespace fs = std::filesystem;

// Long enough for the title's fades to end; then the screen is still. The CPU times come in
// clock ticks of 10 ms: over 10 s that is a step of 0.1 % of a core.
constexpr auto kSettle = std::chrono::seconds(5);
constexpr auto kMeasure = std::chrono::seconds(10);

struct Usage {
    double cpuSeconds = 0;  // user + system
    double rssMb = 0;
    int threads = 0;
};

Usage Sample(pid_t pid) {
    Usage u;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the parenthesised name: state is field 3, utime 14, stime 15.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> f;
    for (std::string s; fields >> s;) f.push_back(s);
    if (f.size() > 12) {
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        u.cpuSeconds = (std::stod(f[11]) + std::stod(f[12])) / tick;
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) u.rssMb = std::stod(line.substr(6)) / 1024.0;
        if (line.rfind("Threads:", 0) == 0) u.threads = std::stoi(line.substr(8));
    }
    return u;
}

// The game from a scratch copy of its folder, so that its cfg.cfg lands there.
class Game {
  public:
    Game(const fs::path& bin, const std::vector<std::string>& env) {
        char pattern[] = "/tmp/velmora_present_XXXXXX";
        folder_ = mkdtemp(pattern);
        fs::copy_file(bin / "velmora", folder_ / "velmora");
        fs::copy_file(bin / "demo.adf", folder_ / "demo.adf");
        pid_ = fork();
        if (pid_ == 0) {
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            const std::string runtime = "XDG_RUNTIME_DIR=" + folder_.string();
            putenv(const_cast<char*>(runtime.c_str()));
            if (chdir(folder_.c_str()) != 0) _exit(127);
            execl((folder_ / "velmora").c_str(), "velmora", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Game() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(folder_);
    }
    bool Alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    pid_t Pid() const { return pid_; }

  private:
    fs::path folder_;
    pid_t pid_ = -1;
};

// CPU share over kMeasure after kSettle, and memory and threads at the end.
bool Measure(const fs::path& bin, const std::vector<std::string>& env, Usage* out, double* share) {
    Game game(bin, env);
    std::this_thread::sleep_for(kSettle);
    if (!game.Alive()) return false;
    const Usage before = Sample(game.Pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasure);
    *out = Sample(game.Pid());
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *share = (out->cpuSeconds - before.cpuSeconds) / wall;
    return game.Alive();
}

void BM_StillTitleScreen(benchmark::State& state) {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    test_support::XvfbServer server;
    if (!server.Running()) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    for (auto _ : state) {
        Usage x11, dummy;
        double x11Share = 0, dummyShare = 0;
        if (!Measure(bin, {"DISPLAY=" + server.Display(), "SDL_AUDIODRIVER=dummy"}, &x11,
                     &x11Share) ||
            !Measure(bin, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, &dummy,
                     &dummyShare)) {
            state.SkipWithError("the game did not keep running");
            return;
        }
        state.counters["cpu_percent"] = 100 * x11Share;
        state.counters["rss_mb"] = x11.rssMb;
        state.counters["threads"] = x11.threads;
        state.counters["ref_cpu_percent"] = 100 * dummyShare;
        state.counters["ref_rss_mb"] = dummy.rssMb;
        state.counters["ref_threads"] = dummy.threads;
        // Of the 3% of a core a still screen may take.
        state.counters["budget_ratio"] = x11Share > 0 ? 0.03 / x11Share : 0;
    }
}
BENCHMARK(BM_StillTitleScreen)->Iterations(1)->Unit(benchmark::kSecond);

// CPU seconds (user + system) of a headless velmora-replay run of the demo game's title.
double ReplaySeconds(const fs::path& bin, const fs::path& game, int frames) {
    const pid_t pid = fork();
    if (pid == 0) {
        putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
        putenv(const_cast<char*>("SDL_AUDIODRIVER=dummy"));
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        const std::string count = std::to_string(frames);
        execl((bin / "velmora-replay").c_str(), "velmora-replay", "--game", game.c_str(),
              "--frames", count.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_SteadyTitleFrame(benchmark::State& state) {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    char pattern[] = "/tmp/velmora_frame_XXXXXX";
    const fs::path game = mkdtemp(pattern);
    fs::copy_file(bin / "demo.adf", game / "demo.adf");
    // The title is still after its fades; the longer run adds only steady frames.
    constexpr int kShort = 600, kLong = 3600;
    for (auto _ : state) {
        const double shortRun = ReplaySeconds(bin, game, kShort);
        const double longRun = ReplaySeconds(bin, game, kLong);
        if (shortRun < 0 || longRun < 0) {
            state.SkipWithError("velmora-replay failed");
            break;
        }
        const double frame = (longRun - shortRun) / (kLong - kShort);
        state.counters["frame_us"] = frame * 1e6;
        // Of the 0.3 ms a steady frame may take.
        state.counters["budget_ratio"] = frame > 0 ? 300e-6 / frame : 0;
    }
    fs::remove_all(game);
}
BENCHMARK(BM_SteadyTitleFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
