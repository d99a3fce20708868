// SPDX-License-Identifier: MIT
// The pixels of the bitmap forms (bitmap_form.h) and a band's blue, green,
// red and alpha rows: palette indices looked up, 16- and 32-bit channels
// widened to 8 bits by bit replication (a 5-bit v becomes v << 3 | v >> 2)
// and narrowed back by truncation (the top bits of the 8), which gives
// back every value that was widened. RLE8 and RLE4 data decoded into rows
// of palette indices.
#ifndef MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_PIXELS_H
#define MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_PIXELS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/common/byte_sink.h"
#include "cli/common/bytes.h"
#include "cli/formats/bitmap/bitmap_form.h"
#include "cli/formats/core/byte_source.h"
#include "cli/formats/core/pixel_band.h"

namespace mirrowen_cli {

// A form's rows and a band's, both ways.
class BitmapRows {
public:
    // `palette`: the palette's entries as the file has them (4 bytes each),
    // for the indexed and RLE forms.
    BitmapRows(const BitmapForm& form, const Bytes& palette);

    // A file row (form.layout.rowBytes bytes; for RLE a row of indices, one
    // byte each) into the band's row `row`. Indices past the palette give
    // black.
    void Unpack(const std::uint8_t* fileRow, PixelBand* band, std::size_t row) const;
    // The band's blue, green and red narrowed back into the channel bits of
    // a 16- or 32-bit file row, whose other bits (alpha, unused) stay.
    void Repack(const PixelBand& band, std::size_t row, std::uint8_t* fileRow) const;

private:
    std::uint32_t PixelAt(const std::uint8_t* fileRow, std::size_t x) const;
    std::uint32_t IndexAt(const std::uint8_t* fileRow, std::size_t x) const;

    const BitmapForm& form_;
    // kIndexed and RLE: blue, green, red of each of 256 indices.
    std::array<std::uint8_t, 3 * 256> colours_ = {};
    // kMasked: each field's values widened to 8 bits (blue, green, red, alpha).
    std::array<std::array<std::uint8_t, 256>, 4> widened_ = {};
};

// Bytes of a source read one at a time through a buffer, at most `budget`
// of them; each byte read is also written to `tee` when there is one.
class ByteReader {
public:
    ByteReader(ByteSource& source, std::uint64_t budget, ByteSink* tee)
        : source_(source), budget_(budget), tee_(tee) {}
    // False when the budget or the source is used up, or reading or the tee
    // failed (failed() tells which).
    bool Next(std::uint8_t* byte);
    bool failed() const { return failed_; }
    // Reads (and tees) what is left of the budget.
    bool Drain();

private:
    bool Fill();

    ByteSource& source_;
    std::uint64_t budget_;
    ByteSink* tee_;
    std::uint8_t buffer_[65536];
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    bool failed_ = false;
};

// RLE8 or RLE4 pixel data decoded row by row, bottom row first: runs,
// absolute runs, end of line, end of bitmap and moves. Pixels that the data
// leaves out (after an end of line, an end of bitmap or a move) get index
// 0, as a bitmap drawn on cleared memory does; runs of one index past a
// row's end are cut off there. An absolute run past a row's end (its
// indices would be lost), a move past a row's end or past the last row is
// damaged data.
class RleDecoder {
public:
    RleDecoder(const BitmapForm& form);
    // The next row's indices, `width` bytes; false with `*refusal` when the
    // data is damaged, ends before the rows do or cannot be read.
    bool NextRow(ByteReader& in, std::uint8_t* indices, std::string* refusal);

private:
    bool four_;
    std::size_t width_;
    std::uint64_t rows_;
    std::uint64_t row_ = 0;        // the row NextRow gives next, from the bottom
    std::size_t startX_ = 0;       // where the next row starts (after a move)
    std::uint64_t skipRows_ = 0;   // rows a move passes over whole
    bool ended_ = false;           // end of bitmap seen
};

}  // namespace mirrowen_cli

#endif
