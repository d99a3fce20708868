// SPDX-License-Identifier: MIT
// 24-bit bitmap images held in memory and written as bitmap files.
#ifndef MIRROWEN_CLI_BITMAP_FILE_H
#define MIRROWEN_CLI_BITMAP_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace mirrowen_cli {

// Rows bottom-up, as in the file, each of RowStride(width) bytes of
// blue-green-red pixels.
struct Bitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// 3 x width rounded up to a multiple of 4.
std::int32_t BitmapRowStride(std::int32_t width);

// The 54-byte header (file header and information header) and the rows.
std::vector<std::uint8_t> EncodeBitmapFile(const Bitmap& bitmap);

// Writes the encoded bitmap to `path`; false with `error` set on failure.
bool WriteBitmapFile(const std::string& path, const Bitmap& bitmap, std::string* error);

}  // namespace mirrowen_cli

#endif
