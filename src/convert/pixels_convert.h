// SPDX-License-Identifier: MIT
// The pixel array of a 24-bit bitmap file, converted in place.
#ifndef MIRROWEN_CONVERT_PIXELS_CONVERT_H
#define MIRROWEN_CONVERT_PIXELS_CONVERT_H

#include <cstdint>

#include "mirrowen.h"

namespace mirrowen {

// Converts `height` rows of `width` blue-green-red pixels at `pixels`, laid
// out as in the file: each row BitmapRowSize(width) bytes, its padding left
// as it is. The memory must hold height such rows.
// Returns -1 with nothing touched when `pixels` or `factors` is null or the
// size is not accepted (BitmapSizeAccepted); otherwise what ApplyGainPass
// returns.
std::int32_t BmpPixelsConvert(std::int32_t width, std::int32_t height, std::uint8_t* pixels,
                              RgbTriple* factors, std::int32_t cct) noexcept;

}  // namespace mirrowen

#endif
