// SPDX-License-Identifier: MIT
#include "convert/gain_pass.h"

#include "color/blackbody_gains.h"
#include "convert/kernels/kernel_dispatch.h"
#include "load_time.h"

namespace mirrowen {

std::int32_t ApplyGainPass(const PixelKernelChoice& kernels, std::int32_t width,
                           std::int32_t height, std::int32_t stride, const std::uint8_t* src,
                           std::uint8_t* dst, RgbTriple* factors, std::int32_t cct) {
    RgbTriple gains;
    if (SettingToGains(cct, &gains) != MIRROWEN_OK) {
        return MIRROWEN_FAILED;
    }
    if (factors == nullptr) {
        return MIRROWEN_FAILED;
    }
    // A zero red factor (either sign) means no factors are set.
    if (factors->red == 0.0) {
        *factors = RgbTriple{1.0, 1.0, 1.0};
    }
    // Nothing to convert. A negative width can come with a negative stride,
    // so no row may even be located.
    if (width <= 0 || height <= 0) {
        return MIRROWEN_OK;
    }
    const ChannelFactors channel = {gains.blue * factors->blue, gains.green * factors->green,
                                    gains.red * factors->red};
    const std::int64_t pixelBytes = std::int64_t{3} * width * height;
    ConvertPixels(KernelForImage(kernels, pixelBytes), channel, width, height, stride, src, dst);
    return MIRROWEN_OK;
}

std::int32_t ApplyGainPass(std::int32_t width, std::int32_t height, std::int32_t stride,
                           const std::uint8_t* src, std::uint8_t* dst, RgbTriple* factors,
                           std::int32_t cct) {
    return ApplyGainPass(kLoadTime.pixelKernels, width, height, stride, src, dst, factors, cct);
}

}  // namespace mirrowen
