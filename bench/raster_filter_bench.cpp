// SPDX-License-Identifier: MIT
// The CUPS filter's raster pass on an A4 page at 600 dpi against a
// pass-through of the same page made by libcups alone (what a copy with no
// filter of ours costs), both from a PWG raster stream in memory into a
// sink that drops what it gets; and the filter's pass without conversion,
// its own reading and writing of the stream.
#include <benchmark/benchmark.h>

#include <cups/raster.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "page_image.h"
#include "paired_turns.h"
#include "raster_input.h"
#include "raster_pass.h"
#include "test_raster.h"

namespace mirrowen_bench {
namespace {

using mirrowen_test::Bytes;

// One page of `pixels` (kPageWidth x kPageHeight, RGB) as a PWG stream.
Bytes PwgPage(const Bytes& pixels) {
    cups_page_header2_t header;
    cupsRasterInitPWGHeader(&header, pwgMediaForPWG("iso_a4_210x297mm"), "srgb_8", 600, 600,
                            "one-sided", nullptr);
    header.cupsWidth = kPageWidth;
    header.cupsHeight = kPageHeight;
    header.cupsBytesPerLine = 3 * kPageWidth;
    Bytes stream;
    cups_raster_t* raster = mirrowen_test::OpenMemoryWriter(&stream, CUPS_RASTER_WRITE_PWG);
    cupsRasterWriteHeader2(raster, &header);
    cupsRasterWritePixels(raster, const_cast<std::uint8_t*>(pixels.data()),
                          static_cast<unsigned>(pixels.size()));
    cupsRasterClose(raster);
    return stream;
}

// A photograph at its worst for compression: every byte pseudo-random.
const Bytes& PhotoPage() {
    static const Bytes stream = [] {
        const std::vector<std::uint8_t> padded = MakePagePixels();
        Bytes pixels(3 * static_cast<std::size_t>(kPageWidth) * kPageHeight);
        for (std::int32_t y = 0; y < kPageHeight; ++y) {
            std::memcpy(&pixels[3 * static_cast<std::size_t>(kPageWidth) * y],
                        &padded[static_cast<std::size_t>(kPageStride) * y], 3 * kPageWidth);
        }
        return PwgPage(pixels);
    }();
    return stream;
}

// An office page: white, with lines of "text" (dark runs) and a colour
// chart block, so that runs and repeated lines compress well.
const Bytes& OfficePage() {
    static const Bytes stream = [] {
        Bytes pixels(3 * static_cast<std::size_t>(kPageWidth) * kPageHeight, 255);
        for (std::int32_t y = 600; y < 5600; ++y) {
            if (y % 100 >= 60) {
                continue;  // the space between lines
            }
            for (std::int32_t x = 500; x < 4460; ++x) {
                if ((x / 37 + y / 100) % 5 == 0) {
                    continue;  // the space between words
                }
                std::uint8_t* p = &pixels[3 * (static_cast<std::size_t>(kPageWidth) * y + x)];
                const bool ink = ((x * 7 + y * 3) / 11) % 3 == 0;
                p[0] = p[1] = p[2] = ink ? 20 : 255;
            }
        }
        for (std::int32_t y = 5800; y < 6800; ++y) {
            for (std::int32_t x = 500; x < 4460; ++x) {
                std::uint8_t* p = &pixels[3 * (static_cast<std::size_t>(kPageWidth) * y + x)];
                p[0] = static_cast<std::uint8_t>(x / 16);
                p[1] = static_cast<std::uint8_t>(y / 4);
                p[2] = static_cast<std::uint8_t>((x + y) / 32);
            }
        }
        return PwgPage(pixels);
    }();
    return stream;
}

// The filter's pass over `stream` at `setting`; false when it fails.
bool RunPass(const Bytes& stream, const mirrowen_filter::JobSetting& setting) {
    mirrowen_test::BytesSource source(stream);
    mirrowen_test::CountingSink sink;
    mirrowen_filter::RasterInput in(source);
    mirrowen_filter::PassOptions options;
    options.setting = setting;
    options.finalContentType = "image/pwg-raster";
    const mirrowen_filter::PassResult result =
        in.Open() ? mirrowen_filter::CopyRasterPages(in, sink, options, [](const std::string&) {})
                  : mirrowen_filter::PassResult{};
    benchmark::DoNotOptimize(sink.written);
    return result.ok && result.pages == 1;
}

// The same page through libcups alone, as a copy with no filter of ours
// would make it: every page read and written in bands of whole lines.
bool LibcupsCopy(const Bytes& stream) {
    mirrowen_test::MemorySource source{&stream};
    std::size_t written = 0;
    cups_raster_t* in = mirrowen_test::OpenMemoryReader(&source);
    cups_raster_t* out = mirrowen_test::OpenDiscardingWriter(&written, CUPS_RASTER_WRITE_PWG);
    static std::vector<std::uint8_t> band(mirrowen_filter::kBandBytes);
    cups_page_header2_t header;
    unsigned pages = 0;
    bool ok = true;
    while (ok && cupsRasterReadHeader2(in, &header) && cupsRasterWriteHeader2(out, &header)) {
        const std::size_t lines = band.size() / header.cupsBytesPerLine;
        for (unsigned y = 0; ok && y < header.cupsHeight; y += static_cast<unsigned>(lines)) {
            const auto bytes = static_cast<unsigned>(
                std::min<std::size_t>(lines, header.cupsHeight - y) * header.cupsBytesPerLine);
            ok = cupsRasterReadPixels(in, band.data(), bytes) == bytes &&
                 cupsRasterWritePixels(out, band.data(), bytes) == bytes;
        }
        pages += ok;
    }
    cupsRasterClose(in);
    cupsRasterClose(out);
    benchmark::DoNotOptimize(written);
    return ok && pages == 1;
}

mirrowen_filter::JobSetting Converting() {
    mirrowen_filter::JobSetting setting;
    setting.convert = true;
    setting.cct = kPrintCct;
    setting.factors = kPrintFactors;
    return setting;
}

void SetPageBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 3 * kPageWidth *
                            kPageHeight);
}

