// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "mirrowen.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// NaN is unequal even to itself, so a case that expects it needs the comparison in
// ExpectSameTriple.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One call and everything it may change. The factors have an expected value of their own because
// the call writes to them: a red factor of zero turns all three into 1. A refused case expects -1
// with factors and pixels as they were.
struct ConvertCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::int32_t bitsPerPixel;
    RgbTriple factors;
    std::int32_t cct;
    Bytes pixels;  // the whole pixel memory, exactly as large as the image needs
    std::int32_t expectedResult;
    RgbTriple expectedFactors;
    Bytes expectedPixels;
};

// Parameterised tests print the case by name.
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

// Counts two NaNs as equal and otherwise compares exactly. Since == is used, 0.0 and -0.0 also
// pass as the same.
void ExpectSameTriple(const RgbTriple& actual, const RgbTriple& expected) {
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    EXPECT_TRUE(same(actual.red, expected.red)) << actual.red;
    EXPECT_TRUE(same(actual.green, expected.green)) << actual.green;
    EXPECT_TRUE(same(actual.blue, expected.blue)) << actual.blue;
}

class BufferConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(BufferConvertTest, Converts) {
    const ConvertCase& c = GetParam();
    // An exactly sized heap block, so a sanitizer sees any byte past the image.
    Bytes pixels = c.pixels;
    // An empty vector is passed as a definite null pointer, since data() of an empty vector may or
    // may not be null.
    BmpBuffer image = {c.width, c.height, c.bitsPerPixel, pixels.empty() ? nullptr : pixels.data()};
    RgbTriple factors = c.factors;
    EXPECT_EQ(BmpBufferConvert(&image, &factors, c.cct), c.expectedResult);
    ExpectSameTriple(factors, c.expectedFactors);
    // Compares the whole memory, so padding and bytes the call should leave alone are checked
    // along with the converted ones.
    EXPECT_EQ(pixels, c.expectedPixels);
}

const Bytes kWhite = {255, 255, 255};
// Three different values, so that swapped channels show up in the result.
const Bytes kPixel = {200, 100, 255};  // blue, green, red
// Two rows of width 5 at stride 16: the 16th byte of each row is padding.
const Bytes kTwoRowsOfFive = {
    255, 255, 255, 200, 100, 255, 10, 20, 30, 1, 2, 3, 255, 254, 253, 99,
    255, 255, 255, 200, 100, 255, 10, 20, 30, 1, 2, 3, 255, 254, 253};

