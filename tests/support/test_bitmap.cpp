// SPDX-License-Identifier: MIT
#include "test_bitmap.h"

#include <algorithm>
#include <utility>

namespace mirrowen_test {

namespace {

// Builds bitmap files as byte vectors and works out what converting them should give. Bitmap makes
// the pixel data first, because the headers state its size, then joins headers, palette, table,
// pixels, gap and profile. PlacesOf turns a form and that size into file offsets, which the
// building and the converting code share. Filler bytes come from Pattern, which depends only on
// its argument, so equal calls give equal files.
constexpr std::size_t kFileHeaderBytes = 14;

// Overwrites bytes that must already exist up to at + size. With size 2 the upper half of the
// value is dropped.
void PutLe(Bytes& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Collects the bytes from the highest down in an unsigned value; the final cast restores the sign,
// so FE FF FF FF gives -2.
std::int32_t GetLe32(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | bytes[at + i];
    }
    return static_cast<std::int32_t>(value);
}

// Because 37 is odd, 256 consecutive arguments give 256 different bytes. Pattern(0) is 11, and
// Pattern(7) is 270 cut to 14.
std::uint8_t Pattern(std::int64_t i) { return static_cast<std::uint8_t>(i * 37 + 11); }

// After a 40-byte header, bit fields keep their masks: 12 bytes, or 16
// with alpha.
std::size_t MaskBytes(const BitmapForm& form) {
    if (form.headerSize != 40) {
        return 0;
    }
    return form.compression == 3 ? 12 : form.compression == 6 ? 16 : 0;
}

// RLE data of `height` rows of patterned indices: each row by turns as a
// run of two equal indices where they come, an absolute run of three or
// more, or single runs, then an end of line; an end of bitmap at the end.
Bytes RleData(const BitmapForm& form, std::int32_t width, std::int32_t height) {
    const int bits = form.compression == 1 ? 8 : 4;
    Bytes data;
    for (std::int64_t y = 0; y < height; ++y) {
        std::int64_t x = 0;
        // Row 0 of width 10 starts with an absolute run of 7. At x = 7 the sum is no multiple of
        // 3, so RLE8 goes on with three runs of one, and RLE4 with a run of two and a run of one.
        while (x < width) {
            const std::int64_t left = width - x;
            // An absolute run needs at least three pixels: after a zero byte, the counts 0, 1 and
            // 2 mean end of line, end of bitmap and a move.
            if (left >= 3 && (x + y) % 3 == 0) {
                // An absolute run, padded to a 16-bit boundary.
                const std::int64_t count = std::min<std::int64_t>(left, 7);
                data.push_back(0);
                data.push_back(static_cast<std::uint8_t>(count));
                std::size_t bytes = 0;
                // RLE4 packs two indices into a byte, the first in the high half. Seven pixels
                // take 4 bytes there, with the last low half 0, but 7 bytes and one of padding in
                // RLE8.
                for (std::int64_t i = 0; i < count; i += bits == 8 ? 1 : 2) {
                    const std::uint8_t first = RleIndex(x + i, y, bits);
                    const std::uint8_t second =
                        i + 1 < count ? RleIndex(x + i + 1, y, bits) : 0;
                    data.push_back(bits == 8 ? first
                                             : static_cast<std::uint8_t>(first << 4 | second));
                    ++bytes;
                }
                if (bytes % 2 != 0) {
                    data.push_back(0);
                }
                x += count;
            } else {
                // A run of one pixel, or for RLE4 of two (the indices by turns).
                const std::int64_t count = bits == 8 || left == 1 ? 1 : 2;
                const std::uint8_t first = RleIndex(x, y, bits);
                const std::uint8_t second = count == 2 ? RleIndex(x + 1, y, bits) : 0;
                data.push_back(static_cast<std::uint8_t>(count));
                data.push_back(bits == 8 ? first : static_cast<std::uint8_t>(first << 4 | second));
                x += count;
            }
        }
        data.push_back(0);
        data.push_back(0);  // end of line
    }
    data.push_back(0);
    data.push_back(1);  // end of bitmap
    return data;
}

// The pixel data of `form`: rows, or RLE data.
Bytes PixelData(const BitmapForm& form, std::int32_t width, std::int32_t height,
                const std::optional<Bytes>& pixel) {
    if (form.compression == 1 || form.compression == 2) {
        return RleData(form, width, height);
    }
    Bytes rows;
    const std::int64_t rowBytes = FormRowBytes(form, width);
    // Whole bytes per pixel, so below 8 bits this is 0 and `pixel` has no effect. When given,
    // `pixel` must hold three bytes.
    const std::int64_t pixelBytes = form.bitsPerPixel / 8 * std::int64_t{width};
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t i = 0; i < rowBytes; ++i) {
            const bool inPixel = i < pixelBytes;
            // The pattern runs on over the offset in the pixel data, so rows do not restart it. At
            // 24 bits and width 1, bytes 0 to 2 of a row are the pixel and byte 3 is patterned
            // padding.
            rows.push_back(pixel && inPixel ? (*pixel)[i % 3] : Pattern(y * rowBytes + i));
        }
    }
    return rows;
}

