// SPDX-License-Identifier: MIT
// Correlated colour temperature of a chromaticity by Robertson's method:
// where the point lies between the isotemperature lines of the Planckian
// locus in the CIE 1960 UCS, and how far it lies from the locus (Duv).
// What a colour sensor's chromaticity is turned into.
#ifndef MIRROWEN_COLOR_ROBERTSON_CCT_H
#define MIRROWEN_COLOR_ROBERTSON_CCT_H

namespace mirrowen {

// CIE 1931 x, y of XYZ: false, with nothing written, when a component is
// negative or not finite or the three add up to zero.
bool XyzToChromaticity(double X, double Y, double Z, double* x, double* y);

// CIE 1960 u, v of CIE 1931 x, y: false, with nothing written, for x, y
// outside the triangle x >= 0, y > 0, x + y <= 1 or not finite.
bool ChromaticityToUv(double x, double y, double* u, double* v);

// The correlated colour temperature of x, y in kelvin, and its Duv: the
// distance from the Planckian locus in (u, v), positive above it (towards
// green), negative below (towards magenta). False, with nothing written,
// when x, y give no u, v or lie beyond the lines' range: warmer than
// 1667 K, or bluer than an infinite temperature.
bool ChromaticityToCct(double x, double y, double* kelvin, double* duv);

}  // namespace mirrowen

#endif
