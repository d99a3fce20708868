// SPDX-License-Identifier: MIT
// The bitmap header fields read here are those of the Windows bitmap file
// format: the 14-byte file header (mark "BM", the file's size at 2, pixel
// data offset at 10), then an information header whose first 32-bit number
// is its own size.
#include "convert/bitmap_layout.h"

#include <algorithm>

#include "byte_order.h"
#include "convert/row_layout.h"

namespace mirrowen {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
// Offsets in the file.
constexpr std::size_t kFileSizeAt = 2;
constexpr std::size_t kPixelOffsetAt = 10;
constexpr std::size_t kHeaderSizeAt = 14;
constexpr std::size_t kWidthAt = 18;
constexpr std::size_t kHeightAt = 22;
constexpr std::size_t kBitsPerPixelAt = 28;
constexpr std::size_t kCompressionAt = 30;
// Of a 124-byte (version 5) information header: the colour space type, and
// the place (from the start of the information header) and size of a
// colour profile.
constexpr std::size_t kColorSpaceAt = 70;
constexpr std::size_t kProfileDataAt = 126;
constexpr std::size_t kProfileSizeAt = 130;
constexpr std::uint32_t kProfileLinked = 0x4C494E4B;    // 'LINK': a profile file name
constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED': the profile itself

constexpr std::uint32_t kVersion5HeaderBytes = 124;

bool Converted(std::uint32_t headerSize) {
    // Version 1 (40), with red, green and blue masks (52), with an alpha
    // mask too (56), version 4 (108), version 5 (124).
    return headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
           headerSize == kVersion5HeaderBytes;
}

bool Os2(std::uint32_t headerSize) {
    return headerSize == 12 || headerSize == 16 || headerSize == 64;
}

BitmapLayout Refused(BitmapLayout layout, BitmapVerdict verdict) {
    layout.verdict = verdict;
    return layout;
}

}  // namespace

BitmapLayout ReadBitmapHeader(const std::uint8_t* head, std::size_t headBytes,
                              std::int64_t fileBytes, std::uint64_t* headersEnd) noexcept {
    BitmapLayout layout;
    layout.fileBytes = fileBytes >= 0 || headBytes >= kBitmapHeadBytes
                           ? fileBytes
                           : static_cast<std::int64_t>(headBytes);
    layout.marked = headBytes >= 2 && head[0] == 'B' && head[1] == 'M';

    *headersEnd = kUnmarkedPixelOffset;
    if (layout.marked) {
        if (headBytes < kHeaderSizeAt + 4) {
            return Refused(layout, BitmapVerdict::kHeadersCut);
        }
        layout.headerSize = ReadUint32Le(head + kHeaderSizeAt);
        if (Os2(layout.headerSize)) {
            return Refused(layout, BitmapVerdict::kOs2Header);
        }
        if (!Converted(layout.headerSize)) {
            return Refused(layout, BitmapVerdict::kUnknownHeader);
        }
        *headersEnd = kFileHeaderBytes + layout.headerSize;
    }
    if (headBytes < *headersEnd) {
        return Refused(layout, BitmapVerdict::kHeadersCut);
    }
    layout.width = ReadInt32Le(head + kWidthAt);
    layout.height = ReadInt32Le(head + kHeightAt);
    layout.pixelOffset = kUnmarkedPixelOffset;
    if (layout.marked) {
        layout.bitsPerPixel = ReadUint16Le(head + kBitsPerPixelAt);
        layout.compression = ReadUint32Le(head + kCompressionAt);
        layout.pixelOffset = ReadUint32Le(head + kPixelOffsetAt);
    }
    layout.verdict = BitmapVerdict::kConverted;
    return layout;
}

