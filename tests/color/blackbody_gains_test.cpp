// SPDX-License-Identifier: MIT
#include "color/blackbody_gains.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <limits>

#include "color/color_constants.h"

namespace mirrowen {
namespace {

// Checks the path from a colour setting to three channel gains: the setting becomes a temperature
// in kelvin, the temperature a white point, and the white point gains whose largest is 1. Tables
// hold worked values, sweeps step through the 32-bit range of settings, and one table pins results
// to the bit. The smallest 32-bit integer appears throughout as the temperature of a setting that
// overflowed, and it must still give usable gains. Low temperatures that no setting produces must
// be refused.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct TemperatureCase {
    std::int32_t setting;
    std::int32_t expected;
};

// The expected values follow 6500 + exp(10 - 0.0009 * setting), with the fraction dropped. Setting
// 1 gives 6500 + 22006.65, hence 28506; setting 11112 gives 6500.999, hence 6500.
TEST(CctToTemperatureTest, Table) {
    const TemperatureCase cases[] = {
        {11112, 6500},  // above 10 / 0.0009: exp term below 1
        {kMax, 6500},
        {5000, 6744},   // 6500 + exp(5.5)
        {0, 28526},     // 6500 + exp(10)
        {1, 28506},
        {-1, 28546},
        {-13000, kMin},  // beyond 2^31: overflows
        {kMin, kMin},
    };
    for (const TemperatureCase& c : cases) {
        EXPECT_EQ(CctToTemperature(c.setting), c.expected) << "setting " << c.setting;
    }
    // The exponent is 10 + 11.43 = 21.43 and exp of it about 2.03e9, just under 2^31 (about
    // 2.147e9); at -13000 it is about 2.66e9.
    EXPECT_GT(CctToTemperature(-12700), 2000000000);  // still fits 32 bits
}

TEST(CctToTemperatureTest, NeverBelow6500UnlessOverflowing) {
    // The 64-bit counter can step past kMax without overflowing. As 65535 * 65537 is 2^32 - 1, the
    // sweep tests both kMin and kMax.
    for (std::int64_t s = kMin; s <= kMax; s += 65537) {
        const std::int32_t t = CctToTemperature(static_cast<std::int32_t>(s));
        EXPECT_TRUE(t >= 6500 || t == kMin) << s;
    }
}

TEST(SrgbToXyzTest, IsTheFamiliarMatrixAndMapsWhiteToD65) {
    const Matrix3x3 m = SrgbToXyzMatrix();
    EXPECT_NEAR(m[0], 0.412, 1e-3);
    EXPECT_NEAR(m[1], 0.358, 1e-3);
    EXPECT_NEAR(m[2], 0.180, 1e-3);
    // Multiplying by {1, 1, 1} sums each row, so full red, green and blue together must give the
    // D65 white; the first row is about 0.412 + 0.358 + 0.180 = 0.950.
    const Vector3 white = Multiply(m, Vector3{1, 1, 1});
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(white[i], kD65White[i], 1e-15);
    }
}

TEST(BlackbodyWhiteTest, At6500Kelvin) {
    const Vector3 w = BlackbodyWhite(6500);
    EXPECT_NEAR(w[0], 0.969, 1e-3);
    EXPECT_EQ(w[1], 1.0);
    EXPECT_NEAR(w[2], 1.12, 5e-3);
    // Dividing by the sum gives chromaticity: 0.969 / 3.089 is about 0.314 and 1 / 3.089 about
    // 0.324.
    const double sum = w[0] + w[1] + w[2];
    EXPECT_NEAR(w[0] / sum, 0.314, 1e-3);
    EXPECT_NEAR(w[1] / sum, 0.324, 1e-3);
}

struct GainsCase {
    const char* name;
    std::int32_t kelvin;
    RgbTriple expected;
};

// Parameterised tests print the case by name.
void PrintTo(const GainsCase& c, std::ostream* os) { *os << c.name; }

// Only TEST_P uses this fixture. The plain TESTs that share its name derive from testing::Test and
// run once, without a parameter.
class GainsTest : public ::testing::TestWithParam<GainsCase> {};

