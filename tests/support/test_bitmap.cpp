// SPDX-License-Identifier: MIT
#include "test_bitmap.h"

namespace mirrowen_test {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;

void PutLe(Bytes& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::int32_t GetLe32(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | bytes[at + i];
    }
    return static_cast<std::int32_t>(value);
}

std::uint8_t Pattern(std::int64_t i) { return static_cast<std::uint8_t>(i * 37 + 11); }

// Bytes of one row at the form's depth, rounded up to a multiple of 4.
std::int64_t FormRowBytes(const BitmapForm& form, std::int32_t width) {
    return (std::int64_t{form.bitsPerPixel} * width + 31) / 32 * 4;
}

// Where the parts of a file of `form` lie.
struct Places {
    std::size_t pixels;
    std::size_t rowsEnd;
    std::size_t profile;
    std::size_t end;
};

Places PlacesOf(const BitmapForm& form, std::int32_t width, std::int32_t height) {
    const std::int64_t rows = height > 0 && width > 0 ? FormRowBytes(form, width) * height : 0;
    Places p;
    p.pixels = kFileHeaderBytes + form.headerSize + form.tableBytes;
    p.rowsEnd = p.pixels + static_cast<std::size_t>(rows);
    p.profile = form.profileBytes > 0 ? p.rowsEnd + form.profileGap : p.rowsEnd;
    p.end = p.profile + form.profileBytes;
    return p;
}

// The file header and the information header of `form`.
Bytes Headers(const BitmapForm& form, std::int32_t width, std::int32_t height) {
    const Places places = PlacesOf(form, width, height);
    Bytes h(kFileHeaderBytes + form.headerSize, 0);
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
        return h;
    }
    PutLe(h, 18, static_cast<std::uint32_t>(width), 4);
    PutLe(h, 22, static_cast<std::uint32_t>(height), 4);
    PutLe(h, 26, 1, 2);  // planes
    PutLe(h, 28, form.bitsPerPixel, 2);
    PutLe(h, 30, form.compression, 4);
    PutLe(h, 34, static_cast<std::uint32_t>(places.rowsEnd - places.pixels), 4);
    if (form.headerSize >= 52) {  // red, green and blue masks
        PutLe(h, 54, 0x00FF0000, 4);
        PutLe(h, 58, 0x0000FF00, 4);
        PutLe(h, 62, 0x000000FF, 4);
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
        const std::size_t data = places.profile - kFileHeaderBytes;
        PutLe(h, 126, form.profileData.value_or(static_cast<std::uint32_t>(data)), 4);
        PutLe(h, 130, form.profileBytes, 4);
    }
    return h;
}

}  // namespace

std::int64_t RowBytes(std::int32_t width) { return (3 * std::int64_t{width} + 3) / 4 * 4; }

Bytes BitmapHeader(std::int32_t width, std::int32_t height) {
    return Headers(BitmapForm{}, width, height);
}

Bytes Bitmap(std::int32_t width, std::int32_t height, std::optional<Bytes> pixel) {
    return Bitmap(width, height, BitmapForm{}, std::move(pixel));
}

Bytes Bitmap(std::int32_t width, std::int32_t height, const BitmapForm& form,
             std::optional<Bytes> pixel) {
    const Places places = PlacesOf(form, width, height);
    Bytes bitmap = Headers(form, width, height);
    for (std::uint32_t i = 0; i < form.tableBytes; ++i) {
        bitmap.push_back(Pattern(1000 + i));
    }
    const std::int64_t rowBytes = FormRowBytes(form, width);
    const std::int64_t pixelBytes = form.bitsPerPixel / 8 * std::int64_t{width};
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t i = 0; i < rowBytes; ++i) {
            const bool inPixel = i < pixelBytes;
            bitmap.push_back(pixel && inPixel ? (*pixel)[i % 3] : Pattern(y * rowBytes + i));
        }
    }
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
    const Places places = PlacesOf(form, width, height);
    const std::int64_t rowBytes = RowBytes(width);
    Bytes out(bitmap.begin(), bitmap.begin() + static_cast<std::ptrdiff_t>(places.end));
    const double factor[3] = {blue, green, red};
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t i = 0; i < 3 * std::int64_t{width}; ++i) {
            std::uint8_t& byte = out[places.pixels + y * rowBytes + i];
            byte = static_cast<std::uint8_t>(factor[i % 3] * byte);
        }
    }
    return out;
}

Bytes Appended(Bytes bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(0xA0 + i));
    }
    return bytes;
}

Bytes CutTo(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

}  // namespace mirrowen_test
