// SPDX-License-Identifier: MIT
// Runs the CUPS filter's benchmarks and prints the filter's throughput as a
// ratio to a pass-through of the same page by libcups alone, and to the
// filter's own pass without converting, each beside the pixel kernel that
// converted the filter's bands.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "color/blackbody_gains.h"
#include "convert/kernels/kernel_choice.h"
#include "convert/kernels/kernel_dispatch.h"
#include "convert/row_layout.h"
#include "page_image.h"
#include "platform/processor.h"
#include "raster_pass.h"
#include "ratio_reporter.h"

namespace {

// The kernel that BmpBufferConvert runs on the filter's bands of these
// pages (a band of whole lines, handed over as one row): the kernels the
// library chose when it was loaded (MIRROWEN_KERNEL, or the fastest for a
// band's size, which every band of an A4 page at 600 dpi exceeds), as the
// dispatcher gives way for the print setting's channel factors.
std::string BandKernel() {
    const mirrowen::PixelKernelChoice choice = mirrowen::ChoosePixelKernels(
        std::getenv("MIRROWEN_KERNEL"), mirrowen::QueryProcessorFeatures());
    RgbTriple gains;
    if (mirrowen::SettingToGains(mirrowen_bench::kPrintCct, &gains) != MIRROWEN_OK) {
        return "?";
    }
    const RgbTriple& factors = mirrowen_bench::kPrintFactors;
    const mirrowen::ChannelFactors channel = {gains.blue * factors.blue,
                                              gains.green * factors.green,
                                              gains.red * factors.red};
    const std::int32_t lineBytes = 3 * mirrowen_bench::kPageWidth;
    const auto pixels =
        static_cast<std::int32_t>(mirrowen_filter::kBandBytes / lineBytes * lineBytes / 3);
    std::int32_t stride = 0;
    mirrowen::RowStride(24, pixels, &stride);
    std::vector<std::uint8_t> band(static_cast<std::size_t>(stride));
    const mirrowen::PixelKernel ran =
        mirrowen::ConvertPixels(mirrowen::KernelForImage(choice, std::int64_t{3} * pixels),
                                channel, pixels, 1, stride, band.data(), band.data());
    return mirrowen::PixelKernelName(ran);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    using mirrowen_bench::Figure;
    const std::string kernel = BandKernel();
    const std::string photo = "photo (" + kernel + ", in turns)";
    const std::string office = "office (" + kernel + ", in turns)";
    const std::string photoLibcups = "filter / libcups pass-through, " + photo;
    const std::string photoOwn = "filter / own pass without converting, " + photo;
    const std::string officeLibcups = "filter / libcups pass-through, " + office;
    const std::string officeOwn = "filter / own pass without converting, " + office;
    // The targets are judged on the runs in turns, as in mirrowen_bench.
    mirrowen_bench::RatioReporter reporter({
        {photoLibcups.c_str(), "FilterPhotoInTurns", "time", Figure::kInverseCounter, 0.9, true},
        {"  the same, run separately", "FilterPhotoPage", "LibcupsCopyPhotoPage",
         Figure::kThroughput, 0, true},
        {photoOwn.c_str(), "FilterPhotoInTurnsOwn", "time", Figure::kInverseCounter, 0.95, true},
        {"  the same, run separately", "FilterPhotoPage", "PassThroughPhotoPage",
         Figure::kThroughput, 0, true},
        {officeLibcups.c_str(), "FilterOfficeInTurns", "time", Figure::kInverseCounter, 0.9,
         true},
        {"  the same, run separately", "FilterOfficePage", "LibcupsCopyOfficePage",
         Figure::kThroughput, 0, true},
        {officeOwn.c_str(), "FilterOfficeInTurnsOwn", "time", Figure::kInverseCounter, 0.95,
         true},
        {"  the same, run separately", "FilterOfficePage", "PassThroughOfficePage",
         Figure::kThroughput, 0, true},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