BitmapLayout PlaceBitmapPixels(BitmapLayout layout, const std::uint8_t* head,
                               std::uint64_t headersEnd, std::uint32_t bitsPerPixel,
                               std::int64_t compressedBytes) noexcept {
    const std::int64_t rows = layout.height < 0 ? -std::int64_t{layout.height} : layout.height;
    if (layout.width < 0 || layout.width > kMaxBitmapDimension || rows > kMaxBitmapDimension) {
        return Refused(layout, BitmapVerdict::kSizeRefused);
    }
    if (layout.pixelOffset < headersEnd) {
        return Refused(layout, BitmapVerdict::kPixelsInsideHeaders);
    }
    const bool sizeKnown = layout.fileBytes >= 0;
    const std::uint64_t size = static_cast<std::uint64_t>(layout.fileBytes);
    if (sizeKnown && layout.pixelOffset > size) {
        return Refused(layout, BitmapVerdict::kPixelsBeyondFile);
    }

    // Rows of whole 32-bit words: (3 x width + 3) / 4 x 4 bytes at 24 bits.
    layout.rowBytes = static_cast<std::int32_t>(
        (std::int64_t{bitsPerPixel} * layout.width + 31) / 32 * 4);
    const std::uint64_t pixelBytes =
        compressedBytes >= 0 ? static_cast<std::uint64_t>(compressedBytes)
                             : static_cast<std::uint64_t>(layout.rowBytes) *
                                   static_cast<std::uint64_t>(rows);
    layout.rowsEnd = layout.pixelOffset + pixelBytes;
    layout.keptBytes = layout.rowsEnd;
    if (layout.headerSize == kVersion5HeaderBytes) {
        const std::uint32_t space = ReadUint32Le(head + kColorSpaceAt);
        const std::uint64_t profileStart =
            kFileHeaderBytes + std::uint64_t{ReadUint32Le(head + kProfileDataAt)};
        const std::uint64_t profileEnd = profileStart + ReadUint32Le(head + kProfileSizeAt);
        if ((space == kProfileEmbedded || space == kProfileLinked) && profileEnd > profileStart) {
            // Before the rows it is among the bytes copied as they are;
            // after them it is kept, with whatever lies between.
            if (profileStart < layout.rowsEnd && profileEnd > layout.pixelOffset &&
                layout.rowsEnd > layout.pixelOffset) {
                return Refused(layout, BitmapVerdict::kProfileOverlapsPixels);
            }
            if (profileEnd > layout.keptBytes) {
                layout.keptBytes = profileEnd;
            }
            layout.profileEmbedded = space == kProfileEmbedded;
            layout.profileStart = profileStart;
            layout.profileEnd = profileEnd;
        }
    }
    if (sizeKnown && layout.keptBytes > size) {
        return Refused(layout, BitmapVerdict::kRowsCut);
    }
    // Bytes after them that the file's size counts go along, so that the
    // size written with the header stays true; a size past the end of the
    // file counts those the file has.
    layout.carriedEnd = layout.keptBytes;
    const std::uint64_t sizeField = layout.marked ? ReadUint32Le(head + kFileSizeAt) : 0;
    if (sizeField > layout.keptBytes) {
        layout.carriedEnd = sizeKnown ? std::min(sizeField, size) : sizeField;
    }
    layout.verdict = BitmapVerdict::kConverted;
    return layout;
}

BitmapLayout ExamineBitmap(const std::uint8_t* head, std::size_t headBytes,
                           std::int64_t fileBytes) noexcept {
    std::uint64_t headersEnd = 0;
    BitmapLayout layout = ReadBitmapHeader(head, headBytes, fileBytes, &headersEnd);
    if (layout.verdict != BitmapVerdict::kConverted) {
        return layout;
    }
    if (layout.marked) {
        if (layout.bitsPerPixel != 24) {
            return Refused(layout, BitmapVerdict::kNot24Bits);
        }
        if (layout.compression != 0) {
            return Refused(layout, BitmapVerdict::kCompressed);
        }
    }
    if (layout.height < 0) {
        return Refused(layout, BitmapVerdict::kTopDown);
    }
    return PlaceBitmapPixels(layout, head, headersEnd, 8 * kBytesPerPixel);
}

}  // namespace mirrowen
