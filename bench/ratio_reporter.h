// Console output of Google Benchmark followed by each library figure as a
// ratio to its baseline from the same run, and whether it meets its target.
#ifndef MIRROWEN_BENCH_RATIO_REPORTER_H
#define MIRROWEN_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace mirrowen_bench {

// figure = baseline time / library time when the library is the faster the
// higher the figure (a throughput ratio), else library time / baseline time.
struct Comparison {
    const char* what;
    const char* library;   // benchmark name
    const char* baseline;  // benchmark name
    bool throughput;       // true: baseline / library, false: library / baseline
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
    std::map<std::string, bool> fromMedian_;
};

}  // namespace mirrowen_bench

#endif
