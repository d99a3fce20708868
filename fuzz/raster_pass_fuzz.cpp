// SPDX-License-Identifier: MIT
// The CUPS filter's whole pass (CopyRasterPages) over an arbitrary raster
// stream in memory, converting, its input and output through in-memory
// byte streams.
//
// Input: an option byte (bits 0-1: the setting and factors; bits 2-3: the
// FINAL_CONTENT_TYPE, none, PWG raster, Apple raster or CUPS raster; bits
// 4-5: the pieces the source hands out, all it has, 1, 5 or 4099 bytes),
// then the stream. Streams whose pages declare more than kMaxPageBytes in
// all are skipped: they cost time in proportion, not new paths.
//
// The stream is first read page by page with the filter's reader, each line
// whole and without the red and blue swap: the reference. Checked against
// it: the pass writes exactly its whole pages (up to a header that libcups
// cannot write in the output's form) and succeeds exactly when the stream
// ends where a header is due, or with fewer bytes than a header after one
// page at least, which it counts; a whole header that is malformed fails
// it on any page, named. libcups reads the output back as those pages:
// each header as libcups writes and reads the input's in the output's form
// (in CUPS raster, the input's), its lines laid out alike in every form,
// 8-bit RGB pages as BmpBufferConvert converts their pixels and every
// other page byte for byte. And the output is the pass's own form: passed
// again, with a setting that converts but changes no pixel (every page
// then swapped into the library's order and back), it gives the same
// pages, and the same bytes where libcups writes the headers it read back
// as it wrote them the first time.
#include <cups/raster.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "mirrowen.h"
#include "raster_header.h"
#include "raster_input.h"
#include "raster_pass.h"
#include "test_raster.h"

