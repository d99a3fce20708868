// SPDX-License-Identifier: MIT
// Runs the benchmarks and prints each library figure beside its baseline.
#include <benchmark/benchmark.h>

#include <string>

#include "page_image.h"
#include "page_kernel.h"
#include "ratio_reporter.h"

namespace {

// `what` with the kernel that converts the page at `setting` and `factors`.
std::string WithKernel(const char* what, std::int32_t setting, RgbTriple factors) {
    return std::string(what) + " [" + mirrowen_bench::PageKernel(setting, factors) + "]";
}

}  // namespace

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
    // The in-place figures name the kernel that ran beside each ratio.
    using mirrowen_bench::kPrintCct;
    using mirrowen_bench::kPrintFactors;
    const std::string print = WithKernel(
        "in-place BmpBufferConvert / in-place memory pass (in turns)", kPrintCct, kPrintFactors);
    const std::string gainOne = WithKernel("  0.7 on the channel of gain 1 (3 corrected values)",
                                           kPrintCct, RgbTriple{0.9, 0.95, 0.7});
    const std::string allCorrected =
        WithKernel("  setting 0, factors 0.7, 0.58, 0.35 (3 corrected values)", 0,
                   RgbTriple{0.7, 0.58, 0.35});
    const std::string keptAndCorrected =
        WithKernel("  setting 0, factors 0.7, 0.58, 1 (3 corrected, 1 kept)", 0,
                   RgbTriple{0.7, 0.58, 1.0});
    mirrowen_bench::RatioReporter reporter({
        {print.c_str(), "InPlaceInTurns/print", "time", kInverseCounter, 0.95, true},
        {"  the same, run separately", "InPlaceBmpBufferConvert", "InPlaceMemoryPass",
         kThroughput, 0, true},
        {gainOne.c_str(), "InPlaceInTurns/gain_one_corrected", "time", kInverseCounter, 0.95,
         true},
        {allCorrected.c_str(), "InPlaceInTurns/all_corrected", "time", kInverseCounter, 0.95,
         true},
        {keptAndCorrected.c_str(), "InPlaceInTurns/kept_and_corrected", "time",
         kInverseCounter, 0.95, true},
        {"  [avx512] print factors (in turns)", "InPlaceKernelInTurns/avx512_print", "time",
         kInverseCounter, 0, true},
        {"  [avx512] 0.7, 0.58, 0.35 at setting 0 (in turns)",
         "InPlaceKernelInTurns/avx512_all_corrected", "time", kInverseCounter, 0, true},
        {"  [avx2] print factors (in turns)", "InPlaceKernelInTurns/avx2_print", "time",
         kInverseCounter, 0, true},
        {"  [avx2] 0.7, 0.58, 0.35 at setting 0 (in turns)",
         "InPlaceKernelInTurns/avx2_all_corrected", "time", kInverseCounter, 0, true},
        {"  [sse2] print factors (in turns)", "InPlaceKernelInTurns/sse2_print", "time",
         kInverseCounter, 0, true},
        {"  [sse2] 0.7, 0.58, 0.35 at setting 0 (in turns)",
         "InPlaceKernelInTurns/sse2_all_corrected", "time", kInverseCounter, 0, true},
        {"  AVX-512 kernel / memory pass", "InPlaceAvx512Kernel", "InPlaceMemoryPass",
         kThroughput, 0, true},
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
