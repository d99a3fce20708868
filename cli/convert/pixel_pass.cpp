// SPDX-License-Identifier: MIT
// The library converts 24-bit bitmap rows: blue, green, red, each row padded
// to a multiple of 4 bytes. A bitmap file's rows are converted where they
// lie. An image's rows are copied into such rows a band at a time,
// converted, and copied back, so that the extra memory stays small whatever
// the image's size.
#include "cli/convert/pixel_pass.h"

#include <algorithm>
#include <vector>

#include "cli/formats/bitmap_file.h"

namespace mirrowen_cli {

namespace {

// About this many bytes of bitmap rows are converted in one call.
constexpr std::size_t kBandBytes = std::size_t{4} << 20;

}  // namespace

bool ConvertBitmapFileRows(Bytes* file, const mirrowen::BitmapLayout& layout, RgbTriple* factors,
                           std::int32_t cct) {
    if (layout.verdict != mirrowen::BitmapVerdict::kConverted || file->size() < layout.keptBytes) {
        return false;
    }
    file->resize(static_cast<std::size_t>(layout.keptBytes));
    // The rows lie within the kept bytes; the pass reads and writes only
    // their pixels, so the padding stays as it is.
    const BmpBuffer rows = {layout.width, layout.height, 24, file->data() + layout.pixelOffset};
    return BmpBufferConvert(&rows, factors, cct) == 0;
}

bool ConvertImagePixels(Image* image, RgbTriple* factors, std::int32_t cct, std::string* refusal) {
    const std::size_t width = static_cast<std::size_t>(image->width);
    const std::size_t height = static_cast<std::size_t>(image->height);
    const std::size_t channels = image->alpha ? 4 : 3;
    const std::size_t stride = static_cast<std::size_t>(BitmapRowStride(image->width));
    const std::size_t bandRows =
        std::max<std::size_t>(1, kBandBytes / std::max<std::size_t>(stride, 1));
    std::vector<std::uint8_t> band(stride * std::min(bandRows, height));
    for (std::size_t first = 0; first < height; first += bandRows) {
        const std::size_t rows = std::min(bandRows, height - first);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::uint8_t* from = image->samples.data() + (first + r) * width * channels;
            std::uint8_t* to = band.data() + r * stride;
            for (std::size_t x = 0; x < width; ++x) {
                to[3 * x] = from[channels * x + 2];
                to[3 * x + 1] = from[channels * x + 1];
                to[3 * x + 2] = from[channels * x];
            }
        }
        BmpBuffer buffer = {image->width, static_cast<std::int32_t>(rows), 24, band.data()};
        if (BmpBufferConvert(&buffer, factors, cct) != 0) {
            *refusal = "the library's converter refused its " + std::to_string(image->width) +
                       "-pixel rows (result -1)";
            return false;
        }
        for (std::size_t r = 0; r < rows; ++r) {
            const std::uint8_t* from = band.data() + r * stride;
            std::uint8_t* to = image->samples.data() + (first + r) * width * channels;
            for (std::size_t x = 0; x < width; ++x) {
                to[channels * x] = from[3 * x + 2];
                to[channels * x + 1] = from[3 * x + 1];
                to[channels * x + 2] = from[3 * x];
            }
        }
    }
    return true;
}

}  // namespace mirrowen_cli