void Pass(benchmark::State& state, const Bytes& (*page)(), bool convert) {
    const Bytes& stream = page();
    const mirrowen_filter::JobSetting setting =
        convert ? Converting() : mirrowen_filter::JobSetting{};
    for (auto _ : state) {
        if (!RunPass(stream, setting)) {
            state.SkipWithError("the pass failed");
        }
    }
    SetPageBytes(state);
}

void Copy(benchmark::State& state, const Bytes& (*page)()) {
    const Bytes& stream = page();
    for (auto _ : state) {
        if (!LibcupsCopy(stream)) {
            state.SkipWithError("the libcups copy failed");
        }
    }
    SetPageBytes(state);
}

// In turns with the libcups copy, or with the filter's own pass without
// converting.
void InTurns(benchmark::State& state, const Bytes& (*page)(), bool againstLibcups) {
    const Bytes& stream = page();
    TimeInTurns(
        state,
        [&] {
            return againstLibcups ? LibcupsCopy(stream)
                                  : RunPass(stream, mirrowen_filter::JobSetting{});
        },
        [&] { return RunPass(stream, Converting()); });
}

void LibcupsCopyPhotoPage(benchmark::State& state) { Copy(state, PhotoPage); }
void PassThroughPhotoPage(benchmark::State& state) { Pass(state, PhotoPage, false); }
void FilterPhotoPage(benchmark::State& state) { Pass(state, PhotoPage, true); }
void FilterPhotoInTurns(benchmark::State& state) { InTurns(state, PhotoPage, true); }
void FilterPhotoInTurnsOwn(benchmark::State& state) { InTurns(state, PhotoPage, false); }
void LibcupsCopyOfficePage(benchmark::State& state) { Copy(state, OfficePage); }
void PassThroughOfficePage(benchmark::State& state) { Pass(state, OfficePage, false); }
void FilterOfficePage(benchmark::State& state) { Pass(state, OfficePage, true); }
void FilterOfficeInTurns(benchmark::State& state) { InTurns(state, OfficePage, true); }
void FilterOfficeInTurnsOwn(benchmark::State& state) { InTurns(state, OfficePage, false); }

BENCHMARK(LibcupsCopyPhotoPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PassThroughPhotoPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterPhotoPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterPhotoInTurns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterPhotoInTurnsOwn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibcupsCopyOfficePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PassThroughOfficePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterOfficePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterOfficeInTurns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterOfficeInTurnsOwn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace mirrowen_bench
