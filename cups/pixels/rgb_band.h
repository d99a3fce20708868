// SPDX-License-Identifier: MIT
// Converting raster pixels with BmpBufferConvert, a band at a time, in its
// order of blue, green, red (the raster streams deliver RGB pixels so and
// take them back so: raster_input.h, raster_output.h).
#ifndef MIRROWEN_CUPS_PIXELS_RGB_BAND_H
#define MIRROWEN_CUPS_PIXELS_RGB_BAND_H

#include <cstddef>
#include <cstdint>

#include "mirrowen.h"

namespace mirrowen_filter {

// The most pixels one call converts: 24 bits each must fit a signed 32-bit
// row size.
constexpr std::size_t kMaxBandPixels = 0x7FFFFFFF / 24;

// Converts `pixels` consecutive blue-green-red pixels in place with
// BmpBufferConvert at `cct` with `factors` (which BmpBufferConvert may set
// to 1, 1, 1), the band handed over as one row: each pixel is converted on
// its own, so a band of whole pixels is one row, whatever the raster lines.
// Returns BmpBufferConvert's result; on failure the bytes are as they were.
std::int32_t ConvertBgrBand(std::uint8_t* bytes, std::size_t pixels, RgbTriple* factors,
                            std::int32_t cct);

}  // namespace mirrowen_filter

#endif
