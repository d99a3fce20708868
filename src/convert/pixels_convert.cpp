// SPDX-License-Identifier: MIT
#include "convert/pixels_convert.h"

#include "convert/bitmap_layout.h"
#include "convert/gain_pass.h"

namespace mirrowen {

std::int32_t BmpPixelsConvert(std::int32_t width, std::int32_t height, std::uint8_t* pixels,
                              RgbTriple* factors, std::int32_t cct) noexcept {
    if (pixels == nullptr || factors == nullptr) {
        return -1;
    }
    if (!BitmapSizeAccepted(width, height)) {
        return -1;
    }
    // In place: the pass writes only the pixel bytes it has read, so the
    // padding carries over without a copy.
    return ApplyGainPass(width, height, BitmapRowSize(width), pixels, pixels, factors, cct);
}

}  // namespace mirrowen
