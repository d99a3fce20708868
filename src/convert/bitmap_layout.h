// SPDX-License-Identifier: MIT
// The bitmap file layouts that the file converter converts exactly, and why
// it refuses the others: one examination of a file's first bytes, shared by
// the converter and the command's explanations.
#ifndef MIRROWEN_CONVERT_BITMAP_LAYOUT_H
#define MIRROWEN_CONVERT_BITMAP_LAYOUT_H

#include <cstddef>
#include <cstdint>

namespace mirrowen {

// The 14-byte file header and the largest information header converted
// (124 bytes): all that ExamineBitmap ever looks at.
constexpr std::size_t kBitmapHeadBytes = 138;
// Where the rows start in a file without the "BM" mark, whose header is not
// examined: after a 14-byte file header and a 40-byte information header.
constexpr std::size_t kUnmarkedPixelOffset = 54;
// Width and height are each at most this many pixels.
constexpr std::int32_t kMaxBitmapDimension = 100000;

// What the examination found. Every value but kConverted means the file is
// refused.
enum class BitmapVerdict {
    kConverted,
    kHeadersCut,            // the file ends inside its headers
    kUnknownHeader,         // an information header of no known size
    kOs2Header,             // a 12-, 16- or 64-byte OS/2 information header
    kNot24Bits,             // bits per pixel other than 24
    kCompressed,            // a compression other than none (BI_RGB)
    kTopDown,               // a negative height
    kSizeRefused,           // a negative width, or a width or height above the maximum
    kPixelsInsideHeaders,   // the pixel data offset lies inside the headers
    kPixelsBeyondFile,      // the pixel data offset lies beyond the end of the file
    kProfileOverlapsPixels, // a colour profile that shares bytes with the rows
    kRowsCut,               // the file ends before its rows (or its profile) do
};

// A file's layout as far as the examination got. For kConverted every field
// is set; for a refusal the fields read before the reason was found.
struct BitmapLayout {
    BitmapVerdict verdict = BitmapVerdict::kHeadersCut;
    bool marked = false;               // the file starts with "BM"
    std::uint32_t headerSize = 0;      // of the information header (marked files)
    std::uint32_t bitsPerPixel = 0;    // (marked files)
    std::uint32_t compression = 0;     // (marked files)
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t pixelOffset = 0;     // where the first (bottom) row starts
    std::int32_t rowBytes = 0;         // 3 x width rounded up to a multiple of 4
    std::uint64_t rowsEnd = 0;         // just after the last row (the pixel data's end)
    std::uint64_t keptBytes = 0;       // bytes the destination gets, which the file must have
    // Beyond keptBytes the destination gets the file's bytes up to here, as
    // many as the file has: the bytes after the rows that the file header's
    // size (offset 2) counts, as some writers add, so that the size stays
    // true; keptBytes when it counts none.
    std::uint64_t carriedEnd = 0;
    bool profileEmbedded = false;      // a 124-byte header's profile is the profile itself,
    std::uint64_t profileStart = 0;    // not a file name; where a profile lies in the
    std::uint64_t profileEnd = 0;      // file, 0 and 0 for none
    std::int64_t fileBytes = -1;       // the file's size, -1 when unknown
};

// Examines the first `headBytes` bytes of a file: all of them, or at least
// kBitmapHeadBytes when the file is longer. `fileBytes` is the file's size,
// -1 when it is unknown (a pipe, a device); a head shorter than
// kBitmapHeadBytes is then taken as the whole file.
//
// A file that starts with "BM" is converted when its information header is
// 40, 52, 56, 108 or 124 bytes long, it has 24 bits per pixel, no
// compression, a height from 0 and a width from 0 to the maximum, and its
// pixel data offset (offset 10) lies at or after the end of the information
// header and not beyond the file. The destination then gets the file's bytes
// up to the end of the rows, and beyond them up to the end of a colour
// profile that a 124-byte header places there (embedded or linked), and on
// up to carriedEnd. A file without the mark is not examined: its rows
// start at byte 54. A size that is known must hold every byte up to
// keptBytes, and bounds carriedEnd.
BitmapLayout ExamineBitmap(const std::uint8_t* head, std::size_t headBytes,
                           std::int64_t fileBytes) noexcept;

// The two halves of ExamineBitmap, for readers of other bitmap forms (the
// mirrowen command) that share its rules on headers and placement.
//
// ReadBitmapHeader: the mark, the information header's size (kHeadersCut,
// kOs2Header and kUnknownHeader as above), width, height, bits per pixel,
// compression and pixel data offset. Its verdict is kConverted when all of
// them could be read; `*headersEnd` is then where the information header
// ends (54 for a file without the mark).
BitmapLayout ReadBitmapHeader(const std::uint8_t* head, std::size_t headBytes,
                              std::int64_t fileBytes, std::uint64_t* headersEnd) noexcept;

// PlaceBitmapPixels: for a header that ReadBitmapHeader read, with
// `headersEnd` the first byte the pixel data may start at, checks the width
// and the number of rows (the height's magnitude; a top-down bitmap's is
// negative) against the maximum, then places the pixel data after the pixel
// data offset: rows of `bitsPerPixel` each, rounded up to whole 32-bit words
// (`rowBytes`), or, with `compressedBytes` from 0 up, that many bytes. A
// 124-byte header's colour profile is placed as above, a known file size
// must hold every byte kept, and carriedEnd is set from the file header's
// size. Gives kSizeRefused, kPixelsInsideHeaders, kPixelsBeyondFile,
// kProfileOverlapsPixels, kRowsCut or kConverted.
BitmapLayout PlaceBitmapPixels(BitmapLayout layout, const std::uint8_t* head,
                               std::uint64_t headersEnd, std::uint32_t bitsPerPixel,
                               std::int64_t compressedBytes = -1) noexcept;

}  // namespace mirrowen

#endif
