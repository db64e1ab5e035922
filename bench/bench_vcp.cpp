// Instructions per second of the script machine on a tight counting loop, run by Run and by a
// host loop that offers every opcode to Execute as the script task does; Run is timed beside a
// minimal switch-dispatch interpreter of the same code words (register and immediate operands,
// the flags, no checks at all) in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "reference_ratio.h"
#include "script/vcp_code_file.h"
#include "script/vcp_machine.h"
#include "script/vcp_opcodes.h"

namespace {

// Measures how fast the script machine steps through a three-instruction loop that counts R0 up to
// R1. CountingLoop holds the code words; the machine gets them wrapped in a code file image, while
// MinimalInterpreter reads them directly. Before every run the start state is put back and R1 is
// loaded with the pass count, since a finished run leaves R0 at the limit. SetCounter turns the
// iterations into instructions per second for all three benchmarks.
constexpr std::int32_t kIterations = 100000;
// ADD, CMP and JNZ. The closing end word runs once per 300000 of these and is left out of the
// count.
constexpr std::int32_t kInstructionsPerIteration = 3;

// loop: ADD R0, 1 / CMP R0, R1 / JNZ loop / end
const std::vector<std::int32_t>& CountingLoop() {
    // A descriptor word follows each opcode: the first operand's kind in its low 16 bits, the
    // second's in the high 16. An immediate's value comes in the words after the descriptor. The
    // jump target 0 is the offset of the ADD.
    static const std::vector<std::int32_t> code = {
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
    return code;
}

void LoadCountingLoop(VCPMachine* machine) {
    const std::vector<std::uint8_t> image = BuildVcpCodeFile(CountingLoop(), {}, 0);
    machine->LoadImage(image.data(), image.size());
}

void SetCounter(benchmark::State& state) {
    // The rate divides by the time the benchmark is measured in; with manual time that is our side
    // only, not the reference.
    state.counters["instructions/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kIterations * kInstructionsPerIteration,
        benchmark::Counter::kIsRate);
}

void BM_RunTightLoop(benchmark::State& state) {
    VCPMachine machine;
    LoadCountingLoop(&machine);
    for (auto _ : state) {
        machine.ResetMain();
        // Set after the reset. R0 is not set here, so the pass count relies on ResetMain starting
        // it at 0.
        machine.SetMainRegister(1, kIterations);
        std::int32_t result;
        benchmark::DoNotOptimize(machine.RunMain(&result));
    }
    SetCounter(state);
}
BENCHMARK(BM_RunTightLoop);

// The reference: the least an interpreter of these words can do.
class MinimalInterpreter {
  public:
    explicit MinimalInterpreter(const std::vector<std::int32_t>& code) : code_(code) {}
    void Run(std::int32_t* regs) {
        const std::int32_t* code = code_.data();
        std::uint32_t pc = 0, flags = 0;
        // Resolves one operand to a pointer. An immediate also moves pc past its word, so operands
        // must be resolved in code order, first then second. The mask lets callers pass descriptor
        // >> 16 for the second.
        auto operand = [&](std::uint32_t kind) -> std::int32_t* {
            kind &= 0xFFFF;
            if (kind == kKindImmediate) return const_cast<std::int32_t*>(&code[pc++]);
            return &regs[kind - kKindRegister];
        };
        // S is copied from the value's own bits; carry is passed in because ADD and CMP work it
        // out differently.
        auto setFlags = [&](std::uint32_t v, bool carry) {
            flags = (v & kVcpFlagS) | (carry ? kVcpFlagC : 0) | (v == 0 ? kVcpFlagZ : 0);
        };
        for (;;) {
            const std::int32_t op = code[pc++];
            switch (op) {
                case kOpAdd: {
                    const auto descriptor = static_cast<std::uint32_t>(code[pc++]);
                    std::int32_t* d = operand(descriptor);
                    const std::int32_t* s = operand(descriptor >> 16);
                    // The 64-bit sum keeps what 32 bits would wrap: 2147483647 + 1 stays positive
                    // here while *d becomes -2147483648. The store adds as unsigned because signed
                    // overflow is undefined.
                    const std::int64_t sum = std::int64_t{*d} + *s;
                    *d = static_cast<std::int32_t>(static_cast<std::uint32_t>(*d) +
                                                   static_cast<std::uint32_t>(*s));
                    setFlags(static_cast<std::uint32_t>(*d), sum <= 0);
                    break;
                }
                case kOpCmp: {
                    const auto descriptor = static_cast<std::uint32_t>(code[pc++]);
                    const auto a = static_cast<std::uint32_t>(*operand(descriptor));
                    const auto b = static_cast<std::uint32_t>(*operand(descriptor >> 16));
                    // An unsigned compare: 1 against 100000 sets C and leaves Z clear, so JNZ
                    // loops; 100000 against 100000 sets Z and the loop falls through.
                    setFlags(a - b, a < b);
                    break;
                }
                case kOpJnz: {
                    const auto descriptor = static_cast<std::uint32_t>(code[pc++]);
                    // Resolved even when the jump is not taken, so that pc moves past the target
                    // word. Targets count bytes, hence the division by 4 to get a word index.
                    const std::int32_t* target = operand(descriptor);
                    if ((flags & kVcpFlagZ) == 0) pc = static_cast<std::uint32_t>(*target) / 4;
                    break;
                }
                // The end word stops the run here, as would any opcode without a case.
                default:
                    return;
            }
        }
    }

  private:
    std::vector<std::int32_t> code_;
};

void BM_RunVsMinimalInterpreter(benchmark::State& state) {
    VCPMachine machine;
    LoadCountingLoop(&machine);
    MinimalInterpreter reference(CountingLoop());
    std::int32_t regs[16] = {};
    bench::CompareWithReference(
        state,
        [&] {
            machine.ResetMain();
            machine.SetMainRegister(1, kIterations);
            std::int32_t result;
            benchmark::DoNotOptimize(machine.RunMain(&result));
        },
        [&] {
            regs[0] = 0;
            regs[1] = kIterations;
            reference.Run(regs);
            benchmark::DoNotOptimize(regs[0]);
        });
    SetCounter(state);
}
BENCHMARK(BM_RunVsMinimalInterpreter)->UseManualTime();

void BM_HostLoopTightLoop(benchmark::State& state) {
    VCPMachine machine;
    LoadCountingLoop(&machine);
    // Fetched once and used across every ResetMain, so the machine must keep its main context in
    // place.
    VCPContext* context = machine.MainContext();
    for (auto _ : state) {
        machine.ResetMain();
        machine.SetMainRegister(1, kIterations);
        // Opcode 0 ends the loop and is not passed to Execute.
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
