// SPDX-License-Identifier: MIT
// A band of an image's rows as they pass from a decoder through the
// library's converter to an encoder: blue, green and red in the rows of a
// 24-bit bitmap (each padded to a multiple of 4 bytes), which the library
// converts in place, and the alpha samples, when there are, in rows of
// their own that nothing changes.
#ifndef MIRROWEN_CLI_FORMATS_CORE_PIXEL_BAND_H
#define MIRROWEN_CLI_FORMATS_CORE_PIXEL_BAND_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace mirrowen_cli {

// Bytes of a band's colour rows aimed at: large enough to keep the calls
// per row few, small enough to stay in the processor's caches.
constexpr std::size_t kBandBytes = std::size_t{256} << 10;

// 3 x width rounded up to a multiple of 4: a 24-bit bitmap row.
std::size_t BgrRowStride(std::int32_t width);

class PixelBand {
public:
    // Room for up to `capacity` rows (at least one) of `width` pixels;
    // throws std::bad_alloc when there is no memory for them.
    PixelBand(std::int32_t width, bool alpha, std::size_t capacity);
    // The capacity that gives about kBandBytes of colour rows.
    static std::size_t RowsFor(std::int32_t width);

    std::int32_t width() const { return width_; }
    bool alpha() const { return alpha_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t stride() const { return stride_; }
    // Rows in use, from the first.
    std::size_t rows() const { return rows_; }
    void SetRows(std::size_t rows) { rows_ = rows; }

    std::uint8_t* bgr(std::size_t row) { return bgr_.get() + row * stride_; }
    const std::uint8_t* bgr(std::size_t row) const { return bgr_.get() + row * stride_; }
    // Null without alpha.
    std::uint8_t* alphaRow(std::size_t row) {
        return alpha_ ? alphaRows_.get() + row * static_cast<std::size_t>(width_) : nullptr;
    }
    const std::uint8_t* alphaRow(std::size_t row) const {
        return alpha_ ? alphaRows_.get() + row * static_cast<std::size_t>(width_) : nullptr;
    }

private:
    std::int32_t width_;
    bool alpha_;
    std::size_t capacity_;
    std::size_t stride_;
    std::size_t rows_ = 0;
    std::unique_ptr<std::uint8_t[]> bgr_;
    std::unique_ptr<std::uint8_t[]> alphaRows_;
};

// What converts a band's blue, green and red in place: the library's
// converter, which the command hands to the bitmap rewriter.
class PixelPass {
public:
    virtual ~PixelPass() = default;
    // False with `*refusal` when the converter refuses.
    virtual bool Convert(PixelBand* band, std::string* refusal) = 0;
};

// A band's row `row` as interleaved samples: `channels` (3 or 4) per pixel,
// in red-green-blue(-alpha) order (alpha 255 for a band without it).
void BandRowToRgb(const PixelBand& band, std::size_t row, int channels, std::uint8_t* rgb);
// Blue-green-red-alpha samples (4 per pixel) into the band's row `row`
// (alpha dropped for a band without it), and out of it.
void BandRowFromBgra(const std::uint8_t* bgra, PixelBand* band, std::size_t row);
void BandRowToBgra(const PixelBand& band, std::size_t row, std::uint8_t* bgra);

}  // namespace mirrowen_cli

#endif
