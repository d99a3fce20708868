// SPDX-License-Identifier: MIT
#include "rgb_band.h"

#include <utility>

namespace mirrowen_filter {

void SwapRedAndBlue(std::uint8_t* bytes, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
        std::swap(bytes[3 * i], bytes[3 * i + 2]);
    }
}

std::int32_t ConvertRgbBand(std::uint8_t* bytes, std::size_t pixels, RgbTriple* factors,
                            std::int32_t cct) {
    if (pixels > kMaxBandPixels) {
        return MIRROWEN_FAILED;
    }
    // Each pixel is converted on its own, so a band of whole pixels is one
    // row, whatever the raster lines.
    const BmpBuffer band = {static_cast<std::int32_t>(pixels), 1, 24, bytes};
    SwapRedAndBlue(bytes, pixels);
    const std::int32_t result = BmpBufferConvert(&band, factors, cct);
    SwapRedAndBlue(bytes, pixels);
    return result;
}

}  // namespace mirrowen_filter
