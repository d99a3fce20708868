// SPDX-License-Identifier: MIT
#include "cli/formats/core/pixel_band.h"

#include <algorithm>

namespace mirrowen_cli {

std::size_t BgrRowStride(std::int32_t width) {
    return (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
}

PixelBand::PixelBand(std::int32_t width, bool alpha, std::size_t capacity)
    : width_(width),
      alpha_(alpha),
      capacity_(std::max<std::size_t>(capacity, 1)),
      stride_(BgrRowStride(width)),
      bgr_(new std::uint8_t[std::max<std::size_t>(stride_ * capacity_, 1)]()),
      alphaRows_(alpha ? new std::uint8_t[std::max<std::size_t>(
                             static_cast<std::size_t>(width) * capacity_, 1)]()
                       : nullptr) {}

std::size_t PixelBand::RowsFor(std::int32_t width) {
    return std::max<std::size_t>(1, kBandBytes / std::max<std::size_t>(BgrRowStride(width), 1));
}

void BandRowToRgb(const PixelBand& band, std::size_t row, int channels, std::uint8_t* rgb) {
    const std::uint8_t* from = band.bgr(row);
    const std::size_t width = static_cast<std::size_t>(band.width());
    for (std::size_t x = 0; x < width; ++x) {
        rgb[channels * x] = from[3 * x + 2];
        rgb[channels * x + 1] = from[3 * x + 1];
        rgb[channels * x + 2] = from[3 * x];
    }
    if (channels == 4) {
        const std::uint8_t* alpha = band.alphaRow(row);
        for (std::size_t x = 0; x < width; ++x) {
            rgb[4 * x + 3] = alpha != nullptr ? alpha[x] : 255;
        }
    }
}

void BandRowFromBgra(const std::uint8_t* bgra, PixelBand* band, std::size_t row) {
    std::uint8_t* to = band->bgr(row);
    std::uint8_t* alpha = band->alphaRow(row);
    const std::size_t width = static_cast<std::size_t>(band->width());
    for (std::size_t x = 0; x < width; ++x) {
        to[3 * x] = bgra[4 * x];
        to[3 * x + 1] = bgra[4 * x + 1];
        to[3 * x + 2] = bgra[4 * x + 2];
        if (alpha != nullptr) {
            alpha[x] = bgra[4 * x + 3];
        }
    }
}

void BandRowToBgra(const PixelBand& band, std::size_t row, std::uint8_t* bgra) {
    const std::uint8_t* from = band.bgr(row);
    const std::uint8_t* alpha = band.alphaRow(row);
    const std::size_t width = static_cast<std::size_t>(band.width());
    for (std::size_t x = 0; x < width; ++x) {
        bgra[4 * x] = from[3 * x];
        bgra[4 * x + 1] = from[3 * x + 1];
        bgra[4 * x + 2] = from[3 * x + 2];
        bgra[4 * x + 3] = alpha != nullptr ? alpha[x] : 255;
    }
}

}  // namespace mirrowen_cli
