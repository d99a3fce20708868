// SPDX-License-Identifier: MIT
#include "bitmap_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mirrowen_cli {

namespace {

// Builds a bitmap file in memory, header first and pixel rows after it, then writes the whole to
// disk in one call. Header numbers are emitted byte by byte, so the result does not depend on the
// host's byte order. Pixels are copied as they stand: the caller must have padded each row to
// BitmapRowStride and put the bottom row first.
constexpr std::uint32_t kHeaderSize = 54;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::int32_t kPixelsPerMetre = 2835;  // 72 dots per inch

void PutLittleEndian(std::vector<std::uint8_t>* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        // The lowest byte goes first: 54 in four bytes becomes 0x36, 0, 0, 0.
        out->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

// Integer division does the rounding: width 5 gives (15 + 3) / 4 * 4 = 16, and width 4 stays at
// 12.
std::int32_t BitmapRowStride(std::int32_t width) { return (3 * width + 3) / 4 * 4; }

std::vector<std::uint8_t> EncodeBitmapFile(const Bitmap& bitmap) {
    const auto imageSize = static_cast<std::uint32_t>(bitmap.pixels.size());
    std::vector<std::uint8_t> file;
    file.reserve(kHeaderSize + imageSize);
    // File header: signature, file size, two reserved words, pixel offset.
    file.push_back('B');
    file.push_back('M');
    PutLittleEndian(&file, kHeaderSize + imageSize, 4);
    PutLittleEndian(&file, 0, 4);
    PutLittleEndian(&file, kHeaderSize, 4);
    // Information header: bottom-up rows, one plane, 24 bits, no compression.
    PutLittleEndian(&file, kInfoHeaderSize, 4);
    PutLittleEndian(&file, static_cast<std::uint32_t>(bitmap.width), 4);
    PutLittleEndian(&file, static_cast<std::uint32_t>(bitmap.height), 4);
    PutLittleEndian(&file, 1, 2);
    PutLittleEndian(&file, 24, 2);
    PutLittleEndian(&file, 0, 4);
    PutLittleEndian(&file, imageSize, 4);
    PutLittleEndian(&file, kPixelsPerMetre, 4);
    PutLittleEndian(&file, kPixelsPerMetre, 4);
    PutLittleEndian(&file, 0, 4);  // colours in the palette: none
    PutLittleEndian(&file, 0, 4);  // important colours: all
    file.insert(file.end(), bitmap.pixels.begin(), bitmap.pixels.end());
    return file;
}

bool WriteBitmapFile(const std::string& path, const Bitmap& bitmap, std::string* error) {
    const std::vector<std::uint8_t> bytes = EncodeBitmapFile(bitmap);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved at once because fclose may change errno, and the file is closed even after a failed
    // write.
    const int writeErrno = errno;
    // Buffered bytes may be flushed only here, so a full disk can first show up as a failed close.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        *error = std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

}  // namespace mirrowen_cli
