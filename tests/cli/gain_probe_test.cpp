// SPDX-License-Identifier: MIT
// The command's gain probe and model temperature against the library's own
// colour model, reached through the internals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>

#include "color/blackbody_gains.h"
#include "gain_probe.h"
#include "model_temperature.h"

namespace {

struct ProbeCase {
    const char* name;
    std::int32_t cct;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

// Distance in units in the last place between two positive doubles.
std::int64_t UlpDistance(double a, double b) {
    std::int64_t x;
    std::int64_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x > y ? x - y : y - x;
}

class GainProbeTest : public ::testing::TestWithParam<ProbeCase> {};

// The bisection pins each gain to 2 ulp at worst over the whole range of
// settings, and gives the largest gain exactly.
TEST_P(GainProbeTest, MeasuresTheModelGains) {
    const std::int32_t cct = GetParam().cct;
    RgbTriple expected = {1.0, 1.0, 1.0};
    if (cct != 0) {
        ASSERT_EQ(mirrowen::TemperatureToGains(mirrowen::CctToTemperature(cct), &expected), 0);
    }
    RgbTriple measured = {0.0, 0.0, 0.0};
    ASSERT_TRUE(mirrowen_cli::MeasureGains(cct, &measured));
    const double e[3] = {expected.red, expected.green, expected.blue};
    const double m[3] = {measured.red, measured.green, measured.blue};
    for (int c = 0; c < 3; ++c) {
        EXPECT_LE(UlpDistance(m[c], e[c]), 2) << "channel " << c << ": " << m[c] << " vs " << e[c];
        if (e[c] == 1.0) {
            EXPECT_EQ(m[c], 1.0) << "channel " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, GainProbeTest,
    ::testing::Values(ProbeCase{"no_correction", 0}, ProbeCase{"setting_1", 1},
                      ProbeCase{"setting_1834", 1834}, ProbeCase{"setting_5000", 5000},
                      ProbeCase{"red_largest_8000", 8000}, ProbeCase{"model_6500", 20000},
                      ProbeCase{"int32_max", std::numeric_limits<std::int32_t>::max()},
                      ProbeCase{"overflowed_temperature", -13000},
                      ProbeCase{"int32_min", std::numeric_limits<std::int32_t>::min()}),
    [](const ::testing::TestParamInfo<ProbeCase>& p) { return p.param.name; });

TEST(GainProbeTest, KnownGains) {
    RgbTriple gains;
    ASSERT_TRUE(mirrowen_cli::MeasureGains(5000, &gains));
    EXPECT_NEAR(gains.red, 0.979, 1e-3);
    EXPECT_NEAR(gains.green, 0.962, 1e-3);
    EXPECT_EQ(gains.blue, 1.0);
    ASSERT_TRUE(mirrowen_cli::MeasureGains(1, &gains));
    EXPECT_NEAR(gains.red, 0.633, 1e-3);
    EXPECT_NEAR(gains.green, 0.730, 1e-3);
    EXPECT_EQ(gains.blue, 1.0);
}

// The command's copy of the mapping gives the library's temperature for
// every setting where the exponential matters, and at both ends.
TEST(ModelTemperatureTest, MatchesTheLibrary) {
    for (std::int32_t cct = -20000; cct <= 20000; ++cct) {
        ASSERT_EQ(mirrowen_cli::ModelTemperature(cct), mirrowen::CctToTemperature(cct)) << cct;
    }
    for (std::int32_t cct : {std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max()}) {
        EXPECT_EQ(mirrowen_cli::ModelTemperature(cct), mirrowen::CctToTemperature(cct)) << cct;
    }
}

}  // namespace
