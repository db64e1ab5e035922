// Code files and the machine: a load, then a bounded host-style run. With a first byte of 1
// the run starts from a saved execution context (the 1136 bytes after it), as a loaded save
// restores one, instead of the fresh context of the load.
#include <cstdint>
#include <cstring>

#include "archive/data_keys.h"
#include "script/vcp_globals.h"
#include "script/vcp_machine.h"

namespace {

constexpr int kRuns = 4;
constexpr int kInstructionsPerRun = 1 << 14;
std::int32_t g_globals[512];

void RunBounded(VCPMachine& machine) {
    VCPContext* context = machine.MainContext();
    for (int run = 0; run < kRuns; ++run) {
        context->error = 0;
        context->result = 0;
        context->halt = 0;
        for (int n = 0; n < kInstructionsPerRun; ++n) {
            const std::int32_t opcode = machine.FetchCode(context);
            if (opcode == 0) break;
            // Host commands take words and values as a host would.
            if (machine.Execute(context, opcode) == 0 && (opcode & 1)) {
                machine.FetchCode(context);
                machine.PopValue(context);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    SetVCPStringKey(data_keys::kScriptStringKey);
    SetVmGlobalArea(g_globals, sizeof g_globals);
    const bool saved = data[0] == 1;
    ++data;
    --size;
    VCPContext context{};
    if (saved) {
        if (size < sizeof context) return 0;
        std::memcpy(&context, data, sizeof context);
        data += sizeof context;
        size -= sizeof context;
    }
    VCPMachine machine;
    if (machine.LoadImage(data, size) != 1) return 0;
    if (saved) *machine.MainContext() = context;
    RunBounded(machine);
    machine.GetString(machine.MainContext()->regs[0]);
    return 0;
}
