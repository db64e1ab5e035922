// Instructions per second of the script machine on a tight counting loop, run by Run and by a
// host loop that offers every opcode to Execute as the script task does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "script/vcp_code_file.h"
#include "script/vcp_machine.h"
#include "script/vcp_opcodes.h"

namespace {

constexpr std::int32_t kIterations = 100000;
constexpr std::int32_t kInstructionsPerIteration = 3;

// loop: ADD R0, 1 / CMP R0, R1 / JNZ loop / end
void LoadCountingLoop(VCPMachine* machine) {
    const std::vector<std::int32_t> code = {
        kOpAdd,
        kKindRegister | kKindImmediate << 16,
        1,
        kOpCmp,
        kKindRegister | (kKindRegister + 1) << 16,
        kOpJnz,
        kKindImmediate,
        0,
        kOpEnd,
    };
    const std::vector<std::uint8_t> image = BuildVcpCodeFile(code, {}, 0);
    machine->LoadImage(image.data(), image.size());
}

void SetCounter(benchmark::State& state) {
    state.counters["instructions/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kIterations * kInstructionsPerIteration,
        benchmark::Counter::kIsRate);
}

void BM_RunTightLoop(benchmark::State& state) {
    VCPMachine machine;
    LoadCountingLoop(&machine);
    for (auto _ : state) {
        machine.ResetMain();
        machine.SetMainRegister(1, kIterations);
        std::int32_t result;
        benchmark::DoNotOptimize(machine.RunMain(&result));
    }
    SetCounter(state);
}
BENCHMARK(BM_RunTightLoop);

void BM_HostLoopTightLoop(benchmark::State& state) {
    VCPMachine machine;
    LoadCountingLoop(&machine);
    VCPContext* context = machine.MainContext();
    for (auto _ : state) {
        machine.ResetMain();
        machine.SetMainRegister(1, kIterations);
        for (std::int32_t op = machine.FetchCode(context); op != 0;
             op = machine.FetchCode(context)) {
            benchmark::DoNotOptimize(machine.Execute(context, op));
        }
    }
    SetCounter(state);
}
BENCHMARK(BM_HostLoopTightLoop);

}  // namespace

BENCHMARK_MAIN();