TEST_P(GainsTest, MatchesAndLargestIsExactlyOne) {
    const GainsCase& c = GetParam();
    // Starting at -1, a channel left unwritten fails the comparisons below.
    RgbTriple gains = {-1, -1, -1};
    ASSERT_EQ(TemperatureToGains(c.kelvin, &gains), 0);
    EXPECT_NEAR(gains.red, c.expected.red, 1e-3);
    EXPECT_NEAR(gains.green, c.expected.green, 1e-3);
    EXPECT_NEAR(gains.blue, c.expected.blue, 1e-3);
    EXPECT_EQ(std::fmax(gains.red, std::fmax(gains.green, gains.blue)), 1.0);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GainsTest,
    ::testing::Values(GainsCase{"k6500", 6500, {1, 0.974, 0.997}},
                      GainsCase{"setting5000", CctToTemperature(5000), {0.979, 0.962, 1}},
                      GainsCase{"setting1", CctToTemperature(1), {0.633, 0.730, 1}},
                      GainsCase{"overflowed", kMin, {0.576, 0.687, 1}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(GainsTest, RedLargestAt6500ThenBlueAFewTensOfKelvinHigher) {
    RgbTriple gains;
    ASSERT_EQ(TemperatureToGains(6500, &gains), 0);
    EXPECT_EQ(gains.red, 1.0);
    ASSERT_EQ(TemperatureToGains(6600, &gains), 0);
    EXPECT_EQ(gains.blue, 1.0);
}

TEST(GainsTest, FiniteAndPositiveOverEveryReachableTemperature) {
    // The minima start above and the maxima below any accepted gain, so the first sample replaces
    // both.
    double lo[3] = {2, 2, 2};
    double hi[3] = {0, 0, 0};
    for (std::int64_t s = kMin; s <= kMax; s += 4099 * 4099) {
        RgbTriple g;
        ASSERT_EQ(TemperatureToGains(CctToTemperature(static_cast<std::int32_t>(s)), &g), 0) << s;
        const double v[3] = {g.red, g.green, g.blue};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(std::isfinite(v[i]) && v[i] > 0 && v[i] <= 1) << s;
            lo[i] = std::fmin(lo[i], v[i]);
            hi[i] = std::fmax(hi[i], v[i]);
        }
    }
    // The bounds come from the two ends: 6500 K gives the largest red and green and the smallest
    // blue, the overflowed temperature the reverse.
    EXPECT_NEAR(lo[0], 0.576, 2e-3);
    EXPECT_EQ(hi[0], 1.0);
    EXPECT_NEAR(lo[1], 0.687, 2e-3);
    EXPECT_NEAR(hi[1], 0.975, 2e-3);
    EXPECT_NEAR(lo[2], 0.996, 2e-3);
    EXPECT_EQ(hi[2], 1.0);
}

// The exact bits, which every platform and every rearrangement of the
// computation for speed must keep.
TEST(GainsTest, ExactBits) {
    struct Bits {
        std::int32_t kelvin;
        RgbTriple gains;
        double whiteX;
        double whiteZ;
    };
    // Hexadecimal literals state each double without decimal rounding. 6744 and 28506 are the
    // temperatures of settings 5000 and 1.
    const Bits cases[] = {
        {6500, {0x1p+0, 0x1.f27bf9735b645p-1, 0x1.fe365f98551dep-1}, 0x1.f004969e64324p-1,
         0x1.1f05db68337b5p+0},
        {6744, {0x1.f55c47e42ba09p-1, 0x1.ecb8f3fd5b35ep-1, 0x1p+0}, 0x1.efbfb05533e89p-1,
         0x1.2807afce20f66p+0},
        {8000, {0x1.c55de9ca6125fp-1, 0x1.cef6eb616b81bp-1, 0x1p+0}, 0x1.efe8ea3fb45e3p-1,
         0x1.5009d4090aa74p+0},
        {28506, {0x1.44007b91f4414p-1, 0x1.7600b02f05818p-1, 0x1p+0}, 0x1.010d0c575768cp+0,
         0x1.00251984187fcp+1},
        {100000, {0x1.2e496318a3691p-1, 0x1.6552756cb1b95p-1, 0x1p+0}, 0x1.04e6bb95111a4p+0,
         0x1.174f542f40234p+1},
        {2000000000, {0x1.272275282eb9bp-1, 0x1.5fb5e412e1261p-1, 0x1p+0}, 0x1.0663ea6d482b2p+0,
         0x1.1fbbdf8133581p+1},
        {kMin, {0x1.27224a6f67418p-1, 0x1.5fb5c2673e5f2p-1, 0x1p+0}, 0x1.0663f3a97edd4p+0,
         0x1.1fbc1312db503p+1},
    };
    for (const Bits& c : cases) {
        RgbTriple gains;
        ASSERT_EQ(TemperatureToGains(c.kelvin, &gains), 0) << c.kelvin;
        // EXPECT_EQ rather than EXPECT_DOUBLE_EQ, which would let a difference of a few last-place
        // units pass.
        EXPECT_EQ(gains.red, c.gains.red) << c.kelvin;
        EXPECT_EQ(gains.green, c.gains.green) << c.kelvin;
        EXPECT_EQ(gains.blue, c.gains.blue) << c.kelvin;
        const Vector3 white = BlackbodyWhite(c.kelvin);
        EXPECT_EQ(white[0], c.whiteX) << c.kelvin;
        EXPECT_EQ(white[1], 1.0) << c.kelvin;
        EXPECT_EQ(white[2], c.whiteZ) << c.kelvin;
    }
}

TEST(GainsTest, NullResultFails) {
    EXPECT_EQ(TemperatureToGains(6500, nullptr), -1);
}

TEST(GainsTest, UnreachableLowTemperaturesFailWithoutWriting) {
    for (std::int32_t kelvin : {0, 5, 500, 1000}) {
        // Three different marks, so that a partial write or a swap of channels before the failure
        // shows.
        RgbTriple gains = {7, 8, 9};
        EXPECT_EQ(TemperatureToGains(kelvin, &gains), -1) << kelvin;
        EXPECT_EQ(gains.red, 7);
        EXPECT_EQ(gains.green, 8);
        EXPECT_EQ(gains.blue, 9);
    }
}

}  // namespace
}  // namespace mirrowen
