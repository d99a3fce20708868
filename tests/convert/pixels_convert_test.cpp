// SPDX-License-Identifier: MIT
// BmpPixelsConvert: the checks in front of the pass, and the padded rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/pixels_convert.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the converter on small in-memory buffers. Each call here spoils one argument and keeps the
// rest valid, so a -1 points at that argument; all six share one buffer, so the checks at the end
// cover every call.
TEST(PixelsConvertTest, RefusesWhatItCannotConvertAndTouchesNothing) {
    Bytes pixels(16, 200);
    // Red 0 means unset factors, which a completed conversion would replace; finding 0 afterwards
    // shows that none ran.
    RgbTriple factors = {0, 1, 1};
    EXPECT_EQ(mirrowen::BmpPixelsConvert(1, 1, nullptr, &factors, 0), -1);
    EXPECT_EQ(mirrowen::BmpPixelsConvert(1, 1, pixels.data(), nullptr, 0), -1);
    // A row this wide takes 300004 bytes against the 16 here, so the refusal must come before any
    // pixel is touched.
    EXPECT_EQ(mirrowen::BmpPixelsConvert(100001, 1, pixels.data(), &factors, 0), -1);
    EXPECT_EQ(mirrowen::BmpPixelsConvert(1, 100001, pixels.data(), &factors, 0), -1);
    EXPECT_EQ(mirrowen::BmpPixelsConvert(-1, 1, pixels.data(), &factors, 0), -1);
    EXPECT_EQ(mirrowen::BmpPixelsConvert(1, -1, pixels.data(), &factors, 0), -1);
    EXPECT_EQ(factors.red, 0.0);
    EXPECT_EQ(pixels, Bytes(16, 200));
}

TEST(PixelsConvertTest, StepsByThePaddedRowAndKeepsThePadding) {
    // Width 1: rows of 4 bytes, the last one padding.
    Bytes pixels = {10, 20, 30, 99, 40, 50, 60, 98};
    // Equal factors make the expected bytes independent of channel order.
    RgbTriple factors = {0.5, 0.5, 0.5};
    EXPECT_EQ(mirrowen::BmpPixelsConvert(1, 2, pixels.data(), &factors, 0), 0);
    // Stepping by 3 instead of 4 would start the second row at the 99 and halve it.
    EXPECT_EQ(pixels, (Bytes{5, 10, 15, 99, 20, 25, 30, 98}));
}

}  // namespace
