// SPDX-License-Identifier: MIT
#include "test_raster.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

#include "raster_header.h"

namespace mirrowen_test {

namespace {

// Makes raster pages for the tests and carries them through libcups to and from memory. Pages from
// PatternPage or OrderedPage go through WriteRaster, whose libcups stream hands its bytes to a
// callback that appends them to a vector; ReadRaster runs the other way, with a callback that
// serves bytes from a position it advances. BytesSource and BytesSink do the same for the filter's
// own reader and writer. ConvertedPage computes the pixels that a conversion should give, and
// SameHeader compares headers.
ssize_t ReadMemory(void* context, unsigned char* buffer, size_t length) {
    auto* source = static_cast<MemorySource*>(context);
    const std::size_t left = source->bytes->size() - source->position;
    const std::size_t count = length < left ? length : left;
    // At the end of the bytes count is 0: nothing is copied, and the 0 returned tells libcups that
    // the stream has ended.
    if (count > 0) {
        std::memcpy(buffer, source->bytes->data() + source->position, count);
    }
    source->position += count;
    return static_cast<ssize_t>(count);
}

ssize_t AppendMemory(void* context, unsigned char* buffer, size_t length) {
    auto* sink = static_cast<Bytes*>(context);
    sink->insert(sink->end(), buffer, buffer + length);
    return static_cast<ssize_t>(length);
}

// Adds to the caller's counter without resetting it, so the counter has to start at a known value.
ssize_t Discard(void* context, unsigned char*, size_t length) {
    *static_cast<std::size_t*>(context) += length;
    return static_cast<ssize_t>(length);
}

// False means that a page's pixels came up short. A header that cannot be read just ends the loop,
// as the end of the stream does, so a caller that cares must also check the number of pages.
bool ReadPages(cups_raster_t* raster, std::vector<RasterPage>* pages) {
    pages->clear();
    RasterPage page;
    while (cupsRasterReadHeader2(raster, &page.header)) {
        const std::size_t size =
            static_cast<std::size_t>(page.header.cupsBytesPerLine) * PageLines(page.header);
        page.pixels.assign(size, 0);
        if (size > 0 &&
            cupsRasterReadPixels(raster, page.pixels.data(), static_cast<unsigned>(size)) != size) {
            return false;
        }
        pages->push_back(page);
    }
    return true;
}

}  // namespace

// Hands out at most chunk_ bytes a call, however many are asked for, so that a reader has to cope
// with short reads. Returns 0 at the end.
long BytesSource::Read(std::uint8_t* buffer, std::size_t size) {
    std::size_t count = std::min(std::min(size, chunk_), bytes_.size() - position_);
    if (count > 0) {
        std::memcpy(buffer, bytes_.data() + position_, count);
    }
    position_ += count;
    return static_cast<long>(count);
}

bool BytesSink::Write(const std::uint8_t* bytes, std::size_t size) {
    bytes_->insert(bytes_->end(), bytes, bytes + size);
    return true;
}

std::size_t PageLines(const cups_page_header2_t& header) {
    std::size_t lines = header.cupsHeight;
    // Read as a number: a header from outside may hold any value there.
    if (mirrowen_filter::ColorOrderOf(header) == CUPS_ORDER_PLANAR) {
        // Planar pages store each colour as a plane of its own: a height of 11 with 4 colours
        // makes 44 lines.
        lines *= header.cupsNumColors;
    }
    return lines;
}

// The raster keeps the pointer to source and reads through it later, so source must outlive the
// raster. The caller closes the raster.
cups_raster_t* OpenMemoryReader(MemorySource* source) {
    return cupsRasterOpenIO(ReadMemory, source, CUPS_RASTER_READ);
}

cups_raster_t* OpenMemoryWriter(Bytes* sink, cups_mode_t mode) {
    return cupsRasterOpenIO(AppendMemory, sink, mode);
}

cups_raster_t* OpenDiscardingWriter(std::size_t* written, cups_mode_t mode) {
    return cupsRasterOpenIO(Discard, written, mode);
}

// The same arguments give the same page. The PWG type supplies the colour space and depth, while
// width and height replace the size that the media gave.
RasterPage PatternPage(const std::string& type, unsigned width, unsigned height, unsigned seed) {
    RasterPage page;
    pwg_media_t* media = pwgMediaForPWG("na_index-3x5_3x5in");
    if (!cupsRasterInitPWGHeader(&page.header, media, type.c_str(), 300, 300, "one-sided",
                                 nullptr)) {
        throw std::runtime_error("no PWG raster type " + type);
    }
    // The size asked for, whatever the media.
    page.header.cupsWidth = width;
    page.header.cupsHeight = height;
    // Rounded up to whole bytes: 203 pixels of 1 bit take (203 + 7) / 8 = 26 bytes.
    page.header.cupsBytesPerLine = (width * page.header.cupsBitsPerPixel + 7) / 8;
    page.pixels.resize(static_cast<std::size_t>(page.header.cupsBytesPerLine) * height);
    std::uint32_t state = 0x9E3779B9u * (seed + 1);
    for (std::size_t i = 0; i < page.pixels.size(); ++i) {
        // A ramp through every value, stirred so that neighbours differ.
        state = state * 1664525u + 1013904223u;
        // Bytes 0, 3, 6 and so on count up from seed, wrapping at 256; the others take the top
        // byte of state, which moves on for the ramp bytes too.
        page.pixels[i] = static_cast<std::uint8_t>(i % 3 == 0 ? (i / 3 + seed) : state >> 24);
    }
    return page;
}

RasterPage OrderedPage(cups_order_t order, cups_cspace_t space, unsigned bits, unsigned colors,
                       unsigned width, unsigned height, unsigned seed) {
    // Only the header's other fields, such as resolution and media, are kept from this 1 by 1
    // page; the pixels are replaced below.
    RasterPage page = PatternPage("srgb_8", 1, 1, seed);
    page.header.cupsColorOrder = order;
    page.header.cupsColorSpace = space;
    page.header.cupsBitsPerColor = bits;
    page.header.cupsNumColors = colors;
    page.header.cupsWidth = width;
    page.header.cupsHeight = height;
    const unsigned sampleBytes = (width * bits + 7) / 8;
    page.header.cupsBitsPerPixel = order == CUPS_ORDER_CHUNKED ? bits * colors : bits;
    // A line holds all colours when chunked or banded, but one colour when planar. For 97 pixels
    // of 8 bits, banded RGB has 3 * 97 = 291 bytes a line, and planar CMYK has 97 bytes on four
    // times as many lines.
    page.header.cupsBytesPerLine = order == CUPS_ORDER_CHUNKED  ? (width * bits * colors + 7) / 8
                                   : order == CUPS_ORDER_BANDED ? sampleBytes * colors
                                                                : sampleBytes;
    page.pixels.resize(page.header.cupsBytesPerLine * PageLines(page.header));
    std::mt19937 random(seed);
    for (std::uint8_t& byte : page.pixels) {
        // About three bytes in four are 0x40, which gives a compressing writer both runs and
        // literals to make.
        byte = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x40);
    }
    return page;
}

