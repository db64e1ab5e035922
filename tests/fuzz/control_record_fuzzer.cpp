// Control records and their animation programs, read from a random code image: the image is a
// script task's, a control is made from the record at each of its first words, and the controls
// run and draw for a few frames with the pointer going over them.
#include <cstdint>
#include <cstdlib>

#include "archive/data_keys.h"
#include "frame/pointer_listener.h"
#include "fuzz_support.h"
#include "graphics/graphics.h"
#include "render2d/render_modules.h"
#include "render2d/render_queue.h"
#include "render2d/screen_layer_token.h"
#include "save/system_data.h"
#include "script/script_tables.h"
#include "script/vcp_globals.h"
#include "task/script_task.h"
#include "task/task_list.h"

namespace {

constexpr std::uint32_t kRecords = 4;
constexpr int kFrames = 4;

void EndEngine() {
    KillAllTasks();
    ResetScreenLayerTokens();
    ReleaseSystemData();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzz::StartSoftwareDevice()) std::abort();
    fuzz::UseScratchAsBaseDirectory();
    SetVCPStringKey(data_keys::kScriptStringKey);
    GetRenderQueue()->Init(0x8000);
    SetGameVariableCount(512);
    LoadSystemData();
    fuzz::DestroyDeviceAtExit();
    std::atexit(EndEngine);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto* task = new ScriptTask(nullptr);
    task->AddLast();
    if (task->Machine().LoadImage(data, size) == 1) {
        for (std::uint32_t k = 0; k < kRecords; ++k) task->CreateScriptObject(0, 16, 8, 4 * k);
        for (int frame = 0; frame < kFrames; ++frame) {
            DispatchPointer(40 * frame, 30 * frame);
            RenderModules::UpdateAll();
            RunAllTasks();
            if (Graphics::BeginFrame(0, 0, 0) >= 0) {
                RenderModules::DrawAll();
                Graphics::EndFrame();
            }
        }
    }
    KillAllTasks();
    ResetScreenLayerTokens();
    return 0;
}
