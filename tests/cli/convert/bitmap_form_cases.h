// SPDX-License-Identifier: MIT
// The bitmap forms that tools write, made by the tests' own writer, and what
// converting them must give, worked out through the library's 24-bit path:
// each pixel's colour (a palette entry looked up, a bit field widened to 8
// bits by repeating its bits from the top) goes into a 24-bit bitmap that
// BmpPathConvert converts; a same-form output then holds those colours
// (a palette entry replaced, a bit field narrowed by truncation) and every
// other byte of the input up to the end of the pixels or the profile.
#ifndef MIRROWEN_TESTS_CLI_CONVERT_BITMAP_FORM_CASES_H
#define MIRROWEN_TESTS_CLI_CONVERT_BITMAP_FORM_CASES_H

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mirrowen.h"
#include "scratch_directory.h"
#include "test_bitmap.h"

namespace mirrowen_test {

// The setting and factors of every form test.
constexpr std::int32_t kFormCct = 5000;
constexpr RgbTriple kFormFactors = {0.9, 0.95, 1};

struct FormCase {
    const char* name;
    BitmapForm form;
    std::int32_t width;
    std::int32_t height;  // rows, whatever their order
};

inline void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

inline BitmapForm MakeForm(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression,
                           std::array<std::uint32_t, 4> masks = {0, 0, 0, 0},
                           std::uint32_t paletteEntries = 0, bool topDown = false) {
    BitmapForm form;
    form.headerSize = headerSize;
    form.bitsPerPixel = bits;
    form.compression = compression;
    if (masks[0] != 0) {
        form.masks = masks;
    }
    form.paletteEntries = paletteEntries;
    form.topDown = topDown;
    return form;
}

inline BitmapForm WithEmbeddedProfile(BitmapForm form) {
    form.profileBytes = 40;
    form.profileGap = 6;
    return form;
}

// Top-down 24-bit rows; 32 bits as BI_RGB (an unused fourth byte) and as
// bit fields in any byte order, with alpha and without; 16 bits as 5-5-5,
// 5-6-5, 1-5-5-5 and 4-4-4-4; palettes of 1, 4 and 8 bits, short ones
// too, plain and run-length encoded.
inline std::vector<FormCase> FormCases() {
    const std::array<std::uint32_t, 4> bgra = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const std::array<std::uint32_t, 4> rgbx = {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
    return {
        {"top_down_24_bits", MakeForm(40, 24, 0, {}, 0, true), 5, 3},
        {"top_down_24_bits_with_a_profile",
         WithEmbeddedProfile(MakeForm(124, 24, 0, {}, 0, true)), 5, 3},
        {"bgrx_32_bits", MakeForm(40, 32, 0), 5, 3},
        {"bgra_32_bits", MakeForm(124, 32, 3, bgra), 5, 3},
        {"bgra_32_bits_top_down", MakeForm(108, 32, 3, bgra, 0, true), 4, 3},
        {"rgbx_32_bits_masks_after_the_header", MakeForm(40, 32, 3, rgbx), 5, 2},
        {"bgra_32_bits_alpha_masks_after_the_header", MakeForm(40, 32, 6, bgra), 3, 2},
        {"x1r5g5b5_16_bits", MakeForm(40, 16, 0), 5, 3},
        {"r5g6b5_16_bits", MakeForm(56, 16, 3, {0xF800, 0x07E0, 0x001F, 0}), 5, 3},
        {"a1r5g5b5_16_bits", MakeForm(56, 16, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}), 3, 2},
        {"a4r4g4b4_16_bits_top_down",
         MakeForm(124, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0, true), 3, 2},
        {"palette_8_bits", MakeForm(40, 8, 0, {}, 256), 7, 3},
        {"palette_8_bits_of_20_colours", MakeForm(40, 8, 0, {}, 20), 6, 2},
        {"palette_8_bits_with_a_profile", WithEmbeddedProfile(MakeForm(124, 8, 0, {}, 256)), 5,
         2},
        {"palette_4_bits", MakeForm(40, 4, 0, {}, 16), 9, 3},
        {"palette_1_bit", MakeForm(40, 1, 0, {}, 2), 13, 3},
        {"palette_8_bits_top_down", MakeForm(40, 8, 0, {}, 256, true), 5, 2},
        {"rle8", MakeForm(40, 8, 1, {}, 256), 11, 4},
        {"rle4", MakeForm(40, 4, 2, {}, 16), 11, 4},
    };
}

// A `width` x `height` RLE8 (`compression` 1, 256 colours) or RLE4 (2, 16
// colours) bitmap whose pixel data is `codes`, its sizes made to fit.
inline Bytes RleBitmap(std::uint32_t compression, std::int32_t width, std::int32_t height,
                       const Bytes& codes) {
    const bool eight = compression == 1;
    const BitmapForm form = MakeForm(40, eight ? 8 : 4, compression, {}, eight ? 256 : 16);
    Bytes file = Bitmap(width, height, form);
    file.resize(PixelOffset(form));
    file.insert(file.end(), codes.begin(), codes.end());
    auto put = [&file](std::size_t at, std::size_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    put(2, file.size());
    put(34, codes.size());
    return file;
}

// A channel's bits within a pixel.
struct FieldBits {
    int shift = 0;
    int bits = 0;
};

inline FieldBits BitsOf(std::uint32_t mask) {
    FieldBits field;
    while (mask != 0 && ((mask >> field.shift) & 1u) == 0) {
        ++field.shift;
    }
    while (field.shift + field.bits < 32 && ((mask >> (field.shift + field.bits)) & 1u) != 0) {
        ++field.bits;
    }
    return field;
}

// The masks a form's pixels have: BI_RGB's fixed ones, or its own.
inline std::array<std::uint32_t, 4> MasksOf(const BitmapForm& form) {
    if (form.compression == 0) {
        return form.bitsPerPixel == 16
                   ? std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                   : std::array<std::uint32_t, 4>{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    }
    return form.masks;
}

inline std::uint32_t PixelValue(const Bytes& file, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | file[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// Blue, green and red of `value`'s field, widened to 8 bits.
inline std::uint8_t Widened(std::uint32_t value, FieldBits field) {
    const std::uint32_t v = (value >> field.shift) & ((1u << field.bits) - 1);
    std::uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += field.bits) {
        out |= (v << (8 - field.bits)) >> filled;
    }
    return static_cast<std::uint8_t>(out);
}

// The index of pixel x in a row of 1, 4 or 8 bits, the first in a byte's
// top bits.
inline std::uint32_t IndexIn(const Bytes& file, std::size_t row, std::int64_t x, int bits) {
    const std::int64_t bit = x * bits;
    const std::uint8_t byte = file[row + static_cast<std::size_t>(bit / 8)];
    return (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// Blue, green and red of every pixel of `file` (a bitmap of `c`), rows in
// file order, 3 bytes each without padding; palette forms give the colour
// of each pixel's index (black past the palette).
inline Bytes PixelColours(const Bytes& file, const FormCase& c) {
    const BitmapForm& form = c.form;
    const std::size_t pixels = PixelOffset(form);
    const std::size_t palette = PaletteOffset(form);
    const std::int64_t rowBytes = FormRowBytes(form, c.width);
    const std::array<std::uint32_t, 4> masks = MasksOf(form);
    const int bits = form.bitsPerPixel;
    Bytes colours;
    for (std::int64_t y = 0; y < c.height; ++y) {
        const std::size_t row = pixels + static_cast<std::size_t>(y * rowBytes);
        for (std::int64_t x = 0; x < c.width; ++x) {
            if (bits == 24) {
                for (int i = 0; i < 3; ++i) {
                    colours.push_back(file[row + static_cast<std::size_t>(3 * x + i)]);
                }
            } else if (bits >= 16) {
                const std::uint32_t value =
                    PixelValue(file, row + static_cast<std::size_t>(x * bits / 8), bits / 8);
                colours.push_back(Widened(value, BitsOf(masks[2])));
                colours.push_back(Widened(value, BitsOf(masks[1])));
                colours.push_back(Widened(value, BitsOf(masks[0])));
            } else {
                const std::uint32_t index = form.compression != 0
                                                ? RleIndex(x, y, form.compression == 1 ? 8 : 4)
                                                : IndexIn(file, row, x, bits);
                for (int i = 0; i < 3; ++i) {
                    colours.push_back(index < form.paletteEntries
                                          ? file[palette + 4 * index + static_cast<std::size_t>(i)]
                                          : 0);
                }
            }
        }
    }
    return colours;
}

// `colours` (blue, green, red, `width` a row) converted by BmpPathConvert
// at kFormCct and kFormFactors, as a 24-bit bitmap in `dir`.
inline Bytes ConvertedColours(const Bytes& colours, std::int32_t width,
                              const ScratchDirectory& dir) {
    const std::int32_t rows =
        width > 0 ? static_cast<std::int32_t>(colours.size() / 3 / static_cast<std::size_t>(width))
                  : 0;
    Bytes bitmap = BitmapHeader(width, rows);
    const std::size_t rowBytes = static_cast<std::size_t>(RowBytes(width));
    for (std::int32_t y = 0; y < rows; ++y) {
        Bytes row(colours.begin() + static_cast<std::ptrdiff_t>(3 * width * y),
                  colours.begin() + static_cast<std::ptrdiff_t>(3 * width * (y + 1)));
        row.resize(rowBytes, 0);
        bitmap.insert(bitmap.end(), row.begin(), row.end());
    }
    const std::string in = dir.File("colours.bmp");
    const std::string out = dir.File("converted-colours.bmp");
    WriteBytes(in, bitmap);
    RgbTriple factors = kFormFactors;
    EXPECT_EQ(BmpPathConvert(in.c_str(), out.c_str(), &factors, kFormCct), 0);
    const Bytes converted = ReadBytes(out).value_or(Bytes{});
    Bytes result;
    for (std::int32_t y = 0; y < rows && converted.size() >= bitmap.size(); ++y) {
        const auto from = converted.begin() + static_cast<std::ptrdiff_t>(54 + rowBytes * y);
        result.insert(result.end(), from, from + 3 * width);
    }
    return result;
}

// What a same-form conversion of `file` must write.
inline Bytes ExpectedSameForm(const Bytes& file, const FormCase& c, const ScratchDirectory& dir) {
    const BitmapForm& form = c.form;
    Bytes out = file;
    if (form.bitsPerPixel <= 8) {
        // The palette's colours converted; the indices as they are.
        Bytes entries;
        const std::size_t palette = PaletteOffset(form);
        for (std::uint32_t i = 0; i < form.paletteEntries; ++i) {
            const auto entry = file.begin() + static_cast<std::ptrdiff_t>(palette + 4 * i);
            entries.insert(entries.end(), entry, entry + 3);
        }
        const Bytes converted =
            ConvertedColours(entries, static_cast<std::int32_t>(form.paletteEntries), dir);
        for (std::uint32_t i = 0; i < form.paletteEntries && !converted.empty(); ++i) {
            std::copy(converted.begin() + 3 * i, converted.begin() + 3 * i + 3,
                      out.begin() + static_cast<std::ptrdiff_t>(palette + 4 * i));
        }
        return out;
    }
    const Bytes converted = ConvertedColours(PixelColours(file, c), c.width, dir);
    const std::size_t pixels = PixelOffset(form);
    const std::int64_t rowBytes = FormRowBytes(form, c.width);
    const std::array<std::uint32_t, 4> masks = MasksOf(form);
    const int bytes = form.bitsPerPixel / 8;
    for (std::int64_t y = 0; y < c.height; ++y) {
        for (std::int64_t x = 0; x < c.width; ++x) {
            const std::size_t at = pixels + static_cast<std::size_t>(y * rowBytes + x * bytes);
            const std::uint8_t* bgr = &converted[static_cast<std::size_t>(3 * (y * c.width + x))];
            if (bytes == 3) {
                std::copy(bgr, bgr + 3, out.begin() + static_cast<std::ptrdiff_t>(at));
                continue;
            }
            // Each channel narrowed by truncation into its bits; the rest stays.
            std::uint32_t value = PixelValue(file, at, bytes) & ~(masks[0] | masks[1] | masks[2]);
            const std::uint8_t channel[3] = {bgr[2], bgr[1], bgr[0]};
            for (int i = 0; i < 3; ++i) {
                const FieldBits field = BitsOf(masks[i]);
                value |= (std::uint32_t{channel[i]} >> (8 - field.bits)) << field.shift;
            }
            for (int i = 0; i < bytes; ++i) {
                out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
            }
        }
    }
    return out;
}

}  // namespace mirrowen_test

#endif
