// The system command set: a code image run as the system script for a few frames of the game's
// own loop (tasks, render modules, drawing on the software device), with the render queue,
// cfg.cfg, the game states and the memory slots set up as at start-up.
#include <cstdint>

#include "fuzz_support.h"
#include "script/script_tables.h"
#include "task/script_task.h"

namespace {

constexpr int kFrames = 3;

}  // namespace

// Once, before any input: what the engine keeps for the whole run is not an input's leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A sub-script of this name is the input itself.
    fuzz::WriteScratchFile("fuzz.bin", data, size);
    auto* task = new ScriptTask(nullptr);
    task->AddLast();
    task->Activate();
    task->MarkAsSystemTask();
    if (task->Machine().LoadImage(data, size) == 1) {
        for (int frame = 0; frame < kFrames; ++frame) fuzz::RunFrame();
    }
    fuzz::EndTasks();
    ClearScriptTables();
    ReleaseSystemConstants();
    return 0;
}
