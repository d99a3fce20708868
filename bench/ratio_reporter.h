// SPDX-License-Identifier: MIT
// Console output of Google Benchmark followed by each library figure as a
// ratio to its baseline from the same run, and whether it meets its target.
#ifndef MIRROWEN_BENCH_RATIO_REPORTER_H
#define MIRROWEN_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace mirrowen_bench {

// How a comparison's figure is formed.
enum class Figure {
    kThroughput,  // baseline time / library time: higher is faster
    kTime,        // library time / baseline time: lower is faster
    kCounter,         // the value of the library benchmark's counter named `baseline`
    kInverseCounter,  // 1 / that value: a time ratio turned into a throughput ratio
};

struct Comparison {
    const char* what;
    const char* library;   // benchmark name
    const char* baseline;  // benchmark name, or the counter for the counter figures
    Figure figure;
    double target;         // 0: no target
    bool atLeast;          // the figure must be >= target (else <= target)
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Comparison> comparisons);
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::vector<Comparison> comparisons_;
    std::map<std::string, double> seconds_;  // per iteration, by benchmark name
    std::map<std::string, std::map<std::string, double>> counters_;
    std::map<std::string, bool> fromMedian_;
};

}  // namespace mirrowen_bench

#endif
