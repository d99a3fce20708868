// SPDX-License-Identifier: MIT
// The RLE codes read here are those of the Windows bitmap format: a count
// byte above 0 and a value repeat the value (RLE4: its two 4-bit indices
// by turns) that many times; a 0 byte and then 0 ends a line, 1 ends the
// bitmap, 2 moves right and up by the next two bytes, and 3 to 255 start an
// absolute run of that many indices, padded to a 16-bit boundary.
#include "cli/formats/bitmap/bitmap_pixels.h"

#include <algorithm>
#include <cstring>

namespace mirrowen_cli {

namespace {

constexpr std::uint8_t kEscape = 0;
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kMove = 2;

// `value` of `bits` bits (1 to 8) widened to 8 by repeating its bits from
// the top: 5 bits v give v << 3 | v >> 2.
std::uint8_t Widened(std::uint32_t value, int bits) {
    std::uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += bits) {
        out |= (value << (8 - bits)) >> filled;
    }
    return static_cast<std::uint8_t>(out & 0xFFu);
}

std::uint32_t Field(std::uint32_t pixel, const BitField& field) {
    return (pixel & field.mask) >> field.shift;
}

std::uint32_t Narrowed(std::uint8_t value, const BitField& field) {
    return (std::uint32_t{value} >> (8 - field.bits)) << field.shift;
}

}  // namespace

BitmapRows::BitmapRows(const BitmapForm& form, const Bytes& palette) : form_(form) {
    const std::size_t entries = std::min<std::size_t>(palette.size() / 4, 256);
    for (std::size_t i = 0; i < entries; ++i) {
        std::memcpy(&colours_[3 * i], &palette[4 * i], 3);
    }
    const BitField* fields[4] = {&form.blue, &form.green, &form.red, &form.alpha};
    for (int c = 0; c < 4; ++c) {
        for (std::uint32_t v = 0; fields[c]->bits > 0 && v < (1u << fields[c]->bits); ++v) {
            widened_[c][v] = Widened(v, fields[c]->bits);
        }
    }
}

std::uint32_t BitmapRows::PixelAt(const std::uint8_t* fileRow, std::size_t x) const {
    if (form_.bitsPerPixel == 16) {
        return std::uint32_t{fileRow[2 * x]} | std::uint32_t{fileRow[2 * x + 1]} << 8;
    }
    const std::uint8_t* p = fileRow + 4 * x;
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint32_t BitmapRows::IndexAt(const std::uint8_t* fileRow, std::size_t x) const {
    if (form_.pixels != BitmapPixels::kIndexed || form_.bitsPerPixel == 8) {
        return fileRow[x];
    }
    // The first pixel in a byte's top bits.
    const std::uint32_t bits = form_.bitsPerPixel;
    const std::size_t perByte = 8 / bits;
    const std::uint32_t shift = static_cast<std::uint32_t>(8 - bits * (x % perByte + 1));
    return (fileRow[x / perByte] >> shift) & ((1u << bits) - 1);
}

void BitmapRows::Unpack(const std::uint8_t* fileRow, PixelBand* band, std::size_t row) const {
    std::uint8_t* bgr = band->bgr(row);
    const std::size_t width = static_cast<std::size_t>(band->width());
    switch (form_.pixels) {
        case BitmapPixels::kBgr:
            std::memcpy(bgr, fileRow, 3 * width);
            return;
        case BitmapPixels::kMasked:
        {
            std::uint8_t* alpha = band->alphaRow(row);
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t pixel = PixelAt(fileRow, x);
                bgr[3 * x] = widened_[0][Field(pixel, form_.blue)];
                bgr[3 * x + 1] = widened_[1][Field(pixel, form_.green)];
                bgr[3 * x + 2] = widened_[2][Field(pixel, form_.red)];
                if (alpha != nullptr) {
                    alpha[x] = widened_[3][Field(pixel, form_.alpha)];
                }
            }
            return;
        }
        default:
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t index = IndexAt(fileRow, x);
                const bool known = index < form_.paletteEntries;
                for (int c = 0; c < 3; ++c) {
                    bgr[3 * x + c] = known ? colours_[3 * index + c] : 0;
                }
            }
            return;
    }
}

