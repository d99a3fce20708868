// SPDX-License-Identifier: MIT
// Page headers read and written by libcups itself, one at a time: the
// header's bytes, behind the stream's start, go through a libcups reader
// or writer in memory, so that every form, byte order and field is taken
// as libcups takes it. The lines are left to raster_input.h and
// raster_output.h, which stream them in pieces (libcups holds whole lines).
//
// And the layout of a page's lines, as libcups reads and writes them:
// 16-bit samples in the machine's byte order.
#ifndef MIRROWEN_CUPS_RASTER_RASTER_HEADER_H
#define MIRROWEN_CUPS_RASTER_RASTER_HEADER_H

#include <cups/raster.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "raster_form.h"

namespace mirrowen_filter {

// The header that libcups reads from `bytes` (HeaderBytes(start.form) of
// them) in a stream that opens with `start`. False when libcups refuses it.
bool ParseHeader(const StreamStart& start, const std::uint8_t* bytes, std::size_t size,
                 cups_page_header2_t* header);

// The bytes that libcups writes for `header` in `form`: with `first`, the
// stream's start before them. False, with `*problem` saying why, for a
// header that libcups cannot write in `form`: its Apple raster writer
// divides by the vertical resolution, so a header read with none (which
// libcups reads) is refused here rather than end the filter; and for one
// that libcups writes but does not read back with the same lines (a colour
// space Apple raster has no code for, 1-bit pages there), which the next
// program could not read.
bool SerializeHeader(RasterForm form, const cups_page_header2_t& header, bool first,
                     std::vector<std::uint8_t>* bytes, std::string* problem);

// A header's colour order and colour space as numbers: a header from
// outside may hold any value there, which the enumerations do not name.
unsigned ColorOrderOf(const cups_page_header2_t& header);
unsigned ColorSpaceOf(const cups_page_header2_t& header);

// The largest unit of compressed lines: 240 bits per pixel, the most
// libcups takes, are 30 bytes.
constexpr std::size_t kMaxUnitBytes = 32;

// A page's lines: cupsHeight lines of cupsBytesPerLine bytes, one such
// block for each colour in planar order. Compressed lines are made of
// units: a pixel in chunky order, a sample in banded and planar order.
struct PageLayout {
    std::size_t lineBytes = 0;
    std::uint64_t lines = 0;
    std::size_t unit = 1;     // bytes of one unit of the compressed lines
    std::uint8_t white = 0;   // the byte that the code "rest of the line blank" fills with
    bool sixteenBit = false;  // samples of two bytes, whose order follows the stream's
};

// Whether this machine keeps numbers big-endian.
constexpr bool kMachineIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Swaps the two bytes of each 16-bit sample: the first `size` / 2 pairs.
// The lines of 16-bit pages are read and written in the machine's order,
// as libcups reads and writes them, whatever the stream's order.
void SwapSampleBytes(std::uint8_t* bytes, std::size_t size);

// The layout of the page that `header` describes; false when its lines are
// empty or not whole units, or its units are larger than kMaxUnitBytes.
bool LayoutOf(const cups_page_header2_t& header, PageLayout* layout);

}  // namespace mirrowen_filter

#endif
