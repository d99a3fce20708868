// SPDX-License-Identifier: MIT
// The bitmap forms that the command reads and writes back in their own form,
// beyond the library's 24-bit bottom-up files: top-down 24-bit rows; 16 and
// 32 bits per pixel with the fixed channels of BI_RGB or with bit fields
// (BI_BITFIELDS, BI_ALPHABITFIELDS), alpha or unused bits included; 1, 4
// and 8 bits per pixel with a palette, also run-length encoded (RLE8,
// RLE4). Their headers are read by the library's bitmap layout and their
// pixel data placed by its rules, so that the bytes kept are those it keeps
// for a 24-bit file. OS/2 headers, and JPEG or PNG images in a bitmap, stay
// refused with the reason.
#ifndef MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_FORM_H
#define MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_FORM_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/bitmap_layout.h"

namespace mirrowen_cli {

enum class BitmapPixels {
    kBgr,      // 24 bits: blue, green, red
    kMasked,   // 16 or 32 bits: channels in bit fields
    kIndexed,  // 1, 4 or 8 bits: palette indices
    kRle8,     // 8-bit palette indices, run-length encoded
    kRle4,     // 4-bit palette indices, run-length encoded
};

// A channel's bits within a 16- or 32-bit pixel: one run of 1 to 8 bits
// (`bits` 0: the channel is not there).
struct BitField {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

struct BitmapForm {
    // Where everything lies, by the library's rules; its verdict is
    // kConverted when the command converts the file.
    mirrowen::BitmapLayout layout;
    // Why it is refused, to follow the file's name ("is a 64-bit bitmap;
    // ..."); "" when it is converted.
    std::string refusal;

    BitmapPixels pixels = BitmapPixels::kBgr;
    std::uint32_t bitsPerPixel = 24;
    bool topDown = false;    // a negative height: the first row is the top one
    std::uint32_t rows = 0;  // the height's magnitude
    // kMasked: the channels; alpha.bits > 0 for an alpha channel.
    BitField red;
    BitField green;
    BitField blue;
    BitField alpha;
    // kIndexed, kRle8, kRle4: the palette's 4-byte entries (blue, green,
    // red, unused), all before the pixel data offset.
    std::uint64_t paletteOffset = 0;
    std::uint32_t paletteEntries = 0;

    bool converted() const { return refusal.empty(); }
    bool hasAlpha() const { return alpha.bits > 0; }
};

// Examines the first `headBytes` bytes of a bitmap file (all of it, or at
// least mirrowen::kBitmapHeadBytes), whose size is `fileBytes` (-1 when not
// known), as ExamineBitmap does, and beyond it the forms above. A file
// that the library converts is taken exactly as it takes it.
BitmapForm ExamineBitmapForm(const std::uint8_t* head, std::size_t headBytes,
                             std::int64_t fileBytes);

// The resolution in a marked file's information header, pixels per metre;
// 0 and 0 for an unmarked file.
void BitmapResolution(const std::uint8_t* head, const BitmapForm& form, std::int32_t* x,
                      std::int32_t* y);

}  // namespace mirrowen_cli

#endif
