// SPDX-License-Identifier: MIT
// Converting raster pixels (red, green, blue bytes) with BmpBufferConvert,
// whose pixels are blue, green, red.
#ifndef MIRROWEN_CUPS_PIXELS_RGB_BAND_H
#define MIRROWEN_CUPS_PIXELS_RGB_BAND_H

#include <cstddef>
#include <cstdint>

#include "mirrowen.h"

namespace mirrowen_filter {

// The most pixels one call converts: 24 bits each must fit a signed 32-bit
// row size.
constexpr std::size_t kMaxBandPixels = 0x7FFFFFFF / 24;

// Converts `pixels` consecutive red-green-blue pixels in place exactly as
// BmpBufferConvert converts the same pixels in blue-green-red order, at
// `cct` with `factors` (which BmpBufferConvert may set to 1, 1, 1). The
// band is handed over as one row. Returns BmpBufferConvert's result; on
// failure the bytes are as they were.
std::int32_t ConvertRgbBand(std::uint8_t* bytes, std::size_t pixels, RgbTriple* factors,
                            std::int32_t cct);

}  // namespace mirrowen_filter

#endif
