// SPDX-License-Identifier: MIT
// Chromatic adaptation between two whites by the linear Bradford transform.
#ifndef MIRROWEN_COLOR_BRADFORD_H
#define MIRROWEN_COLOR_BRADFORD_H

#include "color/matrix3x3.h"

namespace mirrowen {

// Matrix taking XYZ seen under the source white to XYZ under the destination
// white: MB^-1 x D x MB, grouped as (MB^-1 x D) x MB, with D the von Kries
// scaling of the cone responses (destination over source). The whites are
// XYZ with Y = 1. A colour space's primaries do not enter the Bradford
// adaptation, so only the whites are taken.
void BradfordAdaptationMatrix(const Vector3& sourceWhite, const Vector3& destinationWhite,
                              Matrix3x3& result);

}  // namespace mirrowen

#endif