namespace {

using mirrowen_filter::HeaderResult;
using mirrowen_filter::PageLayout;
using mirrowen_filter::RasterForm;
using mirrowen_fuzz::Check;
using mirrowen_test::Bytes;

// The most bytes the pages of one stream may declare: enough for lines
// longer than the pass's band (kBandBytes), which go in pieces.
constexpr std::uint64_t kMaxPageBytes = std::uint64_t{8} << 20;

struct Setting {
    std::int32_t cct;
    RgbTriple factors;
};

// The last one's red factor of 0 stands for 1, 1, 1.
constexpr Setting kSettings[] = {
    {5000, {1.0, 1.0, 1.0}}, {3200, {0.7, 0.58, 0.35}}, {0, {0.9, 0.95, 1.0}}, {6500, {0, 0, 0}}};

const char* const kFinalTypes[] = {nullptr, "image/pwg-raster", "image/urf",
                                   "application/vnd.cups-raster"};

constexpr std::size_t kPieces[] = {SIZE_MAX, 1, 5, 4099};

// A header, and every line of the page, 16-bit samples in the machine's
// order.
using Page = mirrowen_test::RasterPage;

// What the filter's reader finds in a stream.
struct Reading {
    bool opened = false;
    RasterForm form = RasterForm::kCupsV2;
    std::vector<Page> pages;      // whole pages
    HeaderResult end = HeaderResult::kEnd;
    bool pageCut = false;         // the stream ends inside a page's lines
    std::uint64_t trailing = 0;   // after a header cut short
    bool tooLarge = false;        // the pages declare more than kMaxPageBytes
};

Reading ReadPages(const Bytes& stream) {
    Reading reading;
    mirrowen_test::BytesSource source(stream);
    mirrowen_filter::RasterInput in(source);
    reading.opened = in.Open();
    if (!reading.opened) {
        return reading;
    }
    std::uint64_t declared = 0;
    for (;;) {
        Page page;
        PageLayout layout;
        reading.end = in.NextPage(&page.header, &layout);
        reading.form = in.form();
        if (reading.end != HeaderResult::kPage) {
            reading.trailing = reading.end == HeaderResult::kCutShort ? in.Drain() : 0;
            return reading;
        }
        if (layout.lineBytes > kMaxPageBytes ||
            layout.lines > (kMaxPageBytes - declared) / layout.lineBytes) {
            reading.tooLarge = true;
            return reading;
        }
        const std::uint64_t bytes = layout.lineBytes * layout.lines;
        declared += bytes;
        page.pixels.resize(static_cast<std::size_t>(bytes));
        for (std::uint64_t line = 0; line < layout.lines;) {
            std::uint32_t count = 0;
            std::uint8_t* at = page.pixels.data() + line * layout.lineBytes;
            if (!in.NextLines(&count) || !in.ReadLine(at, layout.lineBytes)) {
                reading.pageCut = true;
                return reading;
            }
            Check(count >= 1 && count <= layout.lines - line, "a group within the page");
            for (std::uint32_t copy = 1; copy < count; ++copy) {
                std::memcpy(at + copy * layout.lineBytes, at, layout.lineBytes);
            }
            line += count;
        }
        reading.pages.push_back(std::move(page));
    }
}

struct PassRun {
    mirrowen_filter::PassResult result;
    Bytes output;
};

PassRun RunPass(const Bytes& stream, const Setting& setting, const char* finalType,
                std::size_t pieces) {
    PassRun run;
    mirrowen_test::BytesSource source(stream, pieces);
    mirrowen_test::BytesSink sink(&run.output);
    mirrowen_filter::RasterInput in(source);
    Check(in.Open(), "a stream that opens once opens in any pieces");
    mirrowen_filter::PassOptions options;
    options.setting.convert = true;
    options.setting.cct = setting.cct;
    options.setting.factors = setting.factors;
    options.finalContentType = finalType;
    run.result = mirrowen_filter::CopyRasterPages(in, sink, options, [](const std::string&) {});
    return run;
}

// `header` as libcups reads it back from its own writing of it in `form`;
// false when it does not.
bool AsLibcupsPassesIt(RasterForm form, const cups_page_header2_t& header,
                       cups_page_header2_t* passed) {
    Bytes bytes;
    std::string problem;
    if (!mirrowen_filter::SerializeHeader(form, header, true, &bytes, &problem)) {
        return false;
    }
    mirrowen_test::MemorySource source{&bytes};
    cups_raster_t* raster = mirrowen_test::OpenMemoryReader(&source);
    const bool read = raster != nullptr && cupsRasterReadHeader2(raster, passed) != 0;
    if (raster != nullptr) {
        cupsRasterClose(raster);
    }
    return read;
}

// Whether libcups writes the same bytes for the two headers in `form`.
bool WrittenAlike(RasterForm form, const cups_page_header2_t& a, const cups_page_header2_t& b) {
    Bytes aBytes;
    Bytes bBytes;
    std::string problem;
    return mirrowen_filter::SerializeHeader(form, a, true, &aBytes, &problem) &&
           mirrowen_filter::SerializeHeader(form, b, true, &bBytes, &problem) &&
           aBytes == bBytes;
}

// The fields a page's lines are laid out by.
bool SameLines(const cups_page_header2_t& a, const cups_page_header2_t& b) {
    return a.cupsBytesPerLine == b.cupsBytesPerLine && a.cupsHeight == b.cupsHeight &&
           mirrowen_test::PageLines(a) == mirrowen_test::PageLines(b) &&
           a.cupsBitsPerPixel == b.cupsBitsPerPixel;
}

// The pages libcups reads from `output`, a stream of `form`: `expected`,
// each header as libcups passes it on in that form.
std::vector<Page> CheckOutput(RasterForm form, const std::vector<Page>& expected,
                              const Bytes& output) {
    std::vector<Page> written;
    Check(mirrowen_test::ReadRaster(output, &written), "libcups reads the output");
    Check(written.size() == expected.size(), "libcups reads every page written");
    for (std::size_t p = 0; p < written.size(); ++p) {
        const cups_page_header2_t& header = written[p].header;
        cups_page_header2_t passed;
        Check(AsLibcupsPassesIt(form, expected[p].header, &passed) &&
                  mirrowen_test::SameHeader(header, passed),
              "the header is passed on as libcups writes and reads it");
        Check(SameLines(header, expected[p].header), "the lines keep their layout in every form");
        Check(written[p].pixels == expected[p].pixels,
              "8-bit RGB pages converted, all others byte for byte");
    }
    return written;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirrowen_fuzz::FuzzInput input(data, size);
    const std::uint8_t option = input.Byte();
    const Setting& setting = kSettings[option & 3];
    const char* const finalType = kFinalTypes[(option >> 2) & 3];
    const std::size_t pieces = kPieces[(option >> 4) & 3];
    const Bytes stream(input.Rest(), input.Rest() + input.RestSize());

    const Reading reading = ReadPages(stream);
    if (!reading.opened || reading.tooLarge) {
        return 0;
    }
    const RasterForm outForm = mirrowen_filter::ChooseOutputForm(finalType, reading.form);
    // The pages the pass can write: up to the first header that libcups
    // cannot write in the output's form.
    std::size_t writable = 0;
    bool headerRefused = false;
    for (; writable < reading.pages.size(); ++writable) {
        std::vector<std::uint8_t> bytes;
        std::string problem;
        if (!mirrowen_filter::SerializeHeader(outForm, reading.pages[writable].header,
                                              writable == 0, &bytes, &problem)) {
            headerRefused = true;
            break;
        }
    }

    const PassRun run = RunPass(stream, setting, finalType, pieces);
    const mirrowen_filter::PassResult& result = run.result;
    Check(result.pages == writable, "the pass writes every whole page it can write");
    const bool clean = reading.end == HeaderResult::kEnd ||
                       (!reading.pages.empty() && reading.end == HeaderResult::kCutShort);
    Check(result.ok == (clean && !reading.pageCut && !headerRefused && !reading.pages.empty()),
          "the pass succeeds exactly for a stream that ends where a header is due");
    Check(!result.readFailed, "memory never fails to be read");
    Check(!result.cancelled, "nothing cancels the pass");
    if (!result.ok) {
        Check(!result.error.empty(), "a failure says what failed");
        Check(reading.end != HeaderResult::kMalformed || headerRefused ||
                  result.error == "the header of page " +
                                      std::to_string(reading.pages.size() + 1) + " is malformed",
              "a malformed header names its page");
        return 0;
    }
    Check(result.trailingBytes == reading.trailing, "the bytes after the last page are counted");

    std::vector<Page> expected = reading.pages;
    for (Page& page : expected) {
        if (mirrowen_filter::UnconvertedForm(page.header).empty() && !page.pixels.empty()) {
            Check(mirrowen_test::ConvertedPage(page, setting.cct, setting.factors, &page),
                  "BmpBufferConvert takes the page");
        }
    }
    const std::vector<Page> written = CheckOutput(outForm, expected, run.output);

    // The pass's own output, through a setting that converts to the same
    // bytes, in the form it is in: the same pages, and the same bytes where
    // libcups writes the headers it read back as it wrote the first ones
    // (it derives some fields of PWG raster from others that PWG raster
    // does not hold).
    const Setting unchanged = {0, {1.0, 1.0, 1.0}};
    const PassRun again = RunPass(run.output, unchanged, finalType, pieces);
    Check(again.result.ok && again.result.pages == result.pages &&
              again.result.trailingBytes == 0,
          "the output passes again");
    CheckOutput(outForm, written, again.output);
    bool headersAlike = true;
    for (std::size_t p = 0; p < written.size(); ++p) {
        headersAlike = headersAlike &&
                       WrittenAlike(outForm, written[p].header, reading.pages[p].header);
    }
    Check(!headersAlike || again.output == run.output, "the output passes again byte for byte");
    return 0;
}