// Where the parts of a file of `form` lie, with `pixelBytes` of pixel data.
struct Places {
    // All four are offsets from the start of the file.
    std::size_t pixels;
    std::size_t rowsEnd;
    std::size_t profile;
    std::size_t end;
};

Places PlacesOf(const BitmapForm& form, std::size_t pixelBytes) {
    Places p;
    p.pixels = PixelOffset(form);
    p.rowsEnd = p.pixels + pixelBytes;
    // The gap counts only with a profile. Without one, profile, rowsEnd and end are equal, and
    // nothing follows the rows.
    p.profile = form.profileBytes > 0 ? p.rowsEnd + form.profileGap : p.rowsEnd;
    p.end = p.profile + form.profileBytes;
    return p;
}

// The file header and the information header of `form`.
Bytes Headers(const BitmapForm& form, std::int32_t width, std::int32_t height,
              std::size_t pixelBytes) {
    const Places places = PlacesOf(form, pixelBytes);
    // Starts zeroed, so fields not set below read as 0.
    Bytes h(kFileHeaderBytes + form.headerSize + MaskBytes(form), 0);
    h[0] = 'B';
    h[1] = 'M';
    PutLe(h, 2, static_cast<std::uint32_t>(places.end), 4);  // file size
    PutLe(h, 10, form.pixelOffset.value_or(static_cast<std::uint32_t>(places.pixels)), 4);
    PutLe(h, 14, form.headerSize, 4);
    if (form.headerSize == 12) {
        // OS/2 1: 16-bit width and height, planes, bits per pixel.
        PutLe(h, 18, static_cast<std::uint32_t>(width), 2);
        PutLe(h, 20, static_cast<std::uint32_t>(height), 2);
        PutLe(h, 22, 1, 2);
        PutLe(h, 24, form.bitsPerPixel, 2);
        // This header ends at byte 26, so the fields below would lie outside the vector.
        return h;
    }
    PutLe(h, 18, static_cast<std::uint32_t>(width), 4);
    // Only the sign in the header changes; the pixel data is made in the same order either way.
    PutLe(h, 22, static_cast<std::uint32_t>(form.topDown ? -height : height), 4);
    PutLe(h, 26, 1, 2);  // planes
    PutLe(h, 28, form.bitsPerPixel, 2);
    PutLe(h, 30, form.compression, 4);
    PutLe(h, 34, static_cast<std::uint32_t>(pixelBytes), 4);
    PutLe(h, 46, form.paletteEntries, 4);
    // The fourth mask fills bytes 66 to 69, which exist only from a 56-byte header on or with 16
    // mask bytes after a 40-byte one.
    const bool alphaMask =
        form.headerSize >= 56 || (form.headerSize == 40 && form.compression == 6);
    if (form.headerSize >= 52 || MaskBytes(form) > 0) {
        for (int i = 0; i < (alphaMask ? 4 : 3); ++i) {
            PutLe(h, 54 + 4 * static_cast<std::size_t>(i), form.masks[i], 4);
        }
    }
    if (form.headerSize >= 108) {
        // The colour space: sRGB, or the profile's kind.
        const std::uint32_t space = form.profileBytes == 0 ? 0x73524742  // 'sRGB'
                                    : form.linkedProfile   ? 0x4C494E4B  // 'LINK'
                                                           : 0x4D424544; // 'MBED'
        PutLe(h, 70, space, 4);
    }
    if (form.headerSize >= 124) {
        PutLe(h, 122, 4, 4);  // rendering intent: perceptual
        // The header counts the profile's place from the information header, 14 bytes into the
        // file: a profile at byte 146 is written as 132.
        const std::size_t data = places.profile - kFileHeaderBytes;
        PutLe(h, 126, form.profileData.value_or(static_cast<std::uint32_t>(data)), 4);
        PutLe(h, 130, form.profileBytes, 4);
    }
    return h;
}

}  // namespace

// The product is taken in 64 bits, so a large width does not overflow. Width 2 gives 6 bytes,
// rounded up to 8.
std::int64_t RowBytes(std::int32_t width) { return (3 * std::int64_t{width} + 3) / 4 * 4; }

// Rounds the row's bits up to whole 32-bit units: 9 pixels of 4 bits are 36 bits, so two units or
// 8 bytes. At 24 bits it agrees with RowBytes.
std::int64_t FormRowBytes(const BitmapForm& form, std::int32_t width) {
    return (std::int64_t{form.bitsPerPixel} * width + 31) / 32 * 4;
}

