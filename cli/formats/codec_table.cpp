// SPDX-License-Identifier: MIT
#include "cli/formats/codec_table.h"

#include "cli/formats/bitmap/bitmap_codec.h"
#include "cli/formats/codecs.h"

namespace mirrowen_cli {

// Maps an image format to its codec, with the PNG, JPEG and TIFF cases compiled in only when their
// build switch is set, so that AvailableFormats can find the formats present by asking FindCodec.
const ImageCodec* FindCodec(ImageFormat format) {
    switch (format) {
        case ImageFormat::kBitmap: return &kBitmapCodec;
#if MIRROWEN_WITH_PNG
        case ImageFormat::kPng: return &kPngCodec;
#endif
#if MIRROWEN_WITH_JPEG
        case ImageFormat::kJpeg: return &kJpegCodec;
#endif
#if MIRROWEN_WITH_TIFF
        case ImageFormat::kTiff: return &kTiffCodec;
#endif
        default: return nullptr;
    }
}

std::string AvailableFormats() {
    std::string names;
    for (ImageFormat format :
         {ImageFormat::kBitmap, ImageFormat::kPng, ImageFormat::kJpeg, ImageFormat::kTiff}) {
        // A format compiled out gives null and is skipped; the others keep the order of this list.
        if (FindCodec(format) != nullptr) {
            names += (names.empty() ? "" : ", ") + std::string(FormatName(format));
        }
    }
    return names;
}

}  // namespace mirrowen_cli
