// SPDX-License-Identifier: MIT
// 24-bit bitmaps as images: read in every layout the library's file
// converter takes (bottom-up blue-green-red rows, an embedded profile kept),
// written with a standard 54-byte header, which carries no profile. Bitmaps
// have no alpha channel.
#include <cstdint>

#include "cli/formats/bitmap_file.h"
#include "cli/formats/codecs.h"

namespace mirrowen_cli {

namespace {

// Converts between bitmap files and images whose samples are red-green-blue, top row first and
// without padding. Both directions go through a Bitmap, whose rows are bottom-up, blue-green-red
// and padded to BitmapRowStride, so both flip the row order and swap the outer bytes of each
// pixel. Reading lets DecodeBitmapFile refuse the file first; writing refuses alpha and a turned
// image before it builds any rows, then has EncodeBitmapFile add the header. kBitmapCodec offers
// the two functions to callers.
bool ReadBitmap(const Bytes& file, Image* image, std::string* refusal) {
    Bitmap bitmap;
    if (!DecodeBitmapFile(file, &bitmap, refusal)) {
        return false;
    }
    image->width = bitmap.width;
    image->height = bitmap.height;
    image->iccProfile = bitmap.profile;
    image->samples.resize(static_cast<std::size_t>(bitmap.width) * 3 *
                          static_cast<std::size_t>(bitmap.height));
    const std::size_t stride = static_cast<std::size_t>(BitmapRowStride(bitmap.width));
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        // With 10 rows, image row 0 comes from stored row 9. A row of 5 pixels takes 16 bytes here
        // but 15 in samples, so the two pointers need different steps.
        const std::uint8_t* row =
            bitmap.pixels.data() + static_cast<std::size_t>(bitmap.height - 1 - y) * stride;
        std::uint8_t* to = image->samples.data() + static_cast<std::size_t>(y) * bitmap.width * 3;
        for (std::int32_t x = 0; x < bitmap.width; ++x) {
            to[3 * x] = row[3 * x + 2];
            to[3 * x + 1] = row[3 * x + 1];
            to[3 * x + 2] = row[3 * x];
        }
    }
    // Unless both values are positive, image->resolution stays as the caller passed it.
    if (bitmap.xPixelsPerMetre > 0 && bitmap.yPixelsPerMetre > 0) {
        image->resolution = {Resolution::Unit::kPerMetre,
                             static_cast<double>(bitmap.xPixelsPerMetre),
                             static_cast<double>(bitmap.yPixelsPerMetre)};
    }
    return true;
}

bool WriteBitmap(const Image& image, Bytes* file, std::vector<std::string>* notes,
                 std::string* refusal) {
    if (image.alpha) {
        *refusal = "a 24-bit bitmap has no alpha channel to keep the input's in; write PNG or "
                   "TIFF instead";
        return false;
    }
    if (image.orientation != 1) {
        *refusal = "the input is stored turned or mirrored (orientation " +
                   std::to_string(image.orientation) + "), which only TIFF can keep";
        return false;
    }
    // A lost profile is reported but does not stop the write, unlike alpha and orientation.
    if (!image.iccProfile.empty()) {
        notes->push_back("the ICC profile is not kept: the bitmaps written carry none");
    }
    Bitmap bitmap;
    bitmap.width = image.width;
    bitmap.height = image.height;
    const std::size_t stride = static_cast<std::size_t>(BitmapRowStride(image.width));
    // The zero fill also sets the padding, which the loop below does not touch: it writes 3 x
    // width bytes of each stride.
    bitmap.pixels.assign(stride * static_cast<std::size_t>(image.height), 0);
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row =
            image.samples.data() + static_cast<std::size_t>(y) * image.width * 3;
        std::uint8_t* to =
            bitmap.pixels.data() + static_cast<std::size_t>(image.height - 1 - y) * stride;
        for (std::int32_t x = 0; x < image.width; ++x) {
            to[3 * x] = row[3 * x + 2];
            to[3 * x + 1] = row[3 * x + 1];
            to[3 * x + 2] = row[3 * x];
        }
    }
    // The header stores pixels per metre, so the unit is converted first.
    const Resolution perMetre = ResolutionIn(image.resolution, Resolution::Unit::kPerMetre);
    bitmap.xPixelsPerMetre = static_cast<std::int32_t>(WholeResolution(perMetre.x, INT32_MAX));
    bitmap.yPixelsPerMetre = static_cast<std::int32_t>(WholeResolution(perMetre.y, INT32_MAX));
    *file = EncodeBitmapFile(bitmap);
    return true;
}

}  // namespace

const ImageCodec kBitmapCodec = {ImageFormat::kBitmap, ReadBitmap, WriteBitmap};

}  // namespace mirrowen_cli