Bytes WriteRaster(const std::vector<RasterPage>& pages, cups_mode_t mode) {
    Bytes bytes;
    cups_raster_t* raster = OpenMemoryWriter(&bytes, mode);
    if (raster == nullptr) {
        throw std::runtime_error("cupsRasterOpenIO cannot write");
    }
    // Each page is copied because libcups takes pointers to non-const data; the caller's pages
    // stay as they were.
    for (RasterPage page : pages) {
        if (!cupsRasterWriteHeader2(raster, &page.header) ||
            cupsRasterWritePixels(raster, page.pixels.data(),
                                  static_cast<unsigned>(page.pixels.size())) !=
                page.pixels.size()) {
            // Nothing closes the raster by itself, so it is closed before the exception leaves.
            cupsRasterClose(raster);
            throw std::runtime_error("cannot write a raster page");
        }
    }
    cupsRasterClose(raster);
    return bytes;
}

Bytes WriteVersionOneRaster(const std::vector<RasterPage>& pages) {
    // This mode writes uncompressed lines, so every page takes exactly one full header plus
    // pixels.size() bytes, and the steps of at below rely on that.
    const Bytes v3 = WriteRaster(pages, CUPS_RASTER_WRITE);
    Bytes v1(v3.begin(), v3.begin() + 4);
    // The sync word is written in the machine's byte order: a leading '3' means little-endian, and
    // the version 1 word must be spelled the same way round.
    const bool little = v1[0] == '3';
    std::memcpy(v1.data(), little ? "tSaR" : "RaSt", 4);
    std::size_t at = 4;
    for (const RasterPage& page : pages) {
        // The version 1 header is the leading part of the later one, so its bytes are copied as
        // they are and the rest is skipped.
        v1.insert(v1.end(), v3.begin() + at, v3.begin() + at + sizeof(cups_page_header_t));
        at += sizeof(cups_page_header2_t);
        v1.insert(v1.end(), v3.begin() + at, v3.begin() + at + page.pixels.size());
        at += page.pixels.size();
    }
    return v1;
}

