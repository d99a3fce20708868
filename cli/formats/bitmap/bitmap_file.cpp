// SPDX-License-Identifier: MIT
#include "cli/formats/bitmap/bitmap_file.h"

namespace mirrowen_cli {

namespace {

constexpr std::uint32_t kHeaderSize = 54;
constexpr std::uint32_t kInfoHeaderSize = 40;

void PutLittleEndian(Bytes* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

std::int32_t BitmapRowStride(std::int32_t width) { return (3 * width + 3) / 4 * 4; }

Bytes BitmapFileHeader(std::int32_t width, std::int32_t height, std::int32_t xPixelsPerMetre,
                       std::int32_t yPixelsPerMetre) {
    // Widths and heights up to 100000 keep the sizes within 32 bits.
    const auto imageSize = static_cast<std::uint32_t>(BitmapRowStride(width)) *
                           static_cast<std::uint32_t>(height);
    Bytes header;
    header.reserve(kHeaderSize);
    // File header: signature, file size, two reserved words, pixel offset.
    header.push_back('B');
    header.push_back('M');
    PutLittleEndian(&header, kHeaderSize + imageSize, 4);
    PutLittleEndian(&header, 0, 4);
    PutLittleEndian(&header, kHeaderSize, 4);
    // Information header: bottom-up rows, one plane, 24 bits, no compression.
    PutLittleEndian(&header, kInfoHeaderSize, 4);
    PutLittleEndian(&header, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(&header, static_cast<std::uint32_t>(height), 4);
    PutLittleEndian(&header, 1, 2);
    PutLittleEndian(&header, 24, 2);
    PutLittleEndian(&header, 0, 4);
    PutLittleEndian(&header, imageSize, 4);
    PutLittleEndian(&header, static_cast<std::uint32_t>(xPixelsPerMetre), 4);
    PutLittleEndian(&header, static_cast<std::uint32_t>(yPixelsPerMetre), 4);
    PutLittleEndian(&header, 0, 4);  // colours in the palette: none
    PutLittleEndian(&header, 0, 4);  // important colours: all
    return header;
}

Bytes EncodeBitmapFile(const Bitmap& bitmap) {
    Bytes file = BitmapFileHeader(bitmap.width, bitmap.height, bitmap.xPixelsPerMetre,
                                  bitmap.yPixelsPerMetre);
    file.insert(file.end(), bitmap.pixels.begin(), bitmap.pixels.end());
    return file;
}

}  // namespace mirrowen_cli
