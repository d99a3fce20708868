// SPDX-License-Identifier: MIT
// 24-bit bitmap files built in memory, and what converting them must give.
#ifndef MIRROWEN_TESTS_SUPPORT_TEST_BITMAP_H
#define MIRROWEN_TESTS_SUPPORT_TEST_BITMAP_H

#include <cstdint>
#include <optional>

#include "scratch_directory.h"

namespace mirrowen_test {

// Bytes of one row: 3 * width rounded up to a multiple of 4.
std::int64_t RowBytes(std::int32_t width);

// A standard 54-byte header (file and information header, 24 bits per
// pixel, no compression) that gives `width` and `height`.
Bytes BitmapHeader(std::int32_t width, std::int32_t height);

// The header followed by `height` rows of RowBytes(width) bytes. Every
// byte, padding included, follows a pattern; with `pixel` (blue, green, red)
// every pixel is that one instead, the padding still patterned.
Bytes Bitmap(std::int32_t width, std::int32_t height,
             std::optional<Bytes> pixel = std::nullopt);

// `bitmap` as converting it with `cct` 0 and factors (red, green, blue) must
// give: every pixel byte times its factor, truncated; header and padding
// unchanged; nothing after the last row.
Bytes Converted(const Bytes& bitmap, double red, double green, double blue);

// `bytes` with `count` more bytes appended, or cut to `size` bytes.
Bytes Appended(Bytes bytes, std::size_t count);
Bytes CutTo(Bytes bytes, std::size_t size);

}  // namespace mirrowen_test

#endif