bool ReadRaster(const Bytes& stream, std::vector<RasterPage>* pages) {
    MemorySource source{&stream};
    cups_raster_t* raster = OpenMemoryReader(&source);
    if (raster == nullptr) {
        return false;
    }
    const bool read = ReadPages(raster, pages);
    cupsRasterClose(raster);
    return read;
}

bool ReadRasterFile(const std::string& path, std::vector<RasterPage>* pages) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
    // The result is settled before the clean-up, and closing the raster leaves fd open, hence the
    // separate close.
    const bool read = raster != nullptr && ReadPages(raster, pages);
    if (raster != nullptr) {
        cupsRasterClose(raster);
    }
    close(fd);
    return read;
}

// The layout that ConvertedPage relies on: three bytes a pixel, in the order red, green, blue.
bool IsRgb8Page(const cups_page_header2_t& header) {
    return (header.cupsColorSpace == CUPS_CSPACE_RGB || header.cupsColorSpace == CUPS_CSPACE_SRGB ||
            header.cupsColorSpace == CUPS_CSPACE_ADOBERGB) &&
           header.cupsBitsPerColor == 8 && header.cupsBitsPerPixel == 24 &&
           header.cupsColorOrder == CUPS_ORDER_CHUNKED;
}

// Expects a page that IsRgb8Page accepts and does not check it. On failure converted is left
// untouched.
bool ConvertedPage(const RasterPage& page, std::int32_t cct, RgbTriple factors,
                   RasterPage* converted) {
    const unsigned width = page.header.cupsWidth;
    const unsigned height = page.header.cupsHeight;
    const std::size_t line = page.header.cupsBytesPerLine;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, so (15 + 3) / 4 * 4 =
    // 16.
    const std::size_t stride = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
    Bytes bgr(stride * height, 0);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const std::uint8_t* rgb = &page.pixels[y * line + 3 * x];
            std::uint8_t* out = &bgr[y * stride + 3 * x];
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
        }
    }
    // The image points into bgr, and the conversion changes those bytes in place; the loop after
    // it reads the results from there.
    const BmpBuffer image = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                             24, bgr.data()};
    if (BmpBufferConvert(&image, &factors, cct) != 0) {
        return false;
    }
    *converted = page;
    // Only the pixels are overwritten, so the header and any bytes past the last pixel of a line
    // stay those of page.
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const std::uint8_t* in = &bgr[y * stride + 3 * x];
            std::uint8_t* rgb = &converted->pixels[y * line + 3 * x];
            rgb[0] = in[2];
            rgb[1] = in[1];
            rgb[2] = in[0];
        }
    }
    return true;
}

// Compares every byte, including what follows the terminator in text fields, so equal strings with
// different leftovers count as different.
bool SameHeader(const cups_page_header2_t& a, const cups_page_header2_t& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace mirrowen_test
