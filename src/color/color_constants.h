// SPDX-License-Identifier: MIT
// Constant matrices and whites of the colour-temperature model, in one place.
#ifndef MIRROWEN_COLOR_COLOR_CONSTANTS_H
#define MIRROWEN_COLOR_COLOR_CONSTANTS_H

#include "color/matrix3x3.h"

namespace mirrowen {

// Bradford cone-response matrix: XYZ to (rho, gamma, beta).
constexpr Matrix3x3 kBradford = {
    0.8951,  0.2664, -0.1614,
    -0.7502, 1.7135, 0.0367,
    0.0389,  -0.0685, 1.0296,
};

// Its inverse as published, to seven decimals; never computed from kBradford.
constexpr Matrix3x3 kBradfordInverse = {
    0.9869929,  -0.1470543, 0.1599627,
    0.4323053,  0.5183603,  0.0492912,
    -0.0085287, 0.0400428,  0.9684867,
};

// sRGB primaries matrix: column j holds x/y, 1 and (1 - x - y)/y of primary j
// (red 0.64, 0.33; green 0.30, 0.60; blue 0.15, 0.06), as evaluated in doubles.
constexpr Matrix3x3 kSrgbPrimaries = {
    1.9393939393939394,  0.5,                 2.5,
    1.0,                 1.0,                 1.0,
    0.09090909090909081, 0.16666666666666663, 13.166666666666668,
};

// D65 white of sRGB, XYZ with Y = 1.
constexpr Vector3 kD65White = {0.95047, 1.0, 1.08883};

// Display gamma: 2.2 to linearise, the double nearest 1/2.2 to re-encode.
constexpr double kGammaDecode = 2.2;
constexpr double kGammaEncode = 0.45454545454545453;

}  // namespace mirrowen

#endif
