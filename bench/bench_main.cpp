// Runs the benchmarks and prints each library figure beside its baseline.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    using mirrowen_bench::Comparison;
    mirrowen_bench::RatioReporter reporter({
        {"in-place BmpBufferConvert / in-place memory pass", "InPlaceBmpBufferConvert",
         "InPlaceMemoryPass", true, 0.9, true},
        {"  AVX2 kernel / memory pass", "InPlaceAvx2Kernel", "InPlaceMemoryPass", true, 0, true},
        {"  SSE2 kernel / memory pass", "InPlaceSse2Kernel", "InPlaceMemoryPass", true, 0, true},
        {"  table kernel / memory pass", "InPlaceTableKernel", "InPlaceMemoryPass", true, 0, true},
        {"  per-byte double loop / memory pass", "InPlaceScalarKernel", "InPlaceMemoryPass", true,
         0, true},
        {"gains per call / converting 64x64 (time)", "GainsPerCall", "Convert64x64", false, 1.0,
         false},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
