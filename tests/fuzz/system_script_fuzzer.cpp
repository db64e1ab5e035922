// The system command set: a code image run as the system script for a few frames of the game's
// own loop (tasks, render modules, drawing on the software device), with the render queue,
// cfg.cfg, the game states and the memory slots set up as at start-up.
#include <cstdint>
#include <cstdlib>

#include "archive/data_keys.h"
#include "fuzz_support.h"
#include "graphics/graphics.h"
#include "render2d/render_modules.h"
#include "render2d/render_queue.h"
#include "render2d/screen_layer_token.h"
#include "save/memory_save_slots.h"
#include "save/system_data.h"
#include "script/script_tables.h"
#include "script/vcp_globals.h"
#include "task/script_task.h"
#include "task/task_list.h"

namespace {

constexpr int kFrames = 3;

void EndEngine() {
    KillAllTasks();
    ResetScreenLayerTokens();
    ReleaseSystemData();
}

void StartEngine() {
    if (!fuzz::StartSoftwareDevice()) std::abort();
    fuzz::UseScratchAsBaseDirectory();
    SetVCPStringKey(data_keys::kScriptStringKey);
    GetRenderQueue()->Init(0x8000);
    SetGameVariableCount(512);
    LoadSystemData();
    SetMemorySlotCount(10);
    fuzz::DestroyDeviceAtExit();
    std::atexit(EndEngine);
}

void RunFrame() {
    RenderModules::UpdateAll();
    RunAllTasks();
    if (Graphics::BeginFrame(0, 0, 0) < 0) return;
    RenderModules::DrawAll();
    Graphics::EndFrame();
}

}  // namespace

// Once, before any input: what the engine keeps for the whole run is not an input's leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartEngine();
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
        for (int frame = 0; frame < kFrames; ++frame) RunFrame();
    }
    KillAllTasks();
    ResetScreenLayerTokens();
    ClearScriptTables();
    ReleaseSystemConstants();
    return 0;
}
