// SPDX-License-Identifier: MIT
// Raster streams for the filter's tests, made and read with libcups in
// memory or in files, and what converting them must give.
#ifndef MIRROWEN_TESTS_PRINT_TEST_RASTER_H
#define MIRROWEN_TESTS_PRINT_TEST_RASTER_H

#include <cups/raster.h>

#include <cstdint>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "mirrowen.h"

namespace mirrowen_test {

using Bytes = std::vector<std::uint8_t>;

struct RasterPage {
    cups_page_header2_t header;
    Bytes pixels;  // cupsBytesPerLine * PageLines(header) bytes
};

// The lines of a page: cupsHeight, times cupsNumColors in planar order.
std::size_t PageLines(const cups_page_header2_t& header);

// libcups over bytes in memory: reading from a source, appending to a
// sink, or counting what is written and dropping it.
struct MemorySource {
    const Bytes* bytes;
    std::size_t position = 0;
};
cups_raster_t* OpenMemoryReader(MemorySource* source);  // null: no raster stream
cups_raster_t* OpenMemoryWriter(Bytes* sink, cups_mode_t mode);
cups_raster_t* OpenDiscardingWriter(std::size_t* written, cups_mode_t mode);

// The filter's byte streams over memory: a source handing out at most
// `chunk` bytes a read (as a pipe may), a sink appending, a sink counting.
class BytesSource : public mirrowen_filter::ByteSource {
public:
    explicit BytesSource(const Bytes& bytes, std::size_t chunk = SIZE_MAX)
        : bytes_(bytes), chunk_(chunk) {}
    long Read(std::uint8_t* buffer, std::size_t size) override;

private:
    const Bytes& bytes_;
    std::size_t chunk_;
    std::size_t position_ = 0;
};

class BytesSink : public mirrowen_filter::ByteSink {
public:
    explicit BytesSink(Bytes* bytes) : bytes_(bytes) {}
    bool Write(const std::uint8_t* bytes, std::size_t size) override;

private:
    Bytes* bytes_;
};

class CountingSink : public mirrowen_filter::ByteSink {
public:
    bool Write(const std::uint8_t*, std::size_t size) override {
        written += size;
        return true;
    }
    std::size_t written = 0;
};

// A page of PWG type `type` (srgb_8, sgray_8, black_1, cmyk_8, rgb_16, ...)
// as cupsRasterInitPWGHeader sets it up, `width` x `height` pixels at 300
// dpi, its bytes patterned from `seed` so that every byte value occurs.
RasterPage PatternPage(const std::string& type, unsigned width, unsigned height, unsigned seed = 0);

// A page of `bits` per colour in `order`, `colors` colours in `space`, its
// bytes runs as well as noise, so that repeats and literals both occur.
RasterPage OrderedPage(cups_order_t order, cups_cspace_t space, unsigned bits, unsigned colors,
                       unsigned width, unsigned height, unsigned seed);

// The pages as a stream written by libcups in `mode` (CUPS_RASTER_WRITE_PWG,
// CUPS_RASTER_WRITE_APPLE, ...).
Bytes WriteRaster(const std::vector<RasterPage>& pages, cups_mode_t mode);

// The pages as CUPS raster version 1, which no writer in libcups makes: the
// 420-byte header of version 3 and its lines as they are, in the machine's
// byte order.
Bytes WriteVersionOneRaster(const std::vector<RasterPage>& pages);

// The pages libcups reads from `stream`; false when it is no raster stream
// or a page is cut short.
bool ReadRaster(const Bytes& stream, std::vector<RasterPage>* pages);

// The pages of the raster file at `path`.
bool ReadRasterFile(const std::string& path, std::vector<RasterPage>* pages);

// True for the pages the filter converts: 8 bits per colour, 24 bits per
// pixel, chunky, an RGB colour space.
bool IsRgb8Page(const cups_page_header2_t& header);

// `page` as BmpBufferConvert converts its pixels at `cct` with `factors`:
// the whole page handed over at once, as blue-green-red rows padded to
// four bytes. Returns false when BmpBufferConvert fails.
bool ConvertedPage(const RasterPage& page, std::int32_t cct, RgbTriple factors,
                   RasterPage* converted);

// Every byte of the two headers equal.
bool SameHeader(const cups_page_header2_t& a, const cups_page_header2_t& b);

}  // namespace mirrowen_test

#endif
