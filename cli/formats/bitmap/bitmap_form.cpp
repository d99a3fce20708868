// SPDX-License-Identifier: MIT
// The header fields read here are those of the Windows bitmap format: after
// the 14-byte file header, the information header gives the width (18),
// height (22), bits per pixel (28), compression (30), the size of
// compressed pixel data (34), the resolution (38, 42) and the number of
// palette entries (46, 0 for all 2^bits); the red, green, blue and alpha
// masks lie at 54, 58, 62 and 66, in the header when it is 52 bytes or
// longer (alpha from 56), and after a 40-byte header for BI_BITFIELDS (3)
// and BI_ALPHABITFIELDS (6). The palette follows the header and the masks.
#include "cli/formats/bitmap/bitmap_form.h"

#include "byte_order.h"

namespace mirrowen_cli {

namespace {

using mirrowen::BitmapLayout;
using mirrowen::BitmapVerdict;

// Decides whether a bitmap can be converted and how its pixels are stored. ExamineBitmapForm asks
// the library first and is done when the library converts the file itself; only its verdicts on
// depth, compression and row order lead to a closer look. That look has a fixed order: ReadForm,
// then the masks or the palette, then PlaceBitmapPixels, which needs `headersEnd` moved past all
// that was found. A non-empty `refusal` means that the file is not to be converted, and the other
// fields may then be half filled.
constexpr std::size_t kCompressedSizeAt = 34;
constexpr std::size_t kXResolutionAt = 38;
constexpr std::size_t kYResolutionAt = 42;
constexpr std::size_t kPaletteEntriesAt = 46;
constexpr std::size_t kMasksAt = 54;
// Blue, green, red and one unused byte.
constexpr std::size_t kPaletteEntryBytes = 4;

// Compression numbers.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kJpeg = 4;
constexpr std::uint32_t kPng = 5;
constexpr std::uint32_t kAlphaBitFields = 6;

const char kOnlyThese[] =
    "bitmaps of 1, 4, 8, 16, 24 and 32 bits per pixel (palettes, RLE, bit fields) can be "
    "converted";

std::string CompressionName(std::uint32_t compression) {
    switch (compression) {
        case kRle8: return "RLE8";
        case kRle4: return "RLE4";
        case kBitFields: return "bit fields";
        case kJpeg: return "JPEG";
        case kPng: return "PNG";
        case kAlphaBitFields: return "alpha bit fields";
        default: return "compression " + std::to_string(compression);
    }
}

// "a" or "an" before a number read out in English ("an 8-bit", "an 18-bit").
std::string Article(const std::string& digits) {
    // Two digits cover 11 and 18, five cover eleven and eighteen thousand; 118 begins with "one"
    // and keeps "a". The depth is a 16-bit field, so five digits are the most.
    const bool elevenOrEighteen =
        (digits.size() == 2 || digits.size() == 5) &&
        (digits.compare(0, 2, "11") == 0 || digits.compare(0, 2, "18") == 0);
    return digits[0] == '8' || elevenOrEighteen ? "an" : "a";
}

std::string Depth(std::uint32_t bits) {
    const std::string digits = std::to_string(bits);
    return Article(digits) + " " + digits + "-bit bitmap";
}

// Why a layout that the placement refused is refused, or a header that
// could not be read.
std::string PlacementRefusal(const BitmapLayout& layout) {
    // Each text starts with a verb, so that it can follow the name of the input.
    switch (layout.verdict) {
        case BitmapVerdict::kOs2Header:
            return "has an OS/2 bitmap header; only bitmaps with a Windows information header "
                   "can be converted";
        case BitmapVerdict::kSizeRefused:
            return "is " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                   " pixels; widths and heights from 0 to " +
                   std::to_string(mirrowen::kMaxBitmapDimension) + " can be converted";
        case BitmapVerdict::kPixelsInsideHeaders:
            return "is damaged: its pixel data offset " + std::to_string(layout.pixelOffset) +
                   " lies inside its headers";
        case BitmapVerdict::kPixelsBeyondFile:
            return "is damaged: its pixel data offset " + std::to_string(layout.pixelOffset) +
                   " lies beyond its end";
        case BitmapVerdict::kProfileOverlapsPixels:
            return "is damaged: its colour profile overlaps its pixels";
        case BitmapVerdict::kRowsCut:
            return "is cut short: its header asks for " + std::to_string(layout.keptBytes) +
                   " bytes, the file has " + std::to_string(layout.fileBytes);
        default:
            return "is not a bitmap file it can read";
    }
}

// A run of 1 to 8 bits, or a refusal.
bool ReadField(std::uint32_t mask, std::uint32_t bitsPerPixel, BitField* field) {
    // Counts the zeros below the mask into `shift` and the ones after them into `bits`, both
    // expected to start at 0. 0x07E0 gives shift 5 and 6 bits, and 63 << 5 is the mask again;
    // 0x0F0F gives 4 bits, whose run 0x000F differs from the mask, so it is refused.
    field->mask = mask;
    // An absent field is allowed here, for alpha; ReadMasks refuses it for a colour. The return
    // also keeps the search for the lowest set bit from running without end.
    if (mask == 0) {
        return true;
    }
    // Refuses a mask with bits above the pixel. The test for 32 comes first because shifting a
    // 32-bit value by 32 is undefined.
    if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0) {
        return false;
    }
    while (((mask >> field->shift) & 1u) == 0) {
        ++field->shift;
    }
    // The bound is tested before the shift: 0xFF000000 reaches shift 24 and 8 bits, and bit 32
    // must not be asked for.
    while (field->shift + field->bits < 32 && ((mask >> (field->shift + field->bits)) & 1u) != 0) {
        ++field->bits;
    }
    // Worked out in 64 bits, since a mask of all ones has 32 bits and a 32-bit shift by that much
    // is undefined. Such a mask equals its run and is refused by the limit of 8.
    const std::uint64_t run = ((std::uint64_t{1} << field->bits) - 1) << field->shift;
    return run == mask && field->bits <= 8;
}

std::string Hex(std::uint32_t mask) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    // Starts at the top digit and always writes eight, so 0xF800 is shown as 0x0000F800.
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += kDigits[(mask >> shift) & 15u];
    }
    return text;
}

