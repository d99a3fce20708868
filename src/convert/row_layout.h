// SPDX-License-Identifier: MIT
// Row layout of a bitmap pixel array.
#ifndef MIRROWEN_CONVERT_ROW_LAYOUT_H
#define MIRROWEN_CONVERT_ROW_LAYOUT_H

#include <cstdint>

namespace mirrowen {

// Bytes of one pixel: blue, green, red.
constexpr std::int32_t kBytesPerPixel = 3;

// Row stride in bytes, ((bits * width) / 8 + 3) / 4 * 4 in 32-bit arithmetic
// with truncating division. Returns false, leaving `stride` alone, when
// bits * width does not fit a signed 32-bit integer.
inline bool RowStride(std::int32_t bitsPerPixel, std::int32_t width, std::int32_t* stride) {
    const std::int64_t bits = static_cast<std::int64_t>(bitsPerPixel) * width;
    if (bits < INT32_MIN || bits > INT32_MAX) {
        return false;
    }
    *stride = (static_cast<std::int32_t>(bits) / 8 + 3) / 4 * 4;
    return true;
}

}  // namespace mirrowen

#endif
