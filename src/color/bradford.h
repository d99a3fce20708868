// SPDX-License-Identifier: MIT
// Chromatic adaptation between two whites by the linear Bradford transform.
#ifndef MIRROWEN_COLOR_BRADFORD_H
#define MIRROWEN_COLOR_BRADFORD_H

#include "color/matrix3x3.h"

namespace mirrowen {

// A colour space: three primaries' CIE 1931 xy chromaticities and a white
// point as XYZ scaled to Y = 1.
struct ColorSpaceRecord {
    double xr, yr;
    double xg, yg;
    double xb, yb;
    double Xw, Yw, Zw;
};

// Matrix taking XYZ seen under the source white to XYZ under the destination
// white: MB^-1 x D x MB, grouped as (MB^-1 x D) x MB, with D the von Kries
// scaling of the cone responses (destination over source). Only the whites of
// the records are read.
void BradfordAdaptationMatrix(const ColorSpaceRecord& source, const ColorSpaceRecord& destination,
                              Matrix3x3& result);

}  // namespace mirrowen

#endif
