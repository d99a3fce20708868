// SPDX-License-Identifier: MIT
// The 24-bit bitmap file layout that the file converter reads and writes.
#ifndef MIRROWEN_CONVERT_BITMAP_LAYOUT_H
#define MIRROWEN_CONVERT_BITMAP_LAYOUT_H

#include <cstddef>
#include <cstdint>

#include "byte_order.h"
#include "convert/row_layout.h"

namespace mirrowen {

// The 14-byte file header and the 40-byte information header, copied to the
// output unchanged; the pixel rows always start right after them.
constexpr std::size_t kBitmapHeaderSize = 54;
// Width and height: signed 32-bit little-endian numbers inside the header.
constexpr std::size_t kBitmapWidthOffset = 18;
constexpr std::size_t kBitmapHeightOffset = 22;
// Width and height are each at most this many pixels.
constexpr std::int32_t kMaxBitmapDimension = 100000;
// Longest path accepted, in bytes, the terminating zero not counted.
constexpr std::size_t kMaxBitmapPathLength = 260;

// Whether a bitmap of this size is converted: width and height from 0 to
// kMaxBitmapDimension (a negative height, a top-down bitmap, is refused).
inline bool BitmapSizeAccepted(std::int32_t width, std::int32_t height) {
    return width >= 0 && height >= 0 && width <= kMaxBitmapDimension &&
           height <= kMaxBitmapDimension;
}

// Bytes of one pixel row of an accepted width: 3 * width rounded up to a
// multiple of 4, the padded row of a 24-bit bitmap.
inline std::int32_t BitmapRowSize(std::int32_t width) {
    return (kBytesPerPixel * width + 3) / 4 * 4;
}

}  // namespace mirrowen

#endif
