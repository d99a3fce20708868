// SPDX-License-Identifier: MIT
// 24-bit bitmap images held in memory, and bitmap files: written with a
// standard 54-byte header, and read in the layout that the library's file
// converter reads and writes.
#ifndef MIRROWEN_CLI_FORMATS_BITMAP_FILE_H
#define MIRROWEN_CLI_FORMATS_BITMAP_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace mirrowen_cli {

// Rows bottom-up, as in the file, each of BitmapRowStride(width) bytes of
// blue-green-red pixels.
struct Bitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
    std::int32_t xPixelsPerMetre = 2835;  // 72 dots per inch; 0 for unknown
    std::int32_t yPixelsPerMetre = 2835;
    std::vector<std::uint8_t> profile;    // an embedded ICC profile (read only)
};

// 3 x width rounded up to a multiple of 4.
std::int32_t BitmapRowStride(std::int32_t width);

// The 54-byte header (file header and information header) and the rows.
std::vector<std::uint8_t> EncodeBitmapFile(const Bitmap& bitmap);

// The 24-bit bitmap in a file as the library's file converter takes it, by
// the converter's own examination of its header. False with `*refusal` for
// a file that the converter refuses.
bool DecodeBitmapFile(const std::vector<std::uint8_t>& file, Bitmap* bitmap,
                      std::string* refusal);

}  // namespace mirrowen_cli

#endif
