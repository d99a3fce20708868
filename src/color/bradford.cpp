// SPDX-License-Identifier: MIT
#include "color/bradford.h"

#include "color/color_constants.h"

namespace mirrowen {

void BradfordAdaptationMatrix(const Vector3& sourceWhite, const Vector3& destinationWhite,
                              Matrix3x3& result) {
    const Vector3 coneSource = Multiply(kBradford, sourceWhite);
    const Vector3 coneDest = Multiply(kBradford, destinationWhite);

    // The braces zero all nine elements, so only the diagonal at indices 0, 4 and 8 needs filling.
    Matrix3x3 scaling{};
    scaling[0] = coneDest[0] / coneSource[0];
    scaling[4] = coneDest[1] / coneSource[1];
    scaling[8] = coneDest[2] / coneSource[2];

    // Equal whites make each ratio 1, yet the result is then only close to the identity, because
    // kBradfordInverse is rounded to seven decimals.
    result = Multiply(Multiply(kBradfordInverse, scaling), kBradford);
}

}  // namespace mirrowen
