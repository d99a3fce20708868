// SPDX-License-Identifier: MIT
#include "color/bradford.h"

#include "color/color_constants.h"

namespace mirrowen {

void BradfordAdaptationMatrix(const ColorSpaceRecord& source, const ColorSpaceRecord& destination,
                              Matrix3x3& result) {
    const Vector3 coneSource = Multiply(kBradford, Vector3{source.Xw, source.Yw, source.Zw});
    const Vector3 coneDest =
        Multiply(kBradford, Vector3{destination.Xw, destination.Yw, destination.Zw});

    Matrix3x3 scaling{};
    scaling[0] = coneDest[0] / coneSource[0];
    scaling[4] = coneDest[1] / coneSource[1];
    scaling[8] = coneDest[2] / coneSource[2];

    result = Multiply(Multiply(kBradfordInverse, scaling), kBradford);
}

}  // namespace mirrowen
