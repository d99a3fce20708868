// SPDX-License-Identifier: MIT
// Reading a raster stream of any form libcups reads, a page header at a
// time and the lines in pieces of any size the caller chooses, so that
// memory never follows what a header declares. Compressed lines come in
// groups of equal lines (a line and its repeat count), decoded as libcups
// decodes them: a repeat byte per line; per packet a control byte c, then
// one unit repeated c + 1 times (c < 128), 257 - c units as they are
// (c > 128), or the rest of the line blank (c = 128); a packet that
// reaches past the line is cut at its end.
#ifndef MIRROWEN_CUPS_RASTER_RASTER_INPUT_H
#define MIRROWEN_CUPS_RASTER_RASTER_INPUT_H

#include <cups/raster.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_stream.h"
#include "raster_form.h"
#include "raster_header.h"

namespace mirrowen_filter {

// What came where a page header was due.
enum class HeaderResult {
    kPage,       // a header, and the page's lines follow
    kEnd,        // the end of the stream, before any byte of a header
    kCutShort,   // the stream ends inside the header
    kMalformed,  // a whole header that libcups refuses, or whose lines are not whole units
    kFailed,     // reading failed
};

class RasterInput {
public:
    explicit RasterInput(ByteSource& source);
    RasterInput(const RasterInput&) = delete;
    RasterInput& operator=(const RasterInput&) = delete;

    // Reads the stream's start; false when it opens no raster form (or the
    // read failed: failed()).
    bool Open();

    // The stream's form: known after Open, and PWG raster told from CUPS
    // raster v2 by the first page header.
    RasterForm form() const { return start_.form; }
    bool bigEndian() const { return start_.bigEndian; }

    // The next page's header and layout. A page's lines must all have been
    // read before.
    HeaderResult NextPage(cups_page_header2_t* header, PageLayout* layout);

    // Begins the next group of equal lines of the page: `*count` lines (one
    // in an uncompressed stream). False when the stream ends or fails.
    bool NextLines(std::uint32_t* count);

    // The next `size` bytes of the group's line, a whole number of units
    // and at most what is left of the line, 16-bit samples in the machine's
    // order. False when the stream ends or fails first.
    bool ReadLine(std::uint8_t* bytes, std::size_t size);

    // Whether the page's three-byte units (its RGB pixels) come with their
    // first and third bytes swapped: blue, green, red. Set after NextPage.
    void ReverseUnits(bool reverse) { reverse_ = reverse && layout_.unit == 3; }

    // Reads to the end of the stream; the bytes left after what was read
    // (a part of a header that came, included).
    std::uint64_t Drain();

    // The bytes of a header that NextPage found cut short or malformed.
    std::size_t unusedHeaderBytes() const { return unusedHeaderBytes_; }

    // Reading the source failed (not: the stream ended).
    bool failed() const { return failed_; }

private:
    bool Decode(std::uint8_t* bytes, std::size_t size);
    // Take for units of a literal packet, swapped where reverse_.
    bool TakeUnits(std::uint8_t* bytes, std::size_t size);
    // Up to `size` bytes from the buffer and the source; fewer only at the
    // end of the stream or when reading fails.
    std::size_t Take(std::uint8_t* bytes, std::size_t size);
    bool Fill();
    void PutUnits(std::uint8_t* bytes, std::size_t size);

    ByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool failed_ = false;

    StreamStart start_;
    bool firstHeader_ = true;
    std::size_t unusedHeaderBytes_ = 0;
    std::vector<std::uint8_t> header_;

    // The page, and the line being read.
    PageLayout layout_;
    bool compressed_ = false;
    bool swapSamples_ = false;
    bool reverse_ = false;
    std::uint64_t linesLeft_ = 0;
    std::size_t lineLeft_ = 0;
    // The packet being read: bytes of a repeated unit, or of units as they are.
    std::size_t repeatLeft_ = 0;
    std::size_t literalLeft_ = 0;
    std::uint8_t unitBytes_[kMaxUnitBytes] = {};
};

}  // namespace mirrowen_filter

#endif
