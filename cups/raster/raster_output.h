// SPDX-License-Identifier: MIT
// Writing a raster stream in one of the forms libcups writes: headers as
// libcups writes them (raster_header.h), lines in pieces of any size, so
// that memory never follows the page. Compressed lines are written as
// raster_input.h reads them, each group of equal lines once with its
// repeat count, each run of two or more equal units as a repeat packet and
// the units between runs as they are.
#ifndef MIRROWEN_CUPS_RASTER_RASTER_OUTPUT_H
#define MIRROWEN_CUPS_RASTER_RASTER_OUTPUT_H

#include <cups/raster.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "raster_form.h"
#include "raster_header.h"

namespace mirrowen_filter {

// Encodes `count` units of `unit` bytes as packets into `out`, which has
// room for MaxPacketBytes(count, unit). With `reverse` (three-byte units
// alone) each unit's first and third bytes are swapped on the way. Returns
// the bytes written.
std::size_t EncodePackets(const std::uint8_t* units, std::size_t count, std::size_t unit,
                          std::uint8_t* out, bool reverse = false);

// The most bytes EncodePackets writes for `count` units: a packet of one
// unit for each.
constexpr std::size_t MaxPacketBytes(std::size_t count, std::size_t unit) {
    return count * (unit + 1);
}

// The most lines one group may have: a repeat byte counts 256.
constexpr std::uint32_t kMaxGroupLines = 256;

class RasterOutput {
public:
    RasterOutput(ByteSink& sink, RasterForm form);
    RasterOutput(const RasterOutput&) = delete;
    RasterOutput& operator=(const RasterOutput&) = delete;

    RasterForm form() const { return form_; }

    // The next page's header, as libcups writes it, before its lines. False
    // with `*problem` (SerializeHeader's) when the header cannot be written,
    // and when writing fails (`*problem` empty).
    bool WriteHeader(const cups_page_header2_t& header, const PageLayout& layout,
                     std::string* problem);

    // Begins a group of `count` equal lines (1 to kMaxGroupLines; 1 when
    // the form is uncompressed), whose line WriteLine then gives.
    bool BeginLines(std::uint32_t count);

    // The next `size` bytes of the group's line, a whole number of units,
    // 16-bit samples in the machine's order.
    bool WriteLine(const std::uint8_t* bytes, std::size_t size);

    // Whether the page's three-byte units (its RGB pixels) are given with
    // their first and third bytes swapped: blue, green, red. Set after
    // WriteHeader.
    void ReverseUnits(bool reverse) { reverse_ = reverse && unit_ == 3; }

    // Hands everything written so far to the sink.
    bool Flush();

private:
    bool Put(const std::uint8_t* bytes, std::size_t size);
    bool Encode(const std::uint8_t* bytes, std::size_t size);

    ByteSink& sink_;
    RasterForm form_;
    bool compressed_;
    bool first_ = true;
    bool failed_ = false;
    std::size_t unit_ = 1;
    bool swapSamples_ = false;
    bool reverse_ = false;
    std::vector<std::uint8_t> swapped_;  // a part of a line in the stream's order
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    std::vector<std::uint8_t> header_;
};

}  // namespace mirrowen_filter

#endif
