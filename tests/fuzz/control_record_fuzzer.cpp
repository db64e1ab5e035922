// Control records and their animation programs, read from a random code image: the image is a
// script task's, a control is made from the record at each of its first words, and the controls
// run and draw for a few frames with the pointer going over them.
#include <cstdint>

#include "frame/pointer_listener.h"
#include "fuzz_support.h"
#include "task/script_task.h"

namespace {

constexpr std::uint32_t kRecords = 4;
constexpr int kFrames = 4;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto* task = new ScriptTask(nullptr);
    task->AddLast();
    if (task->Machine().LoadImage(data, size) == 1) {
        for (std::uint32_t k = 0; k < kRecords; ++k) task->CreateScriptObject(0, 16, 8, 4 * k);
        for (int frame = 0; frame < kFrames; ++frame) {
            DispatchPointer(40 * frame, 30 * frame);
            fuzz::RunFrame();
        }
    }
    fuzz::EndTasks();
    return 0;
}
