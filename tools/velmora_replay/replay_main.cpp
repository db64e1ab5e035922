// velmora-replay: the engine headless (SDL's dummy drivers) on the virtual clock, with a lock
// folder of its own so that runs in parallel do not refuse each other. The game closes through
// its orderly close path after the frame limit; a recorded fatal error is printed at the end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/fatal_error.h"
#include "frame/win_main.h"
#include "platform/host_seam.h"
#include "platform/text_encoding.h"
#include "platform/win_window.h"
#include "tool_usage/tool_usage.h"
#include "velmora_replay/replay_options.h"

namespace {

const HINSTANCE kReplayInstance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));

// Answered before the options are read; listed so that the usage shows it.
replay::ReplayOption help_option({"--help", "", "this text (also -h)",
                                  [](const std::string&, std::string*) { return true; }});

std::string MakeLockFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmora-replay-XXXXXX";
    if (!mkdtemp(pattern.data())) return "";
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (tool_usage::AsksForHelp(argc, argv)) return tool_usage::PrintHelp(replay::Usage());
    std::string error;
    if (!replay::ParseArguments(argc, argv, &error)) {
        return tool_usage::Refuse("velmora-replay", error);
    }
    std::string lock_folder = MakeLockFolder();
    if (lock_folder.empty()) {
        std::perror("velmora-replay: lock folder");
        return 2;
    }
    platform::host::SetLockFolder(lock_folder);
    platform::host::UseVirtualClock();
    int exit_code = 2;
    if (replay::RunBeforeHooks(&error)) {
        exit_code = WinMain(kReplayInstance, nullptr, argv[0], SW_SHOWNORMAL);
        std::printf("frames: %llu\n",
                    static_cast<unsigned long long>(platform::host::FrameCount()));
        const FatalErrorRecord& fatal = GetFatalError();
        if (fatal.pending) {
            std::printf("fatal error: %s\nerror code: %d\n",
                        platform::Cp932ToUtf8(fatal.text).c_str(), fatal.code);
        }
        exit_code = replay::RunAfterHooks(exit_code);
    } else {
        std::fprintf(stderr, "velmora-replay: %s\n", error.c_str());
    }
    std::remove((lock_folder + "/VelmoraInstance.lock").c_str());
    std::remove(lock_folder.c_str());
    return exit_code;
}
