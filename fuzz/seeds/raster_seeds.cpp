// SPDX-License-Identifier: MIT
// Seeds of the raster_pass target: an option byte (raster_pass_fuzz.cpp),
// then a stream that libcups writes (the tests' own raster streams), in
// every form the filter reads, with pages of every kind, and the endings
// and faults that the pass tells apart.
#include <cups/raster.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "seed_writer.h"
#include "test_raster.h"

namespace mirrowen_fuzz {

namespace {

using mirrowen_test::PatternPage;
using mirrowen_test::RasterPage;

const std::string kTarget = "raster_pass";

// The option byte's fields.
enum FinalType : std::uint8_t { kNoFinalType = 0, kPwgFinal = 1, kAppleFinal = 2, kCupsFinal = 3 };
enum Pieces : std::uint8_t { kWhole = 0, kOneByte = 1, kFiveBytes = 2, kLargePieces = 3 };

std::uint8_t Option(int setting, FinalType finalType, Pieces pieces) {
    return static_cast<std::uint8_t>(setting | finalType << 2 | pieces << 4);
}

void Write(SeedWriter& seeds, const std::string& name, std::uint8_t option, const Bytes& stream) {
    Bytes seed = {option};
    seed.insert(seed.end(), stream.begin(), stream.end());
    seeds.Write(kTarget, name, seed);
}

std::vector<RasterPage> Pages(const std::vector<const char*>& types, unsigned width,
                              unsigned height) {
    std::vector<RasterPage> pages;
    unsigned seed = 0;
    for (const char* type : types) {
        pages.push_back(PatternPage(type, width, height, seed++));
    }
    return pages;
}

// Chunky RGB, banded RGB, planar CMYK and planar 16-bit RGB, which CUPS
// raster alone holds.
std::vector<RasterPage> OrderedPages() {
    return {mirrowen_test::OrderedPage(CUPS_ORDER_CHUNKED, CUPS_CSPACE_RGB, 8, 3, 21, 4, 1),
            mirrowen_test::OrderedPage(CUPS_ORDER_BANDED, CUPS_CSPACE_RGB, 8, 3, 21, 4, 2),
            mirrowen_test::OrderedPage(CUPS_ORDER_PLANAR, CUPS_CSPACE_CMYK, 8, 4, 21, 4, 3),
            mirrowen_test::OrderedPage(CUPS_ORDER_PLANAR, CUPS_CSPACE_RGB, 16, 3, 9, 3, 4)};
}

// A PWG page of `width` pixels in lines longer than the pass's band, each
// made of a run, a few pixels as they are and a blank rest: a few bytes
// for megabytes of lines.
Bytes WideLines(unsigned width) {
    RasterPage page = PatternPage("srgb_8", 1, 1);
    page.header.cupsWidth = width;
    page.header.cupsHeight = 3;
    page.header.cupsBytesPerLine = 3 * width;
    page.pixels.clear();
    const Bytes headed = mirrowen_test::WriteRaster({page}, CUPS_RASTER_WRITE_PWG);
    Bytes stream(headed.begin(), headed.begin() + 4 + sizeof(cups_page_header2_t));
    // Two equal lines, then one.
    for (std::uint8_t repeat : {1, 0}) {
        stream.insert(stream.end(), {repeat, 127, 10, 20, 30, 254, 1, 2, 3, 4, 5, 6, 7, 8, 9, 128});
    }
    return stream;
}

// The two pages' stream with the second header's bytes per line set to 0,
// which makes it malformed.
Bytes MalformedSecondHeader(const RasterPage& first, const RasterPage& second, cups_mode_t mode) {
    Bytes stream = mirrowen_test::WriteRaster({first, second}, mode);
    const std::size_t at = mirrowen_test::WriteRaster({first}, mode).size() +
                           offsetof(cups_page_header2_t, cupsBytesPerLine);
    for (std::size_t i = 0; i < 4; ++i) {
        stream[at + i] = 0;
    }
    return stream;
}

// A 32-bit header field's bytes: big-endian as PWG raster holds them, or
// in the machine's order as libcups writes CUPS raster.
Bytes BigEndian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}
Bytes Native(std::uint32_t value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// The pages as a stream of `mode` whose header of page `page` (1 the
// second) holds `bytes` from `offset` on.
Bytes WithLaterHeader(const std::vector<RasterPage>& pages, cups_mode_t mode, std::size_t page,
                      std::size_t offset, const Bytes& bytes) {
    Bytes stream = mirrowen_test::WriteRaster(pages, mode);
    const std::vector<RasterPage> before(pages.begin(),
                                         pages.begin() + static_cast<std::ptrdiff_t>(page));
    const std::size_t at = mirrowen_test::WriteRaster(before, mode).size() + offset;
    std::copy(bytes.begin(), bytes.end(), stream.begin() + static_cast<std::ptrdiff_t>(at));
    return stream;
}

}  // namespace

void RasterPassSeeds(SeedWriter& seeds) {
    const std::vector<RasterPage> pwgPages =
        Pages({"srgb_8", "sgray_8", "black_1", "cmyk_8", "srgb_16", "adobe-rgb_8"}, 23, 5);
    const Bytes pwg = mirrowen_test::WriteRaster(pwgPages, CUPS_RASTER_WRITE_PWG);
    Write(seeds, "pwg", Option(0, kNoFinalType, kWhole), pwg);
    Write(seeds, "pwg_in_pieces", Option(1, kPwgFinal, kFiveBytes), pwg);
    Write(seeds, "pwg_to_apple", Option(2, kAppleFinal, kLargePieces),
          mirrowen_test::WriteRaster(Pages({"srgb_8", "sgray_8", "srgb_16"}, 19, 4),
                                     CUPS_RASTER_WRITE_PWG));

    const Bytes apple = mirrowen_test::WriteRaster(
        Pages({"srgb_8", "sgray_8", "cmyk_8", "srgb_16", "adobe-rgb_8"}, 17, 4),
        CUPS_RASTER_WRITE_APPLE);
    Write(seeds, "apple", Option(0, kAppleFinal, kWhole), apple);
    Write(seeds, "apple_bytewise", Option(3, kNoFinalType, kOneByte), apple);
    Write(seeds, "apple_to_pwg", Option(1, kPwgFinal, kWhole), apple);

    std::vector<RasterPage> cupsPages = Pages({"rgb_8", "black_1", "cmyk_8", "sgray_16"}, 21, 4);
    for (const RasterPage& page : OrderedPages()) {
        cupsPages.push_back(page);
    }
    Write(seeds, "cups_v2", Option(0, kCupsFinal, kWhole),
          mirrowen_test::WriteRaster(cupsPages, CUPS_RASTER_WRITE_COMPRESSED));
    Write(seeds, "cups_v3", Option(1, kNoFinalType, kFiveBytes),
          mirrowen_test::WriteRaster(cupsPages, CUPS_RASTER_WRITE));
    Write(seeds, "cups_v1", Option(2, kCupsFinal, kWhole),
          mirrowen_test::WriteVersionOneRaster(Pages({"rgb_8", "sgray_16"}, 13, 3)));
    Write(seeds, "cups_v2_to_pwg", Option(3, kPwgFinal, kWhole),
          mirrowen_test::WriteRaster(Pages({"rgb_8", "srgb_8"}, 15, 3),
                                     CUPS_RASTER_WRITE_COMPRESSED));

    // Equal lines, in groups of up to 256.
    RasterPage flat = PatternPage("srgb_8", 150, 300, 7);
    std::fill(flat.pixels.begin() + 450 * 3, flat.pixels.end(), 0xEE);
    Write(seeds, "pwg_repeated_lines", Option(0, kNoFinalType, kWhole),
          mirrowen_test::WriteRaster({flat}, CUPS_RASTER_WRITE_PWG));
    // Lines longer than the band: read, converted and written in pieces.
    Write(seeds, "pwg_wide_lines", Option(1, kNoFinalType, kLargePieces), WideLines(600000));

    // Endings: bytes that begin no page, a header cut short or malformed
    // after a page, a page cut short, no page at all.
    const std::vector<RasterPage> two = Pages({"srgb_8", "srgb_8"}, 20, 6);
    const Bytes twoPages = mirrowen_test::WriteRaster(two, CUPS_RASTER_WRITE_PWG);
    Bytes trailing = twoPages;
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Write(seeds, "pwg_trailing_bytes", Option(0, kNoFinalType, kWhole), trailing);
    const Bytes onePage = mirrowen_test::WriteRaster({two[0]}, CUPS_RASTER_WRITE_PWG);
    Write(seeds, "pwg_header_cut", Option(0, kNoFinalType, kWhole),
          Bytes(twoPages.begin(), twoPages.begin() + onePage.size() + 100));
    Write(seeds, "pwg_lines_cut", Option(0, kNoFinalType, kWhole),
          Bytes(twoPages.begin(), twoPages.end() - 40));
    Write(seeds, "pwg_header_malformed", Option(0, kNoFinalType, kWhole),
          MalformedSecondHeader(two[0], two[1], CUPS_RASTER_WRITE_PWG));
    Write(seeds, "cups_v3_header_malformed", Option(0, kNoFinalType, kWhole),
          MalformedSecondHeader(two[0], two[1], CUPS_RASTER_WRITE));
    // Whole headers after page 1 that cannot be read, valid pages after
    // them: lines of 1 byte at 24 bits per pixel, no lines, an Apple page
    // of no bits per pixel; and an Apple header cut short after a page.
    const std::vector<RasterPage> three = Pages({"srgb_8", "srgb_8", "sgray_8"}, 12, 4);
    const std::size_t bytesPerLine = offsetof(cups_page_header2_t, cupsBytesPerLine);
    Write(seeds, "pwg_second_header_lines_of_one_byte", Option(1, kPwgFinal, kWhole),
          WithLaterHeader(three, CUPS_RASTER_WRITE_PWG, 1, bytesPerLine, BigEndian(1)));
    const std::size_t height = offsetof(cups_page_header2_t, cupsHeight);
    Write(seeds, "pwg_third_header_no_lines", Option(0, kAppleFinal, kFiveBytes),
          WithLaterHeader(three, CUPS_RASTER_WRITE_PWG, 2, height, BigEndian(0)));
    Write(seeds, "cups_v2_second_header_lines_of_one_byte", Option(2, kCupsFinal, kOneByte),
          WithLaterHeader(three, CUPS_RASTER_WRITE_COMPRESSED, 1, bytesPerLine, Native(1)));
    Write(seeds, "apple_second_header_no_bits", Option(3, kAppleFinal, kWhole),
          WithLaterHeader(three, CUPS_RASTER_WRITE_APPLE, 1, 0, Bytes{0}));
    const Bytes apple2 = mirrowen_test::WriteRaster({three[0], three[1]}, CUPS_RASTER_WRITE_APPLE);
    const Bytes apple3 = mirrowen_test::WriteRaster(three, CUPS_RASTER_WRITE_APPLE);
    Write(seeds, "apple_third_header_cut", Option(0, kPwgFinal, kLargePieces),
          Bytes(apple3.begin(), apple3.begin() + static_cast<std::ptrdiff_t>(apple2.size() + 20)));
    Write(seeds, "pwg_no_pages", Option(0, kNoFinalType, kWhole),
          mirrowen_test::WriteRaster({}, CUPS_RASTER_WRITE_PWG));
    // A page that Apple raster cannot hold: no vertical resolution.
    RasterPage flatResolution = PatternPage("srgb_8", 8, 2);
    flatResolution.header.HWResolution[1] = 0;
    Write(seeds, "cups_v2_no_vertical_resolution_to_apple", Option(0, kAppleFinal, kWhole),
          mirrowen_test::WriteRaster({flatResolution}, CUPS_RASTER_WRITE_COMPRESSED));
    // Pages whose Apple raster header libcups writes but does not read back
    // with the same lines: a colour space Apple raster has no code for, and
    // 1 bit per pixel in a width that is no multiple of 8.
    RasterPage unknownSpace = PatternPage("srgb_8", 19, 4);
    const unsigned space = 240;
    std::memcpy(&unknownSpace.header.cupsColorSpace, &space, sizeof space);
    Write(seeds, "pwg_unknown_colour_space_to_apple", Option(2, kAppleFinal, kLargePieces),
          mirrowen_test::WriteRaster({unknownSpace}, CUPS_RASTER_WRITE_PWG));
    Write(seeds, "pwg_one_bit_to_apple", Option(0, kAppleFinal, kWhole),
          mirrowen_test::WriteRaster({PatternPage("black_1", 61, 3)}, CUPS_RASTER_WRITE_PWG));
}

}  // namespace mirrowen_fuzz
