// SPDX-License-Identifier: MIT
// Robertson's method against what it must give: the published colour
// temperatures of the CIE illuminants; the temperatures and signed Duv of
// points on and around the locus computed from the colour-matching
// functions; and no answer beyond the isotemperature lines or for
// chromaticities that are not colours.
#include "color/robertson_cct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "color/blackbody_gains.h"

namespace mirrowen {
namespace {

struct Illuminant {
    const char* name;
    double x;
    double y;
    double kelvin;  // its correlated colour temperature as published
    double duv;     // its Duv, to about 0.001
};

TEST(RobertsonCct, PublishedIlluminantsWithinOnePercent) {
    const Illuminant illuminants[] = {
        {"A", 0.44757, 0.40745, 2856.0, 0.0},
        {"D50", 0.34567, 0.35850, 5003.0, 0.0033},
        {"D55", 0.33242, 0.34743, 5503.0, 0.0033},
        {"D65", 0.31271, 0.32902, 6504.0, 0.0032},
        {"D75", 0.29902, 0.31485, 7504.0, 0.0032},
        {"F2", 0.37208, 0.37529, 4230.0, 0.0019},
        {"F7", 0.31292, 0.32933, 6500.0, 0.0033},
        {"F11", 0.38052, 0.37713, 4000.0, 0.0002},
    };
    for (const Illuminant& illuminant : illuminants) {
        double kelvin = 0.0;
        double duv = 1.0;
        ASSERT_TRUE(ChromaticityToCct(illuminant.x, illuminant.y, &kelvin, &duv))
            << illuminant.name;
        EXPECT_NEAR(kelvin, illuminant.kelvin, illuminant.kelvin * 0.01) << illuminant.name;
        EXPECT_NEAR(duv, illuminant.duv, 0.001) << illuminant.name;
    }
}

// The locus computed here from the colour-matching functions: u, v of a
// blackbody at `mired`.
void LocusAt(double mired, double* u, double* v) {
    const Vector3 white = BlackbodyWhite(static_cast<std::int32_t>(std::lround(1e6 / mired)));
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(XyzToChromaticity(white[0], white[1], white[2], &x, &y)) << mired;
    ASSERT_TRUE(ChromaticityToUv(x, y, u, v)) << mired;
}

// The table's lines against that locus, on it and off it along its normal by
// a Duv of 0.01 up (greener) and 0.01 and 0.02 down (pinker), every 3 mired
// from 70 000 K to 1786 K: a mistyped figure moves a temperature or a Duv
// by far more than the 0.3 mired and 0.0002 allowed (the 5 nm sums of the
// colour-matching functions give 0.16 and 0.0001 at most).
TEST(RobertsonCct, TemperatureAndDuvAroundTheLocus) {
    for (double mired = 14.0; mired <= 560.0; mired += 3.0) {
        double u = 0.0;
        double v = 0.0;
        double warmerU = 0.0;
        double warmerV = 0.0;
        double coolerU = 0.0;
        double coolerV = 0.0;
        LocusAt(mired, &u, &v);
        LocusAt(mired + 1.0, &warmerU, &warmerV);
        LocusAt(mired - 1.0, &coolerU, &coolerV);
        // The locus runs up and to the right towards warmer light; up from
        // it, to its left, is greener.
        const double length = std::hypot(warmerU - coolerU, warmerV - coolerV);
        const double upU = -(warmerV - coolerV) / length;
        const double upV = (warmerU - coolerU) / length;
        for (const double offset : {0.0, 0.01, -0.01, -0.02}) {
            if (offset > 0.0 && mired > 500.0) {
                continue;  // warmer than 2000 K, 0.01 up is no colour (x + y > 1)
            }
            const double pu = u + offset * upU;
            const double pv = v + offset * upV;
            // Back to x, y: x = 3u / (2u - 8v + 4), y = 2v / (2u - 8v + 4).
            const double d = 2.0 * pu - 8.0 * pv + 4.0;
            double kelvin = 0.0;
            double duv = 1.0;
            ASSERT_TRUE(ChromaticityToCct(3.0 * pu / d, 2.0 * pv / d, &kelvin, &duv))
                << mired << " mired, Duv " << offset;
            EXPECT_NEAR(1e6 / kelvin, mired, 0.3) << mired << " mired, Duv " << offset;
            EXPECT_NEAR(duv, offset, 0.0002) << mired << " mired, Duv " << offset;
        }
    }
}

TEST(RobertsonCct, NoAnswerOutsideTheLinesOrForWhatIsNoColour) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        double y;
        const char* why;
    };
    const Case cases[] = {
        {0.60, 0.38, "warmer than 1667 K"},
        {0.70, 0.29, "deep red"},
        {0.20, 0.20, "bluer than an infinite temperature"},
        {0.0, 0.0, "y zero"},
        {0.5, -0.1, "y negative"},
        {-0.1, 0.4, "x negative"},
        {0.7, 0.5, "x + y above 1"},
        {nan, 0.3, "not a number"},
        {0.3, inf, "infinite"},
    };
    for (const Case& c : cases) {
        double kelvin = -1.0;
        double duv = -1.0;
        EXPECT_FALSE(ChromaticityToCct(c.x, c.y, &kelvin, &duv)) << c.why;
        EXPECT_EQ(kelvin, -1.0) << c.why;
        EXPECT_EQ(duv, -1.0) << c.why;
    }
}

TEST(RobertsonCct, XyzToChromaticityRefusesWhatIsNoLight) {
    double x = 0.0;
    double y = 0.0;
    // D65 as XYZ (95.047, 100, 108.883).
    ASSERT_TRUE(XyzToChromaticity(95.047, 100.0, 108.883, &x, &y));
    EXPECT_NEAR(x, 0.31273, 0.00001);
    EXPECT_NEAR(y, 0.32902, 0.00001);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = std::numeric_limits<double>::max();
    const double refused[][3] = {
        {0.0, 0.0, 0.0}, {-1.0, 2.0, 2.0}, {1.0, nan, 1.0}, {huge, huge, huge},
    };
    for (const auto& xyz : refused) {
        x = -1.0;
        EXPECT_FALSE(XyzToChromaticity(xyz[0], xyz[1], xyz[2], &x, &y))
            << xyz[0] << ", " << xyz[1] << ", " << xyz[2];
        EXPECT_EQ(x, -1.0);
    }
}

}  // namespace
}  // namespace mirrowen