std::size_t PaletteOffset(const BitmapForm& form) {
    return kFileHeaderBytes + form.headerSize + MaskBytes(form);
}

std::size_t PixelOffset(const BitmapForm& form) {
    return PaletteOffset(form) + 4 * std::size_t{form.paletteEntries} + form.tableBytes;
}

// Keeps the low bits of the pattern. RleData takes its indices from here, so decoded pixels can be
// compared with the same calls.
std::uint8_t RleIndex(std::int64_t x, std::int64_t y, int bits) {
    return static_cast<std::uint8_t>(Pattern(y * 131 + x * 7) & ((1u << bits) - 1));
}

// No rows are allocated, so huge sizes cost no memory. A width or height of zero or less counts as
// no pixel data but is still written as given.
Bytes BitmapHeader(std::int32_t width, std::int32_t height) {
    const std::size_t pixelBytes =
        width > 0 && height > 0 ? static_cast<std::size_t>(RowBytes(width) * height) : 0;
    return Headers(BitmapForm{}, width, height, pixelBytes);
}

Bytes Bitmap(std::int32_t width, std::int32_t height, std::optional<Bytes> pixel) {
    return Bitmap(width, height, BitmapForm{}, std::move(pixel));
}

Bytes Bitmap(std::int32_t width, std::int32_t height, const BitmapForm& form,
             std::optional<Bytes> pixel) {
    const Bytes pixels = width > 0 && height > 0 ? PixelData(form, width, height, pixel) : Bytes{};
    const Places places = PlacesOf(form, pixels.size());
    Bytes bitmap = Headers(form, width, height, pixels.size());
    for (std::uint32_t i = 0; i < form.paletteEntries; ++i) {
        // Palette, table and profile start the pattern at different numbers, so their bytes begin
        // differently.
        bitmap.push_back(Pattern(2000 + 3 * i));
        bitmap.push_back(Pattern(2001 + 3 * i));
        bitmap.push_back(Pattern(2002 + 3 * i));
        bitmap.push_back(0);
    }
    for (std::uint32_t i = 0; i < form.tableBytes; ++i) {
        bitmap.push_back(Pattern(1000 + i));
    }
    bitmap.insert(bitmap.end(), pixels.begin(), pixels.end());
    // Without a profile the size already matches and nothing is added.
    bitmap.resize(places.profile, 0xEE);  // the gap before the profile
    for (std::uint32_t i = 0; i < form.profileBytes; ++i) {
        bitmap.push_back(Pattern(5000 + i));
    }
    return bitmap;
}

Bytes Converted(const Bytes& bitmap, double red, double green, double blue) {
    return Converted(bitmap, BitmapForm{}, red, green, blue);
}

Bytes Converted(const Bytes& bitmap, const BitmapForm& form, double red, double green,
                double blue) {
    const std::int32_t width = GetLe32(bitmap, 18);
    const std::int32_t height = GetLe32(bitmap, 22);
    const std::size_t pixelBytes =
        width > 0 && height > 0 ? static_cast<std::size_t>(FormRowBytes(form, width) * height) : 0;
    const Places places = PlacesOf(form, pixelBytes);
    const std::int64_t rowBytes = RowBytes(width);
    // Beyond the profile's end, the bytes that a marked file's size counts.
    const bool marked = bitmap.size() >= 6 && bitmap[0] == 'B' && bitmap[1] == 'M';
    const std::size_t counted =
        marked ? std::min<std::size_t>(static_cast<std::uint32_t>(GetLe32(bitmap, 2)),
                                       bitmap.size())
               : 0;
    Bytes out(bitmap.begin(),
              bitmap.begin() + static_cast<std::ptrdiff_t>(std::max(places.end, counted)));
    const double factor[3] = {blue, green, red};
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t i = 0; i < 3 * std::int64_t{width}; ++i) {
            std::uint8_t& byte = out[places.pixels + y * rowBytes + i];
            byte = static_cast<std::uint8_t>(factor[i % 3] * byte);
        }
    }
    return out;
}

// The added bytes count up from 0xA0 and wrap to 0 after 96 of them.
Bytes Appended(Bytes bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(0xA0 + i));
    }
    return bytes;
}

Bytes Padded(Bytes bitmap, std::size_t count) {
    const std::uint32_t size = static_cast<std::uint32_t>(GetLe32(bitmap, 2));
    PutLe(bitmap, 2, size + static_cast<std::uint32_t>(count), 4);
    return Appended(std::move(bitmap), count);
}

// A size beyond the current length pads with zeros instead of cutting.
Bytes CutTo(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

}  // namespace mirrowen_test