// The masks of a 16- or 32-bit file; false with `*refusal` when they are
// not runs of at most 8 bits that do not overlap.
bool ReadMasks(const std::uint8_t* head, std::size_t headBytes, BitmapForm* form,
               std::uint64_t* masksEnd, std::string* refusal) {
    const BitmapLayout& layout = form->layout;
    std::uint32_t masks[4] = {};
    if (layout.compression == kRgb) {
        // BI_RGB's fixed fields: 5-5-5 at 16 bits, 8-8-8 at 32; the rest unused.
        const bool sixteen = form->bitsPerPixel == 16;
        masks[0] = sixteen ? 0x7C00u : 0x00FF0000u;
        masks[1] = sixteen ? 0x03E0u : 0x0000FF00u;
        masks[2] = sixteen ? 0x001Fu : 0x000000FFu;
    } else {
        const bool inHeader = layout.headerSize >= 52;
        const bool alphaMask = layout.headerSize >= 56 || layout.compression == kAlphaBitFields;
        const std::size_t count = alphaMask ? 4 : 3;
        // Three masks need 66 bytes of the file, four need 70.
        if (headBytes < kMasksAt + 4 * count) {
            *refusal = "is not a bitmap file it can read";
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            masks[i] = mirrowen::ReadUint32Le(head + kMasksAt + 4 * i);
        }
        // Masks behind a 40-byte header push the end of the headers to 66 or 70. Masks inside a
        // longer header are already counted in it.
        if (!inHeader) {
            *masksEnd = kMasksAt + 4 * count;
        }
    }
    const bool fields = ReadField(masks[0], form->bitsPerPixel, &form->red) &&
                        ReadField(masks[1], form->bitsPerPixel, &form->green) &&
                        ReadField(masks[2], form->bitsPerPixel, &form->blue) &&
                        ReadField(masks[3], form->bitsPerPixel, &form->alpha);
    // No bit may belong to two fields: 0xF800 and 0x0FE0 share 0x0800 and are refused, though each
    // is a proper run.
    const bool apart = (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 &&
                       (masks[1] & masks[2]) == 0 &&
                       ((masks[0] | masks[1] | masks[2]) & masks[3]) == 0;
    if (!fields || !apart || form->red.bits == 0 || form->green.bits == 0 ||
        form->blue.bits == 0) {
        *refusal = "has bit fields that cannot be converted (red " + Hex(masks[0]) + ", green " +
                   Hex(masks[1]) + ", blue " + Hex(masks[2]) + ", alpha " + Hex(masks[3]) +
                   "): each must be one run of at most 8 bits, apart from the others";
        return false;
    }
    return true;
}

// The form of a marked file that the library does not convert, as far as
// its header goes: false with `*refusal` for one the command refuses too.
bool ReadForm(BitmapForm* form, std::string* refusal) {
    const BitmapLayout& layout = form->layout;
    const std::uint32_t bits = layout.bitsPerPixel;
    const std::uint32_t compression = layout.compression;
    form->bitsPerPixel = bits;
    // Tested before the depth, so that such a file is refused for what it holds and not for its
    // bits per pixel.
    if (compression == kJpeg || compression == kPng) {
        *refusal = "holds a " + CompressionName(compression) +
                   " image, which only printers take from a bitmap; convert the " +
                   CompressionName(compression) + " file itself";
        return false;
    }
    bool fits = false;
    switch (bits) {
        case 1:
        case 4:
        case 8:
            // RLE8 goes only with 8 bits and RLE4 only with 4; a 1-bit file must be uncompressed.
            fits = compression == kRgb || (bits == 8 && compression == kRle8) ||
                   (bits == 4 && compression == kRle4);
            form->pixels = compression == kRle8   ? BitmapPixels::kRle8
                           : compression == kRle4 ? BitmapPixels::kRle4
                                                  : BitmapPixels::kIndexed;
            break;
        case 16:
        case 32:
            fits = compression == kRgb || compression == kBitFields ||
                   compression == kAlphaBitFields;
            form->pixels = BitmapPixels::kMasked;
            break;
        case 24:
            fits = compression == kRgb;
            form->pixels = BitmapPixels::kBgr;
            break;
        default:
            *refusal = "is " + Depth(bits) + "; " + kOnlyThese;
            return false;
    }
    if (!fits) {
        *refusal = "is " + Depth(bits) + " with " + CompressionName(compression) +
                   ", which do not go together; " + kOnlyThese;
        return false;
    }
    // After the checks above only RLE4 and RLE8 can still fail this test.
    if (form->topDown && compression != kRgb && compression != kBitFields &&
        compression != kAlphaBitFields) {
        *refusal = "is a top-down bitmap with " + CompressionName(compression) +
                   ", which the format does not allow";
        return false;
    }
    return true;
}

}  // namespace

