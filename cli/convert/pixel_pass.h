// SPDX-License-Identifier: MIT
// The library's in-memory converter, BmpBufferConvert, over a bitmap file
// held in memory and over a decoded image.
#ifndef MIRROWEN_CLI_CONVERT_PIXEL_PASS_H
#define MIRROWEN_CLI_CONVERT_PIXEL_PASS_H

#include <cstdint>
#include <string>

#include "cli/common/bytes.h"
#include "cli/formats/image.h"
#include "convert/bitmap_layout.h"
#include "mirrowen.h"

namespace mirrowen_cli {

// Converts the rows of the bitmap file held whole in `file`, whose layout
// the library converts (`layout.verdict` is kConverted), in place with
// BmpBufferConvert at `cct` and `factors`, and drops the bytes after
// `layout.keptBytes`: `file` then holds the bytes that BmpPathConvert
// writes for that file. False when the library refuses the rows.
bool ConvertBitmapFileRows(Bytes* file, const mirrowen::BitmapLayout& layout, RgbTriple* factors,
                           std::int32_t cct);

// Converts the red, green and blue samples of `image` with BmpBufferConvert
// at `cct` and `factors` (which it may change as BmpBufferConvert does: a red
// factor of 0 becomes 1, 1, 1); alpha samples stay as they are. Each pixel
// gets exactly the bytes a 24-bit bitmap's pixel of the same colour gets.
// False with `*refusal` when the library refuses.
bool ConvertImagePixels(Image* image, RgbTriple* factors, std::int32_t cct, std::string* refusal);

}  // namespace mirrowen_cli

#endif
