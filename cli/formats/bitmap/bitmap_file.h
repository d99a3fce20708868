// SPDX-License-Identifier: MIT
// 24-bit bitmaps that the command makes: the standard 54-byte header (file
// header and 40-byte information header, bottom-up rows, no compression),
// and a whole image held in memory with it (the test chart).
#ifndef MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_FILE_H
#define MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_FILE_H

#include <cstdint>
#include <vector>

#include "cli/common/bytes.h"

namespace mirrowen_cli {

// Rows bottom-up, as in the file, each of BitmapRowStride(width) bytes of
// blue-green-red pixels.
struct Bitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
    std::int32_t xPixelsPerMetre = 2835;  // 72 dots per inch; 0 for unknown
    std::int32_t yPixelsPerMetre = 2835;
};

// 3 x width rounded up to a multiple of 4.
std::int32_t BitmapRowStride(std::int32_t width);

// The 54-byte header of a 24-bit bitmap of `width` x `height` pixels.
Bytes BitmapFileHeader(std::int32_t width, std::int32_t height, std::int32_t xPixelsPerMetre,
                       std::int32_t yPixelsPerMetre);

// The header and the rows.
Bytes EncodeBitmapFile(const Bitmap& bitmap);

}  // namespace mirrowen_cli

#endif
