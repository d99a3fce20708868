// SPDX-License-Identifier: MIT
#include "ratio_reporter.h"

#include <cstdio>
#include <utility>

namespace mirrowen_bench {

// Gathers figures while benchmarks report and prints the comparisons after the last one.
// ReportRuns passes the runs on to the console reporter and stores times and counters by function
// name; Finalize looks up both sides of each comparison in those maps, so it depends on the
// reports having come first.
RatioReporter::RatioReporter(std::vector<Comparison> comparisons)
    : comparisons_(std::move(comparisons)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) {
            continue;
        }
        const std::string& name = run.run_name.function_name;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // With repetitions the median stands; otherwise the last run does.
        if (run.run_type == Run::RT_Aggregate && !median) {
            continue;
        }
        // A stored median is not overwritten by a later plain run. For a name seen for the first
        // time, operator[] inserts false, which reads as no median yet.
        if (!median && fromMedian_[name]) {
            continue;
        }
        // Dividing by the units in a second turns the time into seconds, so benchmarks with
        // different units can be compared: 250 ms / 1000 = 0.25 s.
        seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& counter : run.counters) {
            counters_[name][counter.first] = counter.second.value;
        }
        fromMedian_[name] = median;
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n");
    for (const Comparison& c : comparisons_) {
        double figure = 0;
        if (c.figure == Figure::kCounter || c.figure == Figure::kInverseCounter) {
            const auto library = counters_.find(c.library);
            if (library == counters_.end() || library->second.count(c.baseline) == 0) {
                continue;  // filtered out
            }
            figure = library->second.at(c.baseline);
            if (c.figure == Figure::kInverseCounter) {
                figure = 1 / figure;
            }
        } else {
            const auto library = seconds_.find(c.library);
            const auto baseline = seconds_.find(c.baseline);
            if (library == seconds_.end() || baseline == seconds_.end()) {
                continue;  // filtered out
            }
            // With a baseline of 0.30 s and a library time of 0.20 s, kThroughput gives 1.5 and
            // kTime gives 0.667.
            figure = c.figure == Figure::kThroughput ? baseline->second / library->second
                                                     : library->second / baseline->second;
        }
        std::printf("%-62s %6.3f x", c.what, figure);
        if (c.target > 0) {
            const bool met = c.atLeast ? figure >= c.target : figure <= c.target;
            std::printf("  (target %s %.2f: %s)", c.atLeast ? ">=" : "<=", c.target,
                        met ? "met" : "NOT met");
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

}  // namespace mirrowen_bench
