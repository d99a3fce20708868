// SPDX-License-Identifier: MIT
#include "page_kernel.h"

#include <cstdlib>
#include <vector>

#include "color/blackbody_gains.h"
#include "convert/kernels/kernel_choice.h"
#include "convert/kernels/kernel_dispatch.h"
#include "page_image.h"
#include "platform/processor.h"

namespace mirrowen_bench {

const char* PageKernel(std::int32_t setting, RgbTriple factors) {
    const mirrowen::PixelKernelChoice choice = mirrowen::ChoosePixelKernels(
        std::getenv("MIRROWEN_KERNEL"), mirrowen::QueryProcessorFeatures());
    RgbTriple gains;
    if (mirrowen::SettingToGains(setting, &gains) != MIRROWEN_OK) {
        return "?";
    }
    const mirrowen::ChannelFactors channel = {
        gains.blue * factors.blue, gains.green * factors.green, gains.red * factors.red};
    // One line of the page: the dispatcher's choice depends only on the
    // factors once the kernel for the page's size is taken.
    std::vector<std::uint8_t> line(3 * static_cast<std::size_t>(kPageWidth));
    const mirrowen::PixelKernel ran = mirrowen::ConvertPixels(
        mirrowen::KernelForImage(choice, static_cast<std::int64_t>(kPageBytes)), channel,
        kPageWidth, 1, 3 * kPageWidth, line.data(), line.data());
    return mirrowen::PixelKernelName(ran);
}

}  // namespace mirrowen_bench
