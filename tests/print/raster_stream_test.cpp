// SPDX-License-Identifier: MIT
// The filter's own raster reading and writing against libcups's: every
// stream of every form that libcups writes, and compressed lines made
// packet by packet (runs and literals reaching past the line, blank rests
// in every colour space, repeat counts past the page), read to the same
// headers and bytes as libcups reads them, in pieces of any size; and what
// the filter writes, read back by libcups as the pages it was given.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster_form.h"
#include "raster_input.h"
#include "raster_output.h"
#include "test_raster.h"

namespace mirrowen_filter {
namespace {

using mirrowen_test::Bytes;
using mirrowen_test::RasterPage;

// The pages RasterInput reads from `stream`, each line read in pieces of
// whole units of the sizes `pieces` cycles through (0: the whole line), the
// source handing out `chunk` bytes a read. False when a page fails.
bool ReadWithInput(const Bytes& stream, std::vector<RasterPage>* pages, HeaderResult* end,
                   const std::vector<std::size_t>& pieces = {0}, std::size_t chunk = 777) {
    mirrowen_test::BytesSource source(stream, chunk);
    RasterInput in(source);
    if (!in.Open()) {
        return false;
    }
    pages->clear();
    std::size_t turn = 0;
    for (;;) {
        RasterPage page;
        PageLayout layout;
        *end = in.NextPage(&page.header, &layout);
        if (*end != HeaderResult::kPage) {
            return true;
        }
        page.pixels.resize(layout.lineBytes * layout.lines);
        std::uint64_t line = 0;
        while (line < layout.lines) {
            std::uint32_t count = 0;
            if (!in.NextLines(&count)) {
                return false;
            }
            std::uint8_t* at = page.pixels.data() + line * layout.lineBytes;
            for (std::size_t done = 0; done < layout.lineBytes;) {
                std::size_t size = pieces[turn++ % pieces.size()] * layout.unit;
                size =
                    size == 0 ? layout.lineBytes - done : std::min(size, layout.lineBytes - done);
                if (!in.ReadLine(at + done, size)) {
                    return false;
                }
                done += size;
            }
            for (std::uint32_t copy = 1; copy < count; ++copy) {
                std::memcpy(at + copy * layout.lineBytes, at, layout.lineBytes);
            }
            line += count;
        }
        pages->push_back(page);
    }
}

void ExpectSamePages(const std::vector<RasterPage>& got, const std::vector<RasterPage>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t p = 0; p < got.size(); ++p) {
        EXPECT_TRUE(mirrowen_test::SameHeader(got[p].header, expected[p].header))
            << "page " << p + 1;
        EXPECT_TRUE(got[p].pixels == expected[p].pixels) << "page " << p + 1;
    }
}

// Pages of many types; with `oneBit` a 1-bit page too (Apple raster has
// none: libcups reads its lines a byte short).
std::vector<RasterPage> EveryKindOfPage(bool oneBit) {
    std::vector<RasterPage> pages;
    unsigned seed = 0;
    for (const char* type : {"srgb_8", "sgray_8", "black_1", "cmyk_8", "srgb_16", "sgray_16",
                             "adobe-rgb_8", "black_8", "rgb_8"}) {
        if (oneBit || std::strcmp(type, "black_1") != 0) {
            pages.push_back(mirrowen_test::PatternPage(type, 203, 17, seed++));
        }
    }
    // Lines that repeat, for the repeat counts.
    RasterPage flat = mirrowen_test::PatternPage("srgb_8", 150, 300, seed++);
    std::fill(flat.pixels.begin(), flat.pixels.end(), 0xEE);
    pages.push_back(flat);
    return pages;
}

struct FormCase {
    const char* name;
    cups_mode_t mode;
    RasterForm form;
    bool orders;  // banded and planar pages too (CUPS raster alone)
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class EveryForm : public testing::TestWithParam<FormCase> {};

TEST_P(EveryForm, ReadsWhatLibcupsReadsInPiecesOfAnySize) {
    const FormCase& c = GetParam();
    std::vector<RasterPage> pages = EveryKindOfPage(c.mode != CUPS_RASTER_WRITE_APPLE);
    if (c.orders) {
        using mirrowen_test::OrderedPage;
        pages.push_back(OrderedPage(CUPS_ORDER_BANDED, CUPS_CSPACE_RGB, 8, 3, 97, 11, 1));
        pages.push_back(OrderedPage(CUPS_ORDER_PLANAR, CUPS_CSPACE_CMYK, 8, 4, 97, 11, 2));
        pages.push_back(OrderedPage(CUPS_ORDER_PLANAR, CUPS_CSPACE_RGB, 16, 3, 50, 7, 3));
    }
    const Bytes stream = mirrowen_test::WriteRaster(pages, c.mode);
    std::vector<RasterPage> expected;
    ASSERT_TRUE(mirrowen_test::ReadRaster(stream, &expected));
    for (const std::vector<std::size_t>& pieces :
         {std::vector<std::size_t>{0}, std::vector<std::size_t>{1, 7, 128, 129, 3}}) {
        std::vector<RasterPage> got;
        HeaderResult end = HeaderResult::kFailed;
        ASSERT_TRUE(ReadWithInput(stream, &got, &end, pieces));
        EXPECT_EQ(end, HeaderResult::kEnd);
        ExpectSamePages(got, expected);
    }
    mirrowen_test::BytesSource source(stream);
    RasterInput in(source);
    ASSERT_TRUE(in.Open());
    cups_page_header2_t header;
    PageLayout layout;
    ASSERT_EQ(in.NextPage(&header, &layout), HeaderResult::kPage);
    EXPECT_EQ(in.form(), c.form);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EveryForm,
    testing::Values(FormCase{"CupsV3", CUPS_RASTER_WRITE, RasterForm::kCupsV3, true},
                    FormCase{"CupsV2", CUPS_RASTER_WRITE_COMPRESSED, RasterForm::kCupsV2, true},
                    FormCase{"Pwg", CUPS_RASTER_WRITE_PWG, RasterForm::kPwg, false},
                    FormCase{"Apple", CUPS_RASTER_WRITE_APPLE, RasterForm::kApple, false}),
    [](const testing::TestParamInfo<FormCase>& p) { return std::string(p.param.name); });

// Version 1 (no writer in libcups makes it): the 420-byte header of
// version 3 and its lines as they are, in both byte orders.
TEST(RasterInputForms, ReadsVersionOneInEitherByteOrder) {
    const std::vector<RasterPage> pages = {mirrowen_test::PatternPage("srgb_8", 64, 9, 1),
                                           mirrowen_test::PatternPage("sgray_16", 33, 5, 2)};
    const Bytes v1 = mirrowen_test::WriteVersionOneRaster(pages);
    std::vector<RasterPage> expected;
    ASSERT_TRUE(mirrowen_test::ReadRaster(v1, &expected));
    ASSERT_EQ(expected.size(), 2u);
    std::vector<RasterPage> got;
    HeaderResult end = HeaderResult::kFailed;
    ASSERT_TRUE(ReadWithInput(v1, &got, &end));
    ExpectSamePages(got, expected);
}

// Compressed lines of packets as a writer may make them, reaching past the
// line's end, in every colour space, read as libcups reads them.
class MadeLines : public testing::TestWithParam<int> {};

Bytes MadeStream(cups_mode_t mode, cups_cspace_t space, unsigned bitsPerPixel, unsigned seed,
                 unsigned* pages) {
    RasterPage page = mirrowen_test::PatternPage("srgb_8", 1, 1, 0);
    page.header.cupsColorSpace = space;
    page.header.cupsBitsPerColor = 8;
    page.header.cupsBitsPerPixel = bitsPerPixel;
    page.header.cupsNumColors = bitsPerPixel / 8;
    page.header.cupsWidth = 40;
    page.header.cupsHeight = 9;
    page.header.cupsBytesPerLine = 40 * bitsPerPixel / 8;
    page.pixels.clear();
    Bytes stream = mirrowen_test::WriteRaster({page, page}, mode);
    // Keep the stream's start and both headers; make new lines.
    const std::size_t start =
        StartBytes(mode == CUPS_RASTER_WRITE_APPLE ? RasterForm::kApple : RasterForm::kPwg);
    const std::size_t headerSize = (stream.size() - start) / 2;
    const Bytes header(stream.begin() + start, stream.begin() + start + headerSize);
    stream.resize(start);
    std::mt19937 random(seed);
    const unsigned unit = bitsPerPixel / 8;
    for (*pages = 0; *pages < 2; ++*pages) {
        stream.insert(stream.end(), header.begin(), header.end());
        unsigned lines = 0;
        while (lines < page.header.cupsHeight) {
            const unsigned repeat = random() % 4 == 0 ? random() % 12 : 0;  // may pass the page
            stream.push_back(static_cast<std::uint8_t>(repeat));
            lines += repeat + 1;
            unsigned left = page.header.cupsWidth;
            while (left > 0) {
                const unsigned kind = random() % 8;
                if (kind == 0) {
                    stream.push_back(128);  // the rest blank
                    break;
                }
                if (kind < 4) {
                    const unsigned count = 1 + random() % 30;  // may pass the line
                    stream.push_back(static_cast<std::uint8_t>(count - 1));
                    for (unsigned b = 0; b < unit; ++b) {
                        stream.push_back(static_cast<std::uint8_t>(random()));
                    }
                    left -= std::min(count, left);
                } else {
                    const unsigned count = 2 + random() % 30;
                    stream.push_back(static_cast<std::uint8_t>(257 - count));
                    // Only what the line holds: the rest is the next packet.
                    const unsigned taken = std::min(count, left);
                    for (unsigned b = 0; b < taken * unit; ++b) {
                        stream.push_back(static_cast<std::uint8_t>(random()));
                    }
                    left -= taken;
                }
            }
        }
    }
    return stream;
}

TEST_P(MadeLines, DecodeAsLibcupsDoesInEveryColourSpace) {
    const auto space = static_cast<cups_cspace_t>(GetParam());
    for (const cups_mode_t mode : {CUPS_RASTER_WRITE_COMPRESSED, CUPS_RASTER_WRITE_PWG}) {
        for (const unsigned bits : {8u, 24u, 32u}) {
            for (unsigned seed = 0; seed < 4; ++seed) {
                SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(bits) +
                             " bits, seed " + std::to_string(seed));
                unsigned pages = 0;
                const Bytes stream = MadeStream(mode, space, bits, seed, &pages);
                std::vector<RasterPage> expected;
                ASSERT_TRUE(mirrowen_test::ReadRaster(stream, &expected));
                ASSERT_EQ(expected.size(), 2u);
                std::vector<RasterPage> got;
                HeaderResult end = HeaderResult::kFailed;
                ASSERT_TRUE(ReadWithInput(stream, &got, &end, {0, 1, 5}));
                EXPECT_EQ(end, HeaderResult::kEnd);
                ExpectSamePages(got, expected);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ColourSpaces, MadeLines,
                         testing::Values(CUPS_CSPACE_W, CUPS_CSPACE_RGB, CUPS_CSPACE_RGBA,
                                         CUPS_CSPACE_K, CUPS_CSPACE_CMY, CUPS_CSPACE_CMYK,
                                         CUPS_CSPACE_KCMY, CUPS_CSPACE_CIELab, CUPS_CSPACE_RGBW,
                                         CUPS_CSPACE_SW, CUPS_CSPACE_SRGB, CUPS_CSPACE_ADOBERGB,
                                         CUPS_CSPACE_ICC1, CUPS_CSPACE_DEVICE1));

TEST(RasterInputEnds, TellTheEndACutHeaderAndAMalformedOne) {
    const Bytes whole = mirrowen_test::WriteRaster({mirrowen_test::PatternPage("srgb_8", 20, 4, 1)},
                                                   CUPS_RASTER_WRITE_PWG);
    const Bytes header = mirrowen_test::WriteRaster({}, CUPS_RASTER_WRITE_PWG);
    struct Case {
        const char* name;
        Bytes stream;
        HeaderResult end;
        std::size_t pages;
    };
    Bytes cut = whole;
    cut.insert(cut.end(), whole.begin() + 4, whole.begin() + 100);
    Bytes malformed = whole;
    Bytes bad(whole.begin() + 4, whole.begin() + 4 + sizeof(cups_page_header2_t));
    bad[395] ^= 0x01;  // the bytes per line, which then do not fit the width
    malformed.insert(malformed.end(), bad.begin(), bad.end());
    // Lines of no bytes, four billion of them, uncompressed: refused, not
    // read for ever.
    Bytes empty = mirrowen_test::WriteRaster({mirrowen_test::PatternPage("srgb_8", 20, 4, 1)},
                                             CUPS_RASTER_WRITE);
    empty.resize(4 + sizeof(cups_page_header2_t));
    for (const std::size_t at : {372u, 392u}) {  // cupsWidth, cupsBytesPerLine
        std::fill(empty.begin() + 4 + at, empty.begin() + 4 + at + 4, 0);
    }
    std::fill(empty.begin() + 4 + 376, empty.begin() + 4 + 380, 0xFF);  // cupsHeight
    const Case cases[] = {
        {"end", whole, HeaderResult::kEnd, 1},
        {"empty lines", empty, HeaderResult::kMalformed, 0},
        {"no pages", header, HeaderResult::kEnd, 0},
        {"cut header", cut, HeaderResult::kCutShort, 1},
        {"malformed header", malformed, HeaderResult::kMalformed, 1},
    };
    for (const Case& c : cases) {
        std::vector<RasterPage> got;
        HeaderResult end = HeaderResult::kFailed;
        ASSERT_TRUE(ReadWithInput(c.stream, &got, &end)) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
        EXPECT_EQ(got.size(), c.pages) << c.name;
    }
    for (const Bytes& notRaster : {Bytes{'%', 'P', 'D', 'F'}, Bytes{'R', 'a'}, Bytes{},
                                   Bytes{'U', 'N', 'I', 'R', 'A', 'S', 'T', 'X', 0, 0, 0, 1}}) {
        mirrowen_test::BytesSource source(notRaster);
        RasterInput in(source);
        EXPECT_FALSE(in.Open());
    }
}

// What RasterOutput writes, in pieces and groups of equal lines, libcups
// reads as the pages it was given, in every form it writes.
TEST(RasterOutputForms, WriteWhatLibcupsReadsBack) {
    for (const RasterForm form :
         {RasterForm::kCupsV3, RasterForm::kCupsV2, RasterForm::kPwg, RasterForm::kApple}) {
        SCOPED_TRACE(FormName(form));
        std::vector<RasterPage> pages = EveryKindOfPage(form != RasterForm::kApple);
        Bytes stream;
        mirrowen_test::BytesSink sink(&stream);
        RasterOutput out(sink, form);
        std::vector<RasterPage> expected;
        // The pages as libcups gives them back from a stream of this form.
        ASSERT_TRUE(mirrowen_test::ReadRaster(mirrowen_test::WriteRaster(pages, WriteMode(form)),
                                              &expected));
        for (const RasterPage& page : expected) {
            PageLayout layout;
            ASSERT_TRUE(LayoutOf(page.header, &layout));
            std::string problem;
            ASSERT_TRUE(out.WriteHeader(page.header, layout, &problem)) << problem;
            std::uint64_t line = 0;
            while (line < layout.lines) {
                const std::uint8_t* at = page.pixels.data() + line * layout.lineBytes;
                // Equal lines that follow go as one group where the form has groups.
                std::uint32_t count = 1;
                while (Compressed(form) && line + count < layout.lines && count < kMaxGroupLines &&
                       std::memcmp(at, at + count * layout.lineBytes, layout.lineBytes) == 0) {
                    ++count;
                }
                ASSERT_TRUE(out.BeginLines(count));
                const std::size_t half = layout.lineBytes / layout.unit / 2 * layout.unit;
                ASSERT_TRUE(out.WriteLine(at, half));
                ASSERT_TRUE(out.WriteLine(at + half, layout.lineBytes - half));
                line += count;
            }
        }
        ASSERT_TRUE(out.Flush());
        std::vector<RasterPage> got;
        ASSERT_TRUE(mirrowen_test::ReadRaster(stream, &got));
        ExpectSamePages(got, expected);
    }
}

TEST(RasterOutputPackets, RunsAndLiteralsDecodeToTheUnitsAndStayCompact) {
    std::mt19937 random(7);
    for (const std::size_t unit : {1u, 2u, 3u, 4u, 5u, 6u, 8u, 30u}) {
        // Runs of every length, single units between them, noise.
        Bytes units;
        while (units.size() < 4000 * unit) {
            const std::size_t run = random() % 3 == 0 ? 1 + random() % 300 : 1;
            const Bytes value = {static_cast<std::uint8_t>(random()), 9, 9, 9, 9, 9, 9, 9};
            for (std::size_t i = 0; i < run; ++i) {
                for (std::size_t b = 0; b < unit; ++b) {
                    units.push_back(value[b % value.size()]);
                }
            }
        }
        const std::size_t count = units.size() / unit;
        units.resize(count * unit);
        Bytes packets(MaxPacketBytes(count, unit));
        packets.resize(EncodePackets(units.data(), count, unit, packets.data()));
        // Decoded as raster_input.h describes.
        Bytes decoded;
        for (std::size_t at = 0; at < packets.size();) {
            const std::uint8_t control = packets[at++];
            ASSERT_NE(control, 128);
            if (control > 128) {
                decoded.insert(decoded.end(), packets.begin() + at,
                               packets.begin() + at + (257 - control) * unit);
                at += (257 - control) * unit;
            } else {
                for (unsigned i = 0; i <= control; ++i) {
                    decoded.insert(decoded.end(), packets.begin() + at,
                                   packets.begin() + at + unit);
                }
                at += unit;
            }
        }
        EXPECT_TRUE(decoded == units) << "unit " << unit;
        if (unit == 3) {
            // Reversed units come out with their first and third bytes swapped.
            Bytes reversed(MaxPacketBytes(count, unit));
            reversed.resize(EncodePackets(units.data(), count, unit, reversed.data(), true));
            EXPECT_EQ(reversed.size(), packets.size());
            for (std::size_t at = 0; at < packets.size();) {
                const std::uint8_t control = packets[at++];
                const std::size_t n = control > 128 ? 257u - control : 1u;
                for (std::size_t k = 0; k < n; ++k, at += 3) {
                    ASSERT_EQ(reversed[at], packets[at + 2]);
                    ASSERT_EQ(reversed[at + 1], packets[at + 1]);
                    ASSERT_EQ(reversed[at + 2], packets[at]);
                }
            }
        }
    }
    // A blank line of 10000 pixels takes a few packets.
    const Bytes white(3 * 10000, 0xFF);
    Bytes packets(MaxPacketBytes(10000, 3));
    EXPECT_LE(EncodePackets(white.data(), 10000, 3, packets.data()), 4u * 79);
}

TEST(RasterForms, TheOutputFollowsTheFinalTypeOrTheInput) {
    struct Case {
        const char* finalType;
        RasterForm input;
        RasterForm output;
    };
    const Case cases[] = {
        {"image/pwg-raster", RasterForm::kApple, RasterForm::kPwg},
        {"image/urf", RasterForm::kPwg, RasterForm::kApple},
        {"image/urf", RasterForm::kCupsV3, RasterForm::kApple},
        {"application/vnd.cups-raster", RasterForm::kCupsV2, RasterForm::kCupsV2},
        {"application/vnd.cups-raster", RasterForm::kCupsV1, RasterForm::kCupsV3},
        {"application/vnd.cups-raster", RasterForm::kPwg, RasterForm::kPwg},
        {"printer/queue", RasterForm::kApple, RasterForm::kApple},
        {nullptr, RasterForm::kCupsV3, RasterForm::kCupsV3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseOutputForm(c.finalType, c.input), c.output)
            << (c.finalType ? c.finalType : "(unset)") << " from " << FormName(c.input);
    }
}

}  // namespace
}  // namespace mirrowen_filter
