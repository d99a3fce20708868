// SPDX-License-Identifier: MIT
// Bitmap files built in memory, in the header forms that tools write, and
// what converting them must give.
#ifndef MIRROWEN_TESTS_SUPPORT_TEST_BITMAP_H
#define MIRROWEN_TESTS_SUPPORT_TEST_BITMAP_H

#include <array>
#include <cstdint>
#include <optional>

#include "scratch_directory.h"

namespace mirrowen_test {

// How a bitmap file is laid out. The defaults give the standard file: a
// 40-byte information header, 24 bits per pixel, no compression, the rows
// at byte 54 and nothing after them. Rows are patterned bytes whatever the
// depth: colours, palette indices or bit fields with the other bits set.
struct BitmapForm {
    // The information header's size: 40, 52, 56, 108 or 124 (Windows), or
    // 12 (OS/2, with 16-bit width and height), 16 or 64 (OS/2 2).
    std::uint32_t headerSize = 40;
    std::uint16_t bitsPerPixel = 24;
    // 0 none, 1 RLE8, 2 RLE4 (the rows then written as runs, absolute runs
    // and ends of line, with an end of bitmap), 3 bit fields, 4 JPEG, 5
    // PNG, 6 alpha bit fields.
    std::uint32_t compression = 0;
    // A negative height: rows top-down.
    bool topDown = false;
    // Red, green, blue and alpha masks, at byte 54: in the header when it
    // has 52 bytes or more (alpha from 56), after a 40-byte header with
    // compression 3 (red, green, blue) or 6 (all four).
    std::array<std::uint32_t, 4> masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    // A palette of this many 4-byte entries (patterned blue, green, red, and
    // 0) after the header and masks, its size at byte 46; before the table.
    std::uint32_t paletteEntries = 0;
    // Patterned bytes between the headers and the rows, as a colour table.
    std::uint32_t tableBytes = 0;
    // The pixel data offset written at byte 10; by default where the rows
    // are (after the headers and the table). The rows stay there.
    std::optional<std::uint32_t> pixelOffset;
    // With a 124-byte header: a colour profile of this many patterned bytes,
    // `profileGap` bytes after the last row, embedded or (a file name) linked.
    std::uint32_t profileBytes = 0;
    std::uint32_t profileGap = 0;
    bool linkedProfile = false;
    // The profile's place written into the header (from the start of the
    // information header); by default where it is.
    std::optional<std::uint32_t> profileData;
};

// Bytes of one row of 24-bit pixels: 3 * width rounded up to a multiple of 4.
std::int64_t RowBytes(std::int32_t width);

// A standard 54-byte header (file and information header, 24 bits per
// pixel, no compression) that gives `width` and `height`.
Bytes BitmapHeader(std::int32_t width, std::int32_t height);

// The headers, the table, `height` rows and the profile of `form`. Rows
// have the size that the bits per pixel give; every byte, padding included,
// follows a pattern. With `pixel` (blue, green, red) every 24-bit pixel is
// that one instead, the padding still patterned.
Bytes Bitmap(std::int32_t width, std::int32_t height,
             std::optional<Bytes> pixel = std::nullopt);
Bytes Bitmap(std::int32_t width, std::int32_t height, const BitmapForm& form,
             std::optional<Bytes> pixel = std::nullopt);

// Bytes of one row at the form's depth, rounded up to a multiple of 4.
std::int64_t FormRowBytes(const BitmapForm& form, std::int32_t width);

// Where the palette and the pixel data lie in a file of `form`.
std::size_t PaletteOffset(const BitmapForm& form);
std::size_t PixelOffset(const BitmapForm& form);

// The palette index of pixel `x` of row `y` (in file order) that an RLE
// form encodes: patterned, within `bits` bits.
std::uint8_t RleIndex(std::int64_t x, std::int64_t y, int bits);

// A 24-bit `bitmap` of `form` as converting it with `cct` 0 and factors
// (red, green, blue) must give: every pixel byte times its factor,
// truncated; every byte before the rows, the padding, the bytes up to the
// profile's end, and those after that which the size at offset 2 of a
// marked file counts, unchanged; nothing after that.
Bytes Converted(const Bytes& bitmap, double red, double green, double blue);
Bytes Converted(const Bytes& bitmap, const BitmapForm& form, double red, double green,
                double blue);

// `bytes` with `count` more bytes appended, or cut to `size` bytes.
Bytes Appended(Bytes bytes, std::size_t count);
// `bitmap` with `count` bytes appended that its size (offset 2) counts, as
// some writers pad a file.
Bytes Padded(Bytes bitmap, std::size_t count);
Bytes CutTo(Bytes bytes, std::size_t size);

}  // namespace mirrowen_test

#endif
