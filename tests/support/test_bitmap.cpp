// SPDX-License-Identifier: MIT
#include "test_bitmap.h"

namespace mirrowen_test {

namespace {

constexpr std::size_t kHeaderBytes = 54;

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

}  // namespace

std::int64_t RowBytes(std::int32_t width) { return (3 * std::int64_t{width} + 3) / 4 * 4; }

Bytes BitmapHeader(std::int32_t width, std::int32_t height) {
    const std::int64_t rows = height > 0 && width > 0 ? RowBytes(width) * height : 0;
    Bytes header(kHeaderBytes, 0);
    header[0] = 'B';
    header[1] = 'M';
    PutLe(header, 2, static_cast<std::uint32_t>(kHeaderBytes + rows), 4);  // file size
    PutLe(header, 10, kHeaderBytes, 4);                                     // pixel data offset
    PutLe(header, 14, 40, 4);                                               // information header size
    PutLe(header, 18, static_cast<std::uint32_t>(width), 4);
    PutLe(header, 22, static_cast<std::uint32_t>(height), 4);
    PutLe(header, 26, 1, 2);   // planes
    PutLe(header, 28, 24, 2);  // bits per pixel
    PutLe(header, 34, static_cast<std::uint32_t>(rows), 4);
    return header;
}

Bytes Bitmap(std::int32_t width, std::int32_t height, std::optional<Bytes> pixel) {
    Bytes bitmap = BitmapHeader(width, height);
    const std::int64_t rowBytes = RowBytes(width);
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t i = 0; i < rowBytes; ++i) {
            const bool inPixel = i < 3 * std::int64_t{width};
            bitmap.push_back(pixel && inPixel ? (*pixel)[i % 3]
                                              : static_cast<std::uint8_t>((y * rowBytes + i) * 37 + 11));
        }
    }
    return bitmap;
}

Bytes Converted(const Bytes& bitmap, double red, double green, double blue) {
    const std::int32_t width = GetLe32(bitmap, 18);
    const std::int32_t height = GetLe32(bitmap, 22);
    const std::int64_t rowBytes = RowBytes(width);
    Bytes out(bitmap.begin(), bitmap.begin() + kHeaderBytes + rowBytes * height);
    const double factor[3] = {blue, green, red};
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t i = 0; i < 3 * std::int64_t{width}; ++i) {
            std::uint8_t& byte = out[kHeaderBytes + y * rowBytes + i];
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
