// SPDX-License-Identifier: MIT
// Runs the benchmarks and prints each library figure beside its baseline.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    using mirrowen_bench::Figure;
    constexpr Figure kThroughput = Figure::kThroughput;
    constexpr Figure kTime = Figure::kTime;
    constexpr Figure kCounter = Figure::kCounter;
    constexpr Figure kInverseCounter = Figure::kInverseCounter;
    // Comparisons whose benchmarks did not run (filtered out, or not built
    // here) are left out.
    // The targets are judged on the runs in turns, which a shared machine's
    // changing load disturbs least; the figures from separate runs follow.
    mirrowen_bench::RatioReporter reporter({
        {"in-place BmpBufferConvert / in-place memory pass (in turns)", "InPlaceInTurns/print",
         "time", kInverseCounter, 0.9, true},
        {"  the same, run separately", "InPlaceBmpBufferConvert", "InPlaceMemoryPass",
         kThroughput, 0, true},
        {"  0.7 on the channel of gain 1 (3 corrected values)",
         "InPlaceInTurns/gain_one_corrected", "time", kInverseCounter, 0.9, true},
        {"  setting 0, factors 0.7, 0.58, 0.35 (3 corrected values)",
         "InPlaceInTurns/all_corrected", "time", kInverseCounter, 0.9, true},
        {"  setting 0, factors 0.7, 0.58, 1 (3 corrected, 1 kept)",
         "InPlaceInTurns/kept_and_corrected", "time", kInverseCounter, 0.9, true},
        {"  AVX2 kernel / memory pass", "InPlaceAvx2Kernel", "InPlaceMemoryPass", kThroughput, 0,
         true},
        {"  SSE2 kernel / memory pass", "InPlaceSse2Kernel", "InPlaceMemoryPass", kThroughput, 0,
         true},
        {"  table kernel / memory pass", "InPlaceTableKernel", "InPlaceMemoryPass", kThroughput, 0,
         true},
        {"  per-byte double loop / memory pass", "InPlaceScalarKernel", "InPlaceMemoryPass",
         kThroughput, 0, true},
        {"gains per call / converting 64x64 (time)", "GainsPerCall", "Convert64x64", kTime, 1.0,
         false},
        {"BmpPathConvert / user-space whole-file copy (time, in turns)", "FileInTurns", "time",
         kCounter, 1.15, false},
        {"  the same, run separately", "FileBmpPathConvert", "FileUserSpaceCopy", kTime, 0,
         false},
        {"  cp / user-space whole-file copy (time)", "FileCp", "FileUserSpaceCopy", kTime, 0,
         false},
        {"BmpPathConvert peak memory / pixel data size", "FilePeakMemory", "convert_peak",
         kCounter, 1.15, false},
        {"  user-space copy peak memory / pixel data size", "FilePeakMemory", "copy_peak",
         kCounter, 0, false},
        {"mirrowen convert JPEG to JPEG / djpeg | cjpeg (time, in turns)", "JpegInTurns", "time",
         kCounter, 1.25, false},
        {"mirrowen convert PNG to PNG / libpng decode and encode (time, in turns)", "PngInTurns",
         "time", kCounter, 1.1, false},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
