// SPDX-License-Identifier: MIT
#include "cli/convert/row_store.h"

#include <algorithm>
#include <cstring>

namespace mirrowen_cli {

// Keeps an image's rows in a scratch file used as a stack: Append adds bands at the end, and
// TakeBackward removes the last rows, handing them out in reverse. Open must succeed first. A
// stored row is its colour bytes, then any alpha bytes, so row n starts at n * rowBytes_.
RowStore::RowStore(std::int32_t width, bool alpha)
    : stride_(BgrRowStride(width)),
      alphaBytes_(alpha ? static_cast<std::size_t>(width) : 0),
      rowBytes_(stride_ + alphaBytes_) {}

bool RowStore::Open() { return file_.Open(); }

bool RowStore::Append(const PixelBand& band) {
    buffer_.resize(rowBytes_ * band.rows());
    for (std::size_t r = 0; r < band.rows(); ++r) {
        std::uint8_t* row = buffer_.data() + r * rowBytes_;
        std::memcpy(row, band.bgr(r), stride_);
        if (alphaBytes_ > 0) {
            std::memcpy(row + stride_, band.alphaRow(r), alphaBytes_);
        }
    }
    if (!buffer_.empty() && !file_.WriteAt(rows_ * rowBytes_, buffer_.data(), buffer_.size())) {
        return false;
    }
    // Counted only after the write succeeded, so a failed Append leaves the store's row count
    // unchanged.
    rows_ += band.rows();
    return true;
}

bool RowStore::TakeBackward(PixelBand* band) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(band->capacity(), rows_));
    // With 10 rows stored and room for 4, `first` is 6: rows 9, 8, 7, 6 come back and 6 remain.
    const std::uint64_t first = rows_ - count;
    buffer_.resize(rowBytes_ * count);
    if (!buffer_.empty() &&
        file_.ReadAt(first * rowBytes_, buffer_.data(), buffer_.size()) !=
            static_cast<std::int64_t>(buffer_.size())) {
        return false;
    }
    for (std::size_t r = 0; r < count; ++r) {
        const std::uint8_t* row = buffer_.data() + (count - 1 - r) * rowBytes_;
        std::memcpy(band->bgr(r), row, stride_);
        if (alphaBytes_ > 0) {
            std::memcpy(band->alphaRow(r), row + stride_, alphaBytes_);
        }
    }
    band->SetRows(count);
    rows_ = first;
    return true;
}

}  // namespace mirrowen_cli
