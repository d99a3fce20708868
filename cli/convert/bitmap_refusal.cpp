// SPDX-License-Identifier: MIT
#include "cli/convert/bitmap_refusal.h"

#include "cli/common/result_text.h"
#include "mirrowen.h"

namespace mirrowen_cli {

namespace {

using mirrowen::BitmapLayout;
using mirrowen::BitmapVerdict;

const char kOnly24Bits[] = "only uncompressed 24-bit bitmaps can be converted";

std::string CompressionName(std::uint32_t compression) {
    switch (compression) {
        case 1: return "RLE8";
        case 2: return "RLE4";
        case 3: return "bit fields";
        case 4: return "JPEG";
        case 5: return "PNG";
        case 6: return "alpha bit fields";
        default: return "compression " + std::to_string(compression);
    }
}

// "a" or "an" before a number read out in English ("an 8-bit", "an 18-bit").
std::string Article(const std::string& digits) {
    const bool elevenOrEighteen =
        (digits.size() == 2 || digits.size() == 5) &&
        (digits.compare(0, 2, "11") == 0 || digits.compare(0, 2, "18") == 0);
    return digits[0] == '8' || elevenOrEighteen ? "an" : "a";
}

}  // namespace

std::string BitmapRefusalText(const std::string& name, const BitmapLayout& layout) {
    if (layout.verdict == BitmapVerdict::kConverted) {
        return "";
    }
    if (!layout.marked || layout.verdict == BitmapVerdict::kHeadersCut ||
        layout.verdict == BitmapVerdict::kUnknownHeader) {
        return name + " is not a bitmap file it can read";
    }
    switch (layout.verdict) {
        case BitmapVerdict::kOs2Header:
            return name + " has an OS/2 bitmap header; only uncompressed 24-bit bitmaps with a "
                          "Windows information header can be converted";
        case BitmapVerdict::kNot24Bits:
        {
            const std::string bits = std::to_string(layout.bitsPerPixel);
            return name + " is " + Article(bits) + " " + bits + "-bit bitmap; " + kOnly24Bits;
        }
        case BitmapVerdict::kCompressed:
            return name + " is a compressed bitmap (" + CompressionName(layout.compression) +
                   "); " + kOnly24Bits;
        case BitmapVerdict::kTopDown:
            return name + " is a top-down bitmap (its height is negative); only bottom-up "
                          "bitmaps can be converted";
        case BitmapVerdict::kSizeRefused:
            return name + " is " + std::to_string(layout.width) + " x " +
                   std::to_string(layout.height) + " pixels; widths and heights from 0 to " +
                   std::to_string(mirrowen::kMaxBitmapDimension) + " can be converted";
        case BitmapVerdict::kPixelsInsideHeaders:
            return name + " is damaged: its pixel data offset " +
                   std::to_string(layout.pixelOffset) + " lies inside its headers";
        case BitmapVerdict::kPixelsBeyondFile:
            return name + " is damaged: its pixel data offset " +
                   std::to_string(layout.pixelOffset) + " lies beyond its end";
        case BitmapVerdict::kProfileOverlapsPixels:
            return name + " is damaged: its colour profile overlaps its pixels";
        case BitmapVerdict::kRowsCut:
            return name + " is cut short: its header asks for " +
                   std::to_string(layout.keptBytes) + " bytes, the file has " +
                   std::to_string(layout.fileBytes);
        default:
            return name + " is not a bitmap file it can read";
    }
}

std::string PathFailureText(const std::string& name, const SourceExamination& examination,
                            std::int32_t result, bool sameFile) {
    if (result == MIRROWEN_SAME_FILE && sameFile) {
        return "the destination is the source file, which is left unchanged";
    }
    if (result == MIRROWEN_FAILED) {
        if (!examination.layout) {
            return name + " cannot be read: " + examination.unread;
        }
        const std::string refusal = BitmapRefusalText(name, *examination.layout);
        if (!refusal.empty()) {
            return refusal;
        }
    }
    return PathResultText(result);
}

}  // namespace mirrowen_cli
