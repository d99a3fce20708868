// SPDX-License-Identifier: MIT
// Runs the CUPS filter's benchmarks and prints the filter's throughput as a
// ratio to a pass-through of the same page by libcups alone, and to the
// filter's own pass without converting.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    using mirrowen_bench::Figure;
    // The target is judged on the runs in turns, as in mirrowen_bench.
    mirrowen_bench::RatioReporter reporter({
        {"filter / libcups pass-through, photo page (in turns)", "FilterPhotoInTurns", "time",
         Figure::kInverseCounter, 0.9, true},
        {"  the same, run separately", "FilterPhotoPage", "LibcupsCopyPhotoPage",
         Figure::kThroughput, 0, true},
        {"filter / its pass without converting, photo page (in turns)", "FilterPhotoInTurnsOwn",
         "time", Figure::kInverseCounter, 0.9, true},
        {"  the same, run separately", "FilterPhotoPage", "PassThroughPhotoPage",
         Figure::kThroughput, 0, true},
        {"filter / libcups pass-through, office page (in turns)", "FilterOfficeInTurns", "time",
         Figure::kInverseCounter, 0.9, true},
        {"  the same, run separately", "FilterOfficePage", "LibcupsCopyOfficePage",
         Figure::kThroughput, 0, true},
        {"filter / its pass without converting, office page (in turns)", "FilterOfficeInTurnsOwn",
         "time", Figure::kInverseCounter, 0.9, true},
        {"  the same, run separately", "FilterOfficePage", "PassThroughOfficePage",
         Figure::kThroughput, 0, true},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