// Factors are listed red, green, blue but pixels blue, green, red. In factors_truncate blue is
// 0.25 * 200 = 50, green 0.8 * 100 = 80 and red 0.5 * 255 = 127.5, stored as 127. At 32 bits a row
// of two pixels is 8 bytes long, of which the first 6 are converted and the values 14 and 16 stay.
// A width of 100000000 at 24 bits makes 2400000000 row bits, more than a signed 32-bit integer
// holds, so it is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferConvertTest,
    ::testing::Values(
        ConvertCase{"depth8_refused", 1, 1, 8, {0.5, 0.5, 0.5}, 0, kPixel, -1, {0.5, 0.5, 0.5}, kPixel},
        ConvertCase{"no_correction_keeps_bytes", 1, 1, 24, {1, 1, 1}, 0, kPixel, 0, {1, 1, 1}, kPixel},
        ConvertCase{"zero_red_means_no_factors", 1, 1, 24, {0, 0.3, 0.3}, 0, kPixel, 0, {1, 1, 1},
                    kPixel},
        ConvertCase{"factors_truncate", 1, 1, 24, {0.5, 0.8, 0.25}, 0, kPixel, 0, {0.5, 0.8, 0.25},
                    {50, 80, 127}},
        ConvertCase{"just_below_one", 1, 1, 24, {0.999, 1, 1}, 0, kWhite, 0, {0.999, 1, 1},
                    {255, 255, 254}},
        ConvertCase{"white_at_5000", 1, 1, 24, {1, 1, 1}, 5000, kWhite, 0, {1, 1, 1},
                    {255, 245, 249}},
        ConvertCase{"white_at_1", 1, 1, 24, {1, 1, 1}, 1, kWhite, 0, {1, 1, 1}, {255, 186, 161}},
        ConvertCase{"green_blue_not_tested_alone", 1, 1, 24, {0.5, 0, 0}, 0, kPixel, 0, {0.5, 0, 0},
                    {0, 0, 127}},
        ConvertCase{"negative_zero_red_replaced", 1, 1, 24, {-0.0, 0.5, 0.5}, 0, kPixel, 0,
                    {1, 1, 1}, kPixel},
        ConvertCase{"nan_red_kept_and_stores_zero", 1, 1, 24, {kNaN, 1, 1}, 0, kPixel, 0,
                    {kNaN, 1, 1}, {200, 100, 0}},
        ConvertCase{"width5_padding_untouched", 5, 2, 24, {0.5, 0.5, 0.5}, 0, kTwoRowsOfFive, 0,
                    {0.5, 0.5, 0.5},
                    {127, 127, 127, 100, 50, 127, 5, 10, 15, 0, 1, 1, 127, 127, 126, 99,
                     127, 127, 127, 100, 50, 127, 5, 10, 15, 0, 1, 1, 127, 127, 126}},
        // 32 bits per pixel: stride 4 * width, still three-byte pixels from each row's start.
        ConvertCase{"depth32_takes_three_byte_pixels", 2, 2, 32, {0.5, 0.5, 0.5}, 0,
                    {2, 4, 6, 8, 10, 12, 14, 16, 20, 22, 24, 26, 28, 30},
                    0, {0.5, 0.5, 0.5},
                    {1, 2, 3, 4, 5, 6, 14, 16, 10, 11, 12, 13, 14, 15}},
        ConvertCase{"empty_width_still_replaces_zero_red", 0, 3, 24, {0, 0, 0}, 5000, kPixel, 0,
                    {1, 1, 1}, kPixel},
        ConvertCase{"negative_height_touches_nothing", 1, -1, 24, {0.5, 1, 1}, 5000, kPixel, 0,
                    {0.5, 1, 1}, kPixel},
        ConvertCase{"negative_width_touches_nothing", -4, 1, 24, {0.5, 1, 1}, 0, kPixel, 0,
                    {0.5, 1, 1}, kPixel},
        // Repair: a negative width at a large depth gives a negative stride;
        // no row is located, however many the height claims.
        ConvertCase{"negative_stride_rows_not_located", -252, std::numeric_limits<std::int32_t>::max(),
                    65535, {0, 1, 1}, 0, kPixel, 0, {1, 1, 1}, kPixel},
        // Repairs: depths whose rows are shorter than three-byte pixels reach.
        ConvertCase{"depth0_refused", 1, 1, 0, {0.5, 1, 1}, 0, kPixel, -1, {0.5, 1, 1}, kPixel},
        ConvertCase{"depth16_refused", 1, 1, 16, {0, 1, 1}, 0, kPixel, -1, {0, 1, 1}, kPixel},
        ConvertCase{"depth23_refused", 1, 1, 23, {0.5, 1, 1}, 0, kPixel, -1, {0.5, 1, 1}, kPixel},
        ConvertCase{"negative_depth_refused", 1, 1, -24, {0.5, 1, 1}, 0, kPixel, -1, {0.5, 1, 1},
                    kPixel},
        ConvertCase{"row_bits_overflow_refused", 100000000, 1, 24, {0.5, 1, 1}, 0, kPixel, -1,
                    {0.5, 1, 1}, kPixel},
        // The largest depth whose row bits still fit: one row reaches only 3 bytes.
        ConvertCase{"huge_depth_single_row", 1, 1, std::numeric_limits<std::int32_t>::max(),
                    {0.5, 1, 1}, 0, kPixel, 0, {0.5, 1, 1}, {200, 100, 127}},
        // Repairs: out-of-range factors saturate instead of overflowing a byte.
        ConvertCase{"factor_above_one_saturates", 1, 1, 24, {2, 1e300, -1}, 0, kPixel, 0,
                    {2, 1e300, -1}, {0, 255, 255}},
        ConvertCase{"infinite_factor_saturates", 1, 1, 24,
                    {std::numeric_limits<double>::infinity(), kNaN, 1}, 0, {0, 100, 1}, 0,
                    {std::numeric_limits<double>::infinity(), kNaN, 1}, {0, 0, 255}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Plain tests can share the suite name with the parameterised one, which is registered under the
// prefix Cases/. The two calls cover a setting with gains and the setting 0 without.
TEST(BufferConvertTest, NullFactorsFailAfterGainsAndTouchNothing) {
    Bytes pixels = kWhite;
    BmpBuffer image = {1, 1, 24, pixels.data()};
    EXPECT_EQ(BmpBufferConvert(&image, nullptr, 5000), -1);
    EXPECT_EQ(BmpBufferConvert(&image, nullptr, 0), -1);
    EXPECT_EQ(pixels, kWhite);
}

TEST(BufferConvertTest, NullImageFails) {
    // Zero red is the value a successful call replaces with 1, so finding it unchanged shows that
    // the failure left the factors alone.
    RgbTriple factors = {0, 0, 0};
    EXPECT_EQ(BmpBufferConvert(nullptr, &factors, 5000), -1);
    ExpectSameTriple(factors, {0, 0, 0});
}

TEST(BufferConvertTest, NullPixelsFailOnlyWhenThereArePixels) {
    RgbTriple factors = {0, 0, 0};
    // The order of the two calls matters, as they share the factors: the failing one must leave
    // the zeros for the empty image to replace. With a width of 0 there is no pixel to reach, so
    // the null pointer is accepted.
    BmpBuffer rows = {2, 2, 24, nullptr};
    EXPECT_EQ(BmpBufferConvert(&rows, &factors, 0), -1);
    ExpectSameTriple(factors, {0, 0, 0});
    BmpBuffer empty = {0, 2, 24, nullptr};
    EXPECT_EQ(BmpBufferConvert(&empty, &factors, 0), 0);
    ExpectSameTriple(factors, {1, 1, 1});
}

TEST(BufferConvertTest, EveryPixelOfALargeImageIsConverted) {
    // Widths of every remainder modulo 16, rows in memory order.
    for (std::int32_t width = 1; width <= 33; ++width) {
        const std::int32_t height = 3;
        // Rounds the row up to a multiple of 4 bytes: width 5 takes 15 bytes and gets a stride of
        // 16.
        const std::int32_t stride = (3 * width + 3) / 4 * 4;
        // The last row has no padding, so the memory ends with the last pixel: 16 * 2 + 15 = 47
        // bytes for width 5.
        Bytes pixels(static_cast<size_t>(stride) * (height - 1) + 3 * width);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // As 37 is odd, the values repeat only after 256 bytes, so a byte taken from a nearby
            // wrong place differs from the right one.
            pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        const Bytes before = pixels;
        BmpBuffer image = {width, height, 24, pixels.data()};
        // Three different factors make a mixed-up channel visible, and the setting 0 keeps gains
        // out of the expected values.
        RgbTriple factors = {0.5, 0.25, 0.75};
        ASSERT_EQ(BmpBufferConvert(&image, &factors, 0), 0);
        for (std::int32_t y = 0; y < height; ++y) {
            // The second condition stops the last row at the end of the memory, where its padding
            // would begin.
            for (std::int32_t i = 0; i < stride && y * stride + i < std::int32_t(pixels.size()); ++i) {
                const size_t at = static_cast<size_t>(y) * stride + i;
                const double factor[3] = {0.75, 0.25, 0.5};  // blue, green, red
                // The channel follows from the position in the row and not in the memory, since a
                // stride such as 16 is no multiple of 3. The first bytes 11, 48 and 85 become 8
                // (from 8.25), 12 and 42 (from 42.5). From 3 * width on, the bytes are padding and
                // must keep their values.
                const std::uint8_t expected =
                    i < 3 * width ? static_cast<std::uint8_t>(factor[i % 3] * before[at]) : before[at];
                ASSERT_EQ(pixels[at], expected) << "width " << width << " row " << y << " byte " << i;
            }
        }
    }
}

}  // namespace