BitmapForm ExamineBitmapForm(const std::uint8_t* head, std::size_t headBytes,
                             std::int64_t fileBytes) {
    BitmapForm form;
    form.layout = mirrowen::ExamineBitmap(head, headBytes, fileBytes);
    const BitmapVerdict verdict = form.layout.verdict;
    // The library's own case: uncompressed 24-bit rows, bottom row first. Masks and palette are
    // not needed and keep their defaults.
    if (verdict == BitmapVerdict::kConverted) {
        form.rows = static_cast<std::uint32_t>(form.layout.height);
        return form;
    }
    const bool otherForm = verdict == BitmapVerdict::kNot24Bits ||
                           verdict == BitmapVerdict::kCompressed ||
                           verdict == BitmapVerdict::kTopDown;
    if (!form.layout.marked) {
        // Not examined beyond width and height, whose refusal says little.
        form.refusal = "is not a bitmap file it can read";
        return form;
    }
    if (!otherForm) {
        form.refusal = PlacementRefusal(form.layout);
        return form;
    }
    std::uint64_t headersEnd = 0;
    // The first layout stopped at its verdict, so the header is read again, this time with the
    // offset at which it ends.
    form.layout = mirrowen::ReadBitmapHeader(head, headBytes, fileBytes, &headersEnd);
    form.topDown = form.layout.height < 0;
    // Negated in 64 bits: a height of -2147483648 has no positive 32-bit signed counterpart, but
    // 2147483648 fits the unsigned `rows`.
    form.rows = static_cast<std::uint32_t>(form.topDown ? -std::int64_t{form.layout.height}
                                                        : form.layout.height);
    if (!ReadForm(&form, &form.refusal)) {
        return form;
    }
    // -1 tells the placement that the pixels are not compressed; only the run-length forms replace
    // it.
    std::int64_t compressedBytes = -1;
    if (form.pixels == BitmapPixels::kMasked) {
        if (!ReadMasks(head, headBytes, &form, &headersEnd, &form.refusal)) {
            return form;
        }
    } else if (form.pixels != BitmapPixels::kBgr) {
        // The palette, between the header and the pixel data.
        const std::uint32_t most = 1u << form.bitsPerPixel;
        // 0 means a full palette, and a count above that is cut to it: at 8 bits both 0 and 1000
        // give 256, while 16 stays 16.
        const std::uint32_t declared = mirrowen::ReadUint32Le(head + kPaletteEntriesAt);
        std::uint32_t entries = declared == 0 || declared > most ? most : declared;
        const std::uint64_t offset = form.layout.pixelOffset;
        // The palette cannot reach into the pixels: with headers ending at 54 and pixels at 118
        // there is room for (118 - 54) / 4 = 16 entries, whatever was declared. The first test
        // keeps the unsigned subtraction from wrapping around.
        if (offset >= headersEnd && (offset - headersEnd) / kPaletteEntryBytes < entries) {
            entries = static_cast<std::uint32_t>((offset - headersEnd) / kPaletteEntryBytes);
        }
        if (offset >= headersEnd && entries == 0) {
            form.refusal = "is " + Depth(form.bitsPerPixel) +
                           " without a palette between its header and its pixels";
            return form;
        }
        // Must be taken before `headersEnd` moves past the palette.
        form.paletteOffset = headersEnd;
        form.paletteEntries = entries;
        headersEnd += std::uint64_t{entries} * kPaletteEntryBytes;
        if (form.pixels != BitmapPixels::kIndexed) {
            // A 32-bit value kept in 64 bits, so that even the largest size stays positive and
            // apart from -1.
            compressedBytes = mirrowen::ReadUint32Le(head + kCompressedSizeAt);
            // The length of run-length data does not follow from width and height, so without this
            // size the end of the pixels is unknown.
            if (compressedBytes == 0) {
                form.refusal = "does not give the size of its " +
                               CompressionName(form.layout.compression) + " pixel data";
                return form;
            }
        }
    }
    form.layout = mirrowen::PlaceBitmapPixels(form.layout, head, headersEnd, form.bitsPerPixel,
                                              compressedBytes);
    // Placement can still refuse a form that is supported, for example when the rows are cut
    // short.
    if (form.layout.verdict != BitmapVerdict::kConverted) {
        form.refusal = PlacementRefusal(form.layout);
    }
    return form;
}

// Gives 0 for both when the file is not marked as a bitmap; otherwise the head must reach byte 46.
// The values are signed and returned as they stand, so the caller has to check for zero and
// negative ones.
void BitmapResolution(const std::uint8_t* head, const BitmapForm& form, std::int32_t* x,
                      std::int32_t* y) {
    *x = form.layout.marked ? mirrowen::ReadInt32Le(head + kXResolutionAt) : 0;
    *y = form.layout.marked ? mirrowen::ReadInt32Le(head + kYResolutionAt) : 0;
}

}  // namespace mirrowen_cli