void BitmapRows::Repack(const PixelBand& band, std::size_t row, std::uint8_t* fileRow) const {
    const std::uint8_t* bgr = band.bgr(row);
    const std::size_t width = static_cast<std::size_t>(band.width());
    const std::uint32_t keep = ~(form_.blue.mask | form_.green.mask | form_.red.mask);
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t pixel = (PixelAt(fileRow, x) & keep) |
                                    Narrowed(bgr[3 * x], form_.blue) |
                                    Narrowed(bgr[3 * x + 1], form_.green) |
                                    Narrowed(bgr[3 * x + 2], form_.red);
        const std::size_t bytes = form_.bitsPerPixel / 8;
        for (std::size_t i = 0; i < bytes; ++i) {
            fileRow[bytes * x + i] = static_cast<std::uint8_t>(pixel >> (8 * i));
        }
    }
}

bool ByteReader::Fill() {
    if (budget_ == 0) {
        return false;
    }
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer_, budget_));
    const std::int64_t got = source_.Read(buffer_, want);
    if (got <= 0) {
        failed_ = got < 0;
        return false;
    }
    if (tee_ != nullptr && !tee_->Write(buffer_, static_cast<std::size_t>(got))) {
        failed_ = true;
        return false;
    }
    budget_ -= static_cast<std::uint64_t>(got);
    at_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
}

bool ByteReader::Next(std::uint8_t* byte) {
    if (at_ == end_ && !Fill()) {
        return false;
    }
    *byte = buffer_[at_++];
    return true;
}

bool ByteReader::Drain() {
    at_ = end_;
    while (Fill()) {
        at_ = end_;
    }
    return !failed_ && budget_ == 0;
}

RleDecoder::RleDecoder(const BitmapForm& form)
    : four_(form.pixels == BitmapPixels::kRle4),
      width_(static_cast<std::size_t>(form.layout.width)),
      rows_(form.rows) {}

bool RleDecoder::NextRow(ByteReader& in, std::uint8_t* indices, std::string* refusal) {
    std::fill(indices, indices + width_, 0);
    const std::uint64_t row = row_++;
    if (ended_) {
        return true;
    }
    if (skipRows_ > 0) {
        --skipRows_;
        return true;
    }
    std::size_t x = startX_;
    startX_ = 0;
    // An absolute run or a move that would place pixels outside the image:
    // data that does not fit is damaged, as other readers find it too.
    auto pastRow = [row, refusal](const char* what) {
        *refusal = std::string("is damaged: its RLE pixel data has ") + what +
                   " past the end of row " + std::to_string(row + 1) +
                   " (counted from the bottom)";
        return false;
    };
    auto put = [&](std::uint8_t index) {
        if (x < width_) {
            indices[x] = index;
        }
        ++x;
    };
    auto cut = [&in, refusal] {
        *refusal = in.failed() ? std::string("cannot be read whole")
                               : std::string("is damaged: its RLE pixel data ends before its "
                                             "last row");
        return false;
    };
    for (;;) {
        std::uint8_t count = 0;
        std::uint8_t value = 0;
        if (!in.Next(&count) || !in.Next(&value)) {
            return cut();
        }
        if (count != kEscape) {
            for (unsigned i = 0; i < count; ++i) {
                put(four_ ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 15u)
                          : value);
            }
            continue;
        }
        if (value == kEndOfLine) {
            return true;
        }
        if (value == kEndOfBitmap) {
            ended_ = true;
            return true;
        }
        if (value == kMove) {
            std::uint8_t right = 0;
            std::uint8_t up = 0;
            if (!in.Next(&right) || !in.Next(&up)) {
                return cut();
            }
            if (x + right > width_) {
                return pastRow("a move");
            }
            x += right;
            if (up > 0) {
                if (row + up >= rows_) {
                    *refusal = "is damaged: its RLE pixel data has a move past its last row";
                    return false;
                }
                skipRows_ = up - 1u;
                startX_ = x;
                return true;
            }
            continue;
        }
        // An absolute run of `value` indices, padded to a 16-bit boundary;
        // one that ends exactly at the row's end fits.
        if (x + value > width_) {
            return pastRow("an absolute run");
        }
        const unsigned bytes = four_ ? (value + 1u) / 2 : value;
        std::uint8_t byte = 0;
        for (unsigned i = 0; i < bytes; ++i) {
            if (!in.Next(&byte)) {
                return cut();
            }
            if (four_) {
                put(static_cast<std::uint8_t>(byte >> 4));
                if (2 * i + 1 < value) {
                    put(static_cast<std::uint8_t>(byte & 15u));
                }
            } else {
                put(byte);
            }
        }
        if (bytes % 2 != 0 && !in.Next(&byte)) {
            return cut();
        }
    }
}

}  // namespace mirrowen_cli
