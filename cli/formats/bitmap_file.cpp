// SPDX-License-Identifier: MIT
#include "cli/formats/bitmap_file.h"

#include "byte_order.h"
#include "convert/bitmap_layout.h"

namespace mirrowen_cli {

namespace {

// Turns a Bitmap into the bytes of a file and back, with the rows copied as they stand: neither
// direction flips, swaps or pads, so callers supply and receive them in the file's layout.
// Encoding writes the numeric header fields in order through PutLittleEndian, taking the sizes
// from the pixel buffer. Decoding relies on mirrowen::ExamineBitmap for the layout and copies the
// profile and rows from the offsets it reports.
constexpr std::uint32_t kHeaderSize = 54;
constexpr std::uint32_t kInfoHeaderSize = 40;
// The horizontal and vertical resolution in the information header.
constexpr std::size_t kXResolutionOffset = 38;
constexpr std::size_t kYResolutionOffset = 42;

// Low byte first, whatever the machine's own order: 54 in 4 bytes becomes 54, 0, 0, 0.
void PutLittleEndian(std::vector<std::uint8_t>* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

// Width 5 gives (15 + 3) / 4 * 4 = 16, and width 4 stays at 12. The sum is 32-bit, so width must
// not exceed 715827881.
std::int32_t BitmapRowStride(std::int32_t width) { return (3 * width + 3) / 4 * 4; }

std::vector<std::uint8_t> EncodeBitmapFile(const Bitmap& bitmap) {
    const auto imageSize = static_cast<std::uint32_t>(bitmap.pixels.size());
    std::vector<std::uint8_t> file;
    file.reserve(kHeaderSize + imageSize);
    // File header: signature, file size, two reserved words, pixel offset.
    file.push_back('B');
    file.push_back('M');
    // For 5 x 2 pixels the rows take 32 bytes, so the file size is 86.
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
    PutLittleEndian(&file, static_cast<std::uint32_t>(bitmap.xPixelsPerMetre), 4);
    PutLittleEndian(&file, static_cast<std::uint32_t>(bitmap.yPixelsPerMetre), 4);
    PutLittleEndian(&file, 0, 4);  // colours in the palette: none
    PutLittleEndian(&file, 0, 4);  // important colours: all
    file.insert(file.end(), bitmap.pixels.begin(), bitmap.pixels.end());
    return file;
}

bool DecodeBitmapFile(const std::vector<std::uint8_t>& file, Bitmap* bitmap,
                      std::string* refusal) {
    const mirrowen::BitmapLayout layout = mirrowen::ExamineBitmap(
        file.data(), file.size(), static_cast<std::int64_t>(file.size()));
    // The offsets below are used without another check against the file's length, so they count
    // only once the verdict is kConverted. A refusal leaves *bitmap unchanged.
    if (layout.verdict != mirrowen::BitmapVerdict::kConverted) {
        *refusal = "is not a 24-bit bitmap that the library converts";
        return false;
    }
    bitmap->width = layout.width;
    bitmap->height = layout.height;
    // The resolution of a marked file's information header; none otherwise.
    bitmap->xPixelsPerMetre =
        layout.marked ? mirrowen::ReadInt32Le(file.data() + kXResolutionOffset) : 0;
    bitmap->yPixelsPerMetre =
        layout.marked ? mirrowen::ReadInt32Le(file.data() + kYResolutionOffset) : 0;
    if (layout.profileEmbedded) {
        bitmap->profile.assign(file.begin() + static_cast<std::ptrdiff_t>(layout.profileStart),
                               file.begin() + static_cast<std::ptrdiff_t>(layout.profileEnd));
    }
    // The copy stops at rowsEnd, so bytes stored after the last row do not enter pixels.
    const auto first = file.begin() + static_cast<std::ptrdiff_t>(layout.pixelOffset);
    bitmap->pixels.assign(first, first + static_cast<std::ptrdiff_t>(layout.rowsEnd -
                                                                     layout.pixelOffset));
    return true;
}

}  // namespace mirrowen_cli
