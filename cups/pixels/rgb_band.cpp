// SPDX-License-Identifier: MIT
#include "rgb_band.h"

#include "rgb_swap.h"

namespace mirrowen_filter {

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
