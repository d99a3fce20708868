// SPDX-License-Identifier: MIT
#include "rgb_band.h"

namespace mirrowen_filter {

std::int32_t ConvertBgrBand(std::uint8_t* bytes, std::size_t pixels, RgbTriple* factors,
                            std::int32_t cct) {
    if (pixels > kMaxBandPixels) {
        return MIRROWEN_FAILED;
    }
    const BmpBuffer band = {static_cast<std::int32_t>(pixels), 1, 24, bytes};
    return BmpBufferConvert(&band, factors, cct);
}

}  // namespace mirrowen_filter
