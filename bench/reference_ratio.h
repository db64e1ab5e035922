// Side-by-side timing of our code and a reference doing the same work. The two run in
// alternating rounds inside one benchmark, so a noisy machine slows both alike; the benchmark
// reports ratio = reference median / our median (above 1: we are faster), both medians in
// microseconds, and our time as its own.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

template <class Work>
double SecondsOf(Work& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double>* samples) {
    if (samples->empty()) return 0;
    auto middle = samples->begin() + static_cast<std::ptrdiff_t>(samples->size() / 2);
    std::nth_element(samples->begin(), middle, samples->end());
    return *middle;
}

// Register with ->UseManualTime(). Each iteration runs ours once and the reference once, the
// order swapping every iteration.
template <class Ours, class Reference>
void CompareWithReference(benchmark::State& state, Ours&& ours, Reference&& reference) {
    std::vector<double> our_times, reference_times;
    bool ours_first = true;
    for (auto _ : state) {
        double mine, theirs;
        if (ours_first) {
            mine = SecondsOf(ours);
            theirs = SecondsOf(reference);
        } else {
            theirs = SecondsOf(reference);
            mine = SecondsOf(ours);
        }
        ours_first = !ours_first;
        our_times.push_back(mine);
        reference_times.push_back(theirs);
        state.SetIterationTime(mine);
    }
    const double our_median = Median(&our_times);
    const double reference_median = Median(&reference_times);
    state.counters["ours_us"] = our_median * 1e6;
    state.counters["ref_us"] = reference_median * 1e6;
    state.counters["ratio"] = our_median > 0 ? reference_median / our_median : 0;
}

}  // namespace bench
