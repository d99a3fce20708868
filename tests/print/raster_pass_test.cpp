// SPDX-License-Identifier: MIT
// The raster pass over streams that libcups writes and reads in memory:
// every header passed on, every 8-bit RGB byte as BmpBufferConvert gives
// it, every other page byte for byte, in either raster form.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "raster_pass.h"
#include "test_raster.h"

namespace mirrowen_filter {
namespace {

using mirrowen_test::Bytes;
using mirrowen_test::RasterPage;

// Runs the pass from `input` (a stream in any form) to a stream of `mode`.
struct PassRun {
    PassResult result;
    Bytes output;
    std::string log;
};

// The FINAL_CONTENT_TYPE that makes the pass write `mode`.
const char* FinalType(cups_mode_t mode) {
    return mode == CUPS_RASTER_WRITE_APPLE ? "image/urf"
           : mode == CUPS_RASTER_WRITE_PWG ? "image/pwg-raster"
                                           : "application/vnd.cups-raster";
}

PassRun RunPass(const Bytes& input, cups_mode_t mode, const JobSetting& setting) {
    PassRun run;
    mirrowen_test::BytesSource source(input, 5000);
    mirrowen_test::BytesSink sink(&run.output);
    RasterInput in(source);
    EXPECT_TRUE(in.Open());
    PassOptions options;
    options.setting = setting;
    options.finalContentType = FinalType(mode);
    run.result = CopyRasterPages(in, sink, options,
                                 [&run](const std::string& line) { run.log += line + "\n"; });
    return run;
}

JobSetting Converting(std::int32_t cct, RgbTriple factors) {
    JobSetting setting;
    setting.convert = true;
    setting.cct = cct;
    setting.factors = factors;
    return setting;
}

// The pages the output must hold: `pages` as read back from a stream of
// `mode`, the 8-bit RGB ones converted.
std::vector<RasterPage> Expected(const std::vector<RasterPage>& pages, cups_mode_t mode,
                                 const JobSetting& setting) {
    std::vector<RasterPage> expected;
    EXPECT_TRUE(mirrowen_test::ReadRaster(mirrowen_test::WriteRaster(pages, mode), &expected));
    for (RasterPage& page : expected) {
        if (setting.convert && mirrowen_test::IsRgb8Page(page.header)) {
            EXPECT_TRUE(mirrowen_test::ConvertedPage(page, setting.cct, setting.factors, &page));
        }
    }
    return expected;
}

void ExpectPages(const Bytes& output, const std::vector<RasterPage>& expected) {
    std::vector<RasterPage> got;
    ASSERT_TRUE(mirrowen_test::ReadRaster(output, &got));
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t p = 0; p < got.size(); ++p) {
        EXPECT_TRUE(mirrowen_test::SameHeader(got[p].header, expected[p].header))
            << "page " << p + 1;
        EXPECT_TRUE(got[p].pixels == expected[p].pixels) << "page " << p + 1;
    }
}

struct FormCase {
    const char* name;
    cups_mode_t mode;
    std::vector<const char*> types;  // one page of each
};

// Test names show the case, not its bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class RasterForms : public testing::TestWithParam<FormCase> {};

// Pages of every kind in one stream: the RGB ones converted, the others
// byte for byte, headers unchanged, in the form the stream came in.
TEST_P(RasterForms, ConvertRgb8PagesAndPassTheOthers) {
    const FormCase& c = GetParam();
    std::vector<RasterPage> pages;
    unsigned seed = 0;
    for (const char* type : c.types) {
        pages.push_back(mirrowen_test::PatternPage(type, 301, 67, seed++));
    }
    const JobSetting setting = Converting(5000, {0.9, 0.95, 1.0});
    const PassRun run = RunPass(mirrowen_test::WriteRaster(pages, c.mode), c.mode, setting);
    ASSERT_TRUE(run.result.ok) << run.result.error;
    EXPECT_EQ(run.result.pages, pages.size());
    ExpectPages(run.output, Expected(pages, c.mode, setting));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RasterForms,
    testing::Values(
        FormCase{"Pwg",
                 CUPS_RASTER_WRITE_PWG,
                 {"srgb_8", "sgray_8", "rgb_8", "black_1", "adobe-rgb_8", "cmyk_8", "srgb_16",
                  "sgray_16", "black_8", "srgb_8"}},
        FormCase{"Apple",
                 CUPS_RASTER_WRITE_APPLE,
                 {"srgb_8", "sgray_8", "adobe-rgb_8", "cmyk_8", "srgb_16", "srgb_8"}},
        // CUPS raster before a driver, written in the form it came in.
        FormCase{"CupsV2",
                 CUPS_RASTER_WRITE_COMPRESSED,
                 {"srgb_8", "sgray_8", "rgb_8", "black_1", "cmyk_8", "srgb_16", "rgb_8"}},
        FormCase{"CupsV3",
                 CUPS_RASTER_WRITE,
                 {"rgb_8", "sgray_8", "srgb_8", "black_1", "cmyk_8", "rgb_16", "rgb_8"}}),
    [](const testing::TestParamInfo<FormCase>& p) { return std::string(p.param.name); });

// Lines longer than a band are converted in parts of whole pixels, equal
// ones as one group; pages of many lines in bands of whole lines, the last
// band shorter.
TEST(RasterPass, BandsOfAnyLengthGiveTheSameBytes) {
    const unsigned wide = static_cast<unsigned>(kBandBytes / 3 + 1001);
    RasterPage repeated = mirrowen_test::PatternPage("srgb_8", wide, 4, 3);
    for (unsigned y = 1; y < 4; ++y) {
        std::copy(repeated.pixels.begin(), repeated.pixels.begin() + 3 * wide,
                  repeated.pixels.begin() + 3 * wide * y);
    }
    std::vector<RasterPage> pages = {mirrowen_test::PatternPage("srgb_8", wide, 3, 1),
                                     mirrowen_test::PatternPage("srgb_8", 1237, 311, 2), repeated};
    const JobSetting setting = Converting(3200, {0.7, 0.58, 0.35});
    const PassRun run = RunPass(mirrowen_test::WriteRaster(pages, CUPS_RASTER_WRITE_PWG),
                                CUPS_RASTER_WRITE_PWG, setting);
    ASSERT_TRUE(run.result.ok) << run.result.error;
    ExpectPages(run.output, Expected(pages, CUPS_RASTER_WRITE_PWG, setting));
}

TEST(RasterPass, WithoutConversionEveryPageIsCopied) {
    std::vector<RasterPage> pages = {mirrowen_test::PatternPage("srgb_8", 200, 50, 3),
                                     mirrowen_test::PatternPage("sgray_8", 200, 50, 4)};
    const PassRun run = RunPass(mirrowen_test::WriteRaster(pages, CUPS_RASTER_WRITE_PWG),
                                CUPS_RASTER_WRITE_PWG, JobSetting{});
    ASSERT_TRUE(run.result.ok) << run.result.error;
    ExpectPages(run.output, Expected(pages, CUPS_RASTER_WRITE_PWG, JobSetting{}));
    EXPECT_NE(run.log.find("page 1: 200x50, 24 bits per pixel, colour space 19: passed through"),
              std::string::npos)
        << run.log;
}

// One INFO line for each reason a page passes unchanged, however many
// pages share it; none when the setting converts nothing anyway.
TEST(RasterPass, SaysOnceWhyPagesPassUnchanged) {
    std::vector<RasterPage> pages;
    for (const char* type : {"srgb_16", "sgray_8", "srgb_16", "cmyk_8", "sgray_8", "srgb_8"}) {
        pages.push_back(mirrowen_test::PatternPage(type, 40, 4));
    }
    const Bytes stream = mirrowen_test::WriteRaster(pages, CUPS_RASTER_WRITE_PWG);
    const PassRun run = RunPass(stream, CUPS_RASTER_WRITE_PWG, Converting(5000, {1, 1, 1}));
    ASSERT_TRUE(run.result.ok) << run.result.error;
    auto count = [&run](const std::string& text) {
        std::size_t found = 0;
        for (std::size_t at = run.log.find(text); at != std::string::npos;
             at = run.log.find(text, at + 1)) {
            ++found;
        }
        return found;
    };
    EXPECT_EQ(count("INFO: pages of 16 bits per colour pass unchanged"), 1u) << run.log;
    EXPECT_EQ(count("INFO: gray pages pass unchanged"), 1u) << run.log;
    EXPECT_EQ(count("INFO: CMYK pages pass unchanged"), 1u) << run.log;
    EXPECT_EQ(count("INFO:"), 3u) << run.log;
    EXPECT_EQ(RunPass(stream, CUPS_RASTER_WRITE_PWG, JobSetting{}).log.find("INFO:"),
              std::string::npos);
}

TEST(RasterPass, TheSettingsEffectIsFoundBeforeAnyPage) {
    EXPECT_EQ(EffectOf(Converting(5000, {1, 1, 1})), SettingEffect::kChanges);
    EXPECT_EQ(EffectOf(Converting(0, {0.9, 0.95, 1})), SettingEffect::kChanges);
    // Nothing published: the setting 0 and no factors.
    EXPECT_EQ(EffectOf(Converting(0, {0, 0, 0})), SettingEffect::kUnchanged);
    EXPECT_EQ(EffectOf(Converting(0, {1, 1, 1})), SettingEffect::kUnchanged);
}

// A stream cut inside the second page: the first is written whole, and
// the failure names the page.
TEST(RasterPass, PageCutShortFailsNamingIt) {
    std::vector<RasterPage> pages = {mirrowen_test::PatternPage("srgb_8", 200, 50, 5),
                                     mirrowen_test::PatternPage("srgb_8", 200, 50, 6)};
    const Bytes whole = mirrowen_test::WriteRaster(pages, CUPS_RASTER_WRITE_PWG);
    const Bytes firstPage = mirrowen_test::WriteRaster({pages[0]}, CUPS_RASTER_WRITE_PWG);
    // The second page's header and a part of its lines.
    const Bytes cut(whole.begin(), whole.begin() + (firstPage.size() + whole.size()) / 2);
    const PassRun run = RunPass(cut, CUPS_RASTER_WRITE_PWG, Converting(5000, {1, 1, 1}));
    EXPECT_FALSE(run.result.ok);
    EXPECT_EQ(run.result.pages, 1u);
    EXPECT_EQ(run.result.error, "page 2 ends before its last line");
}

// A cancel stops the pass in the band or the piece of a line it comes in,
// where a stream never waits (in memory here, a file or a device in the
// filter), and the pages before it are written whole.
TEST(RasterPass, ACancelStopsWithinThePage) {
    // Many bands of whole lines, then lines longer than a band, in pieces.
    const std::vector<RasterPage> pages = {
        mirrowen_test::PatternPage("srgb_8", 1237, 3000, 1),
        mirrowen_test::PatternPage("srgb_8", static_cast<unsigned>(kBandBytes / 3 + 1001), 2, 2)};
    const Bytes input = mirrowen_test::WriteRaster(pages, CUPS_RASTER_WRITE_PWG);
    auto run = [&input](unsigned stopAt, unsigned* asked, Bytes* output) {
        mirrowen_test::BytesSource source(input);
        mirrowen_test::BytesSink sink(output);
        RasterInput in(source);
        EXPECT_TRUE(in.Open());
        PassOptions options;
        options.setting = Converting(5000, {1, 1, 1});
        options.finalContentType = "image/pwg-raster";
        options.cancelled = [asked, stopAt] { return ++*asked == stopAt; };
        return CopyRasterPages(in, sink, options, [](const std::string&) {});
    };
    unsigned questions = 0;
    Bytes whole;
    ASSERT_TRUE(run(0, &questions, &whole).ok);
    // Once before each page and the end, once for each band (8 of up to
    // 423 lines) and piece (2 for each of 2 lines).
    ASSERT_EQ(questions, 3u + 8u + 4u);
    struct Case {
        unsigned stopAt;
        unsigned pages;
        const char* error;
    };
    for (const Case& c : {Case{3, 0, "cancelled in page 1"},
                          Case{questions - 1, 1, "cancelled in page 2"}}) {
        SCOPED_TRACE(c.error);
        unsigned asked = 0;
        Bytes output;
        const PassResult result = run(c.stopAt, &asked, &output);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(asked, c.stopAt) << "asked again after the cancel";
        EXPECT_EQ(result.pages, c.pages);
        EXPECT_EQ(result.error, c.error);
        EXPECT_LT(output.size(), whole.size());
    }
}

}  // namespace
}  // namespace mirrowen_filter
