// SPDX-License-Identifier: MIT
// A baseline and the library's operation timed in turns within one
// benchmark, so that on a shared machine both see the same load.
#ifndef MIRROWEN_BENCH_PAIRED_TURNS_H
#define MIRROWEN_BENCH_PAIRED_TURNS_H

#include <benchmark/benchmark.h>

#include <chrono>

namespace mirrowen_bench {

// Each iteration runs `baseline` and then `library`, timing each on its
// own. Sets the counter "time" to the library's total time over the
// baseline's (below 1: the library is faster). `library` returns false on
// failure, which ends the benchmark with an error.
template <typename Baseline, typename Library>
void TimeInTurns(benchmark::State& state, Baseline baseline, Library library) {
    using Clock = std::chrono::steady_clock;
    double baselineSeconds = 0;
    double librarySeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!baseline()) {
            state.SkipWithError("the baseline failed");
            return;
        }
        benchmark::ClobberMemory();
        const Clock::time_point between = Clock::now();
        if (!library()) {
            state.SkipWithError("the library failed");
            return;
        }
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        baselineSeconds += std::chrono::duration<double>(between - start).count();
        librarySeconds += std::chrono::duration<double>(end - between).count();
    }
    state.counters["time"] = librarySeconds / baselineSeconds;
}

}  // namespace mirrowen_bench

#endif
