// SPDX-License-Identifier: MIT
// Robertson's method: A. R. Robertson, "Computation of correlated color
// temperature and distribution temperature", J. Opt. Soc. Am. 58 (1968)
// 1528-1535. The 31 isotemperature lines are those tabulated in G. Wyszecki
// and W. S. Stiles, Color Science, 2nd ed. (Wiley, 1982), section 3.11: each
// crosses the Planckian locus at (u, v) of the CIE 1960 UCS at its
// reciprocal temperature (mired, 10^6 / K), with slope t = dv / du.
#include "color/robertson_cct.h"

#include <cmath>
#include <cstddef>

namespace mirrowen {

namespace {

struct IsotemperatureLine {
    double mired;
    double u;
    double v;
    double slope;
};

constexpr IsotemperatureLine kLines[] = {
    {0.0, 0.18006, 0.26352, -0.24341},   {10.0, 0.18066, 0.26589, -0.25479},
    {20.0, 0.18133, 0.26846, -0.26876},  {30.0, 0.18208, 0.27119, -0.28539},
    {40.0, 0.18293, 0.27407, -0.30470},  {50.0, 0.18388, 0.27709, -0.32675},
    {60.0, 0.18494, 0.28021, -0.35156},  {70.0, 0.18611, 0.28342, -0.37915},
    {80.0, 0.18740, 0.28668, -0.40955},  {90.0, 0.18880, 0.28997, -0.44278},
    {100.0, 0.19032, 0.29326, -0.47888}, {125.0, 0.19462, 0.30141, -0.58204},
    {150.0, 0.19962, 0.30921, -0.70471}, {175.0, 0.20525, 0.31647, -0.84901},
    {200.0, 0.21142, 0.32312, -1.0182},  {225.0, 0.21807, 0.32909, -1.2168},
    {250.0, 0.22511, 0.33439, -1.4512},  {275.0, 0.23247, 0.33904, -1.7298},
    {300.0, 0.24010, 0.34308, -2.0637},  {325.0, 0.24792, 0.34655, -2.4681},
    {350.0, 0.25591, 0.34951, -2.9641},  {375.0, 0.26400, 0.35200, -3.5814},
    {400.0, 0.27218, 0.35407, -4.3633},  {425.0, 0.28039, 0.35577, -5.3762},
    {450.0, 0.28863, 0.35714, -6.7262},  {475.0, 0.29685, 0.35823, -8.5955},
    {500.0, 0.30505, 0.35907, -11.324},  {525.0, 0.31320, 0.35968, -15.628},
    {550.0, 0.32129, 0.36011, -23.325},  {575.0, 0.32931, 0.36038, -40.770},
    {600.0, 0.33724, 0.36051, -116.45},
};

constexpr std::size_t kLineCount = sizeof(kLines) / sizeof(kLines[0]);

// Signed distance of (u, v) from the line, along the locus: positive on the
// warmer side (higher mired). Every slope of the table is negative, so the
// line's normal (-t, 1) points up the locus towards the warmer lines.
double DistanceAlongLocus(const IsotemperatureLine& line, double u, double v) {
    return ((v - line.v) - line.slope * (u - line.u)) / std::sqrt(1.0 + line.slope * line.slope);
}

}  // namespace

bool XyzToChromaticity(double X, double Y, double Z, double* x, double* y) {
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z) || X < 0.0 || Y < 0.0 ||
        Z < 0.0) {
        return false;
    }
    const double sum = X + Y + Z;
    if (!(sum > 0.0) || !std::isfinite(sum)) {
        return false;
    }
    *x = X / sum;
    *y = Y / sum;
    return true;
}

bool ChromaticityToUv(double x, double y, double* u, double* v) {
    if (!std::isfinite(x) || !std::isfinite(y) || !(x >= 0.0) || !(y > 0.0) || !(x + y <= 1.0)) {
        return false;
    }
    // Within that triangle the denominator is at least 3 - 2 = 1.
    const double denominator = -2.0 * x + 12.0 * y + 3.0;
    *u = 4.0 * x / denominator;
    *v = 6.0 * y / denominator;
    return true;
}

bool ChromaticityToCct(double x, double y, double* kelvin, double* duv) {
    double u = 0.0;
    double v = 0.0;
    if (!ChromaticityToUv(x, y, &u, &v)) {
        return false;
    }
    double previous = DistanceAlongLocus(kLines[0], u, v);
    if (!(previous > 0.0)) {
        return false;  // on or beyond the line of infinite temperature
    }
    for (std::size_t i = 1; i < kLineCount; ++i) {
        const double distance = DistanceAlongLocus(kLines[i], u, v);
        if (distance > 0.0) {
            previous = distance;
            continue;
        }
        // Between lines i - 1 and i: their mired interpolated by the
        // point's distances from both.
        const IsotemperatureLine& a = kLines[i - 1];
        const IsotemperatureLine& b = kLines[i];
        const double f = previous / (previous - distance);
        const double mired = a.mired + f * (b.mired - a.mired);
        // The locus point there, and the lines' upward unit directions
        // (-1, -t) / |(-1, -t)| interpolated likewise: Duv is the point's
        // offset from the locus along that direction.
        const double lengthA = std::sqrt(1.0 + a.slope * a.slope);
        const double lengthB = std::sqrt(1.0 + b.slope * b.slope);
        const double upU = -1.0 / lengthA + f * (-1.0 / lengthB + 1.0 / lengthA);
        const double upV = -a.slope / lengthA + f * (-b.slope / lengthB + a.slope / lengthA);
        const double upLength = std::sqrt(upU * upU + upV * upV);
        const double locusU = a.u + f * (b.u - a.u);
        const double locusV = a.v + f * (b.v - a.v);
        *kelvin = 1e6 / mired;
        *duv = ((u - locusU) * upU + (v - locusV) * upV) / upLength;
        return true;
    }
    return false;  // warmer than the last line, 1667 K
}

}  // namespace mirrowen
