// SPDX-License-Identifier: MIT
// One decoder and one encoder per image format, behind one interface, and
// the table of the codecs this build has. Both work a band of rows at a
// time (pixel_band.h), so that memory does not grow with the image.
#ifndef MIRROWEN_CLI_FORMATS_CORE_CODEC_H
#define MIRROWEN_CLI_FORMATS_CORE_CODEC_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/common/byte_sink.h"
#include "cli/formats/core/byte_source.h"
#include "cli/formats/core/image_format.h"
#include "cli/formats/core/image_info.h"
#include "cli/formats/core/pixel_band.h"

namespace mirrowen_cli {

// Pixels that are converted at most unless --max-pixels says otherwise:
// 2^30, about 32768 x 32768, far more than a 1200 dpi A3 photograph.
constexpr std::uint64_t kDefaultMaxPixels = std::uint64_t{1} << 30;

// Kinds of metadata, as bits: what a file may store after its pixels, and
// what an encoder must have before it writes them.
enum MetadataKind : unsigned {
    kExifMetadata = 1,     // Exif data, with the orientation
    kProfileMetadata = 2,  // an ICC profile
};

struct DecodeOptions {
    std::uint64_t maxPixels = kDefaultMaxPixels;
    // Read metadata stored after the pixels before them, by seeking (the
    // source is then seekable): the encoder needs it first.
    bool metadataFirst = false;
};

// All of these return false with a one-line `*refusal` that says what
// stands in the way; a decoder's reason follows the input's name ("has 16
// bits per channel; ..."), an encoder's stands alone.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Reads what comes before the pixels into `*info`.
    virtual bool Start(ImageInfo* info, std::string* refusal) = 0;
    // Reads the next rows, as many as the band holds or as are left, in
    // the file's order (info.bottomUp), and sets band->rows().
    virtual bool ReadRows(PixelBand* band, std::string* refusal) = 0;
    // Reads what follows the pixels; metadata found there goes into `*info`.
    virtual bool Finish(ImageInfo* info, std::string* refusal) = 0;
};

class ImageEncoder {
public:
    virtual ~ImageEncoder() = default;
    // Writes what comes before the pixels; `*notes` gets what is not kept.
    virtual bool Start(const ImageInfo& info, std::vector<std::string>* notes,
                       std::string* refusal) = 0;
    // Writes the band's rows, in the format's order (ImageCodec::bottomUp).
    virtual bool WriteRows(const PixelBand& band, std::string* refusal) = 0;
    // Writes what follows the pixels, with metadata that the decoder found
    // after them; `*warnings` gets what is lost that a reader should know.
    virtual bool Finish(const ImageInfo& info, std::vector<std::string>* warnings,
                        std::string* refusal) = 0;
};

struct ImageCodec {
    ImageFormat format;
    std::unique_ptr<ImageDecoder> (*decoder)(ByteSource& source, const DecodeOptions& options);
    std::unique_ptr<ImageEncoder> (*encoder)(ByteSink& sink);
    // Rows are written bottom row first.
    bool bottomUp;
    // The decoder seeks in its input, wherever the pixels are.
    bool decoderSeeks;
    // MetadataKind bits: what the format may store after its pixels, and
    // what its encoder must have before it writes them.
    unsigned metadataAfterPixels;
    unsigned metadataBeforePixels;
    // Why the encoder cannot write an image of this kind (alpha for a
    // format without it, no pixels, ...), "" when it can: known from the
    // decoder's start, before any rows are read. Its Start refuses the
    // same.
    std::string (*refusal)(const ImageInfo& info);
};

}  // namespace mirrowen_cli

#endif
